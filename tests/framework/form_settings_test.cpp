// System settings, program information, the validator and counter
// wrappers, and help.
#include "FormTestSupport.h"
#include "platform/base/CodePage.h"

namespace kqtest {
namespace {

using kq::GB;

// Fixture for forms that read their settings from the fake host at the start. A test therefore
// fills the host first and starts the form afterwards, and a second form is needed to see changed
// values.
class SettingsTest : public FormTest {
protected:
  std::unique_ptr<FormHolder> Started() { return StartedForm(); }
};

TEST_F(SettingsTest, WithoutPairsEverySettingIsEmptyAndTheDateDefaultsHold) {
  auto form = Started();
  EXPECT_EQ((*form)->GetSysInfo("Sys001"), "");
  EXPECT_EQ((*form)->GetSysInfo("KQR002"), "");
  EXPECT_EQ((*form)->GetDateFormatCode(), 1);
  EXPECT_EQ((*form)->GetDateSeparator(), "/");
  EXPECT_EQ((*form)->FCaptionSuffix, "");
  // The cache was asked for with the company.
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "GetSysInfo DEMO01"), host.calls.end());
}

TEST_F(SettingsTest, LaterPairsReplaceEarlierOnesAndEmptyValuesRemoveThem) {
  // The pairs are applied in order: Sys001 is first 2 and then removed by the empty value, so the
  // date format falls back to 1. Names match in any case, which is why sys181 finds SYS181.
  host.sysInfo = {{"Sys001", "2"}, {"Sys002", "-"}, {"Sys001", ""}, {"SYS181", "N"}, {"KQR002", "Demo Co"}};
  auto form = Started();
  EXPECT_EQ((*form)->GetDateFormatCode(), 1);
  EXPECT_EQ((*form)->GetDateSeparator(), "-");
  EXPECT_EQ((*form)->FDateSeparator, "-");
  EXPECT_EQ((*form)->GetSysInfo("sys181"), "N");
  EXPECT_EQ((*form)->FCaptionSuffix, "Demo Co");
  EXPECT_EQ((*form)->Caption(), "[Demo Co]");
}

TEST_F(SettingsTest, TheDateFormatIsANumberOrOne) {
  // A text that is no number gives 1, while a number such as 5 is taken as it is.
  for (auto [stored, code] : {std::pair{"3", 3}, {"x", 1}, {"5", 5}}) {
    SCOPED_TRACE(stored);
    host.sysInfo = {{"Sys001", stored}};
    auto form = Started();
    EXPECT_EQ((*form)->FDateFormat, code);
  }
}

TEST_F(SettingsTest, ClassificationCaptionsFallBackInTheCurrentFlavour) {
  auto form = Started();
  // Only the current generation has built-in captions for these settings; in the older one a
  // setting that is not stored stays empty.
  const AnsiString expected = kqr::kIsCurrentGeneration ? GB("商品分类方式一") : AnsiString();
  EXPECT_EQ((*form)->GetSysInfo("sys007"), expected);
  EXPECT_EQ((*form)->GetSysInfo("SYS010"), kqr::kIsCurrentGeneration ? GB("商品分类方式四") : AnsiString());
  // A stored value goes before the built-in caption.
  host.sysInfo = {{"SYS008", "Brand"}};
  auto stored = Started();
  EXPECT_EQ((*stored)->GetSysInfo("SYS008"), "Brand");
}

TEST(SettingsEnglishTest, EnglishFallbacksAndTheEnglishProgramName) {
  kq::test::PlatformFixture platform;
  platform.writeCorvaneRegistry();
  // The code page has to be in the client's INI before a form starts, so this test sets up its own
  // platform and host and does not use the fixture.
  platform.writeFile("client/CorvaneC.ini", "[CodePage]\r\nUICodePage=437\r\n");
  FakeHost host;
  // Element 0 is the program's name and the Y in element 4 switches the log on. An English name
  // would be element 7, which this row does not have.
  const Variant seven = kq::VarArrayOf({Variant("Chinese"), Variant("R"), Variant("ACT"), Variant("S"),
                                        Variant("Y"), Variant("QOP"), Variant("870401")});
  host.rows["ADMMB/01/TSTU01"] = seven;
  kq::RegisterComFactory("MortekS.dmMortek", [] { return kq::DispatchPtr(std::make_shared<kq::AutomationObject>()); });
  {
    FormHolder form(kq::Create<TfrmTstUnit>(nullptr));
    form->FHostObj = host.Object();
    form->SetModuleFileName("/opt/kqr/TSTU01C.so");
    ASSERT_TRUE(form->Initialize(FormTest::StartArray()));
    // Seven elements: the name stays the one of element 0.
    EXPECT_EQ(form->FProgramName, "Chinese");
    EXPECT_TRUE(form->WantLog());
    if (kqr::kIsCurrentGeneration) {
      EXPECT_EQ(form->GetSysInfo("SYS007"), "Inv.Cate.1");
      EXPECT_EQ(form->GetSysInfo("SYS009"), "Inv.Cate.3");
    }
  }
  // The bounds 0 to 7 give eight elements. The first seven are copied, so only the added English
  // name can change the outcome.
  Variant eight = kq::VarArrayCreate({0, 7});
  for (int i = 0; i < 7; ++i) eight.PutElement({i}, seven[i]);
  eight.PutElement({7}, Variant("Journal Print"));
  host.rows["ADMMB/01/TSTU01"] = eight;
  {
    FormHolder form(kq::Create<TfrmTstUnit>(nullptr));
    form->FHostObj = host.Object();
    form->SetModuleFileName("/opt/kqr/TSTU01C.so");
    ASSERT_TRUE(form->Initialize(FormTest::StartArray()));
    EXPECT_EQ(form->FProgramName, "Journal Print");
    EXPECT_EQ(form->FCaptionName, "Journal Print");
  }
  kq::Application()->ClearMessages();
  // The factory was registered by hand, so it is taken out by hand and later tests do not get this
  // object.
  kq::UnregisterComFactory("MortekS.dmMortek");
}

TEST_F(SettingsTest, ProgramInformationComesFromTheProgramsRow) {
  // The N in element 4 is what makes WantLog answer false.
  host.rows["ADMMB/01/TSTU01"] =
      kq::VarArrayOf({Variant(GB("测试程序")), Variant("R"), Variant("ACT"), Variant("S"), Variant("N")});
  auto form = Started();
  EXPECT_EQ((*form)->FProgramCode, "TSTU01");
  EXPECT_EQ((*form)->FServerObjectName, "TSTU01S.Class1");
  EXPECT_EQ((*form)->FProgramName, GB("测试程序"));
  EXPECT_EQ((*form)->FCaptionName, GB("测试程序"));
  EXPECT_FALSE((*form)->WantLog());
  // The query went with the database, by reference, after the puts.
  ASSERT_FALSE(host.validatorCalls.empty());
  const std::vector<Variant>& call = host.validatorCalls[0];
  EXPECT_EQ(kq::VarToStr(call[0]), "ADMMB");
  EXPECT_EQ(kq::VarToStr(call[1]), "01");
  EXPECT_EQ(kq::VarToStr(call[2]), "DB01");
  EXPECT_EQ(host.validatorPuts, (std::vector<std::string>{"ProductID=1", "BaseLimited="}));
}

TEST_F(SettingsTest, AFailingValidatorGivesNoNameAndARaisingReadTheCode) {
  host.validatorRaises = true;
  auto failing = Started();
  EXPECT_EQ((*failing)->FProgramName, "");
  Variant result;
  // An exception in the validator turns into the answer false and does not reach the caller.
  EXPECT_FALSE((*failing)->ValidatorQuery("ADMMB", "01", true, result, kq::VarArrayOf({Variant("X")})));

  // A row too short to read raises inside: the name is the program code.
  host.validatorRaises = false;
  // The row has a name but no element 4, and the failed read discards the name too: the program
  // code takes its place and the log stays off.
  host.rows["ADMMB/01/TSTU01"] = kq::VarArrayOf({Variant("Short")});
  auto shortRow = Started();
  EXPECT_EQ((*shortRow)->FProgramName, "TSTU01");
  EXPECT_FALSE((*shortRow)->WantLog());
}

TEST_F(SettingsTest, AValidatorWithoutProductIdStillAnswers) {
  // Refusing the ProductID must not spoil the query, which still has to bring back its row.
  host.validatorTakesProductID = false;
  host.rows["ACTMA/01/1001"] = kq::VarArrayOf({Variant("Cash")});
  auto form = Started();
  Variant result;
  EXPECT_TRUE((*form)->ValidatorQuery("ACTMA", "01", true, result, kq::VarArrayOf({Variant("1001")})));
  EXPECT_EQ(kq::VarToStr(result[0]), "Cash");
}

TEST_F(SettingsTest, WithoutCounterOrValidatorTheWrappersAnswerEmpty) {
  host.hasCounter = false;
  host.hasValidator = false;
  auto form = Started();
  EXPECT_FALSE((*form)->FCounter.IsDispatch());
  EXPECT_FALSE((*form)->FValidator.IsDispatch());
  // The result holds an old value on purpose: without a counter the call has to empty it, or a
  // caller would take the old value for an answer.
  Variant params("x"), result("stale");
  (*form)->GetCounterValue("SimpleSQL", params, result);
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_FALSE((*form)->ValidatorQuery("ADMMB", "01", false, result, kq::VarArrayOf({Variant("X")})));
  EXPECT_EQ((*form)->GetDateFormatCode(), 1);
}

TEST_F(SettingsTest, CounterCallsUpperCaseTheNameAndSendTheSession) {
  host.counterAnswer = Variant("answer");
  auto form = Started();
  Variant params = kq::VarArrayOf({Variant("SELECT 1"), Variant("A")});
  Variant result;
  (*form)->GetCounterValue("SimpleSQL", params, result);
  EXPECT_EQ(kq::VarToStr(result), "answer");
  ASSERT_EQ(host.counterCalls.size(), 1u);
  EXPECT_EQ(kq::VarToStr(host.counterCalls[0][0]), "SIMPLESQL");
  EXPECT_EQ(host.counterCalls[0][1], params);
  // The session is the company followed by the database, sent as an array of its own after the
  // parameters.
  EXPECT_EQ(host.counterCalls[0][2], kq::VarArrayOf({Variant("DEMO01"), Variant("DB01")}));
}

TEST_F(SettingsTest, HelpIdsFromTheProgramCode) {
  struct Case {
    const char* code;
    const char* prefix;
    const char* id;  // nullptr: no help
  };
  // The first three characters are the prefix. The fourth becomes two digits, the fifth and sixth
  // follow unchanged and four zeros fill up: for XXXAB1 the A gives 63, then B1, then 0000. Codes
  // that are too short or have no match, as with the small r in XXXMr1, open no help.
  const Case cases[] = {{"QOPR52", "QOP", "12520000"}, {"XXXAB1", "XXX", "63B10000"}, {"XXXMR7", "XXX", "82R70000"},
                        {"XXXAC1", nullptr, nullptr},  {"XXXMr1", nullptr, nullptr},  {"XY", nullptr, nullptr},
                        {"XXXA", nullptr, nullptr}};
  auto form = Started();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    host.helpCalls.clear();
    (*form)->FProgramCode = c.code;
    EXPECT_EQ((*form)->ShowHelp(), c.id != nullptr);
    if (c.id) {
      ASSERT_EQ(host.helpCalls.size(), 1u);
      EXPECT_EQ(host.helpCalls[0], kq::VarArrayOf({Variant(c.prefix), Variant(c.id)}));
    } else {
      EXPECT_TRUE(host.helpCalls.empty());
    }
  }
}

TEST_F(SettingsTest, StoredValuesAreConvertedFromTheDatabaseOnlyAfterTheFormsConversion) {
  // A GB interface over a Big5 database.
  platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=936\r\nDBCodePage=950\r\n");
  // The stored text is in traditional characters, so the result in GB needs a change of characters
  // as well as of code page.
  const AnsiString big5 = kq::WideToMultiByte(950, u"測試");
  host.sysInfo = {{"KQR002", big5}};
  auto form = Started();
  ASSERT_EQ((*form)->GetDBConvertMode(), 1);
  // Until ConvertForm has run, the bytes come back just as they are stored.
  EXPECT_EQ((*form)->GetSysInfo("KQR002"), big5);
  (*form)->ConvertForm();
  EXPECT_EQ((*form)->GetSysInfo("KQR002"), GB("测试"));
  if (kqr::kIsCurrentGeneration) {
    // The built-in caption is already in the interface's code page and must come through
    // unconverted, even after ConvertForm.
    EXPECT_EQ((*form)->GetSysInfo("SYS007"), GB("商品分类方式一"));
  }
}

} // namespace
} // namespace kqtest
