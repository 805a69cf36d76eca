-- The second demo company DEMO02, the edge cases:
--   the ledger has no first period (no ACTMC row), so every complete date
--   range gives E;200705;
--   one fiscal year, the calendar year 2024, the current period May;
--   accounting items of kind 1 only (the deepest level of kind 2 is no
--   number at all);
--   one currency;
--   the journal's footer is fixed (read-only, no lookup), its sign-off
--   may be changed;
--   no web report site, the years counted from 1911 left out of the date
--   types (SYS026 "2") and the web report button hidden (SYS181 "N");
--   the journal's direct queries logged and the direct query locked.

INSERT INTO $$ACTMG (MG001, MG002, MG003) VALUES ('2024', '20240101', '20241231');

INSERT INTO $$ACTMH (MH001, MH002, MH003, MH004) VALUES
  ('2024', '01', '20240101', '20240131'),
  ('2024', '02', '20240201', '20240229'),
  ('2024', '03', '20240301', '20240331'),
  ('2024', '04', '20240401', '20240430'),
  ('2024', '05', '20240501', '20240531'),
  ('2024', '06', '20240601', '20240630'),
  ('2024', '07', '20240701', '20240731'),
  ('2024', '08', '20240801', '20240831'),
  ('2024', '09', '20240901', '20240930'),
  ('2024', '10', '20241001', '20241031'),
  ('2024', '11', '20241101', '20241130'),
  ('2024', '12', '20241201', '20241231');

INSERT INTO $$CMSMA (MA001, MA002, MA015, MA019, MA050) VALUES
  ('DEMO02', '演示分公司', '05', '2024', '');

INSERT INTO $$ACTMF (MF001, MF002, MF003, MF006, MF007, MF015) VALUES
  ('01',   '门市', '',   1, 'N', '1'),
  ('0101', '一店', '01', 2, 'Y', '1'),
  ('0102', '二店', '01', 2, 'Y', '1');

INSERT INTO $$ACTMA (MA001, MA002, MA010, MA011, MA023) VALUES
  ('1001', '库存现金', 'Y', 'Y', '1'),
  ('1002', '银行存款', 'Y', 'Y', '2'),
  ('1122', '应收账款', 'Y', 'Y', '3');

INSERT INTO $$CMSMF (MF001, MF002) VALUES ('RMB', '人民币');

INSERT INTO $$CMSMS (MS001, MS002, MS003, MS004, MS005, MS006) VALUES
  ('1', 'F01', '分公司页脚', '制表:', '复核:', ''),
  ('2', 'S01', '分公司签核', '店长', '会计', '');

INSERT INTO $$CMSMT (MT001, MT002, MT003, MT004, MT005, MT006, MT007,
                     MT008, MT009, MT010, MT011, MT012, MT013) VALUES
  ('QOPR52', 'F01', 'N', '分公司页脚', '制表:', '复核:', '',
             'S01', 'Y', '分公司签核', '店长', '会计', '');

-- The journal's registration: its direct queries logged, and locked for
-- the current generation.
INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB005, MB006, MB007, MB008, MB009, MB010) VALUES
  ('QOPR52', '日记帐打印', 'R', 'ACT', 'QOPR52S', 'Y', 'QOP', '870401-0.00.00', 'Journal Print', 'Y');

INSERT INTO KQRSYSINFO (COMPANY, NAME, VALUE) VALUES
  ('DEMO02', 'Sys001', '1'),
  ('DEMO02', 'Sys002', '/'),
  ('DEMO02', 'KQR002', '演示分公司'),
  ('DEMO02', 'SYS026', '2'),
  ('DEMO02', 'SYS181', 'N');
