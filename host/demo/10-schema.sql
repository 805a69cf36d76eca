-- The company tables the plug-ins read, and the host's own tables.
-- Texts are in the database code page (the setup turns this UTF-8 file
-- into it). "$$" is the host's table prefix: the company's accounting and
-- common tables carry it, as the plug-ins' statements name them; the
-- system's own tables (ADMMB, GENES, KQR...) do not.

-- Fiscal years and accounting periods.
CREATE TABLE $$ACTMG (
  MG001 TEXT PRIMARY KEY,         -- year code
  MG002 TEXT NOT NULL,            -- first day, YYYYMMDD
  MG003 TEXT NOT NULL);           -- last day, YYYYMMDD
CREATE TABLE $$ACTMH (
  MH001 TEXT NOT NULL,            -- year code
  MH002 TEXT NOT NULL,            -- period number, '01'..'12'
  MH003 TEXT NOT NULL,            -- first day, YYYYMMDD
  MH004 TEXT NOT NULL,            -- last day, YYYYMMDD
  PRIMARY KEY (MH001, MH002));

-- Ledger settings, accounting items, accounts.
CREATE TABLE $$ACTMC (
  MC001 TEXT PRIMARY KEY,         -- company code
  MC023 TEXT);                    -- the ledger's first period, YYYYMM
CREATE TABLE $$ACTMF (
  MF001 TEXT PRIMARY KEY,         -- item code
  MF002 TEXT NOT NULL,            -- name
  MF003 TEXT NOT NULL DEFAULT '', -- parent item code
  MF006 INTEGER NOT NULL,         -- level
  MF007 TEXT NOT NULL DEFAULT 'N',-- 'Y' for an item of the last level
  MF015 TEXT NOT NULL);           -- kind: '1' first, '2' second accounting item
CREATE TABLE $$ACTMA (
  MA001 TEXT PRIMARY KEY,         -- account code
  MA002 TEXT NOT NULL,            -- name
  MA010 TEXT NOT NULL DEFAULT 'Y',-- 'Y' monetary
  MA011 TEXT NOT NULL DEFAULT 'Y',-- 'Y' posting (detail) account
  MA023 TEXT NOT NULL);           -- class: '1' cash, '2' bank, '3' other

-- Journal entries: the posted voucher lines the journal report lists.
CREATE TABLE $$ACTTB (
  TB001 TEXT NOT NULL,            -- voucher number
  TB002 INTEGER NOT NULL,         -- line
  TB003 TEXT NOT NULL,            -- voucher date, YYYYMMDD
  TB004 TEXT NOT NULL,            -- account (ACTMA.MA001)
  TB005 TEXT NOT NULL DEFAULT '', -- summary
  TB006 REAL NOT NULL DEFAULT 0,  -- debit
  TB007 REAL NOT NULL DEFAULT 0,  -- credit
  TB008 TEXT NOT NULL DEFAULT '', -- currency (CMSMF.MF001)
  PRIMARY KEY (TB001, TB002));

-- Company settings, currencies, footers and sign-offs.
CREATE TABLE $$CMSMA (
  MA001 TEXT PRIMARY KEY,         -- company code
  MA002 TEXT NOT NULL,            -- company name
  MA015 TEXT NOT NULL,            -- current period (ACTMH.MH002)
  MA019 TEXT NOT NULL,            -- current year (ACTMH.MH001)
  MA050 TEXT NOT NULL DEFAULT '');-- web report site
CREATE TABLE $$CMSMF (
  MF001 TEXT PRIMARY KEY,         -- currency code
  MF002 TEXT NOT NULL);           -- name
CREATE TABLE $$CMSMS (
  MS001 TEXT NOT NULL,            -- '1' footer, '2' sign-off
  MS002 TEXT NOT NULL,            -- id
  MS003 TEXT NOT NULL,            -- name
  MS004 TEXT NOT NULL DEFAULT '', -- line 1
  MS005 TEXT NOT NULL DEFAULT '', -- line 2
  MS006 TEXT NOT NULL DEFAULT '', -- line 3
  PRIMARY KEY (MS001, MS002));
CREATE TABLE $$CMSMT (            -- a program's footer and sign-off defaults
  MT001 TEXT PRIMARY KEY,         -- program code
  MT002 TEXT NOT NULL DEFAULT '', -- footer id
  MT003 TEXT NOT NULL DEFAULT 'Y',-- 'Y' the footer may be changed
  MT004 TEXT NOT NULL DEFAULT '', -- footer name
  MT005 TEXT NOT NULL DEFAULT '', -- footer lines 1 to 3
  MT006 TEXT NOT NULL DEFAULT '',
  MT007 TEXT NOT NULL DEFAULT '',
  MT008 TEXT NOT NULL DEFAULT '', -- sign-off id
  MT009 TEXT NOT NULL DEFAULT 'Y',-- 'Y' the sign-off may be changed
  MT010 TEXT NOT NULL DEFAULT '', -- sign-off name
  MT011 TEXT NOT NULL DEFAULT '', -- sign-off lines 1 to 3
  MT012 TEXT NOT NULL DEFAULT '',
  MT013 TEXT NOT NULL DEFAULT '');

-- The programs' registration.
CREATE TABLE ADMMB (
  MB001 TEXT PRIMARY KEY,         -- program code
  MB002 TEXT NOT NULL,            -- program name
  MB003 TEXT NOT NULL DEFAULT '', -- program kind ('R' report)
  MB004 TEXT NOT NULL DEFAULT '', -- module
  MB005 TEXT NOT NULL DEFAULT '', -- server library
  MB006 TEXT NOT NULL DEFAULT 'N',-- 'Y' log the program's runs
  MB007 TEXT NOT NULL DEFAULT '', -- help prefix
  MB008 TEXT NOT NULL DEFAULT '', -- build label
  MB009 TEXT NOT NULL DEFAULT '', -- English name
  MB010 TEXT NOT NULL DEFAULT 'N');-- 'Y' locks the direct query

-- The condition schemes (GENES) and program rights (KQRPOWER) are the
-- application server's tables: its appserver/server/schemes.sql runs next
-- (as 11-server.sql), then 20-system.sql fills them.

-- System users, and the reporting system's settings by name.
CREATE TABLE KQRMA (
  MA001 TEXT PRIMARY KEY,         -- user code
  MA002 TEXT NOT NULL,            -- name
  MA003 TEXT NOT NULL DEFAULT '', -- mobile number
  MA004 TEXT NOT NULL DEFAULT '');-- mail address
CREATE TABLE KQRINTMA (
  MA001 TEXT PRIMARY KEY,         -- setting name ('StartupPortal', 'Portal WS')
  MA002 TEXT NOT NULL DEFAULT '', -- description
  MA003 TEXT NOT NULL DEFAULT '');-- value

-- The host's own: system settings (GetSysInfo), message texts
-- (GetMessage), the server copies of program files (GetFileList) and
-- the phrase list (GetPhrase; USERID '' for everyone).
CREATE TABLE KQRSYSINFO (
  COMPANY TEXT NOT NULL,
  NAME    TEXT NOT NULL,
  VALUE   TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (COMPANY, NAME));
CREATE TABLE KQRMSG (
  LETTER TEXT NOT NULL,
  NUMBER TEXT NOT NULL,           -- six digits
  TEXT   TEXT NOT NULL,           -- with one %s per argument the system sends
  PRIMARY KEY (LETTER, NUMBER));
CREATE TABLE KQRFILES (
  NAME   TEXT PRIMARY KEY,        -- file name without folder, lower case
  MODIFY TEXT NOT NULL,           -- modification stamp
  PATH   TEXT NOT NULL);          -- the server copy's full name
CREATE TABLE KQRPHRASE (
  USERID TEXT NOT NULL DEFAULT '',
  SEQ    INTEGER NOT NULL,
  PHRASE TEXT NOT NULL);
