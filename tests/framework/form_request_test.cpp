// The job request: environment, captions and values, their checks, the
// value forms of date ranges and selection panels, and the program
// environment.
#include <functional>

#include "FormTestSupport.h"
#include "framework/BaseGeneU.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "runtime/LibStrs.h"

namespace kqtest {
namespace {

using kq::GB;

// The test program with collectors a test can replace; each override runs
// the inherited one first, as a program does.
class TfrmTstRequest : public TfrmTstUnit {
  KQ_CLASS(TfrmTstRequest, TfrmTstUnit)
public:
  using Collector = std::function<bool(Variant&, int)>;
  explicit TfrmTstRequest(kq::TComponent* AOwner) : TfrmTstUnit(AOwner) {}

  // The call is logged before the inherited method runs, so calls shows an attempt even when the
  // collector then refuses. A test's own collector comes last and finds what the inherited one has
  // already put in the array; with no collector set, the result is true.
  bool GetOptionTexts(Variant& Captions, int OwnCount) override {
    calls.push_back("texts " + std::to_string(OwnCount));
    if (!TfrmTstUnit::GetOptionTexts(Captions, OwnCount)) return false;
    return texts ? texts(Captions, OwnCount) : true;
  }
  bool GetOptionValues(Variant& Values, int OwnCount) override {
    calls.push_back("values " + std::to_string(OwnCount));
    if (!TfrmTstUnit::GetOptionValues(Values, OwnCount)) return false;
    return values ? values(Values, OwnCount) : true;
  }
  bool GetEnvValues(Variant& Env, int Count) override {
    calls.push_back("env " + std::to_string(Count));
    if (!TfrmTstUnit::GetEnvValues(Env, Count)) return false;
    return env ? env(Env, Count) : true;
  }
  // This hook just leaves its name in calls, so a test can see whether and how often SetProgramEnv
  // reached it.
  void AfterProgramEnv() override { calls.push_back("AfterProgramEnv"); }

  Collector texts, values, env;
  // The log of collector calls in order, with the count each was given: the own options for texts
  // and values, the environment size for env. A build does not clear it, so a test takes a new
  // form or clears it itself.
  std::vector<std::string> calls;
};

KQ_IMPLEMENT_CLASS(TfrmTstRequest)

// Own options 1 to n: a caption pair and a text each.
bool OwnCaptions(Variant& Captions, int OwnCount) {
  // Positions are 1-based and stop at OwnCount. The element after them belongs to the print date,
  // which the inherited collector fills, and must not be overwritten here.
  for (int i = 1; i <= OwnCount; ++i)
    Captions.PutElement({i},
                        kq::VarArrayOf({Variant("Option " + std::to_string(i)), Variant("ed" + std::to_string(i))}));
  return true;
}
bool OwnValues(Variant& Values, int OwnCount) {
  for (int i = 1; i <= OwnCount; ++i) Values.PutElement({i}, Variant("v" + std::to_string(i)));
  return true;
}

class RequestTest : public FormTest {
protected:
  // The message texts must be in place before a form reports anything. With "%s|%s|%s" a failed
  // check reads, for example, as word|5|3, so a test can compare the three arguments directly.
  RequestTest() {
    // The arguments of the checks' messages show in their texts.
    for (const char* code : {"W;000002", "W;000003"}) host.messages[code] = "%s|%s|%s";
    // The brackets make an empty argument visible: "none[]".
    host.messages["I;000003"] = "none[%s]";
  }

  // Gives a form that is ready to build a request. The host and the module name are set before
  // Initialize, and a test must do its own platform or ini settings before calling this.
  std::unique_ptr<FormHolder> Started() {
    auto holder = std::make_unique<FormHolder>(kq::Create<TfrmTstRequest>(nullptr));
    (*holder)->FHostObj = host.Object();
    (*holder)->SetModuleFileName("/opt/kqr/TSTU01C.so");
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns the holder.
    EXPECT_TRUE((*holder)->Initialize(StartArray()));
    return holder;
  }
  // The cast holds just for holders made by Started(), which creates a TfrmTstRequest.
  static TfrmTstRequest* Form(const std::unique_ptr<FormHolder>& h) { return static_cast<TfrmTstRequest*>(h->get()); }
};

TEST_F(RequestTest, TheBaseRequestCarriesTheEnvironmentAndThePrintDate) {
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  f->edPrintDate->SetText("2024/01/17");
  // Leaves a code in the list, so that the empty FMsgCodes after the build proves the clearing.
  // The report opens no dialog, as the last check of this test shows.
  f->ReportMsgCode("W;-000001");
  const double before = kq::Now();
  ASSERT_TRUE(f->BuildJobParams());
  const double after = kq::Now();

  const Variant& r = f->FRequest;
  // The request itself is 0-based: environment, captions, values. The three arrays inside it are
  // 1-based, while a caption pair is 0-based again.
  ASSERT_EQ(kq::VarArrayLowBound(r, 1), 0);
  ASSERT_EQ(kq::VarArrayHighBound(r, 1), 2);
  const Variant env = r[0];
  ASSERT_EQ(kq::VarArrayLowBound(env, 1), 1);
  ASSERT_EQ(kq::VarArrayHighBound(env, 1), 9);
  // A nullptr marks an element that is not compared as text; those are 2, 3 and 7, checked below
  // by type or number. Element i is texts[i - 1].
  const char* texts[] = {"TSTU01", nullptr, nullptr, "DEMO01", "U796", "DB01", nullptr, "TSTU01S.Class1", "R"};
  for (int i = 1; i <= 9; ++i)
    if (texts[i - 1]) {
      EXPECT_EQ(kq::VarToStr(env[i]), texts[i - 1]) << i;
    }
  EXPECT_EQ(env[2].Type(), kq::varInteger);
  EXPECT_EQ(env[2].AsInteger(), 9);
  // The number of options including the print date: no own options plus one. With 22 own options
  // the next test finds 23 here.
  EXPECT_EQ(env[3].AsInteger(), 1);
  EXPECT_EQ(env[7].Type(), kq::varDate);
  // The time is taken during the build, so it can only be bracketed by the two readings, not
  // compared with a fixed value.
  EXPECT_GE(env[7].AsDateTime(), before);
  EXPECT_LE(env[7].AsDateTime(), after);

  const Variant captions = r[1], values = r[2];
  ASSERT_EQ(kq::VarArrayHighBound(captions, 1), 1);
  const Variant pair = captions[1];
  EXPECT_EQ(kq::VarArrayLowBound(pair, 1), 0);
  EXPECT_EQ(kq::VarArrayHighBound(pair, 1), 1);
  EXPECT_EQ(kq::VarToStr(pair[0]), GB("制表日期"));
  EXPECT_EQ(kq::VarToStr(pair[1]), "edPrintDate");
  EXPECT_EQ(kq::VarToStr(values[1]), "20240117");
  EXPECT_TRUE(f->FQueryRun);
  // A build starts with empty message lists.
  EXPECT_EQ(f->FMsgCodes, "");
  // The collectors run in this order, and also when the program has no options of its own.
  EXPECT_EQ(f->calls, (std::vector<std::string>{"texts 0", "values 0", "env 9"}));
  EXPECT_TRUE(modal.Shown().empty());
}

TEST_F(RequestTest, OwnOptionsComeFirstAndThePrintDateLast) {
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  // SetOptionCount takes the program's own options and adds one for the print date, so
  // FOptionCount becomes 23 while the collectors are still told 22.
  f->SetOptionCount(22);
  ASSERT_EQ(f->FOptionCount, 23);
  f->texts = OwnCaptions;
  f->values = OwnValues;
  ASSERT_TRUE(f->BuildJobParams());
  const Variant captions = f->FRequest[1], values = f->FRequest[2];
  ASSERT_EQ(kq::VarArrayHighBound(captions, 1), 23);
  ASSERT_EQ(kq::VarArrayHighBound(values, 1), 23);
  EXPECT_EQ(kq::VarToStr(captions[22][1]), "ed22");
  EXPECT_EQ(kq::VarToStr(values[22]), "v22");
  EXPECT_EQ(kq::VarToStr(captions[23][1]), "edPrintDate");
  // The edit was not filled in. The value is an empty text and not an unset element, or the build
  // would have been refused.
  EXPECT_EQ(kq::VarToStr(values[23]), "");
  EXPECT_EQ(f->FRequest[0][3].AsInteger(), 23);
  EXPECT_EQ(f->calls, (std::vector<std::string>{"texts 22", "values 22", "env 9"}));
}

// Each case has four own options, so captions and values are due with five elements. The expected
// calls show how far the build got: a failed check or collector keeps the later collectors from
// running.
TEST_F(RequestTest, EachCheckStopsTheBuildWithOneMessage) {
  struct Case {
    const char* name;
    int envCount;
    std::function<void(TfrmTstRequest*)> arrange;
    std::string message; // "" for none
    std::vector<std::string> calls;
  };
  const AnsiString option = GB("选择条件文字"), info = GB("选择条件信息"), envWord = GB("环境设置");
  const Case cases[] = {
      {"a caption left unset",
       9,
       [](TfrmTstRequest* f) {
         f->texts = [](Variant& c, int n) {
           OwnCaptions(c, n);
           // Null counts as unset. The message names the size due and the position: 5 and 3.
           c.PutElement({3}, kq::Null());
           return true;
         };
       },
       "W|" + option + "|5|3",
       {"texts 4"}},
      {"a caption array of another size",
       9,
       [](TfrmTstRequest* f) {
         f->texts = [](Variant& c, int) {
           // Replaces the array and with it the print date the inherited collector had put at 5.
           // The four elements are all filled, so the 4 in the message is the bound of the array,
           // not an unset position.
           c = kq::VarArrayCreate({1, 4});
           OwnCaptions(c, 4);
           return true;
         };
       },
       "W|" + option + "|5|4",
       {"texts 4"}},
      {"a value left unassigned",
       9,
       [](TfrmTstRequest* f) {
         f->texts = OwnCaptions;
         f->values = [](Variant& v, int n) {
           OwnValues(v, n);
           // An unassigned Variant is refused just as Null is in the captions; the message gives
           // size 5 and position 2.
           v.PutElement({2}, Variant());
           return true;
         };
       },
       "W|" + info + "|5|2",
       {"texts 4", "values 4"}},
      {"an environment element the program forgot",
       10,
       [](TfrmTstRequest* f) {
         // The options are complete here so that the build gets as far as the environment. The
         // inherited collector fills nine elements, so with a count of 10 the last stays unset and
         // is reported as 10|10. A program that raises the count must fill the extra elements.
         f->texts = OwnCaptions;
         f->values = OwnValues;
       },
       "W|" + envWord + "|10|10",
       {"texts 4", "values 4", "env 10"}},
      {"no environment", 0, [](TfrmTstRequest*) {}, "I|none[]", {}},
      {"a collector that says no",
       9,
       [](TfrmTstRequest* f) { f->texts = [](Variant&, int) { return false; }; },
       "",
       {"texts 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case keeps the call log and the collectors of one case out of the next.
    auto holder = Started();
    TfrmTstRequest* f = Form(holder);
    f->SetOptionCount(4);
    // A count of 0 is refused before any collector is called, which is why that case expects an
    // empty log.
    f->FEnvCount = c.envCount;
    // A recognisable old request: a build that fails must leave it as it was.
    f->FRequest = Variant("previous");
    c.arrange(f);
    // The dialogs of earlier cases stay in the record, since the fixture lives for the whole loop,
    // so the test looks at the growth and not at the total.
    const size_t shown = modal.Shown().size();
    if (!c.message.empty()) modal.Answer(kq::mrOk);
    EXPECT_FALSE(f->BuildJobParams());
    EXPECT_EQ(f->calls, c.calls);
    EXPECT_EQ(f->FRequest, Variant("previous"));
    if (!c.message.empty()) {
      ASSERT_EQ(modal.Shown().size(), shown + 1);
      const kq::TModalRecord& m = modal.Shown().back();
      EXPECT_EQ(m.Message, c.message.substr(2));
      EXPECT_EQ(m.DlgType, c.message[0] == 'W' ? kq::mtWarning : kq::mtInformation);
    } else {
      EXPECT_EQ(modal.Shown().size(), shown);
    }
    EXPECT_TRUE(modal.Idle());
  }
}

TEST_F(RequestTest, TheWordOfACheckIsInTheInterfacesCodePage) {
  platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  // Written before Started(), so that the form is initialized with these code pages.
  WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=950\r\nDBCodePage=950\r\n");
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  ASSERT_EQ(f->GetUIConvertMode(), 2);
  // No collector is set, so the one own caption stays unset. With the print date the array has two
  // elements, hence |2|1 after the converted word.
  f->SetOptionCount(1);
  modal.Answer(kq::mrOk);
  EXPECT_FALSE(f->BuildJobParams());
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, f->KqConverter->GBToBig5(GB("选择条件文字")) + "|2|1");
}

TEST_F(RequestTest, EmptyTextsAreValues) {
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  f->SetOptionCount(2);
  f->texts = OwnCaptions;
  // An empty currency code, and the print date left empty.
  f->values = [](Variant& v, int) {
    // An element that holds an empty text passes the check; only an unset one is refused.
    v.PutElement({1}, Variant(AnsiString()));
    // A value may also be an array, here with a single empty text.
    v.PutElement({2}, kq::VarArrayOf({Variant(AnsiString())}));
    return true;
  };
  EXPECT_TRUE(f->BuildJobParams());
  EXPECT_EQ(kq::VarToStr(f->FRequest[2][1]), "");
  EXPECT_EQ(kq::VarToStr(f->FRequest[2][3]), "");
}

// The value is the date as yyyymmdd, whatever the format of the edit. Blanks around it and
// one-digit parts are accepted: " 2024/1/5 " gives 20240105. A date with a missing part gives an
// empty text, not an error. In format 4 the year counts from 1911, so 113 gives 2024.
TEST_F(RequestTest, PrintDateValues) {
  struct Case {
    int format;
    const char* sep;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {1, "/", "2024/01/17", "20240117"}, {1, "/", " 2024/1/5 ", "20240105"}, {1, "/", "", ""},
      {1, "/", "    /  /  ", ""},         {1, "/", "2024/01/  ", ""},         {1, "/", "  /01/17", ""},
      {3, "-", "17-01-2024", "20240117"}, {4, "/", "113/01/17", "20240117"},
  };
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    f->FDateFormat = c.format;
    f->FDateSeparator = c.sep;
    // Without a mask the edit takes the text as the case has it, with its blanks and one-digit
    // parts.
    f->edPrintDate->SetEditMask("");
    f->edPrintDate->SetText(c.text);
    Variant values = kq::VarArrayCreate({1, 1});
    // With no own options the print date goes to element 1, the one element there is.
    ASSERT_TRUE(f->GetOptionValues(values, 0));
    EXPECT_EQ(kq::VarToStr(values[1]), c.value);
  }
}

TEST_F(RequestTest, PositionsOutsideTheArraysReportE000030) {
  host.messages["I;000011"] = "no room";
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  // One element, while three own options put the print date at position 4.
  Variant small = kq::VarArrayCreate({1, 1});
  modal.Answer(kq::mrOk);
  // The qualified name passes by the override, so the inherited collector runs alone and nothing
  // is logged.
  EXPECT_FALSE(f->TfrmTstUnit::GetOptionTexts(small, 3));
  EXPECT_EQ(f->FMsgCodes, "E;000030;no room; ");
  EXPECT_TRUE(f->FQueryRun);
  modal.Answer(kq::mrOk);
  EXPECT_FALSE(f->TfrmTstUnit::GetOptionValues(small, 3));
  // Direct calls do not clear the list, so the second code is added after the first.
  EXPECT_EQ(f->FMsgCodes, "E;000030;no room; E;000030; ");
  EXPECT_TRUE(modal.Idle());
}

TEST_F(RequestTest, CaptionsAndValuesGoToTheDatabaseCodePageButTheEnvironmentStays) {
  // A GB interface over a Big5 database.
  platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=936\r\nDBCodePage=950\r\n");
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  ASSERT_EQ(f->GetDBConvertMode(), 1);
  f->FUserID = GB("张三");
  f->SetOptionCount(1);
  f->texts = [](Variant& c, int) {
    // The caption is in the interface's GB bytes, as a program supplies it.
    c.PutElement({1}, kq::VarArrayOf({Variant(GB("日期")), Variant("edCode")}));
    return true;
  };
  f->values = [](Variant& v, int) {
    v.PutElement({1}, Variant(GB("测试")));
    return true;
  };
  ASSERT_TRUE(f->BuildJobParams());
  // The expected bytes are made from Unicode, independently of the form's converter. The value
  // below also changes its characters, from simplified to traditional, so a change of encoding
  // alone would not be enough.
  const AnsiString big5Date = kq::WideToMultiByte(950, u"日期");
  EXPECT_EQ(kq::VarToStr(f->FRequest[1][1][0]), big5Date);
  EXPECT_EQ(kq::VarToStr(f->FRequest[2][1]), kq::WideToMultiByte(950, u"測試"));
  EXPECT_EQ(kq::VarToStr(f->FRequest[0][5]), GB("张三"));

  // Widened for sending, the environment reads as GB text and the
  // captions as the database's bytes read as GBK.
  const Variant sent = kqr::VarAnsiToWideCP(f->FRequest, 936);
  EXPECT_EQ(sent[0][5].AsWideString(), u"张三");
  EXPECT_EQ(sent[1][1][0].AsWideString(), kq::MultiByteToWide(936, big5Date));
  // Widening touches texts; a number keeps its type.
  EXPECT_EQ(sent[0][2].Type(), kq::varInteger);
}

// Two complete dates are put in order: February before January comes out as 20240101, 20240201. An
// empty end keeps its place, so an open range stays open on the side the user left empty.
TEST_F(RequestTest, DateRanges) {
  struct Case {
    const char* begin;
    const char* end;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"2024/02/01", "2024/01/01", "20240101", "20240201"},
      {"2024/01/01", "2024/02/01", "20240101", "20240201"},
      {"", "2024/01/01", "", "20240101"},
      {"2024/03/01", "", "20240301", ""},
      {"    /  /  ", "2024/01/01", "", "20240101"},
      {"2024/1/5", "2024/1/5", "20240105", "20240105"},
  };
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.begin) + " " + c.end);
    // Two elements with the target at 2, so that element 1 can show that nothing else was written.
    Variant values = kq::VarArrayCreate({1, 2});
    f->PutDateRange(c.begin, c.end, values, 2);
    EXPECT_TRUE(values[1].IsEmpty());
    EXPECT_EQ(values[2], kq::VarArrayOf({Variant("\x04"), Variant(c.first), Variant(c.last)}));
  }
}

TEST_F(RequestTest, SelectionPanelValues) {
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  kqr::TSelectPanel* p = f->spRange;
  Variant values = kq::VarArrayCreate({1, 1});

  // A range as typed, not put in order.
  p->SetStyle(kqr::sp_Range);
  // Unlike the dates of PutDateRange, B and A keep their order.
  p->edBegin->SetText("B");
  p->edFinal->SetText("A");
  f->PutSelectPanelValue(p, values, 1);
  EXPECT_EQ(values[1], kq::VarArrayOf({Variant("\x04"), Variant("B"), Variant("A")}));

  // The user's choice of the list, empty.
  p->SetStyle(kqr::sp_UserChoice);
  p->SetUserChoice(false);
  // In this style the mode follows the user's choice: false means the list, which has no rows yet,
  // so the value is the marker \x05 alone.
  EXPECT_FALSE(f->IsRangeMode(p));
  f->PutSelectPanelValue(p, values, 1);
  EXPECT_EQ(values[1], kq::VarArrayOf({Variant("\x05")}));
  p->SetUserChoice(true);
  EXPECT_TRUE(f->IsRangeMode(p));

  // A list: each row its caption and its own sub-items.
  p->SetStyle(kqr::sp_Discrete);
  kq::TListItem* a = p->ListBox->Items()->Add();
  a->SetCaption("A");
  a->SubItems()->Add("x");
  a->SubItems()->Add("y");
  p->ListBox->Items()->Add()->SetCaption("B");
  f->PutSelectPanelValue(p, values, 1);
  const Variant list = values[1];
  // The marker takes position 0, so two rows give an upper bound of 2. The rows differ in length,
  // since each has as many elements as its caption and sub-items need.
  ASSERT_EQ(kq::VarArrayHighBound(list, 1), 2);
  EXPECT_EQ(kq::VarToStr(list[0]), "\x05");
  EXPECT_EQ(list[1], kq::VarArrayOf({Variant("A"), Variant("x"), Variant("y")}));
  EXPECT_EQ(list[2], kq::VarArrayOf({Variant("B")}));

  // Index -1 replaces the target as a whole.
  Variant whole("old");
  // The target need not be an array beforehand, and the caller chooses the marker at position 0.
  f->ListItemsToVarArray(p->ListBox->Items(), whole, -1, "M");
  EXPECT_EQ(kq::VarArrayHighBound(whole, 1), 2);
  EXPECT_EQ(kq::VarToStr(whole[0]), "M");
}

// The second element of the reply is split at commas into two flags, the rights and three other
// texts; missing parts become empty or false. A flag is true for a capital Y alone, so "y" gives
// false.
TEST_F(RequestTest, TheProgramEnvironment) {
  struct Case {
    const char* power;
    const char* token1;
    bool flag2, flag3;
    const char* rights;
    const char* token5;
    const char* token6;
    // These come from the seventh and eighth characters of the rights and are true when the
    // character is missing: YYYYYYN gives false and true, NNNNNN gives true for both.
    bool char7, char8;
  };
  const Case cases[] = {
      {"t1,Y,N,YYYYYYYY,t5,t6", "t1", true, false, "YYYYYYYY", "t5", "t6", true, true},
      {"t1,N,Y,YYYYYYN,t5,t6", "t1", false, true, "YYYYYYN", "t5", "t6", false, true},
      {",N,N,YYYYYYYN,,", "", false, false, "YYYYYYYN", "", "", true, false},
      {"t1,y,Y,NNNNNN", "t1", false, true, "NNNNNN", "", "", true, true},
      {"", "", false, false, "", "", "", true, true},
  };
  auto holder = Started();
  TfrmTstRequest* f = Form(holder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    // The form is used for all the cases, so the log must start empty to show one call of the
    // hook. The later cases with empty parts also prove that old values are overwritten.
    f->calls.clear();
    const Variant reply = kq::VarArrayOf({Variant("OK"), Variant(c.power), Variant("v2"), Variant(3), Variant("lim"),
                                          kq::VarArrayOf({Variant(2), Variant("a"), Variant("b")})});
    f->SetProgramEnv(reply);
    EXPECT_EQ(f->FPowerToken1, c.token1);
    EXPECT_EQ(f->FPowerFlag2, c.flag2);
    EXPECT_EQ(f->FPowerFlag3, c.flag3);
    EXPECT_EQ(f->FPowerRights, c.rights);
    EXPECT_EQ(f->FPowerToken5, c.token5);
    EXPECT_EQ(f->FPowerToken6, c.token6);
    EXPECT_EQ(f->FRightsChar7, c.char7);
    EXPECT_EQ(f->FRightsChar8, c.char8);
    EXPECT_EQ(f->FPowerValue2, "v2");
    EXPECT_EQ(f->FPowerValue3, "3");
    // The last two elements of the reply become one text: the inner array is flattened, numbers
    // become text and \x03 follows every item. The literal is split because a hex escape takes in
    // all hex digits after it, so "\x03" directly followed by 2, a or b would be another
    // character.
    EXPECT_EQ(f->FBaseLimited,
              u"lim\x03"
              u"2\x03"
              u"a\x03"
              u"b\x03");
    EXPECT_EQ(f->calls, std::vector<std::string>{"AfterProgramEnv"});
  }
  // A reply that is not an array raises before anything is taken.
  f->calls.clear();
  // The exception comes before AfterProgramEnv, so the hook never sees a reply that was not taken.
  EXPECT_THROW(f->SetProgramEnv(Variant("OK")), kq::Exception);
  EXPECT_TRUE(f->calls.empty());
}

} // namespace
} // namespace kqtest
