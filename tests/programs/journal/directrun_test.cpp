// The report form's direct runs on the journal form: the query, design and
// web report, their registration, the generation failure, the wait window,
// the web report's address and probe, and the host's direct runs.
#include <functional>
#include <memory>
#include <utility>

#include "JournalFixture.h"
#include "framework/RunningWinCF.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/FormLoader.h"

namespace kqtest {
namespace {

// The journal form with the in-process run recorded instead of loading a
// library.
class TfrmTstDirect : public TfrmQopr52 {
  KQ_CLASS(TfrmTstDirect, TfrmQopr52)
public:
  explicit TfrmTstDirect(kq::TComponent* AOwner) : TfrmQopr52(AOwner) {}
  // What one generation saw at the moment it was called. The query flag and the wait window are
  // read there because both can have changed by the time the click returns.
  struct Run {
    AnsiString job, mainJob, kind;
    bool query;
    bool waitWindow;
  };
  // Stands in for the generation. The run is recorded before anything else happens, so a run that
  // then raises is still counted.
  bool RunServerJob(const AnsiString& JobNo, const AnsiString&, const AnsiString&, const AnsiString&,
                    const AnsiString&, const AnsiString&, const AnsiString& ProgramKind, const AnsiString&,
                    const Variant&, int, const AnsiString& MainJobNo) override {
    runs.push_back({JobNo, MainJobNo, ProgramKind, FQueryRun, RunningWindow() != nullptr});
    // The hook is taken out before it is called. If one of its clicks did start another
    // generation, that one would find the hook empty and not call it again without end.
    if (during) std::exchange(during, nullptr)();
    if (raises) throw kq::Exception("the library is gone");
    // The text joins the form's collected messages, which the form shows after the run; with
    // resultText left empty no message appears.
    AddErrorText(resultText);
    return true;
  }
  std::vector<Run> runs;
  bool raises = false;
  AnsiString resultText;
  // Runs once inside the next generation, as a message handled meanwhile.
  std::function<void()> during;
};

KQ_IMPLEMENT_CLASS(TfrmTstDirect, [](kq::TClassBuilder<TfrmTstDirect>& c) {
  c.Resource(kq::TFormResource::Parse("inherited frmQopD1: TfrmTstDirect\nend\n"));
})

class DirectRunTest : public JournalTest {
protected:
  // The handlers read the fixture's fields when they are called, so a test can change an answer
  // after the form has started. Each one notes its arguments, and the tests compare these lists to
  // see which steps were reached.
  DirectRunTest() {
    server->RegisterMethod("Request1", [this](std::span<kq::VariantArg> a) {
      // Noted before the failure is raised, so a refused registration still counts as an attempt.
      registered.push_back(kq::VarToStr(a[1].Value()));
      if (registerRaises) throw kq::EOleError("the link is down");
      return Variant("000000420001");
    }, 2);
    // The default description has a ";" in it, the character that also separates the parts of a
    // message code.
    server->RegisterMethod("ErrorDescript", [this](std::span<kq::VariantArg>) { return Variant(description); }, 0);
    server->RegisterMethod("UpdateStatus1", [this](std::span<kq::VariantArg> a) {
      statuses.push_back(kq::VarToStr(a[0].Value()));
      return Variant();
    }, 3);
    kq::RegisterComFactory("DravilC.Class1", [this] {
      auto manager = std::make_shared<kq::AutomationObject>();
      manager->RegisterMethod("OpenReport", [this](std::span<kq::VariantArg> a) {
        openReports.push_back(Render(a[0].Value()));
        return Variant(openAnswer);
      }, 1);
      return kq::DispatchPtr(manager);
    });
    kq::RegisterComFactory("MSXML2.XMLHTTP", [this] {
      auto probe = std::make_shared<kq::AutomationObject>();
      probe->RegisterMethod("open", [this](std::span<kq::VariantArg> a) {
        probed.push_back(kq::VarToStr(a[0].Value()) + " " + kq::VarToStr(a[1].Value()));
        return Variant();
      }, 3);
      probe->RegisterMethod("send", [this](std::span<kq::VariantArg>) {
        // The failure comes from "send", after "open" has noted the address, so an unreachable
        // site still leaves an entry in probed.
        if (unreachable) throw kq::EOleError("no answer");
        return Variant();
      }, 0);
      return kq::DispatchPtr(probe);
    });
  }
  // The factories hold a pointer to this fixture and are registered by name outside it, so they
  // must go before it does.
  ~DirectRunTest() override {
    kq::UnregisterComFactory("MSXML2.XMLHTTP");
    kq::UnregisterComFactory("DravilC.Class1");
  }

  // The company's name serves as its database name too. A second call in one test frees the form
  // before it, since form_ holds one at a time.
  TfrmTstDirect* StartDirect(const char* company = "DEMO01") {
    host.context->session.company = company;
    host.context->session.database = company;
    form_.reset(kq::Create<TfrmTstDirect>(nullptr));
    form_->FHostObj = host.Host();
    form_->SetModuleFileName("/opt/kqr/QOPR52C.so");
    EXPECT_TRUE(form_->Initialize(kq::VarArrayOf({Variant("DEMO"), Variant(company), Variant(company), Variant(0),
                                                  Variant(AnsiString())})))
        << form_->FMsgTexts;
    form_->Show();
    return form_.get();
  }

  // The form is released through Free, not delete, and the deleter accepts that no form was
  // started.
  std::unique_ptr<TfrmTstDirect, void (*)(TfrmTstDirect*)> form_{nullptr, [](TfrmTstDirect* f) {
    if (f) f->Free();
  }};

  std::vector<AnsiString> registered, statuses, probed;
  std::vector<std::string> openReports;
  bool registerRaises = false;
  bool unreachable = false;
  AnsiString description = "locked; by the administrator";
  // What the report manager answers: 0 means the report was opened, and the failure test uses 3.
  int openAnswer = 0;
};

// Without the log wish a query asks the server for no job number: the job is empty and the main
// job is "0001". The collected text appears as information after the run, each text ended by "; ".
TEST_F(DirectRunTest, AQueryWithoutLogRegistersNothing) {
  TfrmTstDirect* form = StartDirect();
  form->resultText = "ten entries";
  modal.Answer(kq::mrOk);
  form->btnQuery->Click();
  EXPECT_TRUE(registered.empty());
  ASSERT_EQ(form->runs.size(), 1u);
  EXPECT_EQ(form->runs[0].job, "");
  EXPECT_EQ(form->runs[0].mainJob, "0001");
  EXPECT_TRUE(form->runs[0].query);
  EXPECT_EQ(Messages(), std::vector<AnsiString>{"ten entries; "});
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtInformation);
  EXPECT_TRUE(form->btnQuery->Enabled());
}

TEST_F(DirectRunTest, ALoggedQueryWhoseRegistrationFailsStops) {
  TfrmTstDirect* form = StartDirect();
  // The log wish makes the query register first, and a failed registration ends it before the
  // generation.
  form->SetWantLog(true);
  registerRaises = true;
  modal.Answer(kq::mrOk);
  form->btnQuery->Click();
  EXPECT_EQ(registered.size(), 1u);
  EXPECT_TRUE(form->runs.empty());
  // The description is one argument, its ";" included.
  EXPECT_EQ(form->FMsgCodes, "E;000013;locked; by the administrator; ");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("locked; by the administrator"), AnsiString::npos) << Messages()[0];
}

TEST_F(DirectRunTest, AFailedGenerationShowsTheReasonAndTheTexts) {
  TfrmTstDirect* form = StartDirect();
  form->raises = true;
  modal.Answer(kq::mrOk);
  form->btnQuery->Click();
  ASSERT_EQ(Messages().size(), 1u);
  // Compared whole: with no texts collected, only the carriage return follows the lead-in, and the
  // raised exception's own text is not part of it.
  EXPECT_EQ(Messages()[0], GB("产生报表失败! 原因: ") + "\r");
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtError);
  // The button has to come back after an exception as well as after a normal run.
  EXPECT_TRUE(form->btnQuery->Enabled());
}

// A design run registers a job, generates under that number, updates the job's status and then has
// the manager open the report. The number from the registration, "000000420001", has to turn up in
// each step and in the form's result.
TEST_F(DirectRunTest, DesignRegistersRunsAndOpensTheReport) {
  TfrmTstDirect* form = StartDirect();
  form->btnDesign->Click();
  ASSERT_EQ(form->runs.size(), 1u);
  EXPECT_EQ(form->runs[0].job, "000000420001");
  EXPECT_FALSE(form->runs[0].query);
  EXPECT_FALSE(form->runs[0].waitWindow) << "the wait window comes after the generation";
  EXPECT_EQ(statuses, std::vector<AnsiString>{"000000420001"});
  EXPECT_EQ(openReports, std::vector<std::string>{"[['000000420001', '000000420001', 'DEMO', 1], 'DEMO', True]"});
  EXPECT_EQ(form->FResultCode, 1);
  EXPECT_EQ(kq::VarToStr(form->FResultValue), "000000420001");
  EXPECT_EQ(form->RunningWindow(), nullptr);
  EXPECT_TRUE(form->btnDesign->Enabled());
}

// The two cases share one fixture, so messages and counters carry over from the first to the
// second.
TEST_F(DirectRunTest, DesignFailures) {
  {
    SCOPED_TRACE("the registration is refused: nothing more");
    registerRaises = true;
    TfrmTstDirect* form = StartDirect();
    modal.Answer(kq::mrOk);
    form->btnDesign->Click();
    EXPECT_TRUE(form->runs.empty());
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(openReports.empty());
    EXPECT_EQ(form->FResultCode, 0);
  }
  {
    SCOPED_TRACE("the manager cannot open the report");
    registerRaises = false;
    openAnswer = 3;
    TfrmTstDirect* form = StartDirect();
    // The refused registration above has already left a message, so only the increase is checked.
    const size_t before = Messages().size();
    modal.Answer(kq::mrOk);
    form->btnDesign->Click();
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), GB("开启报表失败! "));
    EXPECT_EQ(form->RunningWindow(), nullptr);
  }
}

TEST_F(DirectRunTest, TheHostsDirectRunsPressOnlyWhatTheFormOffers) {
  {
    TfrmTstDirect* form = StartDirect();
    form->btnQuery->SetEnabled(false);
    // The handle is taken while the form exists: once it has closed, the form's own pointer can no
    // longer be asked.
    const kq::HWND handle = form->Handle();
    // Run 4 presses the query button and run 3 the design button. A disabled button is not
    // pressed, yet the call still answers true and the form still closes.
    EXPECT_TRUE(form->RunDirect(4));
    EXPECT_TRUE(form->runs.empty());
    kq::Application()->ProcessMessages();
    EXPECT_EQ(kq::FindControl(handle), nullptr) << "the form closes";
    // The form has freed itself while the messages were handled, so the pointer is given up;
    // otherwise the deleter would free it a second time.
    form_.release();
  }
  {
    TfrmTstDirect* form = StartDirect();
    EXPECT_TRUE(form->RunDirect(3));
    EXPECT_EQ(form->runs.size(), 1u);
    EXPECT_EQ(openReports.size(), 1u);
    kq::Application()->ProcessMessages();
    form_.release();
  }
}

// The older form leaves the pressed button enabled, and the other direct
// buttons are enabled in both: a click reaching the form mid-run is ignored.
TEST_F(DirectRunTest, AClickDuringADirectRunIsIgnored) {
  TfrmTstDirect* form = StartDirect();
  // With the log wish each query that gets through also registers, so a nested click would show in
  // two counters.
  form->SetWantLog(true);
  const auto clickAll = [form] {
    form->btnQuery->Click();
    form->btnDesign->Click();
#if KQ_GEN >= 9
    form->btnWebDesign->Click();
#endif
  };
  {
    SCOPED_TRACE("inside a query");
    form->during = clickAll;
    form->btnQuery->Click();
    EXPECT_EQ(registered.size(), 1u);
    EXPECT_EQ(form->runs.size(), 1u);
    EXPECT_TRUE(openReports.empty());
  }
  {
    SCOPED_TRACE("inside a design run");
    // The hook was used up by the query, so it is set again. The counts then go from 1 to 2 for
    // the design run alone.
    form->during = clickAll;
    form->btnDesign->Click();
    EXPECT_EQ(registered.size(), 2u);
    EXPECT_EQ(form->runs.size(), 2u);
    EXPECT_EQ(openReports.size(), 1u);
    EXPECT_EQ(statuses.size(), 1u);
  }
  EXPECT_TRUE(form->btnQuery->Enabled());
  EXPECT_TRUE(form->btnDesign->Enabled());
  // Once the run is over the buttons work again.
  form->btnQuery->Click();
  EXPECT_EQ(form->runs.size(), 3u);
}

TEST_F(DirectRunTest, NoDirectRunsInPeriodicMode) {
  TfrmTstDirect* form = StartDirect();
  // One list serves both checks, so the buttons that go off in periodic mode are the same ones
  // that must come back.
  std::vector<kq::TControl*> buttons = {form->btnQuery, form->btnDesign};
#if KQ_GEN >= 9
  buttons.push_back(form->btnWebDesign);
#endif
  form->btnPeriod->SetDown(true);
  form->btnPeriodClick(form->btnPeriod);
  for (kq::TControl* b : buttons) EXPECT_FALSE(b->Enabled()) << b->Name();
  form->btnPeriod->SetDown(false);
  form->btnPeriodClick(form->btnPeriod);
  for (kq::TControl* b : buttons) EXPECT_TRUE(b->Enabled()) << b->Name();
}

#if KQ_GEN >= 9
TEST_F(DirectRunTest, TheWebReportProbesAndOpensTheAddress) {
  // The address ends in the time of the click, so the clock is fixed: 2024-05-20 10:11:12 becomes
  // SendKey=20240520101112. MainTable is the program, the job number twice and the variant:
  // QOPR52, 000000420001, 000000420001, A.
  host.platform.setClock(kq::EncodeDate(2024, 5, 20) + kq::EncodeTime(10, 11, 12, 0));
  TfrmTstDirect* form = StartDirect();
  form->btnWebDesign->Click();
  const std::string address =
      "http://127.0.0.1/KQRWebReport/Server/ReportView.aspx?UserID=DEMO&CompanyID=DEMO01&DbName=DEMO01"
      "&Culture=zh-CHS&ReportID=QOPR52&ExtName=A&MainTable=QOPR52000000420001000000420001A&IsPageBreak='N'"
      "&SendKey=20240520101112";
  EXPECT_EQ(probed, std::vector<AnsiString>{"Get " + address});
  ASSERT_EQ(host.platform.opened().size(), 1u);
  EXPECT_EQ(host.platform.opened()[0].verb, "open");
  EXPECT_EQ(host.platform.opened()[0].target, address);
  ASSERT_EQ(form->runs.size(), 1u);
  // The web report is generated under kind "CR", while the form's own kind is "R" again once the
  // run is over.
  EXPECT_EQ(form->runs[0].kind, "CR");
  EXPECT_EQ(form->FProgramKind, "R");
  EXPECT_TRUE(form->btnWebDesign->Enabled());
  EXPECT_EQ(form->RunningWindow(), nullptr);
}

TEST_F(DirectRunTest, AnUnreachableSiteOpensNothing) {
  unreachable = true;
  TfrmTstDirect* form = StartDirect();
  modal.Answer(kq::mrOk);
  form->btnWebDesign->Click();
  EXPECT_TRUE(host.platform.opened().empty());
  ASSERT_EQ(Messages().size(), 1u);
  // Only the start of the message is compared, since more text may follow it.
  EXPECT_EQ(Messages()[0].substr(0, GB("web报表网址配置不正确或无法访问！").size()), GB("web报表网址配置不正确或无法访问！"));
}

TEST_F(DirectRunTest, ACompanyWithoutASiteOpensNothing) {
  TfrmTstDirect* form = StartDirect("DEMO02");
  // Two messages come one after the other, the missing address and then the failed opening, and
  // each needs its own answer.
  modal.Answer(kq::mrOk);
  modal.Answer(kq::mrOk);
  form->btnWebDesign->Click();
  EXPECT_TRUE(probed.empty());
  EXPECT_TRUE(host.platform.opened().empty());
  EXPECT_EQ(Messages(), (std::vector<AnsiString>{"WebReportSiteUrl not Exists, Please Check the table WebReportConfig",
                                                 GB("开启报表失败! ")}));
  EXPECT_EQ(form->FProgramKind, "R");
}

TEST_F(DirectRunTest, TheWebReportNeedsTheRequiredFields) {
  TfrmTstDirect* form = StartDirect();
  // The start date is put back to the date field's empty text. The required fields are checked
  // before anything is registered or generated, so both lists stay empty.
  form->spML002->edBegin->SetText(form->GetEmptyDateText());
  modal.Answer(kq::mrOk);
  form->btnWebDesign->Click();
  EXPECT_TRUE(form->runs.empty());
  EXPECT_TRUE(registered.empty());
  EXPECT_NE(form->FMsgCodes.find("E;000037"), AnsiString::npos) << form->FMsgCodes;
}

// Reserved characters in a value would otherwise split the query string: "U 1&x=#" becomes
// "U%201%26x%3D%23". The time is passed in, so 01:02:03 gives 010203 with its leading zeros and no
// clock has to be set.
TEST_F(DirectRunTest, TheValuesInTheAddressAreEscaped) {
  TfrmTstDirect* form = StartDirect();
  form->FUserID = "U 1&x=#";
  form->FExtName = "A";
  const AnsiString a = form->WebReportAddress("https://site", "000000420001", kq::EncodeDate(2024, 5, 20) + kq::EncodeTime(1, 2, 3, 0));
  EXPECT_EQ(a, "https://site/Server/ReportView.aspx?UserID=U%201%26x%3D%23&CompanyID=DEMO01&DbName=DEMO01"
               "&Culture=zh-CHS&ReportID=QOPR52&ExtName=A&MainTable=QOPR52000000420001000000420001A"
               "&IsPageBreak='N'&SendKey=20240520010203");
}
#endif

} // namespace
} // namespace kqtest
