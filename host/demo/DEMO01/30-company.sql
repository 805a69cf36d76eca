-- The demo company DEMO01, the one every path of the journal can be tried
-- on:
--   fiscal years from April to March, so a range can cross a fiscal year
--   inside a calendar year: 2024/03/15-2024/04/10 gives E;100110, while
--   2024/04/01-2024/04/30 passes;
--   the current period May 2024 (the dates the journal opens with);
--   the ledger opened in April 2023: 2023/03/01-2023/03/31 gives E;200704;
--   no period holds 2026, so a range there passes unchecked;
--   accounting items of kind 1 down to level 3 and of kind 2 down to
--   level 2 (a level of 4, or 3 for kind 2, gives E;200474);
--   cash, bank and other accounts on up to three levels, one of them
--   non-monetary;
--   the currencies HKD, RMB and USD (EUR is unknown: E;000001);
--   two footers and two sign-offs, the journal's defaults changeable;
--   a web report site (on loopback, so nothing answers there).

INSERT INTO $$ACTMG (MG001, MG002, MG003) VALUES
  ('2023', '20230401', '20240331'),
  ('2024', '20240401', '20250331');

INSERT INTO $$ACTMH (MH001, MH002, MH003, MH004) VALUES
  ('2023', '01', '20230401', '20230430'),
  ('2023', '02', '20230501', '20230531'),
  ('2023', '03', '20230601', '20230630'),
  ('2023', '04', '20230701', '20230731'),
  ('2023', '05', '20230801', '20230831'),
  ('2023', '06', '20230901', '20230930'),
  ('2023', '07', '20231001', '20231031'),
  ('2023', '08', '20231101', '20231130'),
  ('2023', '09', '20231201', '20231231'),
  ('2023', '10', '20240101', '20240131'),
  ('2023', '11', '20240201', '20240229'),
  ('2023', '12', '20240301', '20240331'),
  ('2024', '01', '20240401', '20240430'),
  ('2024', '02', '20240501', '20240531'),
  ('2024', '03', '20240601', '20240630'),
  ('2024', '04', '20240701', '20240731'),
  ('2024', '05', '20240801', '20240831'),
  ('2024', '06', '20240901', '20240930'),
  ('2024', '07', '20241001', '20241031'),
  ('2024', '08', '20241101', '20241130'),
  ('2024', '09', '20241201', '20241231'),
  ('2024', '10', '20250101', '20250131'),
  ('2024', '11', '20250201', '20250228'),
  ('2024', '12', '20250301', '20250331');

INSERT INTO $$ACTMC (MC001, MC023) VALUES ('DEMO01', '202304');

INSERT INTO $$CMSMA (MA001, MA002, MA015, MA019, MA050) VALUES
  ('DEMO01', '演示公司', '02', '2024', 'http://127.0.0.1/KQRWebReport');

INSERT INTO $$ACTMF (MF001, MF002, MF003, MF006, MF007, MF015) VALUES
  ('01',     '总部',     '',     1, 'N', '1'),
  ('0101',   '财务部',   '01',   2, 'N', '1'),
  ('010101', '会计组',   '0101', 3, 'Y', '1'),
  ('010102', '出纳组',   '0101', 3, 'Y', '1'),
  ('0102',   '业务部',   '01',   2, 'Y', '1'),
  ('P1',     '工程项目', '',     1, 'N', '2'),
  ('P101',   '厂房工程', 'P1',   2, 'Y', '2'),
  ('P102',   '道路工程', 'P1',   2, 'Y', '2');

-- MA011 'Y' a posting account (the lowest level), MA023 the class.
INSERT INTO $$ACTMA (MA001, MA002, MA010, MA011, MA023) VALUES
  ('1001',     '库存现金',       'Y', 'N', '1'),
  ('100101',   '人民币现金',     'Y', 'Y', '1'),
  ('100102',   '外币现金',       'Y', 'Y', '1'),
  ('1002',     '银行存款',       'Y', 'N', '2'),
  ('100201',   '工商银行存款',   'Y', 'N', '2'),
  ('10020101', '工商银行人民币户', 'Y', 'Y', '2'),
  ('10020102', '工商银行美元户', 'Y', 'Y', '2'),
  ('100202',   '建设银行存款',   'Y', 'Y', '2'),
  ('1122',     '应收账款',       'Y', 'Y', '3'),
  ('1601',     '固定资产',       'N', 'Y', '3'),
  ('2202',     '应付账款',       'Y', 'N', '3'),
  ('220201',   '应付货款',       'Y', 'Y', '3'),
  ('220202',   '应付工程款',     'Y', 'Y', '3'),
  ('6001',     '主营业务收入',   'Y', 'Y', '3');

INSERT INTO $$CMSMF (MF001, MF002) VALUES
  ('HKD', '港币'),
  ('RMB', '人民币'),
  ('USD', '美元');

INSERT INTO $$CMSMS (MS001, MS002, MS003, MS004, MS005, MS006) VALUES
  ('1', 'F01', '标准页脚', '制表:', '审核:', '核准:'),
  ('1', 'F02', '简易页脚', '制表:', '', ''),
  ('2', 'S01', '标准签核', '经办人', '主管', '总经理'),
  ('2', 'S02', '财务签核', '会计', '财务主管', '');

INSERT INTO $$CMSMT (MT001, MT002, MT003, MT004, MT005, MT006, MT007,
                     MT008, MT009, MT010, MT011, MT012, MT013) VALUES
  ('QOPR52', 'F01', 'Y', '标准页脚', '制表:', '审核:', '核准:',
             'S01', 'Y', '标准签核', '经办人', '主管', '总经理');

-- The journal's registration: no log of direct queries, not locked.
INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB005, MB006, MB007, MB008, MB009, MB010) VALUES
  ('QOPR52', '日记帐打印', 'R', 'ACT', 'QOPR52S', 'N', 'QOP', '870401-0.00.00', 'Journal Print', 'N');

INSERT INTO KQRSYSINFO (COMPANY, NAME, VALUE) VALUES
  ('DEMO01', 'Sys001', '1'),
  ('DEMO01', 'Sys002', '/'),
  ('DEMO01', 'KQR002', '演示公司'),
  ('DEMO01', 'SYS026', '1'),
  ('DEMO01', 'SYS181', 'Y');
