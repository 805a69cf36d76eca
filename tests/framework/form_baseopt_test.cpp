// The generation-options form in-process: start-up against a server whose
// answers each test sets, the generation elements of the environment, the
// submission and its messages, the OK menu, the required-field merge, the
// scheme control list and the system page.
#include <gtest/gtest.h>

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
  AnsiString digits = kq::IntToStr(job);
  return AnsiString(8 - digits.size(), '0') + digits + "0001";
}

// The application server as the form sees it: SQLType, GetPower, Request
// and ErrorDescript, each answering what the test set and recording its
// calls.
class FakeServer : public kq::AutomationObject {
public:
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
      requests.push_back(a[0].Value());
      if (requestRaises) throw kq::EOleError("the link is down");
      if (!answer.empty()) return Variant(answer);
      return Variant(JobNumber(static_cast<int>(requests.size())));
    }, 1);
    RegisterMethod("ErrorDescript", [this](std::span<kq::VariantArg>) {
      calls.push_back("ErrorDescript");
      if (errorDescriptRaises) throw kq::EOleError("no description either");
      return Variant("the program is locked");
    }, 0);
    AddEmptySchemes(*this);
  }

  int sqlType = 0x1203;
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
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->PixelColor(x, y) != b->PixelColor(x, y)) return false;
  return true;
}

// The picture OK shows for "close after" or "stay": the hidden buttons'
// glyphs, in the older generation the image list's images 5 and 6.
kq::TOwned<kq::TBitmap> OkGlyph(TfrmBaseOpt* form, bool closeAfter) {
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
  KQ_CLASS(TfrmTstOpt22, TfrmBaseOpt)
public:
  explicit TfrmTstOpt22(kq::TComponent* AOwner) : TfrmBaseOpt(AOwner) {}
  void InitProgramInfo() override {
    TfrmBaseOpt::InitProgramInfo();
    SetOptionCount(22);
  }
  bool GetOptionTexts(Variant& Captions, int OwnCount) override {
    if (!TfrmBaseOpt::GetOptionTexts(Captions, OwnCount)) return false;
    for (int i = 1; i <= OwnCount; ++i)
      Captions.PutElement({i}, kq::VarArrayOf({Variant("caption " + kq::IntToStr(i)), Variant("")}));
    return true;
  }
  bool GetOptionValues(Variant& Values, int OwnCount) override {
    if (!TfrmBaseOpt::GetOptionValues(Values, OwnCount)) return false;
    for (int i = 1; i <= OwnCount; ++i) Values.PutElement({i}, Variant(i));
    return true;
  }
};

KQ_IMPLEMENT_CLASS(TfrmTstOpt22, [](kq::TClassBuilder<TfrmTstOpt22>& c) {
  c.Resource(kq::TFormResource::Parse("inherited frmTSTO01: TfrmTstOpt22\nend\n"));
})

// The test form with the period page's start date and time of day, and a
// cycle pattern each test sets.
class TfrmTstPeriodic : public TfrmTstOpt {
  KQ_CLASS(TfrmTstPeriodic, TfrmTstOpt)
public:
  explicit TfrmTstPeriodic(kq::TComponent* AOwner) : TfrmTstOpt(AOwner) {}
  void BuildCyclePattern() override { FCyclePattern = pattern; }
  static Variant pattern;
};

Variant TfrmTstPeriodic::pattern;

KQ_IMPLEMENT_CLASS(TfrmTstPeriodic, [](kq::TClassBuilder<TfrmTstPeriodic>& c) {
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmTSTO01: TfrmTstPeriodic
  inherited pgOption: TExtPageControl
    inherited tsPeriodOption: TTabSheet
      object meStartDate: TMaskEdit
        Text = '2026/12/28'
      end
      object sePeriodHour: TSpinEdit
        MaxValue = 23
        Value = 7
      end
      object sePeriodMin: TSpinEdit
        MaxValue = 59
        Value = 45
      end
    end
  end
end
)"));
})

// One option control of each kind a scheme saves, some nested, a memo and
// a grid it skips, and a page of its own between the first page and the
// system page.
class TfrmTstScheme : public TfrmBaseOpt {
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
  explicit Holder(F* form) : form_(form), handle_(form->Handle()) {}
  ~Holder() {
    if (!Freed()) form_->Free();
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  F* operator->() const { return form_; }
  bool Freed() const { return kq::FindControl(handle_) != form_; }

private:
  F* form_;
  kq::HWND handle_;
};

const double kNow = kq::EncodeDate(2026, 12, 19) + kq::EncodeTime(8, 30, 15, 0);

class BaseOptTest : public FormTest {
protected:
  BaseOptTest() {
    platform.setClock(kNow);
    server = std::make_shared<FakeServer>();
    kq::RegisterComFactory("MortekS.dmMortek", [this] {
      ++serversCreated;
      return kq::DispatchPtr(server);
    });
    host.messages["I;000004"] = "job %s submitted";
    host.messages["I;000009"] = "the run time";
    host.messages["I;000010"] = " is not a date and time";
    host.messages["E;000005"] = "%s";
    host.messages["E;000013"] = "refused: %s";
  }

  template <class F = TfrmTstOpt>
  std::unique_ptr<Holder<F>> Started(const std::string& module = "/opt/kqr/TSTO01C.so") {
    auto form = std::make_unique<Holder<F>>(kq::Create<F>(nullptr));
    (*form)->FHostObj = host.Object();
    (*form)->SetModuleFileName(module);
    EXPECT_TRUE((*form)->Initialize(StartArray()));
    return form;
  }

  // The request the server got last: its environment, captions, values.
  Variant Env() const { return server->requests.back()[0]; }

  static void ChooseAtTime(TfrmBaseOpt* f, const AnsiString& date, const AnsiString& h, const AnsiString& m,
                           const AnsiString& s) {
    f->rdoExceptTime->SetChecked(true);
    f->edDate->SetText(date);
    f->edHour->SetText(h);
    f->edMin->SetText(m);
    f->edSec->SetText(s);
  }

  std::shared_ptr<FakeServer> server;
  kq::ScopedFormatSettings formats;
};

TEST_F(BaseOptTest, TheStartReadsTheDatabaseKindAndTheRightsAndCollectsTheSchemeControls) {
  auto form = Started();
  EXPECT_EQ(server->calls, (std::vector<std::string>{"SQLType", "GetPower"}));
  EXPECT_EQ((*form)->FSQLType, 3);
  EXPECT_EQ(server->powerArgs, kq::VarArrayOf({Variant("DB01"), Variant("U796"), Variant("TSTO01"), Variant("")}));
  EXPECT_EQ((*form)->FPowerRights, "YYYYYYNY");
  EXPECT_FALSE((*form)->FRightsChar7);
  EXPECT_EQ((*form)->FEnvCount, 12);
  EXPECT_EQ((*form)->FOptionCount, 4);
  EXPECT_EQ((*form)->FHostObjectFlags, 1u << 4);
  EXPECT_EQ((*form)->FDateFields, "spDate,edDate,meStartDate,meEndDate,edPrintDate");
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
  EXPECT_EQ((*form)->FSchemeControls, list);
  const int last = (*form)->pgOption->PageCount() - 1;
  EXPECT_EQ((*form)->pgOption->Pages(last), (*form)->tsPeriodOption);
  EXPECT_EQ((*form)->pgOption->Pages(1), (*form)->tsOption3);
  // The list is appended to.
  (*form)->CollectSchemeControls();
  EXPECT_EQ((*form)->FSchemeControls, list + list);
}

TEST_F(BaseOptTest, AFormWithoutOptionControlsHidesTheSchemePanel) {
  auto form = Started<TfrmTstOpt22>();
  EXPECT_EQ((*form)->FSchemeControls, "");
  EXPECT_FALSE((*form)->pnlCondition->Visible());
}

TEST_F(BaseOptTest, AFormOfAnotherProgramAsksTheServerNothing) {
  modal.Answer(kq::mrOk);
  auto form = Started("/opt/kqr/QOPR52C.so");
  EXPECT_EQ(serversCreated, 0);
  EXPECT_TRUE(server->calls.empty());
  EXPECT_EQ((*form)->FMsgCodes, "E;000036; ");
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(BaseOptTest, OwnOptionsComeFirstAndThePrintDateLast) {
  auto form = Started<TfrmTstOpt22>();
  (*form)->edPrintDate->SetText("2026/12/18");
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  const Variant request = server->requests[0];
  EXPECT_EQ(kq::VarArrayHighBound(request, 1), 2);
  for (int part : {1, 2}) {
    EXPECT_EQ(kq::VarArrayLowBound(request[part], 1), 1);
    EXPECT_EQ(kq::VarArrayHighBound(request[part], 1), 23);
  }
  EXPECT_EQ(request[1][23], kq::VarArrayOf({Variant(kq::WideString(u"制表日期")), Variant(u"edPrintDate")}));
  EXPECT_EQ(request[2][23], Variant(u"20261218"));
  EXPECT_EQ(request[2][22], Variant(22));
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
    auto form = Started();
    if (c.mode == 1) (*form)->rdoRealTime->SetChecked(true);
    if (c.mode == 2) ChooseAtTime(form->operator->(), "2026/12/24", "21", "5", "09");
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    ASSERT_FALSE(server->requests.empty());
    const Variant env = Env();
    EXPECT_EQ(kq::VarArrayLowBound(env, 1), 1);
    EXPECT_EQ(kq::VarArrayHighBound(env, 1), 12);
    EXPECT_EQ(env[1], Variant(u"TSTO01"));
    EXPECT_EQ(env[2], Variant(12));
    EXPECT_EQ(env[3], Variant(4));
    EXPECT_EQ(env[4], Variant(u"DEMO01"));
    EXPECT_EQ(env[5], Variant(u"U796"));
    EXPECT_EQ(env[6], Variant(u"DB01"));
    EXPECT_EQ(env[7], kq::VarFromDateTime(kNow));
    EXPECT_EQ(env[8], Variant(u"TSTO01S.Class1"));
    EXPECT_EQ(env[9], Variant(u"R"));
    EXPECT_EQ(env[10], Variant(c.mode));
    EXPECT_EQ(env[11], kq::VarFromDateTime(c.runTime));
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
  EXPECT_EQ(captions[1], kq::VarArrayOf({Variant(u"科目代号"), Variant(u"edCode")}));
  EXPECT_EQ(captions[3], kq::VarArrayOf({Variant(u"类别"), Variant(u"cboKind")}));
  EXPECT_EQ(values[1], Variant(u"1001"));
  EXPECT_EQ(values[2], kq::VarArrayOf({Variant(u"\x04"), Variant(u"20261201"), Variant(u"20261231")}));
  EXPECT_EQ(values[3], kq::VarArrayOf({Variant(2), Variant(u"乙 银行")}));
}

TEST_F(BaseOptTest, OkReportsTheJobNumberAndClosesWithTheResult) {
  auto form = Started();
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "job 000000010001 submitted");
  EXPECT_EQ((*form)->FMsgCodes, "I;000004;000000010001; ");
  EXPECT_EQ((*form)->FResultCode, 1);
  EXPECT_EQ((*form)->FResultValue, Variant("000000010001"));
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(BaseOptTest, RunParametersSubmitWithoutADialog) {
  auto form = Started();
  // [mode 2, [check, [[caption, component] pairs, values]]]
  const Variant names = kq::VarArrayOf({kq::VarArrayOf({Variant("x"), Variant("edCode")})});
  const Variant values = kq::VarArrayOf({Variant("")});
  const Variant run =
      kq::VarArrayOf({Variant(2), kq::VarArrayOf({Variant(true), kq::VarArrayOf({names, values})})});
  (*form)->ApplyHostParams(kq::VarArrayOf({Variant(), run}));
  EXPECT_TRUE(modal.Shown().empty());
  EXPECT_EQ((*form)->FMsgCodes, "I;-000004;000000010001; ");
  EXPECT_EQ((*form)->FResultCode, 1);
  Pump();
  EXPECT_TRUE(form->Freed());
}

// A refusal, in any letter case, or a failing call: the reason is shown,
// the form stays and the result is unchanged.
TEST_F(BaseOptTest, ARefusedRequestShowsTheReasonAndKeepsTheForm) {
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
    server->answer = c.answer;
    server->requestRaises = c.raises;
    server->errorDescriptRaises = c.descriptRaises;
    auto form = Started();
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    EXPECT_EQ((*form)->FMsgCodes, c.code);
    EXPECT_EQ(modal.Shown().back().DlgType, kq::mtError);
    EXPECT_EQ((*form)->FResultCode, 0);
    EXPECT_TRUE((*form)->FResultValue.IsEmpty());
    Pump();
    EXPECT_FALSE(form->Freed());
  }
}

TEST_F(BaseOptTest, AnEmptiedTimeFieldStopsTheRequest) {
  for (int field = 0; field < 3; ++field) {
    SCOPED_TRACE(field);
    auto form = Started();
    ChooseAtTime(form->operator->(), "2026/12/24", field == 0 ? "" : "21", field == 1 ? "" : "5",
                 field == 2 ? "" : "9");
    modal.Answer(kq::mrOk);
    (*form)->btnOk->Click();
    EXPECT_EQ((*form)->FMsgCodes, "E;000005;the run time is not a date and time; ");
    EXPECT_EQ(modal.Shown().back().Message, "the run time is not a date and time");
    EXPECT_FALSE((*form)->FRequest.IsArray());
    Pump();
    EXPECT_FALSE(form->Freed());
  }
  EXPECT_TRUE(server->requests.empty());
}

TEST_F(BaseOptTest, AFailedRunTimeSetsTheModeBackToTheQueue) {
  auto form = Started();
  ChooseAtTime(form->operator->(), "2026/02/30", "1", "2", "3");
  Variant env = kq::VarArrayCreate({1, 12});
  modal.Answer(kq::mrOk);
  EXPECT_FALSE((*form)->GetEnvValues(env, 12));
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
    TfrmTstPeriodic::pattern = kq::VarArrayOf({Variant(c.kind), Variant("2")});
    auto form = Started<TfrmTstPeriodic>();
    (*form)->btnPeriod->SetDown(true);
    (*form)->rdoExceptTime->SetChecked(true);
    Variant env = kq::VarArrayCreate({1, 12});
    EXPECT_TRUE((*form)->GetEnvValues(env, 12));
    EXPECT_EQ(env[9], Variant(u"r"));
    EXPECT_EQ(env[10], Variant(2));
    EXPECT_EQ(env[11], kq::VarFromDateTime(c.runTime));
    EXPECT_EQ((*form)->edSec->Text(), "00");
    EXPECT_EQ((*form)->edHour->Text(), "7");
  }
  TfrmTstPeriodic::pattern = Variant();
}

TEST_F(BaseOptTest, TheRunDateSetsTheProcessShortDateFormatForGood) {
  kq::processFormatSettings().SetShortDateFormat("d.m.yyyy");
  auto form = Started();
  ChooseAtTime(form->operator->(), "2026/12/24", "0", "0", "0");
  Variant env = kq::VarArrayCreate({1, 12});
  EXPECT_TRUE((*form)->GetEnvValues(env, 12));
  EXPECT_EQ(kq::processFormatSettings().ShortDateFormat(), "YYYY/MM/DD");
  EXPECT_EQ(env[11], kq::VarFromDateTime(kq::EncodeDate(2026, 12, 24)));
}

// The OK menu: both items submit; "stay" keeps the form with the last
// job, "close" closes it; the button shows the glyph of the mode.
TEST_F(BaseOptTest, TheKeepOpenMenuSubmitsEachTimeAndTheCloseItemEnds) {
  auto form = Started();
  modal.ChooseMenuItem("miOKNoExit");
  modal.Answer(kq::mrOk);
  (*form)->btnSpd->Click();
  EXPECT_EQ(server->requests.size(), 1u);
  EXPECT_FALSE((*form)->FCloseAfterOk);
  Pump();
  ASSERT_FALSE(form->Freed());
  EXPECT_EQ((*form)->FResultCode, 1);
  EXPECT_EQ((*form)->FResultValue, Variant("000000010001"));
  EXPECT_TRUE(SamePicture((*form)->btnOk->Glyph(), OkGlyph(form->operator->(), false).get()));
  EXPECT_FALSE(SamePicture((*form)->btnOk->Glyph(), OkGlyph(form->operator->(), true).get()));
  modal.Answer(kq::mrOk);
  (*form)->btnOk->Click();
  EXPECT_EQ(server->requests.size(), 2u);
  EXPECT_EQ((*form)->FResultValue, Variant("000000020001"));
  Pump();
  ASSERT_FALSE(form->Freed());
  modal.ChooseMenuItem("miOKExit");
  modal.Answer(kq::mrOk);
  (*form)->btnSpd->Click();
  EXPECT_EQ(server->requests.size(), 3u);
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
  EXPECT_EQ((*form)->FRequiredFields, "edCode;Y;1,spDate;N");
  (*form)->rdoExceptTime->SetChecked(true);
  EXPECT_TRUE((*form)->pnlTime->Enabled());
  EXPECT_EQ((*form)->FTimeRequired, "edDate");
  EXPECT_EQ((*form)->FRequiredFields, "edDate,edCode;Y,spDate;N");
  (*form)->SetRequiredFields("cboKind");
  EXPECT_EQ((*form)->FRequiredFields, "cboKind,edDate");
  (*form)->rdoQueue->SetChecked(true);
  EXPECT_FALSE((*form)->pnlTime->Enabled());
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
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "required");
  EXPECT_TRUE(server->requests.empty());
}

TEST_F(BaseOptTest, TheSystemPageIsLaidOutOnItsFirstShow) {
  auto form = Started();
  (*form)->SetWidth(300);
  (*form)->SetHeight(200);
  (*form)->ArrangeSystemPage();
  EXPECT_EQ((*form)->Width(), 340);
  EXPECT_EQ((*form)->Height(), 275);
  EXPECT_EQ((*form)->edPrintDate->TabOrder(), 0);
  EXPECT_EQ((*form)->grpGenTime->Top(), kqr::kIsCurrentGeneration ? 41 : 35);
  EXPECT_EQ((*form)->grpGenTime->TabOrder(), 1);
  EXPECT_EQ((*form)->edSec->Left(), 130);
  EXPECT_EQ((*form)->lblSec->Left(), kqr::kIsCurrentGeneration ? 165 : 175);
  EXPECT_EQ((*form)->btnDate->Left(), (*form)->edDate->Left() + (*form)->edDate->Width() + 2);
#if KQ_GEN >= 9
  EXPECT_EQ((*form)->chkNotify->TabOrder(), 2);
  EXPECT_EQ((*form)->btnNotify->Left(), 108);
  EXPECT_FALSE((*form)->grpAlarm->Visible());
#else
  EXPECT_EQ((*form)->grpAlarm->Top(), 155);
  EXPECT_EQ((*form)->grpAlarm->TabOrder(), 2);
  EXPECT_TRUE((*form)->grpAlarm->Visible());
#endif
}

TEST_F(BaseOptTest, ShowingPlacesTheMenuArrowBesideOk) {
  auto form = Started();
  (*form)->Show();
  EXPECT_TRUE((*form)->btnSpd->Visible());
  EXPECT_EQ((*form)->btnSpd->Left(), (*form)->btnOk->Left() + (*form)->btnOk->Width());
  EXPECT_EQ((*form)->btnSpd->Top(), (*form)->btnOk->Top());
  EXPECT_EQ((*form)->btnSpd->Height(), (*form)->btnOk->Height());
}

TEST_F(BaseOptTest, F2OnTheRunDateTakesThePickedDate) {
  auto form = Started();
  auto window = std::make_shared<kq::AutomationObject>();
  Variant answer(u"20261225");
  window->RegisterMethod("ShowInputDay", [&answer](std::span<kq::VariantArg>) { return answer; });
  (*form)->FF2Window = Variant(kq::DispatchPtr(window));
  (*form)->edDate->SetText("2026/12/24");
  (*form)->DoF2Key(kq::VK_F2, (*form)->edDate);
  EXPECT_EQ((*form)->edDate->Text(), "2026/12/25");
  answer = Variant(u"");
  (*form)->DoF2Key(kq::VK_F2, (*form)->edDate);
  EXPECT_EQ((*form)->edDate->Text(), "2026/12/25");
}

TEST_F(BaseOptTest, TheComputerNameComesFromThePlatform) {
  platform.settings().computerName = "desk-07.example";
  auto form = Started();
  EXPECT_EQ((*form)->GetLocalComputerName(), "DESK-07");
}

#if KQ_GEN < 9
TEST_F(BaseOptTest, TheOlderGenerationSendsTheAlarmMode) {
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
  EXPECT_EQ(env[12], Variant(u""));
  (*form)->chkNotify->SetChecked(true);
  EXPECT_TRUE((*form)->GetEnvValues(env, 12));
  EXPECT_EQ(env[12], Variant(u"<Root/>"));
}
#endif

} // namespace
} // namespace kqtest
