// The counter's "SimpleSQL": the statements the plug-ins send, answered
// as rows in column-list order; anything but one read-only statement is
// refused before it runs, and values are bound, never spliced.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The short form has two elements, statement and column list, and suits statements without
// placeholders.
Variant Params(const char* statement, const char* columns) {
  return VarArrayOf({Variant(statement), Variant(columns)});
}
// The long form adds the values for ?1, ?2 and so on, and a flag. The values may be an array, a
// single value or an empty text when there are none.
Variant Params(const char* statement, const char* columns, const Variant& values, const char* flag = "N") {
  return VarArrayOf({Variant(statement), Variant(columns), values, Variant(flag)});
}

class SimpleSqlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The doubled quote is SQL's way to write one, so the stored name is O'Brien. With this row
    // ACTMA holds 15, the count that later tests use to show nothing was changed.
    host.CreateDatabase("DEMO01", "INSERT INTO $$ACTMA (MA001, MA002, MA023) VALUES ('9999', 'O''Brien', '3');");
  }
  std::string File() const { return host.context->config.dataDir + "/DEMO01.sqlite"; }
  HostFixture host;
};

// The journal's own statements: journal_data_test.cpp.
TEST_F(SimpleSqlTest, AnswersRowsInTheColumnListsOrder) {
  struct Case {
    const char* what;
    Variant params;
    Rows expected;
  };
  // In the second case ORDER BY 1 sorts by MA001, the statement's first column, although the list
  // puts MA023 first in the answer. The sort is by text, so 10020101 comes before 100202.
  const std::vector<Case> cases = {
      {"portal switch", Params("SELECT MA003 FROM KQRINTMA WHERE MA001='StartupPortal' ", "MA003"), {{"N"}}},
      {"columns in the list's order, qualified names found",
       Params("SELECT A.MA001, A.MA023 FROM $$ACTMA A WHERE MA011 = ?1 AND MA023 = ?2 ORDER BY 1", "MA023,A.MA001",
              VarArrayOf({Variant("Y"), Variant("2")})),
       {{"2", "10020101"}, {"2", "10020102"}, {"2", "100202"}}},
      {"four elements, no values", Params(" Select MC023 from $$ACTMC ACTMC ", "MC023", Variant(""), "N"),
       {{"202304"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowTexts(host.SimpleSql(c.params)), c.expected) << c.what;

  Variant level = host.SimpleSql(Params("SELECT MAX(MF006) MF006 FROM $$ACTMF", "MF006"));
  // The first index picks the row and the second the column. A number must arrive as an integer
  // Variant, which the text comparison above would not notice.
  EXPECT_EQ(level.GetElement({0}).GetElement({0}).Type(), varInteger);
}

TEST_F(SimpleSqlTest, NoRowsAndAnAggregateOverNothingAnswerEmpty) {
  EXPECT_TRUE(host.SimpleSql(Params("SELECT MF001 FROM $$CMSMF WHERE MF001 = 'EUR'", "MF001")).IsEmpty());
  // MAX over no rows still yields one row, holding NULL. The caller gets the same Empty as for a
  // query without rows, so it has one case to handle, not two.
  EXPECT_TRUE(host.SimpleSql(Params("SELECT MAX(MF006) MF006 FROM $$ACTMF WHERE MF015 = '9'", "MF006")).IsEmpty());
}

TEST_F(SimpleSqlTest, TheCounterNameIsCaseBlindAndOtherCountersAnswerEmpty) {
  Variant p = Params("SELECT MC023 FROM $$ACTMC", "MC023");
  Variant where = VarArrayOf({Variant("DEMO01"), Variant("DEMO01")});
  for (const char* name : {"SIMPLESQL", "SimpleSQL", "simplesql"}) {
    // The parameters go by reference and the callee may change them, so each pass starts from a
    // fresh copy.
    Variant params = p;
    EXPECT_EQ(RowTexts(CallMethod(host.Counter(), "GetCounter", Variant(name), ByRef(params), where)),
              (Rows{{"202304"}}))
        << name;
  }
  Variant params = p;
  // An unknown counter name is answered with Empty and raises nothing, even though the parameters
  // would suit SimpleSQL.
  EXPECT_TRUE(CallMethod(host.Counter(), "GetCounter", Variant("JOBNO"), ByRef(params), where).IsEmpty());
}

TEST_F(SimpleSqlTest, RefusesAnythingButOneReadOnlyStatement) {
  // Looking at the first word would not be enough: "WITH A AS ..." opens like a query and ends in
  // a DELETE. "SELECT 1; SELECT 2" only reads, yet is refused because it is two statements.
  const char* refused[] = {
      "DELETE FROM $$ACTMA",
      "SELECT MA001 FROM $$ACTMA; DELETE FROM $$ACTMA",
      "SELECT 1; SELECT 2",
      "INSERT INTO $$ACTMA (MA001, MA002, MA023) VALUES ('X', 'X', '1')",
      "UPDATE $$ACTMA SET MA002 = 'X'",
      "DROP TABLE $$ACTMA",
      "CREATE TABLE T (X)",
      "WITH A AS (SELECT 1) DELETE FROM $$ACTMA",
      "ATTACH DATABASE 'other.sqlite' AS OTHER",
      "PRAGMA journal_mode=DELETE",
      "BEGIN IMMEDIATE",
      "",
  };
  for (const char* statement : refused) {
    EXPECT_THROW(host.SimpleSql(Params(statement, "MA001")), EOleError) << statement;
    // Counting after each refusal shows that the statement was stopped before it had any effect,
    // not merely reported afterwards.
    EXPECT_EQ(CountRows(File(), "ACTMA"), 15) << statement;
  }
  // An ATTACH that ran could create its file, so both the data folder and the test's root folder
  // are searched for it.
  EXPECT_FALSE(std::filesystem::exists(host.context->config.dataDir + "/other.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(host.platform.root() / "other.sqlite"));
  // What follows the one statement may be blanks, a ";" and comments.
  EXPECT_EQ(RowTexts(host.SimpleSql(Params("SELECT MC023 FROM $$ACTMC; -- the ledger\n", "MC023"))),
            (Rows{{"202304"}}));
}

TEST_F(SimpleSqlTest, ValuesAreBoundNotExecuted) {
  const char* statement = "SELECT MA001 FROM $$ACTMA WHERE MA002 = ?1";
  // Spliced in, the first text would match all accounts and the second would delete them. As bound
  // values they are just names that no account has.
  for (const char* inert : {"x' OR '1'='1", "x'; DELETE FROM ACTMA; --"}) {
    EXPECT_TRUE(host.SimpleSql(Params(statement, "MA001", VarArrayOf({Variant(inert)}))).IsEmpty()) << inert;
    EXPECT_EQ(CountRows(File(), "ACTMA"), 15);
  }
  // The quote needs no doubling here, because a bound value is never read as SQL.
  EXPECT_EQ(RowTexts(host.SimpleSql(Params(statement, "MA001", VarArrayOf({Variant("O'Brien")})))),
            (Rows{{"9999"}}));
  // A single value may stand without an array.
  EXPECT_EQ(RowTexts(host.SimpleSql(Params(statement, "MA001", Variant("O'Brien")))), (Rows{{"9999"}}));
}

TEST_F(SimpleSqlTest, RefusesMisfitValuesColumnsAndDatabases) {
  const char* oneValue = "SELECT MA001 FROM $$ACTMA WHERE MA002 = ?1";
  // One placeholder takes exactly one value: none is refused here and two on the next line. After
  // that come a column the statement does not return and a parameter array without a column list.
  EXPECT_THROW(host.SimpleSql(Params(oneValue, "MA001")), EOleError);
  EXPECT_THROW(host.SimpleSql(Params(oneValue, "MA001", VarArrayOf({Variant("a"), Variant("b")}))), EOleError);
  EXPECT_THROW(host.SimpleSql(Params("SELECT MA001 FROM $$ACTMA", "MA999")), EOleError);
  EXPECT_THROW(host.SimpleSql(VarArrayOf({Variant("SELECT MA001 FROM $$ACTMA")})), EOleError);
  // Three of these names are malformed; NOSUCH is well formed but has no file. All must raise, and
  // none may open or create a database.
  for (const char* database : {"../DEMO01", "DEMO01.sqlite", "", "NOSUCH"})
    EXPECT_THROW(host.SimpleSql(Params("SELECT MC023 FROM $$ACTMC", "MC023"), database), EOleError) << database;
}

// The refusal's text, or "" when the statement was answered.
std::string Refusal(HostFixture& host, const Variant& params) {
  try {
    // Only EOleError is turned into text. Another exception passes through and fails the calling
    // test.
    host.SimpleSql(params);
    return "";
  } catch (const EOleError& e) {
    return e.Message();
  }
}

TEST_F(SimpleSqlTest, OnlyPlainSqlFunctionsAreCalled) {
  // The last call is in upper case, so the check on function names cannot depend on how they are
  // written.
  for (const char* call : {"fts3_tokenizer('simple')", "load_extension('libc.so.6')", "randomblob(8)",
                           "zeroblob(8)", "sqlite_version()", "FTS3_TOKENIZER('porter')"}) {
    std::string why = Refusal(host, Params((std::string("SELECT ") + call + " AS X").c_str(), "X"));
    // The wording matters: a call could also fail inside SQLite for its own reasons, and only this
    // text shows that the list of allowed functions refused it.
    EXPECT_NE(why.find("is not one of the plain SQL functions"), std::string::npos) << call << ": " << why;
  }
  // Ordinary functions still work: the first three characters of O'Brien in upper case are O'B,
  // and one row has the key 9999.
  EXPECT_EQ(RowTexts(host.SimpleSql(Params("SELECT UPPER(SUBSTR(MA002, 1, 3)) AS X, COUNT(*) AS N FROM $$ACTMA "
                                           "WHERE MA001 = '9999' GROUP BY MA002",
                                           "X,N"))),
            (Rows{{"O'B", "1"}}));
}

TEST_F(SimpleSqlTest, AStatementPastItsLimitsIsRefused) {
  const char* counting = "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < ?1) SELECT X FROM C";
  // The statement counts from 1 to n, one row each, so n is exactly the number of rows asked for.
  auto upTo = [&](int n) { return Params(counting, "X", VarArrayOf({Variant(n)})); };
  // The limit is inclusive: with 3 allowed, three rows are answered and a fourth is refused. The
  // new setting applies to the next call without a new database.
  host.context->config.sqlMaxRows = 3;
  EXPECT_EQ(RowTexts(host.SimpleSql(upTo(3))), (Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_NE(Refusal(host, upTo(4)).find("more than 3 rows"), std::string::npos);

  // The row limit is raised out of the way, so that only the size limit can refuse what follows.
  host.context->config.sqlMaxRows = 100000;
  host.context->config.sqlMaxResultBytes = 1000;
  // The text doubles from 1 to 2, 4 and so on up to 4096, since 2048 is still below 4000. One
  // single value thus passes the 1000 bytes.
  const char* doubling =
      "WITH RECURSIVE S(X) AS (SELECT 'x' UNION ALL SELECT X || X FROM S WHERE length(X) < 4000) SELECT max(X) AS X FROM S";
  EXPECT_NE(Refusal(host, Params(doubling, "X")).find("larger than 1000 bytes"), std::string::npos);
  // Here each value has 600 bytes and fits by itself, but two rows make 1200. The limit therefore
  // covers the whole answer, not one value.
  EXPECT_NE(Refusal(host, Params("SELECT printf('%.*c', 600, 'x') AS X FROM $$ACTMA", "X")).find("larger than 1000"),
            std::string::npos);

  host.context->config.sqlTimeLimitMs = 50;
  // Without a WHERE the recursion has no end, and COUNT(*) gives no row until it ends. Neither the
  // row limit nor the size of the answer can stop it, only the time limit.
  const char* endless = "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) SELECT COUNT(*) AS N FROM C";
  EXPECT_NE(Refusal(host, Params(endless, "N")).find("ran longer than 50 ms"), std::string::npos);
  // The connection stays usable.
  EXPECT_EQ(RowTexts(host.SimpleSql(upTo(2))), (Rows{{"1"}, {"2"}}));
}

// The connection is kept between calls, but never outlives its file.
TEST_F(SimpleSqlTest, AReplacedOrRemovedDatabaseIsNotAnsweredFromTheOldFile) {
  const Variant named = Params("SELECT MA002 FROM $$ACTMA WHERE MA001 = '9999'", "MA002");
  EXPECT_EQ(RowTexts(host.SimpleSql(named)), (Rows{{"O'Brien"}}));

  // On POSIX systems a removed file stays readable through a connection that is already open.
  // Without a check on the file, the next query would still answer O'Brien from the old one.
  std::filesystem::remove(File());
  host.CreateDatabase("DEMO01", "INSERT INTO $$ACTMA (MA001, MA002, MA023) VALUES ('9999', 'Other', '3');");
  EXPECT_EQ(RowTexts(host.SimpleSql(named)), (Rows{{"Other"}}));

  std::filesystem::remove(File());
  // With no new file in its place, the query must be refused, neither answered from the kept
  // connection nor run on a newly made empty database.
  EXPECT_NE(Refusal(host, named).find("does not exist"), std::string::npos);
}

TEST(SimpleSqlPrefix, DollarsBecomeTheConfiguredPrefix) {
  HostFixture host;
  // The prefix must be set before CreateDatabase, because the setup also puts it in place of $$
  // when it makes the tables.
  host.context->config.tablePrefix = "C1_";
  host.CreateDatabase();
  EXPECT_EQ(RowTexts(host.SimpleSql(Params("SELECT MC023 FROM $$ACTMC", "MC023"))), (Rows{{"202304"}}));
  EXPECT_EQ(CountRows(host.context->config.dataDir + "/DEMO01.sqlite", "C1_ACTMC"), 1);
  // A name written without $$ is left as it is, and here only C1_ACTMC exists, so the statement
  // fails.
  EXPECT_THROW(host.SimpleSql(Params("SELECT MC023 FROM ACTMC", "MC023")), EOleError);
}

} // namespace
} // namespace kq::test
