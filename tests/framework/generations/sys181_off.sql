-- The company hides the web report button.
UPDATE KQRSYSINFO SET VALUE = 'N' WHERE COMPANY = 'DEMO01' AND NAME = 'SYS181';
