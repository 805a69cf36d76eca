-- What every demo database holds: the rights on the journal, the system
-- users, the reporting system's settings, the phrase list and the message
-- texts. The program's registration is each company's own.

-- The demo user may run everything of the journal; 801 may not run it.
INSERT INTO KQRPOWER (USERID, PROGRAM, TOKEN1, FLAG2, FLAG3, RIGHTS) VALUES
  ('DEMO', 'QOPR52', 'Y', 'Y', 'Y', 'YYYYYYYY'),
  ('796',  'QOPR52', 'Y', 'Y', 'Y', 'YYYYYYYY');

INSERT INTO KQRMA (MA001, MA002, MA003, MA004) VALUES
  ('DEMO', '演示用户', '13800000000', 'demo@example.com'),
  ('796',  '王会计',   '13900000000', 'wang@example.com'),
  ('801',  '李出纳',   '',            'li@example.com');

INSERT INTO KQRINTMA (MA001, MA002, MA003) VALUES
  ('StartupPortal', '启用入口网站', 'N'),
  ('Portal WS',     '入口网站服务地址', '');

INSERT INTO KQRPHRASE (USERID, SEQ, PHRASE) VALUES
  ('',     1, '本月结账前请核对'),
  ('',     2, '仅供内部参考'),
  ('DEMO', 3, '演示用户的常用语');

-- Message texts: each has one %s for every argument the system sends with
-- the code; the texts fetched only to go inside other messages have none
-- and read as what they fill in (I;000008 and R;100235/R;100236 follow
-- "请注意: "). E;000005 comes without an argument from a date field and
-- with the reason from a wrong run time, so it reads whole either way.
INSERT INTO KQRMSG (LETTER, NUMBER, TEXT) VALUES
  ('E', '000001', '资料检查不通过: %s'),
  ('W', '000002', '%s的个数不符: 应为%s个, 实为%s个'),
  ('W', '000003', '%s不完整: 共%s个, 第%s个未设定'),
  ('I', '000003', '没有可以提交的选项%s'),
  ('W', '000004', '请注意: %s'),
  ('I', '000004', '报表作业已提交, 作业编号: %s'),
  ('E', '000005', '日期或时间不正确。%s'),
  ('I', '000005', '请至少选择一种输出方式%s'),
  ('E', '000006', '无法连接应用服务器'),
  ('I', '000008', '查无此资料'),
  ('I', '000009', '执行时间不正确, '),
  ('I', '000010', '请检查时、分、秒'),
  ('I', '000011', '无法取得打印日期'),
  ('E', '000013', '作业提交被拒绝: %s'),
  ('W', '000014', '执行参数指定的元件不存在'),
  ('E', '000015', '找不到客户端的设定'),
  ('E', '000016', '没有设定应用服务器'),
  ('E', '000030', '选项的标题与选项值的个数不符: %s'),
  ('E', '000036', '此表单不属于本程序'),
  ('E', '000037', '必填栏位不可空白'),
  ('E', '000038', '启动参数不完整'),
  ('E', '100082', '周期设定的结束时间早于开始时间: %s'),
  ('R', '100235', '查无此页脚编号'),
  ('R', '100236', '查无此签核编号'),
  ('R', '200235', '方案还原失败'),
  ('E', '100006', '%s必须大于零'),
  ('E', '100110', '%s'),
  ('E', '200474', '核算项目级次超出范围%s'),
  ('E', '200704', '日期不可早于账簿的启用期间%s'),
  ('E', '200705', '账簿没有设定启用期间%s');
