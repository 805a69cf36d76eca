// The generation-options form in-process: start-up against a server whose
// answers each test sets, the generation elements of the environment, the
// submission and its messages, the OK menu, the required-field merge, the
// scheme control list and the system page.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "FormTestSupport.h"
#include "OptForm.h"
#include "SchemeServer.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/vcl/FormLoader.h"

namespace kqtest {
namespace {

using kq::GB;
using kqr::TfrmBaseOpt;

// The server's job numbers: eight digits of the job, then its run 0001.
AnsiString JobNumber(int job) {
  // Job 1 gives "00000001" and then "0001", so "000000010001". The pad length is 8 less the
  // digits, so a job may have at most eight of them.
  AnsiString digits = kq::IntToStr(job);
  return AnsiString(8 - digits.size(), '0') + digits + "0001";
}

// The application server as the form sees it: SQLType, GetPower, Request
// and ErrorDescript, each answering what the test set and recording its
// calls.
class FakeServer : public kq::AutomationObject {
public:
  // The handlers capture this, so the object must stay where it is; the fixture holds it in a
  // shared_ptr and gives the same one to whoever asks for the server.
  FakeServer() {
    RegisterMethod("SQLType", [this](std::span<kq::VariantArg>) {
      calls.push_back("SQLType");
      return Variant(sqlType);
    }, 0);
    RegisterMethod("GetPower", [this](std::span<kq::VariantArg> a) {
      calls.push_back("GetPower");
      powerArgs = a[0].Value();
      return power;
    }, 1);
    RegisterMethod("Request", [this](std::span<kq::VariantArg> a) {
      calls.push_back("Request");
      // Recorded before a possible failure, so a request that ends in an exception is counted too.
      // The exception takes precedence over a set answer.
      requests.push_back(a[0].Value());
      if (requestRaises) throw kq::EOleError("the link is down");
      if (!answer.empty()) return Variant(answer);
      // Numbered by the requests received so far. A test that submits twice gets 000000010001 and
      // then 000000020001, and the count goes on when a loop makes a new form.
      return Variant(JobNumber(static_cast<int>(requests.size())));
    }, 1);
    RegisterMethod("ErrorDescript", [this](std::span<kq::VariantArg>) {
      calls.push_back("ErrorDescript");
      if (errorDescriptRaises) throw kq::EOleError("no description either");
      return Variant("the program is locked");
    }, 0);
    AddEmptySchemes(*this);
  }

  // The start test expects FSQLType 3 from this value, so the form keeps its low part and drops
  // the 0x1200.
  int sqlType = 0x1203;
  // Of element 1 the form takes the fourth item between commas, YYYYYYNY, as its rights. The
  // seventh character there is N, which is why the start test expects FRightsChar7 to be false.
  Variant power = kq::VarArrayOf({Variant("Y"), Variant("T1,Y,N,YYYYYYNY,T5,T6"), Variant("v2"), Variant("v3"),
                                  Variant("LIMIT"), kq::VarArrayOf({Variant(1), Variant("A")})});
  AnsiString answer;  // set: Request answers it; else "0000000N0001"
  bool requestRaises = false;
  bool errorDescriptRaises = false;
  std::vector<std::string> calls;
  Variant powerArgs;
  std::vector<Variant> requests;
};

// Two glyphs show the same picture.
bool SamePicture(const kq::TBitmap* a, const kq::TBitmap* b) {
  // Sizes are compared first, so that the pixel loop asks both bitmaps for the same existing
  // coordinates.
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->PixelColor(x, y) != b->PixelColor(x, y)) return false;
  return true;
}

// The picture OK shows for "close after" or "stay": the hidden buttons'
// glyphs, in the older generation the image list's images 5 and 6.
kq::TOwned<kq::TBitmap> OkGlyph(TfrmBaseOpt* form, bool closeAfter) {
  // A copy in a bitmap of its own, because the two generations keep the picture in different
  // places. The caller owns it; a get() on the returned value is good until the end of that
  // statement.
  kq::TOwned<kq::TBitmap> picture(kq::Create<kq::TBitmap>());
#if KQ_GEN >= 9
  picture->Assign((closeAfter ? form->btnOK02 : form->btnOK01)->Glyph());
#else
  form->ImageList1->GetBitmap(closeAfter ? 5 : 6, picture.get());
#endif
  return picture;
}

// A generation-level form with 22 options of its own and no option
// controls.
class TfrmTstOpt22 : public TfrmBaseOpt {
  // With 22 own options the print date lands at 23, which makes a wrong offset between own and
  // framework options easy to see.
  KQ_CLASS(TfrmTstOpt22, TfrmBaseOpt)
public:
  explicit TfrmTstOpt22(kq::TComponent* AOwner) : TfrmBaseOpt(AOwner) {}
  void InitProgramInfo() override {
    // The base goes first so that the count set after it is the one that holds.
    TfrmBaseOpt::InitProgramInfo();
    SetOptionCount(22);
  }
  bool GetOptionTexts(Variant& Captions, int OwnCount) override {
    // The base runs first and may refuse. This form then fills elements 1 to OwnCount; the print
    // date behind them is left to the base.
    if (!TfrmBaseOpt::GetOptionTexts(Captions, OwnCount)) return false;
    // The component half of each pair is empty, so no option leads to a control. The test of a
    // form without moving dates rests on this.
    for (int i = 1; i <= OwnCount; ++i)
      Captions.PutElement({i}, kq::VarArrayOf({Variant("caption " + kq::IntToStr(i)), Variant("")}));
    return true;
  }
  bool GetOptionValues(Variant& Values, int OwnCount) override {
    if (!TfrmBaseOpt::GetOptionValues(Values, OwnCount)) return false;
    // An option's value is its own number, so a shifted list shows at once: element 22 must hold
    // 22.
    for (int i = 1; i <= OwnCount; ++i) Values.PutElement({i}, Variant(i));
    return true;
  }
};

KQ_IMPLEMENT_CLASS(TfrmTstOpt22, [](kq::TClassBuilder<TfrmTstOpt22>& c) {
  // The resource inherits the form and adds nothing, which leaves the option page without controls
  // and the scheme list empty.
  c.Resource(kq::TFormResource::Parse("inherited frmTSTO01: TfrmTstOpt22\nend\n"));
})

// One option control of each kind a scheme saves, some nested, a memo and
// a grid it skips, and a page of its own between the first page and the
// system page.
class TfrmTstScheme : public TfrmBaseOpt {
  // The controls come from the resource below, which sets these fields by name when the form is
  // created.
  KQ_CLASS(TfrmTstScheme, TfrmBaseOpt)
public:
  explicit TfrmTstScheme(kq::TComponent* AOwner) : TfrmBaseOpt(AOwner) {}
  kq::TEdit* edFirst = nullptr;
  kq::TGroupBox* grpBox = nullptr;
  kq::TCheckBox* chkInner = nullptr;
  kq::TMaskEdit* edInner = nullptr;
  kq::TMemo* meMemo = nullptr;
  kqr::TBitCheckBox* bcFlag = nullptr;
  kqr::TKqRadioButton* rbOne = nullptr;
  kqr::TKqRadioGroup* rgKind = nullptr;
  kq::TSpinEdit* seCount = nullptr;
  kq::TDrawGrid* dgGrid = nullptr;
  kq::TTabSheet* tsOption3 = nullptr;
  kqr::TSelectPanel* spThird = nullptr;
  kq::TComboBox* cbThird = nullptr;
};

// The strings must equal the object names in the resource, as a field is found by its name.
KQ_IMPLEMENT_CLASS(TfrmTstScheme, [](kq::TClassBuilder<TfrmTstScheme>& c) {
  c.Field("edFirst", &TfrmTstScheme::edFirst);
  c.Field("grpBox", &TfrmTstScheme::grpBox);
  c.Field("chkInner", &TfrmTstScheme::chkInner);
  c.Field("edInner", &TfrmTstScheme::edInner);
  c.Field("meMemo", &TfrmTstScheme::meMemo);
  c.Field("bcFlag", &TfrmTstScheme::bcFlag);
  c.Field("rbOne", &TfrmTstScheme::rbOne);
  c.Field("rgKind", &TfrmTstScheme::rgKind);
  c.Field("seCount", &TfrmTstScheme::seCount);
  c.Field("dgGrid", &TfrmTstScheme::dgGrid);
  c.Field("tsOption3", &TfrmTstScheme::tsOption3);
  c.Field("spThird", &TfrmTstScheme::spThird);
  c.Field("cbThird", &TfrmTstScheme::cbThird);
  // Tab order differs from the order of declaration on purpose: chkInner is declared before
  // edInner but comes after it, and spThird before cbThird likewise. A collector that walked the
  // controls as declared would fail the list test. PageIndex 1 puts the page before the system
  // page.
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmTSTO01: TfrmTstScheme
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object edFirst: TEdit
        TabOrder = 0
      end
      object grpBox: TGroupBox
        TabOrder = 1
        object chkInner: TCheckBox
          TabOrder = 1
        end
        object edInner: TMaskEdit
          TabOrder = 0
        end
      end
      object meMemo: TMemo
        TabOrder = 2
      end
      object bcFlag: TBitCheckBox
        TabOrder = 3
      end
      object rbOne: TKqRadioButton
        TabOrder = 4
      end
      object rgKind: TKqRadioGroup
        Items.Strings = ('a' 'b')
        TabOrder = 5
      end
      object seCount: TSpinEdit
        TabOrder = 6
      end
      object dgGrid: TDrawGrid
        TabOrder = 7
      end
    end
    object tsOption3: TTabSheet
      Caption = 'more'
      PageIndex = 1
      object spThird: TSelectPanel
        TabOrder = 1
      end
      object cbThird: TComboBox
        TabOrder = 0
      end
    end
  end
end
)"));
})

// A form that frees itself by its close or at the end of the scope.
template <class F>
class Holder {
public:
  // The handle is read at once, while the form is certain to exist; it is what Freed() goes by
  // later.
  explicit Holder(F* form) : form_(form), handle_(form->Handle()) {}
  // A form that closed itself must not be freed a second time, so the handle is looked up first.
  ~Holder() {
    if (!Freed()) form_->Free();
  }
  // Two holders of one form would both free it.
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  F* operator->() const { return form_; }
  // Looks the handle up and compares addresses without touching the form, since form_ dangles once
  // the form has freed itself.
  bool Freed() const { return kq::FindControl(handle_) != form_; }

private:
  F* form_;
  kq::HWND handle_;
};

// A Saturday. The weekly case further down counts from this day to the next Wednesday, 23
// December.
const double kNow = kq::EncodeDate(2026, 12, 19) + kq::EncodeTime(8, 30, 15, 0);

class BaseOptTest : public FormTest {
protected:
  BaseOptTest() {
    // The clock is fixed before a form exists, so that default dates, run times and the name of
    // the alert log can be written out in the tests.
    platform.setClock(kNow);
    server = std::make_shared<FakeServer>();
    // Each creation returns the one fake server and is counted, so a test can tell a server that
    // was not created from one that was created but not called.
    kq::RegisterComFactory("MortekS.dmMortek", [this] {
      ++serversCreated;
      return kq::DispatchPtr(server);
    });
    // Texts the form fetches by code. The run-time error is joined from I;000009 and I;000010,
    // hence the leading space in the second, and goes through the bare "%s" of E;000005.
    host.messages["I;000004"] = "job %s submitted";
    host.messages["I;000009"] = "the run time";
    host.messages["I;000010"] = " is not a date and time";
    host.messages["E;000005"] = "%s";
    host.messages["E;000013"] = "refused: %s";
  }

  template <class F = TfrmTstOpt>
  std::unique_ptr<Holder<F>> Started(const std::string& module = "/opt/kqr/TSTO01C.so") {
    // Host object and module file name have to be in place before Initialize, which works with
    // both: another module name makes the form end itself.
    auto form = std::make_unique<Holder<F>>(kq::Create<F>(nullptr));
    (*form)->FHostObj = host.Object();
    (*form)->SetModuleFileName(module);
    EXPECT_TRUE((*form)->Initialize(StartArray()));
    return form;
  }

  // The request the server got last: its environment, captions, values.
  Variant Env() const { return server->requests.back()[0]; }

  // The radio button goes first, as with a user: its handler enables the time panel and makes the
  // run date a required field. The texts are passed as typed, so a test can give one digit, two,
  // or none.
  static void ChooseAtTime(TfrmBaseOpt* f, const AnsiString& date, const AnsiString& h, const AnsiString& m,
                           const AnsiString& s) {
    f->rdoExceptTime->SetChecked(true);
    f->edDate->SetText(date);
    f->edHour->SetText(h);
    f->edMin->SetText(m);
    f->edSec->SetText(s);
  }

  // A user's click on the periodic button: down or up, then its click.
  static void SwitchPeriodic(TfrmBaseOpt* f, bool down) {
    if (!f->Visible()) f->Show();
    // The click handler acts on the state the button has by then, so the state is set before the
    // click.
    f->btnPeriod->SetDown(down);
    f->btnPeriod->Click();
  }

  std::shared_ptr<FakeServer> server;
  kq::ScopedFormatSettings formats;
};

TEST_F(BaseOptTest, TheStartReadsTheDatabaseKindAndTheRightsAndCollectsTheSchemeControls) {
  auto form = Started();
  // Exactly these two calls in this order: the start sends no request and asks for no error text.
  EXPECT_EQ(server->calls, (std::vector<std::string>{"SQLType", "GetPower"}));
  EXPECT_EQ((*form)->FSQLType, 3);
  EXPECT_EQ(server->powerArgs, kq::VarArrayOf({Variant("DB01"), Variant("U796"), Variant("TSTO01"), Variant("")}));
  EXPECT_EQ((*form)->FPowerRights, "YYYYYYNY");
  EXPECT_FALSE((*form)->FRightsChar7);
  EXPECT_EQ((*form)->FEnvCount, 12);
  // Three options of the test program and the print date, which the framework adds.
  EXPECT_EQ((*form)->FOptionCount, 4);
  EXPECT_EQ((*form)->FHostObjectFlags, 1u << 4);
  EXPECT_EQ((*form)->FDateFields, "spDate,edDate,meStartDate,meEndDate,edPrintDate");
  // The property saved depends on the control's class: the text of an edit, the style of a date
  // range, the item index of a combo box.
  EXPECT_EQ((*form)->FSchemeControls, "edCode.text;spDate.style;cboKind.itemindex;");
  EXPECT_TRUE((*form)->pnlCondition->Visible());
  // The period page is the last one; its tab shows only in periodic mode.
  EXPECT_EQ((*form)->pgOption->Pages((*form)->pgOption->PageCount() - 1), (*form)->tsPeriodOption);
  EXPECT_FALSE((*form)->tsPeriodOption->TabVisible());
  EXPECT_FALSE((*form)->btnPeriod->Down());
  EXPECT_TRUE((*form)->rdoQueue->Checked());
  EXPECT_FALSE((*form)->pnlTime->Enabled());
  EXPECT_TRUE((*form)->FCloseAfterOk);
  EXPECT_EQ((*form)->MainMidas->ServerName(), "MortekS.dmMortek");
  EXPECT_EQ((*form)->FMsgCodes, "");
}

// Pages in order, controls in tab order with the nested ones, by the first
// class that matches; the system and period pages, memos and other
// classes are left out.
TEST_F(BaseOptTest, TheSchemeControlListTakesTheOptionPagesInTabOrder) {
  auto form = Started<TfrmTstScheme>();
  const AnsiString list =
      "edFirst.text;edInner.text;chkInner.checked;bcFlag.checked;rbOne.checked;rgKind.itemindex;"
      "seCount.text;cbThird.itemindex;spThird.style;";
  // The group box has no entry of its own; its two children stand in its place between edFirst and
  // bcFlag, by their own tab order. The memo and the grid are passed over, and the page added by
  // this form follows the first one.
  EXPECT_EQ((*form)->FSchemeControls, list);
  const int last = (*form)->pgOption->PageCount() - 1;
  EXPECT_EQ((*form)->pgOption->Pages(last), (*form)->tsPeriodOption);
  EXPECT_EQ((*form)->pgOption->Pages(1), (*form)->tsOption3);
  // The list is appended to.
  (*form)->CollectSchemeControls();
  // A second call doubles the list, so code that wants to collect afresh has to empty it first.
  EXPECT_EQ((*form)->FSchemeControls, list + list);
}

TEST_F(BaseOptTest, AFormWithoutOptionControlsHidesTheSchemePanel) {
  auto form = Started<TfrmTstOpt22>();
  EXPECT_EQ((*form)->FSchemeControls, "");
  EXPECT_FALSE((*form)->pnlCondition->Visible());
}

TEST_F(BaseOptTest, AFormOfAnotherProgramAsksTheServerNothing) {
  // The mismatch between module and program is reported in a message box, which needs an answer.
  modal.Answer(kq::mrOk);
  auto form = Started("/opt/kqr/QOPR52C.so");
  // Not even created: the program check comes before the first use of the server.
  EXPECT_EQ(serversCreated, 0);
  EXPECT_TRUE(server->calls.empty());
  EXPECT_EQ((*form)->FMsgCodes, "E;000036; ");
  // Initialize still returned true, as Started() checks; the form ends through the message queue
  // afterwards.
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(BaseOptTest, OwnOptionsComeFirstAndThePrintDateLast) {
  auto form = Started<TfrmTstOpt22>();
  (*form)->edPrintDate->SetText("2026/12/18");
  // A submission by OK reports its job number in a box, so the tests script one answer before each
  // click.
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  const Variant request = server->requests[0];
  // Elements 0 to 2 are environment, captions and values. Periodic mode adds 3 and 4.
  EXPECT_EQ(kq::VarArrayHighBound(request, 1), 2);
  for (int part : {1, 2}) {
    // The outer array counts from 0 but both lists count from 1, so an option's number is its
    // index.
    EXPECT_EQ(kq::VarArrayLowBound(request[part], 1), 1);
    EXPECT_EQ(kq::VarArrayHighBound(request[part], 1), 23);
  }
  // The framework's print date stands behind the program's 22 options, in captions and values
  // alike; its date goes out without separators.
  EXPECT_EQ(request[1][23], kq::VarArrayOf({Variant(kq::WideString(u"制表日期")), Variant(u"edPrintDate")}));
  EXPECT_EQ(request[2][23], Variant(u"20261218"));
  EXPECT_EQ(request[2][22], Variant(22));
  // Environment element 3 is the number of options with the print date counted in: 22 + 1.
  EXPECT_EQ(Env()[3], Variant(23));
}

// The generation elements: mode, run time and notify list (the alarm mode
// in the older generation), for each way of running the job.
TEST_F(BaseOptTest, TheEnvironmentCarriesTheGenerationModeAndTheRunTime) {
  struct Case {
    const char* name;
    int mode;
    double runTime;
  };
  const Case cases[] = {
      {"queue", 0, kNow},
      {"at once", 1, kNow},
      {"at a time", 2, kq::EncodeDate(2026, 12, 24) + kq::EncodeTime(21, 5, 9, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, because a successful submission closes the old one. The server
    // stays, so Env() reads the newest request.
    auto form = Started();
    if (c.mode == 1) (*form)->rdoRealTime->SetChecked(true);
    // Mixed forms on purpose: "21", "5" and "09" have to read as 21:05:09.
    if (c.mode == 2) ChooseAtTime(form->operator->(), "2026/12/24", "21", "5", "09");
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    ASSERT_FALSE(server->requests.empty());
    const Variant env = Env();
    EXPECT_EQ(kq::VarArrayLowBound(env, 1), 1);
    EXPECT_EQ(kq::VarArrayHighBound(env, 1), 12);
    EXPECT_EQ(env[1], Variant(u"TSTO01"));
    // Element 2 is the length of the environment itself, element 3 the number of options.
    EXPECT_EQ(env[2], Variant(12));
    EXPECT_EQ(env[3], Variant(4));
    EXPECT_EQ(env[4], Variant(u"DEMO01"));
    EXPECT_EQ(env[5], Variant(u"U796"));
    EXPECT_EQ(env[6], Variant(u"DB01"));
    EXPECT_EQ(env[7], kq::VarFromDateTime(kNow));
    EXPECT_EQ(env[8], Variant(u"TSTO01S.Class1"));
    // Upper case marks a single job; the periodic test expects the same letter in lower case.
    EXPECT_EQ(env[9], Variant(u"R"));
    EXPECT_EQ(env[10], Variant(c.mode));
    // Jobs for the queue and jobs at once carry the time of submission; a chosen time is used just
    // in mode 2.
    EXPECT_EQ(env[11], kq::VarFromDateTime(c.runTime));
    // Both branches compile in either generation: the notify list, empty by default, or the alarm
    // mode, 1 by default.
    if constexpr (kqr::kIsCurrentGeneration)
      EXPECT_EQ(env[12], Variant(kq::WideString()));
    else
      EXPECT_EQ(env[12], Variant(1));
  }
}

TEST_F(BaseOptTest, TheOptionsOfTheProgramAreSentWidened) {
  auto form = Started();
  (*form)->edCode->SetText(" 1001 ");
  (*form)->spDate->edBegin->SetText("2026/12/31");
  (*form)->spDate->edFinal->SetText("2026/12/01");
  (*form)->cboKind->SetItemIndex(1);
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  const Variant captions = server->requests[0][1];
  const Variant values = server->requests[0][2];
  // A caption pairs the text shown to the user with the name of the component that holds the
  // value.
  EXPECT_EQ(captions[1], kq::VarArrayOf({Variant(u"科目代号"), Variant(u"edCode")}));
  EXPECT_EQ(captions[3], kq::VarArrayOf({Variant(u"类别"), Variant(u"cboKind")}));
  // Typed with blanks around it and sent without them.
  EXPECT_EQ(values[1], Variant(u"1001"));
  // The range was entered with its end before its beginning and goes out in ascending order.
  EXPECT_EQ(values[2], kq::VarArrayOf({Variant(u"\x04"), Variant(u"20261201"), Variant(u"20261231")}));
  // Item index 1 is sent as 2, so the choice counts from 1, with the item's text beside it.
  EXPECT_EQ(values[3], kq::VarArrayOf({Variant(2), Variant(u"乙 银行")}));
}

TEST_F(BaseOptTest, OkReportsTheJobNumberAndClosesWithTheResult) {
  auto form = Started();
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "job 000000010001 submitted");
  // FMsgCodes keeps the code of a message and its parameter, so a test can check what was reported
  // apart from the wording.
  EXPECT_EQ((*form)->FMsgCodes, "I;000004;000000010001; ");
  EXPECT_EQ((*form)->FResultCode, 1);
  EXPECT_EQ((*form)->FResultValue, Variant("000000010001"));
  // The results are read before this, because pumping frees the form.
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(BaseOptTest, RunParametersSubmitWithoutADialog) {
  auto form = Started();
  // [mode 2, [check, [[caption, component] pairs, values]]]
  const Variant names = kq::VarArrayOf({kq::VarArrayOf({Variant("x"), Variant("edCode")})});
  // The value for edCode is empty, in an array parallel to the names.
  const Variant values = kq::VarArrayOf({Variant("")});
  const Variant run =
      kq::VarArrayOf({Variant(2), kq::VarArrayOf({Variant(true), kq::VarArrayOf({names, values})})});
  (*form)->ApplyHostParams(kq::VarArrayOf({Variant(), run}));
  EXPECT_TRUE(modal.Shown().empty());
  // The minus sign before the number marks a message recorded without being shown, which fits the
  // empty list of dialogs.
  EXPECT_EQ((*form)->FMsgCodes, "I;-000004;000000010001; ");
  EXPECT_EQ((*form)->FResultCode, 1);
  Pump();
  EXPECT_TRUE(form->Freed());
}

// A refusal, in any letter case, or a failing call: the reason is shown,
// the form stays and the result is unchanged.
TEST_F(BaseOptTest, ARefusedRequestShowsTheReasonAndKeepsTheForm) {
  // answer and raises are two ways to the same refusal; descriptRaises makes the question for the
  // reason fail as well.
  struct Case {
    const char* answer;
    bool raises;
    bool descriptRaises;
    const char* code;
  };
  const Case cases[] = {
      {"ERROR", false, false, "E;000013;the program is locked; "},
      {"error", false, false, "E;000013;the program is locked; "},
      {"", true, false, "E;000013;the program is locked; "},
      {"Error", false, true, "E;000013;; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Set before the form starts. The start does not call Request or ErrorDescript, so these
    // settings take effect at the OK click.
    server->answer = c.answer;
    server->requestRaises = c.raises;
    server->errorDescriptRaises = c.descriptRaises;
    auto form = Started();
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    // When ErrorDescript fails too, the message is still shown, with an empty reason: "E;000013;;
    // ".
    EXPECT_EQ((*form)->FMsgCodes, c.code);
    EXPECT_EQ(modal.Shown().back().DlgType, kq::mtError);
    EXPECT_EQ((*form)->FResultCode, 0);
    EXPECT_TRUE((*form)->FResultValue.IsEmpty());
    // Pumped to show that no close is waiting in the queue. A successful submission would free the
    // form here.
    Pump();
    EXPECT_FALSE(form->Freed());
  }
}

TEST_F(BaseOptTest, AnEmptiedTimeFieldStopsTheRequest) {
  // Leaves out the hour, the minute and the second in turn while the other two are good, so one
  // good field cannot cover for an empty one.
  for (int field = 0; field < 3; ++field) {
    SCOPED_TRACE(field);
    auto form = Started();
    ChooseAtTime(form->operator->(), "2026/12/24", field == 0 ? "" : "21", field == 1 ? "" : "5",
                 field == 2 ? "" : "9");
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    EXPECT_EQ((*form)->FMsgCodes, "E;000005;the run time is not a date and time; ");
    EXPECT_EQ(modal.Shown().back().Message, "the run time is not a date and time");
    // The run time is checked while the request is being put together, so no request array exists
    // after the failure.
    EXPECT_FALSE((*form)->FRequest.IsArray());
    Pump();
    EXPECT_FALSE(form->Freed());
  }
  // Checked once after the loop: the list covers all three attempts.
  EXPECT_TRUE(server->requests.empty());
}

TEST_F(BaseOptTest, AFailedRunTimeSetsTheModeBackToTheQueue) {
  auto form = Started();
  // 30 February has the right form but is no date, so this fails in the conversion and not for an
  // empty field.
  ChooseAtTime(form->operator->(), "2026/02/30", "1", "2", "3");
  // The caller supplies the array with bounds 1 to 12 and GetEnvValues fills it in place.
  Variant env = kq::VarArrayCreate({1, 12});
  modal.Answer(kq::mrOk);
  EXPECT_FALSE((*form)->GetEnvValues(env, 12));
  // The chosen mode was 2. After the failure the element holds the queue's 0, so a caller must go
  // by the returned false and not by the mode.
  EXPECT_EQ(env[10], Variant(0));
}

// Periodic mode: the kind goes in lower case and a job at a given time
// runs first on the pattern's first date at the period's time of day; an
// hourly job starts with the submission.
TEST_F(BaseOptTest, APeriodicJobRunsFirstAtThePeriodsTime) {
  struct Case {
    int kind;
    double runTime;
  };
  const Case cases[] = {
      {0, kq::EncodeDate(2026, 12, 28) + kq::EncodeTime(7, 45, 0, 0)},
      {3, kqr::kIsCurrentGeneration ? kNow : 0},
  };
  for (const Case& c : cases) {
    if (c.runTime == 0) continue;  // the older generation has no hourly cycle
    SCOPED_TRACE(c.kind);
    auto form = Started();
    SwitchPeriodic(form->operator->(), true);
#if KQ_GEN >= 9
    // Compiled conditionally, because the older form class has no such control.
    if (c.kind == 3) (*form)->rbEveryHour->SetChecked(true);
#endif
    (*form)->meStartDate->SetText("2026/12/28");
    (*form)->sePeriodHour->SetText("7");
    (*form)->sePeriodMin->SetText("45");
    Variant env = kq::VarArrayCreate({1, 12});
    EXPECT_TRUE((*form)->GetEnvValues(env, 12));
    EXPECT_EQ(env[9], Variant(u"r"));
    // Switching to periodic selects the option for a given time, hence mode 2 although the test
    // never chose it.
    EXPECT_EQ(env[10], Variant(2));
    // Daily: the start date 28 December at 7:45. Hourly: the clock's time, regardless of the start
    // date and of the 7 and 45 typed above.
    EXPECT_EQ(env[11], kq::VarFromDateTime(c.runTime));
    // The seconds are set to zero and the hour is copied as typed, for the hourly job too,
    // although its run time does not come from these fields.
    EXPECT_EQ((*form)->edSec->Text(), "00");
    EXPECT_EQ((*form)->edHour->Text(), "7");
  }
}

TEST_F(BaseOptTest, TheRunDateSetsTheProcessShortDateFormatForGood) {
  // Starts from a format the run date is not written in, so the conversion can succeed only if the
  // form sets its own.
  kq::processFormatSettings().SetShortDateFormat("d.m.yyyy");
  auto form = Started();
  ChooseAtTime(form->operator->(), "2026/12/24", "0", "0", "0");
  Variant env = kq::VarArrayCreate({1, 12});
  EXPECT_TRUE((*form)->GetEnvValues(env, 12));
  // The format is not put back afterwards. Code that formats dates later in the process sees the
  // form's setting.
  EXPECT_EQ(kq::processFormatSettings().ShortDateFormat(), "YYYY/MM/DD");
  EXPECT_EQ(env[11], kq::VarFromDateTime(kq::EncodeDate(2026, 12, 24)));
}

// The OK menu: both items submit; "stay" keeps the form with the last
// job, "close" closes it; the button shows the glyph of the mode.
TEST_F(BaseOptTest, TheKeepOpenMenuSubmitsEachTimeAndTheCloseItemEnds) {
  auto form = Started();
  // Queued before the arrow button is clicked, because the menu opens inside that click. The box
  // with the job number comes after the choice and takes the second answer.
  modal.ChooseMenuItem("miOKNoExit");
  modal.Answer(kq::mrOk);
  (*form)->btnSpd->Click();
  EXPECT_EQ(server->requests.size(), 1u);
  EXPECT_FALSE((*form)->FCloseAfterOk);
  // Gives a close the chance to happen; the form must still be there.
  Pump();
  ASSERT_FALSE(form->Freed());
  EXPECT_EQ((*form)->FResultCode, 1);
  EXPECT_EQ((*form)->FResultValue, Variant("000000010001"));
  // Compared with both pictures, so that the check would fail if the two glyphs were alike.
  EXPECT_TRUE(SamePicture((*form)->btnOk->Glyph(), OkGlyph(form->operator->(), false).get()));
  EXPECT_FALSE(SamePicture((*form)->btnOk->Glyph(), OkGlyph(form->operator->(), true).get()));
  // The choice outlasts the submission: a plain OK now submits and keeps the form too.
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  EXPECT_EQ(server->requests.size(), 2u);
  // The result is that of the last job and not of the first.
  EXPECT_EQ((*form)->FResultValue, Variant("000000020001"));
  Pump();
  ASSERT_FALSE(form->Freed());
  modal.ChooseMenuItem("miOKExit");
  modal.Answer(kq::mrOk);
  (*form)->btnSpd->Click();
  EXPECT_EQ(server->requests.size(), 3u);
  // Read before the pump, as this choice closes the form again.
  EXPECT_EQ((*form)->FResultValue, Variant("000000030001"));
  EXPECT_TRUE(SamePicture((*form)->btnOk->Glyph(), OkGlyph(form->operator->(), true).get()));
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(BaseOptTest, CancelReportsTwoEvenAfterAJobWasSubmitted) {
  auto form = Started();
  modal.ChooseMenuItem("miOKNoExit");
  modal.Answer(kq::mrOk);
  (*form)->btnSpd->Click();
  (*form)->btnCancel->Click();
  // The code says cancelled while the value still names the job already submitted, so code 2 does
  // not mean that nothing was sent.
  EXPECT_EQ((*form)->FResultCode, 2);
  EXPECT_EQ((*form)->FResultValue, Variant("000000010001"));
  Pump();
  EXPECT_TRUE(form->Freed());
}

// The generation-time handlers replace the framework's own entries and
// keep the program's (name and flag only); a program setting its list
// keeps the framework's entries.
TEST_F(BaseOptTest, TheRequiredListKeepsTheFrameworksAndTheProgramsEntriesApart) {
  auto form = Started();
  (*form)->SetRequiredFields("edCode;Y;1,spDate;N");
  // With no framework entry to merge, the program's list is kept exactly as given, third part
  // included.
  EXPECT_EQ((*form)->FRequiredFields, "edCode;Y;1,spDate;N");
  (*form)->rdoExceptTime->SetChecked(true);
  EXPECT_TRUE((*form)->pnlTime->Enabled());
  EXPECT_EQ((*form)->FTimeRequired, "edDate");
  // The framework's edDate comes first, then the program's entries cut to name and flag:
  // "edCode;Y;1" becomes "edCode;Y".
  EXPECT_EQ((*form)->FRequiredFields, "edDate,edCode;Y,spDate;N");
  (*form)->SetRequiredFields("cboKind");
  // Setting the program's list puts it in front and the framework's entry behind, the reverse of
  // the order the radio button produces.
  EXPECT_EQ((*form)->FRequiredFields, "cboKind,edDate");
  (*form)->rdoQueue->SetChecked(true);
  EXPECT_FALSE((*form)->pnlTime->Enabled());
  // The framework's part is now empty but its comma stays, so a reader of the list has to cope
  // with an empty first entry.
  EXPECT_EQ((*form)->FRequiredFields, ",cboKind");
  EXPECT_FALSE((*form)->FRebuildingRequired);
}

TEST_F(BaseOptTest, ARequiredEmptyRunDateStopsOkBeforeTheRequest) {
  auto form = Started();
  host.messages["E;000037"] = "required";
  (*form)->Show();
  (*form)->rdoExceptTime->SetChecked(true);
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  // One box, the required-field message. The check ends OK before the request is put together, so
  // no job message follows.
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "required");
  EXPECT_TRUE(server->requests.empty());
}

TEST_F(BaseOptTest, TheSystemPageIsLaidOutOnItsFirstShow) {
  auto form = Started();
  (*form)->SetWidth(300);
  (*form)->SetHeight(200);
  (*form)->ArrangeSystemPage();
  // Both sizes were set below the minimum the layout needs and are raised to it: 300 to 340 and
  // 200 to 275.
  EXPECT_EQ((*form)->Width(), 340);
  EXPECT_EQ((*form)->Height(), 275);
  EXPECT_EQ((*form)->edPrintDate->TabOrder(), 0);
  EXPECT_EQ((*form)->grpGenTime->Top(), kqr::kIsCurrentGeneration ? 41 : 35);
  EXPECT_EQ((*form)->grpGenTime->TabOrder(), 1);
  EXPECT_EQ((*form)->edSec->Left(), 130);
  EXPECT_EQ((*form)->lblSec->Left(), kqr::kIsCurrentGeneration ? 165 : 175);
  // Placed relative to the date field, two pixels to its right, so it follows a change of the
  // field's width.
  EXPECT_EQ((*form)->btnDate->Left(), (*form)->edDate->Left() + (*form)->edDate->Width() + 2);
#if KQ_GEN >= 9
  EXPECT_EQ((*form)->chkNotify->TabOrder(), 2);
  EXPECT_EQ((*form)->btnNotify->Left(), 108);
  EXPECT_FALSE((*form)->grpAlarm->Visible());
#else
  EXPECT_EQ((*form)->lalHour->Left(), 45);
  EXPECT_EQ((*form)->lblMin->Left(), 110);
  // Left, top, right and bottom: the group starts at 8, 155 and is 140 wide and 50 high.
  EXPECT_EQ((*form)->grpAlarm->BoundsRect(), kq::TRect(8, 155, 8 + 140, 155 + 50));
  EXPECT_EQ((*form)->grpAlarm->TabOrder(), 2);
  EXPECT_TRUE((*form)->grpAlarm->Visible());
  EXPECT_EQ((*form)->chkAlarm->Left(), 8);
  EXPECT_EQ((*form)->chkAlarm->Top(), 14);
  EXPECT_EQ((*form)->chkAlarm->TabOrder(), 0);
  EXPECT_EQ((*form)->chkKqPager->Top(), 30);
  EXPECT_EQ((*form)->chkKqPager->TabOrder(), 1);
#endif
}

#if KQ_GEN < 9
// The older system page: the alarm group in place of the notify controls,
// no hourly cycle, no glyph holders; the OK menu draws from the image list.
TEST_F(BaseOptTest, TheOlderFormHasTheAlarmGroupAndNoNotifyOrHourlyControls) {
  auto form = Started();
  // Looked up by name, as the older class has no fields for these controls to test.
  for (const char* name : {"chkNotify", "btnNotify", "rbEveryHour", "pnEveryHour", "edEveryHour", "btnOK01", "btnOK02"})
    EXPECT_EQ((*form)->FindComponent(name), nullptr) << name;
  EXPECT_EQ((*form)->grpAlarm->Parent(), (*form)->tsOption2);
  EXPECT_EQ((*form)->chkAlarm->Parent(), (*form)->grpAlarm);
  EXPECT_FALSE((*form)->chkAlarm->Checked());
  EXPECT_FALSE((*form)->chkKqPager->Checked());
  EXPECT_EQ((*form)->miOKExit->ImageIndex(), 5);
  EXPECT_EQ((*form)->miOKNoExit->ImageIndex(), 6);
  EXPECT_EQ((*form)->btnOk->NumGlyphs(), 1);
  EXPECT_TRUE(SamePicture((*form)->btnOk->Glyph(), OkGlyph(form->operator->(), true).get()));
}
#endif

TEST_F(BaseOptTest, ShowingPlacesTheMenuArrowBesideOk) {
  auto form = Started();
  (*form)->Show();
  EXPECT_TRUE((*form)->btnSpd->Visible());
  // The arrow joins the right edge of OK without a gap and takes over its top and height, so the
  // two look like one button.
  EXPECT_EQ((*form)->btnSpd->Left(), (*form)->btnOk->Left() + (*form)->btnOk->Width());
  EXPECT_EQ((*form)->btnSpd->Top(), (*form)->btnOk->Top());
  EXPECT_EQ((*form)->btnSpd->Height(), (*form)->btnOk->Height());
}

TEST_F(BaseOptTest, F2OnTheRunDateTakesThePickedDate) {
  auto form = Started();
  auto window = std::make_shared<kq::AutomationObject>();
  Variant answer(u"20261225");
  // The answer is captured by reference, so the test changes what the window returns by assigning
  // to the variable.
  window->RegisterMethod("ShowInputDay", [&answer](std::span<kq::VariantArg>) { return answer; });
  (*form)->FF2Window = Variant(kq::DispatchPtr(window));
  (*form)->edDate->SetText("2026/12/24");
  (*form)->DoF2Key(kq::VK_F2, (*form)->edDate);
  // The picker answers eight digits and the field shows the date with its separators.
  EXPECT_EQ((*form)->edDate->Text(), "2026/12/25");
  // An empty answer means that no date was picked, and the old date must stay.
  answer = Variant(u"");
  (*form)->DoF2Key(kq::VK_F2, (*form)->edDate);
  EXPECT_EQ((*form)->edDate->Text(), "2026/12/25");
  // The period's two dates take the picker through their buttons.
  SwitchPeriodic(form->operator->(), true);
  answer = Variant(u"20270105");
  (*form)->btnStartDate->Click();
  EXPECT_EQ((*form)->meStartDate->Text(), "2027/01/05");
  answer = Variant(u"20270630");
  (*form)->btnEndDate->Click();
  EXPECT_EQ((*form)->meEndDate->Text(), "2027/06/30");
}

TEST_F(BaseOptTest, TheComputerNameComesFromThePlatform) {
  platform.settings().computerName = "desk-07.example";
  auto form = Started();
  // The name is cut at the first dot and put in upper case.
  EXPECT_EQ((*form)->GetLocalComputerName(), "DESK-07");
}

#if KQ_GEN < 9
TEST_F(BaseOptTest, TheOlderGenerationSendsTheAlarmMode) {
  // The mode is 1, plus 1 for the alarm and plus 2 for the pager, so both together give 4.
  const struct {
    bool alarm, pager;
    int mode;
  } cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 3}, {true, true, 4}};
  for (const auto& c : cases) {
    auto form = Started();
    (*form)->chkAlarm->SetChecked(c.alarm);
    (*form)->chkKqPager->SetChecked(c.pager);
    Variant env = kq::VarArrayCreate({1, 12});
    EXPECT_TRUE((*form)->GetEnvValues(env, 12));
    EXPECT_EQ(env[10], Variant(0));
    EXPECT_EQ(env[12], Variant(c.mode));
  }
}
#else
TEST_F(BaseOptTest, TheNotifyListGoesOutOnlyWhileTicked) {
  auto form = Started();
  (*form)->FNotifyXml = "<Root/>";
  Variant env = kq::VarArrayCreate({1, 12});
  EXPECT_TRUE((*form)->GetEnvValues(env, 12));
  // The list is stored in the form but not ticked, and the element goes out empty. Ticking below
  // needs no new list.
  EXPECT_EQ(env[12], Variant(u""));
  (*form)->chkNotify->SetChecked(true);
  EXPECT_TRUE((*form)->GetEnvValues(env, 12));
  EXPECT_EQ(env[12], Variant(u"<Root/>"));
}
#endif


// ---- the period page --------------------------------------------------------------------------

// The test form with a single date, a year-month and a date no option
// caption names beside its date range.
class TfrmTstMoving : public TfrmTstOpt {
  KQ_CLASS(TfrmTstMoving, TfrmTstOpt)
public:
  explicit TfrmTstMoving(kq::TComponent* AOwner) : TfrmTstOpt(AOwner) {}
  void InitProgramInfo() override {
    // The base declares its three options and its date range first; the calls below add to that
    // state.
    TfrmTstOpt::InitProgramInfo();
    SetDateFields("edDay,edLoose");
    FYearMonthFields = "edMonth";
    // The base has already set a count, so 6 means five options of this program and the print
    // date: three from the base, then day and month as 4 and 5.
    SetOptionCount(6);  // a second call counts the print date in
    EXPECT_EQ(FOptionCount - FFrameOptionCount, 5);
  }
  bool GetOptionTexts(Variant& Captions, int OwnCount) override {
    if (!TfrmTstOpt::GetOptionTexts(Captions, OwnCount)) return false;
    // Elements 1 to 3 come from the base. edLoose gets no caption although it is in the date list,
    // and that is the case the moving-dates test looks for.
    Captions.PutElement({4}, kq::VarArrayOf({Variant("day"), Variant("edDay")}));
    Captions.PutElement({5}, kq::VarArrayOf({Variant("month"), Variant("edMonth")}));
    return true;
  }
  bool GetOptionValues(Variant& Values, int OwnCount) override {
    if (!TfrmTstOpt::GetOptionValues(Values, OwnCount)) return false;
    // Sent in the eight-digit form, so that the test can compare it with the editor's date.
    Values.PutElement({4}, Variant(DateTextToYMD(edDay->Text())));
    Values.PutElement({5}, Variant("202601"));
    return true;
  }
  kq::TMaskEdit* edDay = nullptr;
  kq::TMaskEdit* edMonth = nullptr;
  kq::TMaskEdit* edLoose = nullptr;
};

KQ_IMPLEMENT_CLASS(TfrmTstMoving, [](kq::TClassBuilder<TfrmTstMoving>& c) {
  // Just the three added controls are listed; the others are registered by the base class.
  c.Field("edDay", &TfrmTstMoving::edDay);
  c.Field("edMonth", &TfrmTstMoving::edMonth);
  c.Field("edLoose", &TfrmTstMoving::edLoose);
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmTSTO01: TfrmTstMoving
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object edDay: TMaskEdit
        TabOrder = 3
      end
      object edMonth: TMaskEdit
        TabOrder = 4
      end
      object edLoose: TMaskEdit
        TabOrder = 5
      end
    end
  end
end
)"));
})

AnsiString Fields(std::initializer_list<const char*> fields) {
  AnsiString text;
  // The separator goes between fields only, so the text ends with the last field.
  for (const char* f : fields) text += (text.empty() ? "" : "\x03") + AnsiString(f);
  return text;
}

// Thirteen fields: a leading 0, the control's name, five for the rule of the beginning, five for
// the rule of the end, and a D. A single date has a leading 1 and just one group of five. N at the
// head of a group means that its rule is off.
const AnsiString kRangeEntry = Fields({"0", "spDate", "N", "0", "0", "0", "0", "N", "0", "0", "0", "0", "D"});

// Ticks a row's box as a click does.
void Tick(kqr::TBitCheckBox* box) {
  // Setting the box is not relied on to run the handler, so the handler is called after it.
  box->SetChecked(true);
  box->OnClick(box);
}

// Date options in their list order, then the year-month ones, each
// entry from the editors' reset state; a date option no caption names has
// none. In the request each entry carries its option's number.
TEST_F(BaseOptTest, TheMovingDatesListTheDateOptionsThenTheYearMonthOnes) {
  auto form = Started<TfrmTstMoving>();
  // The list of entries does not exist before periodic mode is first switched on.
  EXPECT_FALSE((*form)->FVarFields);
  SwitchPeriodic(form->operator->(), true);
  kq::TStrings* items = (*form)->cbocondition->Items();
  EXPECT_EQ((*form)->FDateFields, "edDay,edLoose,spDate,edDate,meStartDate,meEndDate,edPrintDate");
  // The framework's own dates are in FDateFields but not offered here, and edLoose is missing for
  // want of a caption: that leaves day, range and month.
  ASSERT_EQ(items->Count(), 3) << items->CommaText();
  EXPECT_EQ(items->Strings(0), "day");
  EXPECT_EQ(items->Strings(1), GB("日期区间"));
  EXPECT_EQ(items->Strings(2), "month");
  ASSERT_EQ((*form)->FVarFields->Count(), 3);
  const AnsiString day = Fields({"1", "edDay", "N", "0", "0", "0", "0", "D"});
  // A year-month entry ends in M, and its reset rule differs from that of a date in one field.
  const AnsiString month = Fields({"1", "edMonth", "N", "0", "1", "0", "0", "M"});
  EXPECT_EQ((*form)->FVarFields->Strings(0), day);
  EXPECT_EQ((*form)->FVarFields->Strings(1), kRangeEntry);
  EXPECT_EQ((*form)->FVarFields->Strings(2), month);
  // The one left out is named in the alert log.
  std::ifstream log(platform.clientDir() / "Log" / "Alert_BaseOpt_20261219.log");
  const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logText.find("edLoose"), std::string::npos) << logText;
  EXPECT_TRUE((*form)->gbDynamicFields->Enabled());
  EXPECT_EQ((*form)->cbocondition->ItemIndex(), 0);
  EXPECT_TRUE((*form)->pnEdit->Visible());
  EXPECT_FALSE((*form)->pnSp->Visible());
  (*form)->edDay->SetText("2026/12/01");
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  const Variant request = server->requests[0];
  // Periodic mode adds element 3, the schedule, and element 4, the moving dates.
  ASSERT_EQ(kq::VarArrayHighBound(request, 1), 4);
  const Variant v = request[4];
  ASSERT_EQ(kq::VarArrayHighBound(v, 1), 3);
  // Element 0 holds the number of entries; the entries follow from 1.
  EXPECT_EQ(v[0], Variant(3));
  // The option's number goes on as one more field: 4 for edDay, 2 for the range, 5 for edMonth.
  // The literal is split because "\x034" would be read as a single hexadecimal escape.
  EXPECT_EQ(kq::VarToStr(v[1]), day + "\x03" "4");
  EXPECT_EQ(kq::VarToStr(v[2]), kRangeEntry + "\x03" "2");
  EXPECT_EQ(kq::VarToStr(v[3]), month + "\x03" "5");
  // No rule is on: the values stay.
  EXPECT_EQ(request[2][4], Variant(u"20261201"));
}

// The current generation trims the names of the date list; the older
// takes them as they stand, so a padded name finds no control.
TEST_F(BaseOptTest, APaddedDateFieldNameMovesOnlyInTheCurrentGeneration) {
  auto form = Started();
  (*form)->FDateFields = " spDate ,edDate,meStartDate,meEndDate,edPrintDate";
  // The list of moving dates is built by this switch, so the date names have to be changed before
  // it.
  SwitchPeriodic(form->operator->(), true);
  EXPECT_EQ((*form)->cbocondition->Items()->Count(), kqr::kIsCurrentGeneration ? 1 : 0);
  EXPECT_EQ((*form)->gbDynamicFields->Enabled(), kqr::kIsCurrentGeneration);
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  const Variant v = server->requests[0][4];
  // Without an entry the element is still sent and holds the count 0.
  EXPECT_EQ(v[0], Variant(kqr::kIsCurrentGeneration ? 1 : 0));
}

// Each cycle kind and range as the schedule (element 3) carries it, with
// the run time in two digits each.
TEST_F(BaseOptTest, TheScheduleCarriesTheCycleAndTheRange) {
  struct Case {
    const char* name;
    std::function<void(TfrmBaseOpt*)> choose;
    Variant pattern;
    Variant range;
  };
  // No case changes the start date, so the day of the fixed clock stands in each range.
  const Variant start(u"20261219");
  const std::vector<Case> cases = {
      {"every 3 days, no end",
       [](TfrmBaseOpt* f) { f->meDay->SetText("3"); },
       kq::VarArrayOf({Variant(0), Variant(u"3")}), kq::VarArrayOf({start, Variant(0)})},
      {"every 2 weeks on Wednesday, 10 runs",
       [](TfrmBaseOpt* f) {
         // The interval goes out as the text typed and the weekday as its index, 3 for Wednesday.
         // A range is 0 without an end, 1 with a number of runs or 2 with an end date, and just
         // the last two have a further element.
         f->rdoEveryWeek->SetChecked(true);
         f->meWeek->SetText("2");
         f->cboDayofWeek->SetItemIndex(3);
         f->rbCycleRang_2->SetChecked(true);
         f->meCycleRang_2->SetText("10");
       },
       kq::VarArrayOf({Variant(1), kq::VarArrayOf({Variant(u"2"), Variant(3)})}),
       kq::VarArrayOf({start, Variant(1), Variant(u"10")})},
      {"monthly on the 15th, until an end",
       [](TfrmBaseOpt* f) {
         // A monthly pattern begins with its own choice: 0 for a day of the month, 1 for a
         // weekday. The interval was not set here and goes out as its default "1".
         f->rdoEveryMonth->SetChecked(true);
         f->meMonth_D->SetText("15");
         f->rbCycleRang_3->SetChecked(true);
         f->meEndDate->SetText("2027/06/30");
       },
       kq::VarArrayOf({Variant(2), kq::VarArrayOf({Variant(0), Variant(u"1"), Variant(u"15")})}),
       kq::VarArrayOf({start, Variant(2), Variant(u"20270630")})},
      {"every 3 months on the last Friday",
       [](TfrmBaseOpt* f) {
         // The second monthly form: index 4 is the last week of the month and index 5 is Friday.
         f->rdoEveryMonth->SetChecked(true);
         f->rdomonth_2->SetChecked(true);
         f->meMonth_M2->SetText("3");
         f->cbo1Month_M2->SetItemIndex(4);
         f->cbo2Month_M2->SetItemIndex(5);
       },
       kq::VarArrayOf({Variant(2), kq::VarArrayOf({Variant(1), Variant(u"3"), Variant(4), Variant(5)})}),
       kq::VarArrayOf({start, Variant(0)})},
#if KQ_GEN >= 9
      {"every 1.5 hours",
       [](TfrmBaseOpt* f) {
         // Hours are the one interval sent as a number, 1.5, because they may have a fraction. The
         // others go out as text.
         f->rbEveryHour->SetChecked(true);
         f->edEveryHour->SetText("1.5");
       },
       kq::VarArrayOf({Variant(3), Variant(1.5)}), kq::VarArrayOf({start, Variant(0)})},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = Started();
    SwitchPeriodic(form->operator->(), true);
    c.choose(form->operator->());
    (*form)->sePeriodHour->SetText("7");
    (*form)->sePeriodMin->SetText("5");
    // The server keeps its requests over the loop, so the count before the click shows that
    // exactly one was added.
    const std::size_t before = server->requests.size();
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    ASSERT_EQ(server->requests.size(), before + 1);
    const Variant request = server->requests.back();
    ASSERT_EQ(kq::VarArrayHighBound(request, 1), 4);
    EXPECT_EQ(request[0][10], Variant(2));
    const Variant schedule = request[3];
    // The schedule is a flag, the time of day, the pattern and the range. The typed 7 and 5 become
    // "07:05".
    EXPECT_EQ(schedule, kq::VarArrayOf({Variant(u"Y"), Variant(u"07:05"), c.pattern, c.range}));
    ASSERT_EQ(kq::VarArrayHighBound(request[4], 1), 1);
    EXPECT_EQ(request[4][0], Variant(1));
    EXPECT_EQ(kq::VarToStr(request[4][1]), kRangeEntry + "\x03" "2");
  }
#if KQ_GEN >= 9
  // Hours that read as no number leave the pattern's data empty.
  auto form = Started();
  (*form)->rbEveryHour->SetChecked(true);
  (*form)->edEveryHour->SetText("");
  (*form)->BuildCyclePattern();
  // The kind 3 stays, so a reader can still tell an hourly pattern; its second element is Empty
  // and not a number such as 0.
  EXPECT_EQ((*form)->FCyclePattern, kq::VarArrayOf({Variant(3), Variant()}));
#endif
}

// The rules move the date options to the first run; an hourly job's base
// is its start date.
TEST_F(BaseOptTest, TheRulesMoveTheDatesToTheFirstRun) {
  struct Case {
    const char* name;
    bool hourly;
    const char* start;
    const char* begin;
    const char* end;
  };
  // Both begin on the first of the run's month. The end is the run's date: the 19th for the daily
  // job, and for the hourly one its start date, the 22nd, not the clock's day.
  const Case cases[] = {
      {"daily", false, "2026/12/19", "20261201", "20261219"},
      {"hourly", true, "2026/12/22", "20261201", "20261222"},
  };
  for (const Case& c : cases) {
    if (c.hourly && !kqr::kIsCurrentGeneration) continue;
    SCOPED_TRACE(c.name);
    auto form = Started();
    // The concrete class is needed, as the date range belongs to the test program and not to the
    // base form.
    TfrmTstOpt* f = form->operator->();
    SwitchPeriodic(f, true);
#if KQ_GEN >= 9
    if (c.hourly) {
      f->rbEveryHour->SetChecked(true);
      f->edEveryHour->SetText("2");
    }
#endif
    f->meStartDate->SetText(c.start);
    // Begin: the first day of the run's month; end: the run date.
    Tick(f->spChangeDate_B);
    EXPECT_TRUE(f->seDay_B1->Enabled());
    EXPECT_TRUE(f->cboDay_B2->Enabled());
    // Enter comes before the change, as with real focus. The handlers are called by hand, since
    // setting the value in code is not a user's edit.
    f->seDay_B1Enter(f->cboDay_B1);
    f->cboDay_B1->SetItemIndex(1);
    f->seDay_B1Change(f->cboDay_B1);
    f->cboDay_B2->SetItemIndex(1);
    f->cboDay_B2->OnChange(f->cboDay_B2);
    // The choice made in cboDay_B2 needs no number of days, so the number field beside it is
    // switched off.
    EXPECT_FALSE(f->seDay_B2->Enabled());
    Tick(f->spChangeDate_E);
    // The first group holds the ticked rule of the beginning with its two choices. The end is
    // ticked but left at its defaults, and that means the run date itself.
    EXPECT_EQ(f->FVarFields->Strings(0),
              Fields({"0", "spDate", "Y", "0", "1", "1", "0", "Y", "0", "0", "0", "0", "D"}));
    // January dates that cannot come from the rules: if one of them were sent, the rules would not
    // have been applied.
    f->spDate->edBegin->SetText("2026/01/05");
    f->spDate->edFinal->SetText("2026/01/06");
    modal.Answer(kq::mrOk);
    f->btnOk->Click();
    ASSERT_FALSE(server->requests.empty());
    // The values are element 2 of the request, and the date range is option 2 in them.
    const Variant value = server->requests.back()[2][2];
    ASSERT_TRUE(value.IsArray());
    EXPECT_EQ(kq::VarToStr(value[1]), c.begin);
    EXPECT_EQ(kq::VarToStr(value[2]), c.end);
  }
}

// A rule the date arithmetic cannot apply stops the job: nothing is sent.
TEST_F(BaseOptTest, ARuleThatCannotBeAppliedSubmitsNothing) {
  host.messages["E;000001"] = "check: %s";
  auto form = Started();
  TfrmBaseOpt* f = form->operator->();
  SwitchPeriodic(f, true);
  Tick(f->spChangeDate_B);
  // Makes the number the active choice, so that the text set next is what the rule uses.
  f->seDay_B1Enter(f->seDay_B1);
  // No number can be read from this. It surfaces when the dates are moved for the submission, and
  // OK then stops with the check message.
  f->seDay_B1->SetText("x");
  modal.Answer(kq::mrOk);
  f->btnOk->Click();
  EXPECT_TRUE(server->requests.empty());
  EXPECT_NE(f->FMsgCodes.find("E;000001;"), AnsiString::npos);
  EXPECT_EQ(f->FResultCode, 0);
}

// The exit clamps: a text that reads as no whole number counts as 0.
TEST_F(BaseOptTest, TheExitClampsPutBackWhatTheCycleNeeds) {
  auto form = Started();
  TfrmBaseOpt* f = form->operator->();
  using Exit = void (TfrmBaseOpt::*)(kq::TObject*);
  // One exit of a control: what was typed and what must be left. The handler is a member pointer,
  // so that one table covers several handlers.
  struct Row {
    kq::TControl* control;
    Exit exit;
    const char* typed;
    const char* left;
  };
  // The handlers differ in their limits: intervals and run counts have at least 1, the day of the
  // month lies from 1 to 31, the time of day may be 0, and the offset in days may even be
  // negative. Hours keep a fraction but not a zero in any spelling.
  const std::vector<Row> rows = {
      {f->meDay, &TfrmBaseOpt::meDayExit, "", "1"},
      {f->meDay, &TfrmBaseOpt::meDayExit, "0", "1"},
      {f->meDay, &TfrmBaseOpt::meDayExit, "ab", "1"},
      {f->meDay, &TfrmBaseOpt::meDayExit, "12", "12"},
      {f->meWeek, &TfrmBaseOpt::meDayExit, " ", "1"},
      {f->meCycleRang_2, &TfrmBaseOpt::meDayExit, "", "1"},
      {f->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "", "1"},
      {f->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "45", "31"},
      {f->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "32", "31"},
      {f->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "31", "31"},
      {f->sePeriodHour, &TfrmBaseOpt::sePeriodHourExit, "", "0"},
      {f->sePeriodMin, &TfrmBaseOpt::sePeriodHourExit, "30", "30"},
      {f->seDay_B2, &TfrmBaseOpt::seDay_B1Exit, "", "0"},
      {f->seDay1, &TfrmBaseOpt::seDay_B1Exit, "-5", "-5"},
#if KQ_GEN >= 9
      {f->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "", "1"},
      {f->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0", "1"},
      {f->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0.0", "1"},
      {f->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "1.5", "1.5"},
#endif
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control->Name() + " '" + r.typed + "'");
    // The text is set in code and the handler then called with the control as its sender, which
    // tells a shared handler which field to correct.
    r.control->SetText(r.typed);
    (f->*r.exit)(r.control);
    EXPECT_EQ(r.control->Text(), r.left);
  }
}

#if KQ_GEN >= 9
// The hours take digits and one point, not as the first character.
TEST_F(BaseOptTest, TheHoursTakeDigitsAndOnePoint) {
  auto form = Started();
  TfrmBaseOpt* f = form->operator->();
  // Traced: the first point is refused, 1 is taken, the next point is taken, the third and the
  // letter are refused, 5 gives "1.5", and the backspace leaves "1.".
  for (char key : {'.', '1', '.', '.', 'a', '5', '\b'}) {
    char k = key;
    // The key is passed by reference, and a handler refuses it by setting it to zero. The test
    // plays the edit control and applies what is left.
    f->edEveryHourKeyPress(f->edEveryHour, k);
    if (k == '\b') {
      AnsiString t = f->edEveryHour->Text();
      t.pop_back();
      f->edEveryHour->SetText(t);
    } else if (k) {
      f->edEveryHour->SetText(f->edEveryHour->Text() + k);
    }
  }
  EXPECT_EQ(f->edEveryHour->Text(), "1.");
}
#endif

// Switching off removes the period's required names and keeps its
// settings; switching on again brings the chosen kind back with its
// names, the entries as they were and the start date of today.
TEST_F(BaseOptTest, SwitchingOffAndOnKeepsTheEntriesAndTheKind) {
  // panel is the page part that must be visible again for the kind, and names are the required
  // fields of the pattern, each list ending in the start date.
  struct Case {
    const char* name;
    std::function<void(TfrmBaseOpt*)> choose;
    kq::TPanel* TfrmBaseOpt::*panel;
    const char* names;
  };
  const std::vector<Case> cases = {
      {"days", [](TfrmBaseOpt*) {}, &TfrmBaseOpt::pnDay, "meDay,meStartDate"},
      {"weeks", [](TfrmBaseOpt* f) { f->rdoEveryWeek->SetChecked(true); }, &TfrmBaseOpt::pnWeek,
       "meWeek,meStartDate"},
      {"months on a weekday",
       [](TfrmBaseOpt* f) {
         f->rdoEveryMonth->SetChecked(true);
         f->rdomonth_2->SetChecked(true);
       },
       &TfrmBaseOpt::pnMonth, "meMonth_M2,meStartDate"},
#if KQ_GEN >= 9
      {"hours", [](TfrmBaseOpt* f) { f->rbEveryHour->SetChecked(true); }, &TfrmBaseOpt::pnEveryHour,
       "edEveryHour,meStartDate"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = Started();
    TfrmBaseOpt* f = form->operator->();
    f->SetRequiredFields("cboKind");
    SwitchPeriodic(f, true);
    // The program's own list is set aside on entry, so that leaving the mode can bring it back.
    EXPECT_EQ(f->FSavedRequired, "cboKind");
    EXPECT_TRUE(f->tsPeriodOption->TabVisible());
    EXPECT_EQ(f->pgOption->ActivePage(), f->tsPeriodOption);
    // The generation time is locked while the job is periodic, since the period decides it. The
    // given-time option is checked for the user and the date set to the first run.
    EXPECT_FALSE(f->grpGenTime->Enabled());
    EXPECT_TRUE(f->rdoExceptTime->Checked());
    EXPECT_EQ(f->edDate->Text(), "2026/12/19");
    c.choose(f);
    Tick(f->spChangeDate_B);
    // Taken after the tick, so it differs from the reset entry and a rebuilt list would be
    // noticed.
    const AnsiString entry = f->FVarFields->Strings(0);
    // This change is meant to be lost: the second switch sets the start date back to today.
    f->meStartDate->SetText("2027/01/04");
    SwitchPeriodic(f, false);
    EXPECT_FALSE(f->tsPeriodOption->TabVisible());
    EXPECT_EQ(f->pgOption->ActivePage(), f->pgOption->Pages(0));
    EXPECT_TRUE(f->grpGenTime->Enabled());
    EXPECT_TRUE(f->rdoQueue->Checked());
    // The period's names and the run date are gone. The empty framework part leaves its comma in
    // front.
    EXPECT_EQ(f->FRequiredFields, ",cboKind");
    SwitchPeriodic(f, true);
    // The entries are reused and not appended a second time.
    EXPECT_EQ(f->FVarFields->Count(), 1);
    EXPECT_EQ(f->FVarFields->Strings(0), entry);
    EXPECT_TRUE(f->spChangeDate_B->Checked());
    EXPECT_EQ(f->FPatternRequired, c.names);
    EXPECT_TRUE((f->*c.panel)->Visible());
    EXPECT_EQ(f->meStartDate->Text(), "2026/12/19");
    // Three parts in order: the names of the pattern, the run date, then the program's own list.
    // For days that gives "meDay,meStartDate,edDate,cboKind".
    EXPECT_EQ(f->FRequiredFields, AnsiString(c.names) + ",edDate,cboKind");
  }
}

// The end date must not lie before the start while the range ends there.
TEST_F(BaseOptTest, AnEndBeforeTheStartIsRefused) {
  host.messages["E;100082"] = "%s before %s";
  struct Case {
    bool untilEnd;
    const char* end;
    bool refused;
  };
  // The start is the clock's 19 December. The 18th and an empty end are refused, the same day is
  // accepted, and without the end-date range the 18th does not matter.
  const Case cases[] = {
      {true, "2026/12/18", true}, {true, "", true},
      {true, "2026/12/19", false}, {false, "2026/12/18", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    auto form = Started();
    TfrmBaseOpt* f = form->operator->();
    SwitchPeriodic(f, true);
    if (c.untilEnd) f->rbCycleRang_3->SetChecked(true);
    f->meEndDate->SetText(c.end);
    // Scripted for the refused cases alone. A box in one of the others would find no answer and
    // fail the test.
    if (c.refused) modal.Answer(kq::mrOk);
    f->meEndDateExit(f->meEndDate);
    EXPECT_EQ(f->FCheckFailed, c.refused);
    EXPECT_EQ(f->FMsgCodes.find("E;100082;") != AnsiString::npos, c.refused);
  }
}

// A check that fails on OK keeps the job periodic; one that fails on the
// periodic button releases it.
TEST_F(BaseOptTest, AFailedCheckReleasesThePeriodicButtonOnlyWhenItWasPressed) {
  host.messages["E;000037"] = "required";
  auto form = Started();
  TfrmTstOpt* f = form->operator->();
  // A required field left empty is the failing check in both halves of the test.
  f->SetRequiredFields("edCode;Y");
  modal.Answer(kq::mrOk);
  // The check runs as part of entering the mode, so the button springs back and the period page
  // stays hidden.
  SwitchPeriodic(f, true);
  EXPECT_FALSE(f->btnPeriod->Down());
  EXPECT_FALSE(f->tsPeriodOption->TabVisible());
  f->edCode->SetText("1001");
  SwitchPeriodic(f, true);
  ASSERT_TRUE(f->btnPeriod->Down());
  // Emptied after the mode is on, so this time the same check fails under OK.
  f->edCode->SetText("");
  modal.Answer(kq::mrOk);
  f->btnOk->Click();
  EXPECT_TRUE(server->requests.empty());
  // The user corrects the field and presses OK again, so the period settings have to stay in
  // place.
  EXPECT_TRUE(f->btnPeriod->Down());
  EXPECT_TRUE(f->tsPeriodOption->TabVisible());
  EXPECT_TRUE(f->rdoExceptTime->Checked());
}

// A page change shows the next run in the run date and time.
TEST_F(BaseOptTest, APageChangeShowsTheNextRun) {
  auto form = Started();
  TfrmBaseOpt* f = form->operator->();
  SwitchPeriodic(f, true);
  f->rdoEveryWeek->SetChecked(true);
  f->cboDayofWeek->SetItemIndex(3);
  f->sePeriodHour->SetText("6");
  f->sePeriodMin->SetText("40");
  // Called directly, as a change of tab would. It works out the next run and writes it into the
  // locked date and time fields.
  f->pgOptionChange(f->pgOption);
  // Index 3 is Wednesday: from Saturday the 19th the next one is the 23rd.
  EXPECT_EQ(f->edDate->Text(), "2026/12/23");
  EXPECT_EQ(f->edHour->Text(), "6");
  EXPECT_EQ(f->edMin->Text(), "40");
#if KQ_GEN >= 9
  f->rbEveryHour->SetChecked(true);
  f->pgOptionChange(f->pgOption);
  // An hourly job ignores weekday and time of day: the fields show the clock, 08:30 in two digits,
  // where the weekly job kept the 6 as typed.
  EXPECT_EQ(f->edDate->Text(), "2026/12/19");
  EXPECT_EQ(f->edHour->Text(), "08");
  EXPECT_EQ(f->edMin->Text(), "30");
#endif
}

TEST_F(BaseOptTest, AFormWithoutDateOptionsHasNoMovingDates) {
  auto form = Started<TfrmTstOpt22>();
  SwitchPeriodic(form->operator->(), true);
  EXPECT_EQ((*form)->cbocondition->Items()->Count(), 0);
  EXPECT_FALSE((*form)->gbDynamicFields->Enabled());
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  // The element is sent with its count alone, so a receiver can read element 0 without testing for
  // its presence.
  EXPECT_EQ(server->requests[0][4], kq::VarArrayOf({Variant(0)}));
}

} // namespace
} // namespace kqtest
