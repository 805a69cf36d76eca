// What the report form and the journal read from the host, on the two demo
// companies: every shipped catalogue list answers the columns its caller
// takes by position, and the journal's own statements give the values its
// checks turn into their messages, every value from outside bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "programs/journal/Qopr52Queries.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

namespace q = kqr::qopr52;
using Rows = std::vector<std::vector<std::string>>;

// Runs the shipped catalogue and the journal's own SQL against two demo companies and compares
// whole answers, column order included. The fixture makes both databases; RunFor then points the
// session at one of them before catalogue calls. Validator rows come back through the row
// argument, while F2GetData and ShowTree hand their rows to a pick dialog, so a recording dialog
// in the context catches them there. The journal's statements go through the counter's SimpleSQL
// with the database named in the call. The last test looks at how each database is put together
// from SQL files.
Variant Texts(std::initializer_list<const char*> texts) {
  std::vector<Variant> values;
  for (const char* t : texts) values.emplace_back(t);
  return VarArrayOf(std::span<const Variant>(values));
}

// Works on the rows a pick list holds, where RowTexts takes a Variant answer. Numbers become
// texts, so a tree item's level 3 compares as "3".
Rows TextsOf(const std::vector<std::vector<Variant>>& rows) {
  Rows out;
  for (const auto& row : rows) {
    std::vector<std::string> texts;
    for (const Variant& v : row) texts.push_back(VarToStr(v));
    out.push_back(std::move(texts));
  }
  return out;
}

// The two companies differ where the checks branch. DEMO01 has fiscal years from April to March, a
// first period (202304) and items of both kinds; DEMO02 has calendar years, no first period and no
// items of kind 2.
class DemoCompanies : public ::testing::Test {
protected:
  void SetUp() override {
    // One saved scheme, so that the scheme-name check finds something.
    host.CreateDatabase("DEMO01",
                        "INSERT INTO GENES (NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION) "
                        "VALUES ('月底', 'DEMO', 'QOPR52', '20240531', '', '');");
    // CreateDatabase would put DEMO01's rows under this name; this call gives DEMO02 its own.
    host.CreateDemoDatabase("DEMO02");
  }
  // The session the host runs for: company and database alike.
  void RunFor(const std::string& database) {
    // Both fields change together, so that no call runs with the company of one demo and the
    // database of the other.
    host.context->session.company = database;
    host.context->session.database = database;
  }
  HostFixture host;
};

TEST_F(DemoCompanies, EveryShippedListAnswersTheColumnsItsCallerTakes) {
  auto dialog = std::make_shared<RecordingPickDialog>();
  // The dialog goes into the context that the tree lookup is made from, so F2GetData and ShowTree
  // offer their lists to the same recorder. Its rows stay unset, which acts as a user who cancels.
  host.context->dialog = dialog;
  Variant tree = Variant(host::CreateCodeTreeLookup(host.context));

  struct Case {
    const char* object;  // "Validator", "Lookup" (F2GetData), "Tree" (ShowTree)
    const char* code;
    const char* kind;
    Variant params;
    const char* database;
    Rows expected;  // a validator's row, or the list offered; empty: not found
  };
  const std::string none;
  // A few cases rest on small differences. The scheme is found for its creator DEMO but not for
  // 796, so the creator is part of the key. Tree list 05 offers the items with nothing below them:
  // 010101, 010102 and 0102, but not 0101. List 06 offers items down to a level: "2 " with its
  // trailing blank counts as 2 and gives 01, 0101 and 0102, while an empty level gives none.
  const std::vector<Case> cases = {
      // The framework: program information, the direct-query lock, a
      // scheme name, the users to notify.
      {"Validator", "ADMMB", "01", Texts({"QOPR52"}), "DEMO01",
       {{GB("日记帐打印"), "R", "ACT", "QOPR52S", "N", "QOP", "870401-0.00.00", "Journal Print"}}},
      {"Validator", "ADMMB", "11", Texts({"QOPR52"}), "DEMO01", {{"QOPR52", GB("日记帐打印"), "R", "N"}}},
      {"Validator", "ADMMB", "11", Texts({"QOPR52"}), "DEMO02", {{"QOPR52", GB("日记帐打印"), "R", "Y"}}},
      {"Validator", "ADMMB", "01", Texts({"QOPR52"}), "DEMO02",
       {{GB("日记帐打印"), "R", "ACT", "QOPR52S", "Y", "QOP", "870401-0.00.00", "Journal Print"}}},
      {"Validator", "GENES", "01", VarArrayOf({Variant(GB("月底")), Variant("DEMO"), Variant("QOPR52")}), "DEMO01",
       {{GB("月底"), "DEMO", "QOPR52", "20240531"}}},
      {"Validator", "GENES", "01", VarArrayOf({Variant(GB("月底")), Variant("796"), Variant("QOPR52")}), "DEMO01", {}},
      {"Lookup", "KQRMA", "04", Variant(), "DEMO01",
       {{"796", GB("王会计"), "13900000000", "wang@example.com"},
        {"801", GB("李出纳"), "", "li@example.com"},
        {"DEMO", GB("演示用户"), "13800000000", "demo@example.com"}}},
      // The report form: defaults (0 footer id, 1 changeable, 3..5 lines,
      // 6 sign-off id, 7 changeable, 9..11 lines), one footer or sign-off
      // (lines in 1..3), the lookups (id 0, lines 2..4), the web site.
      {"Validator", "CMSMT", "01", Texts({"QOPR52"}), "DEMO01",
       {{"F01", "Y", GB("标准页脚"), GB("制表:"), GB("审核:"), GB("核准:"), "S01", "Y", GB("标准签核"), GB("经办人"),
         GB("主管"), GB("总经理")}}},
      {"Validator", "CMSMT", "01", Texts({"QOPR52"}), "DEMO02",
       {{"F01", "N", GB("分公司页脚"), GB("制表:"), GB("复核:"), "", "S01", "Y", GB("分公司签核"), GB("店长"),
         GB("会计"), ""}}},
      {"Validator", "CMSMT", "01", Texts({"QOPR99"}), "DEMO01", {}},
      {"Validator", "CMSMS", "01", Texts({"1", "F02"}), "DEMO01", {{"F02", GB("制表:"), "", ""}}},
      {"Validator", "CMSMS", "01", Texts({"2", "S01"}), "DEMO01", {{"S01", GB("经办人"), GB("主管"), GB("总经理")}}},
      {"Validator", "CMSMS", "01", Texts({"1", "S01"}), "DEMO01", {}},
      {"Lookup", "CMSMS", "01", Texts({"1"}), "DEMO01",
       {{"F01", GB("标准页脚"), GB("制表:"), GB("审核:"), GB("核准:")},
        {"F02", GB("简易页脚"), GB("制表:"), "", ""}}},
      {"Lookup", "CMSMS", "01", Texts({"2"}), "DEMO01",
       {{"S01", GB("标准签核"), GB("经办人"), GB("主管"), GB("总经理")},
        {"S02", GB("财务签核"), GB("会计"), GB("财务主管"), ""}}},
      {"Validator", "CMSMA", "02", Texts({""}), "DEMO01", {{"http://127.0.0.1/KQRWebReport"}}},
      {"Validator", "CMSMA", "02", Texts({""}), "DEMO02", {}},
      // The journal: currencies (EUR unknown), the accounts of the three
      // journal kinds, the two item trees.
      {"Validator", "CMSMF", "01", Texts({"USD"}), "DEMO01", {{"USD", GB("美元")}}},
      {"Validator", "CMSMF", "01", Texts({"EUR"}), "DEMO01", {}},
      {"Validator", "CMSMF", "01", Texts({"USD"}), "DEMO02", {}},
      {"Lookup", "CMSMF", "01", Variant(""), "DEMO01",
       {{"HKD", GB("港币")}, {"RMB", GB("人民币")}, {"USD", GB("美元")}}},
      {"Lookup", "ACTMA", "14", Texts({"Y", "1"}), "DEMO01",
       {{"100101", GB("人民币现金")}, {"100102", GB("外币现金")}}},
      {"Lookup", "ACTMA", "14", Texts({"Y", "2"}), "DEMO01",
       {{"10020101", GB("工商银行人民币户")}, {"10020102", GB("工商银行美元户")}, {"100202", GB("建设银行存款")}}},
      {"Lookup", "ACTMA", "30", Texts({"N"}), "DEMO01",
       {{"1122", GB("应收账款")},
        {"1601", GB("固定资产")},
        {"2202", GB("应付账款")},
        {"220201", GB("应付货款")},
        {"220202", GB("应付工程款")},
        {"6001", GB("主营业务收入")}}},
      {"Lookup", "ACTMA", "14", Texts({"Y", "2"}), "DEMO02", {{"1002", GB("银行存款")}}},
      {"Tree", "ACTMF", "05", Texts({"1"}), "DEMO01",
       {{"010101", GB("会计组"), "3"}, {"010102", GB("出纳组"), "3"}, {"0102", GB("业务部"), "2"}}},
      {"Tree", "ACTMF", "05", Texts({"2"}), "DEMO01", {{"P101", GB("厂房工程"), "2"}, {"P102", GB("道路工程"), "2"}}},
      {"Tree", "ACTMF", "06", Texts({"1", "2 "}), "DEMO01",
       {{"01", GB("总部"), "1"}, {"0101", GB("财务部"), "2"}, {"0102", GB("业务部"), "2"}}},
      {"Tree", "ACTMF", "06", Texts({"2", "1"}), "DEMO01", {{"P1", GB("工程项目"), "1"}}},
      {"Tree", "ACTMF", "06", Texts({"1", ""}), "DEMO01", {}},
      {"Tree", "ACTMF", "05", Texts({"2"}), "DEMO02", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.code + " " + c.kind + " " + c.database);
    // The session has to follow the case's database before the call, since neighbouring cases
    // switch between the companies.
    RunFor(c.database);
    const std::string object = c.object;
    if (object == "Validator") {
      for (const char* member : {"CheckValue", "QueryData"}) {
        Variant row;
        const bool found = host.Check(c.code, c.kind, c.params, row, c.database, member);
        EXPECT_EQ(found, !c.expected.empty()) << member;
        // RowTexts expects an array of rows, so the single row is wrapped in one; its checks of
        // dimension and lower bound then cover the validator's answer too.
        if (found) EXPECT_EQ(RowTexts(VarArrayOf({row})), c.expected) << member;
        else EXPECT_TRUE(row.IsEmpty()) << member;
      }
      continue;
    }
    // The recorder lives through all the cases; without this the count of one list below would
    // fail from the second lookup on.
    dialog->lists.clear();
    if (object == "Lookup") {
      EXPECT_TRUE(CallMethod(host.Lookup(), "F2GetData", LookupRequest(c.code, c.kind, c.params, false, "", c.database))
                      .IsEmpty());
    } else {
      // The query is an array of its own, [code, kind, values], nested in the request. The "01"
      // before it is the caller's present text, which must come back unchanged when nothing is
      // picked.
      Variant query = VarArrayOf({Variant(c.code), Variant(c.kind), c.params});
      Variant request = VarArrayOf({Variant(c.code), Variant(c.database), Variant(c.database), Variant("01"), query,
                                    Variant("DEMO")});
      EXPECT_EQ(CallMethod(tree, "ShowTree", request).AsAnsiString(), "01") << "cancelled: the caller's text";
    }
    // A list without rows is still offered once, so for lookups and trees an empty expectation
    // means an empty dialog, not a missing one.
    ASSERT_EQ(dialog->lists.size(), 1u);
    EXPECT_EQ(TextsOf(dialog->lists[0].rows), c.expected);
  }

  // No shipped list goes untried.
  for (const host::CatalogueEntry& e : host.context->GetCatalogue().Entries()) {
    // Tree cases count as Lookup, because ShowTree takes its statements from the Lookup sections.
    // A section added to the shipped catalogue therefore fails here until the table above has a
    // case for it.
    const bool tried = std::any_of(cases.begin(), cases.end(), [&](const Case& c) {
      const bool lookup = std::string(c.object) != "Validator";
      return lookup == (e.object == "Lookup") && e.code == c.code && e.kind == c.kind;
    });
    EXPECT_TRUE(tried) << e.object << " " << e.code << " " << e.kind;
  }
}

// The short form of the request, for statements that take no values.
Variant Counter(const char* statement, const char* columns) {
  return VarArrayOf({Variant(statement), Variant(columns)});
}
// Binds the end date (yyyymmdd) as the one value and asks for the first day of the fiscal year
// that holds it: 20240410 gives 20240401 in DEMO01.
Variant FiscalYearStart(const char* endDate) {
  return VarArrayOf({Variant(q::kFiscalYearStartSql), Variant(q::kFiscalYearStartColumns),
                     VarArrayOf({Variant(endDate)}), Variant("N")});
}

TEST_F(DemoCompanies, TheJournalsStatementsGiveTheValuesItsChecksTurnIntoMessages) {
  // This statement binds nothing, but the flag is the fourth element, so the place of the values
  // is filled with an empty text.
  const Variant firstPeriod = VarArrayOf({Variant(q::kFirstPeriodSql), Variant(q::kFirstPeriodColumns), Variant(""),
                                          Variant("N")});
  struct Case {
    const char* leadsTo;  // what the journal makes of the answer
    const char* database;
    Variant params;
    Rows expected;  // empty: the answer is Empty
  };
  // How an answer becomes a message: for 2024/03/15 to 2024/04/10 the end's year starts on
  // 20240401, the start 20240315 lies before it, and E;100110 follows. For 2023/04/01 to
  // 2024/03/31 the answer is 20230401, the start is not before it, and the range passes.
  const std::vector<Case> cases = {
      {"the dates the form opens with: May 2024 (April to March years)", "DEMO01",
       Counter(q::kCurrentPeriodSql, q::kCurrentPeriodColumns), {{"20240501", "20240531", "20240401"}}},
      {"the dates the form opens with: May 2024 (calendar years)", "DEMO02",
       Counter(q::kCurrentPeriodSql, q::kCurrentPeriodColumns), {{"20240501", "20240531", "20240101"}}},
      {"E;200704 for a range from 2023/03 (before 202304)", "DEMO01", firstPeriod, {{"202304"}}},
      {"E;200705 for every complete range: no first period", "DEMO02", firstPeriod, {}},
      {"E;200474 above level 3 of kind 1", "DEMO01", Counter(q::kMaxLevel1Sql, q::kMaxLevelColumns), {{"3"}}},
      {"E;200474 above level 2 of kind 2", "DEMO01", Counter(q::kMaxLevel2Sql, q::kMaxLevelColumns), {{"2"}}},
      {"E;200474 above level 2 of kind 1", "DEMO02", Counter(q::kMaxLevel1Sql, q::kMaxLevelColumns), {{"2"}}},
      {"no items of kind 2: the level stays 1", "DEMO02", Counter(q::kMaxLevel2Sql, q::kMaxLevelColumns), {}},
      {"E;100110 for 2024/03/15-2024/04/10 (the end's year starts 20240401)", "DEMO01", FiscalYearStart("20240410"),
       {{"20240401"}}},
      {"no message for 2023/04/01-2024/03/31, one fiscal year", "DEMO01", FiscalYearStart("20240331"),
       {{"20230401"}}},
      {"no message for a range in 2026: no period holds its end", "DEMO01", FiscalYearStart("20260131"), {}},
      {"E;100110 for 2023/12/01-2024/01/10 on the calendar years", "DEMO02", FiscalYearStart("20240110"),
       {{"20240101"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leadsTo);
    Variant answer = host.SimpleSql(c.params, c.database);
    // A statement that finds no rows answers Empty, not an array of length zero, so a caller has
    // to test for it before indexing.
    if (c.expected.empty()) EXPECT_TRUE(answer.IsEmpty()) << answer;
    else EXPECT_EQ(RowTexts(answer), c.expected);
  }
  // The comparisons the checks make, on those values: months and dates are
  // compared as texts.
  EXPECT_LT(std::string("202303"), "202304") << "E;200704";
  // Text order is date order only because year, month and day have a fixed width with leading
  // zeros; "20249" would sort after "202410".
  EXPECT_GE(std::string("202304"), "202304") << "the first period's own month passes";
  EXPECT_LT(std::string("20240315"), "20240401") << "E;100110";
  EXPECT_GE(std::string("20240401"), "20240401") << "a range from the year's first day passes";

  // The deepest level comes as a number.
  Variant level = host.SimpleSql(Counter(q::kMaxLevel1Sql, q::kMaxLevelColumns), "DEMO01");
  // Checked on the raw answer, since RowTexts has turned the level into a text in the cases above.
  EXPECT_EQ(level.GetElement({0}).GetElement({0}).Type(), varInteger);

  // An unknown currency is not found, so the check reports E;000001.
  RunFor("DEMO01");
  Variant row;
  EXPECT_FALSE(host.Check("CMSMF", "01", Texts({"EUR"}), row));
  EXPECT_TRUE(host.Check("CMSMF", "01", Texts({"HKD"}), row));
}

TEST_F(DemoCompanies, TheJournalsValuesReachSqlOnlyBound) {
  // The end date the user typed, and a date read from the company, go in
  // as values: the statement holds no literal and takes exactly one value.
  EXPECT_EQ(std::string(q::kFiscalYearStartSql).find('\''), std::string::npos);
  Variant period = host.SimpleSql(Counter(q::kCurrentPeriodSql, q::kCurrentPeriodColumns), "DEMO01");
  // The second column of the current period, 20240531, read from the database and sent back as a
  // value.
  const std::string lastDay = VarToStr(period.GetElement({0}).GetElement({1}));
  EXPECT_EQ(RowTexts(host.SimpleSql(FiscalYearStart(lastDay.c_str()), "DEMO01")), (Rows{{"20240401"}}));
  // Bound, each of these is just a date that no period holds, so the answer is Empty. Pasted into
  // the statement, the first would have matched rows.
  for (const char* hostile : {"' OR '1'='1", "'; DELETE FROM ACTMG; --", "99999999"})
    EXPECT_TRUE(host.SimpleSql(FiscalYearStart(hostile), "DEMO01").IsEmpty()) << hostile;
  // Both rows of ACTMG are still there, counted over a connection of its own, so the DELETE in the
  // second text did not run.
  EXPECT_EQ(CountRows(host.context->config.dataDir + "/DEMO01.sqlite", "ACTMG"), 2);
  EXPECT_THROW(host.SimpleSql(Counter(q::kFiscalYearStartSql, q::kFiscalYearStartColumns), "DEMO01"), EOleError)
      << "without its value the statement is refused, not run";

  // What the user types into the currency and the level edits reaches the
  // catalogue's statements bound too.
  RunFor("DEMO01");
  Variant row;
  // USD does exist in DEMO01, so a miss shows that the whole text was compared as one currency
  // code.
  EXPECT_FALSE(host.Check("CMSMF", "01", Texts({"USD' OR '1'='1"}), row));
  auto dialog = std::make_shared<RecordingPickDialog>();
  host.context->dialog = dialog;
  Variant tree = Variant(host::CreateCodeTreeLookup(host.context));
  // The level text counts as 1, so the list is the same as for a plain "1" in the first test. Were
  // the text part of the statement, its OR would let P101 and P102 in as well.
  Variant query = VarArrayOf({Variant("ACTMF"), Variant("06"), Texts({"2", "1 OR 1=1"})});
  CallMethod(tree, "ShowTree",
             VarArrayOf({Variant("ACTMF"), Variant("DEMO01"), Variant("DEMO01"), Variant(""), query, Variant("DEMO")}));
  ASSERT_EQ(dialog->lists.size(), 1u);
  EXPECT_EQ(TextsOf(dialog->lists[0].rows), (Rows{{"P1", GB("工程项目"), "1"}}));
}

TEST_F(DemoCompanies, EachDemoDatabaseTakesTheSharedRowsAndItsOwn) {
  // Keeps just the last folder and the file name, so that the comparison does not depend on where
  // the demo files lie.
  auto names = [](const std::vector<std::string>& files) {
    std::vector<std::string> out;
    for (const std::string& f : files) {
      std::filesystem::path p(f);
      out.push_back(p.parent_path().filename().string() + "/" + p.filename().string());
    }
    return out;
  };
  const host::HostConfig& config = host.context->config;
  // The vectors compare in order, and the order matters: the schema must run before the files that
  // fill its tables, and the company's rows come last.
  EXPECT_EQ(names(host::DemoSqlFiles(config, "DEMO01")),
            (std::vector<std::string>{"demo/10-schema.sql", "demo/11-server.sql", "demo/20-system.sql", "DEMO01/30-company.sql"}));
  EXPECT_EQ(names(host::DemoSqlFiles(config, "DEMO02")),
            (std::vector<std::string>{"demo/10-schema.sql", "demo/11-server.sql", "demo/20-system.sql", "DEMO02/30-company.sql"}));
  // A name without demo rows of its own gets the shared files alone. That goes for an empty name
  // and for one with a path in it, even when the path ends in DEMO01.
  for (const char* other : {"DEMO03", "../demo/DEMO01", ""})
    EXPECT_EQ(names(host::DemoSqlFiles(config, other)),
              (std::vector<std::string>{"demo/10-schema.sql", "demo/11-server.sql", "demo/20-system.sql"}))
        << other;

  const std::string second = config.dataDir + "/DEMO02.sqlite";
  EXPECT_EQ(CountRows(second, "ACTMH"), 12);
  EXPECT_EQ(CountRows(second, "ACTMC"), 0);
  // The single program row is QOPR52, which the validator cases above find in DEMO02.
  EXPECT_EQ(CountRows(second, "ADMMB"), 1);
  // The messages are there for the second company too.
  RunFor("DEMO02");
  // GetMessage takes no database argument, hence the switch of the session just before.
  EXPECT_EQ(CallMethod(host.Host(), "GetMessage", Variant("E"), Variant("200705")).AsAnsiString(),
            GB("账簿没有设定启用期间%s"));
  Variant info = CallMethod(host.Counter(), "GetSysInfo", Variant("DEMO02"));
  ASSERT_TRUE(info.IsArray());
  std::vector<std::string> settings;
  for (int i = 0; i <= VarArrayHighBound(info, 2); ++i)
    settings.push_back(VarToStr(info.GetElement({0, i})) + "=" + VarToStr(info.GetElement({1, i})));
  // The names and their order are those DEMO01 answers; the company name, SYS026 (2, not 1) and
  // SYS181 (N, not Y) are DEMO02's own.
  EXPECT_EQ(settings, (std::vector<std::string>{"Sys001=1", "Sys002=/", "KQR002=" + GB("演示分公司"), "SYS026=2",
                                                "SYS181=N"}));
}

} // namespace
} // namespace kq::test
