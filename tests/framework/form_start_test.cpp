// The options form's start, connection, run parameters, showing, keys and
// page changes, in-process.
#include "FormTestSupport.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileSystem.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/TypInfo.h"

namespace kqtest {
namespace {

using kq::GB;

// Fixture for the start tests. The constructor gives the fake host a known text for each message
// key, so a test can check a report twice: by its text in the dialogs shown, and by its key in
// FMsgCodes, where each key is followed by "; ", as in "E;000038; ".
class StartTest : public FormTest {
protected:
  StartTest() {
    host.messages["E;000006"] = "no server";
    host.messages["E;000015"] = "no client settings";
    host.messages["E;000016"] = "no server named";
    host.messages["E;000036"] = "not this program";
    host.messages["E;000038"] = "start array incomplete";
    host.messages["W;000014"] = "missing component";
  }
  // The texts of the dialogs shown so far.
  std::vector<AnsiString> Shown() const {
    // Copies the dialog history from the beginning in the order shown and clears nothing. A test
    // that shows dialogs in several rounds has to skip the earlier ones itself.
    std::vector<AnsiString> texts;
    for (const auto& r : modal.Shown()) texts.push_back(r.Message);
    return texts;
  }
};

// The baseline the failing starts are measured against: Initialize returns true, one server object
// is created, and both the message codes and the dialog list stay empty. The form is still hidden
// afterwards, so showing it is a separate step.
TEST_F(StartTest, AFullStartConnectsInProcessAndReportsNothing) {
  auto form = NewForm();
  EXPECT_TRUE((*form)->Initialize(StartArray()));
  EXPECT_EQ((*form)->FUserID, "U796");
  EXPECT_EQ((*form)->FCompanyID, "DEMO01");
  EXPECT_EQ((*form)->FDBName, "DB01");
  EXPECT_EQ((*form)->FHostWnd, 0);
  EXPECT_EQ(serversCreated, 1);
  EXPECT_TRUE((*form)->FAppServer.IsDispatch());
  EXPECT_TRUE((*form)->FLocalServer);
  EXPECT_EQ((*form)->MainMidas->Address(), "127.0.0.1");
  EXPECT_EQ((*form)->MainMidas->ServerName(), "MortekS.dmMortek");
  // The connection set-up detached the object broker.
  EXPECT_EQ((*form)->MainMidas->ObjectBroker(), nullptr);
  EXPECT_EQ((*form)->FMsgCodes, "");
  EXPECT_TRUE(modal.Shown().empty());
  EXPECT_FALSE((*form)->Visible());
  EXPECT_EQ((*form)->FProductID, 1);
  EXPECT_EQ((*form)->FProgramKind, "R");
  EXPECT_EQ((*form)->FEnvCount, 9);
  EXPECT_EQ((*form)->FOptionCount, 1);
  EXPECT_EQ((*form)->FDateFields, "edPrintDate");
  // A close takes effect only when queued messages run, so checking Freed right after Initialize
  // would prove nothing. Pumping first shows that no close was waiting.
  Pump();
  EXPECT_FALSE(form->Freed());
}

// Being short of elements is reported but does not stop the start: Initialize returns true and the
// server is still created. The form has to outlive the call, so it is freed by the message loop
// and not inside Initialize.
TEST_F(StartTest, AFourElementStartReportsStillConnectsAndClosesOnceMessagesRun) {
  auto form = NewForm();
  // The answer is queued before the call that opens the dialog, because the dialog runs inside
  // Initialize and the test gets no chance to click in between.
  modal.Answer(kq::mrOk);
  EXPECT_TRUE((*form)->Initialize(StartArray(4)));
  EXPECT_EQ(Shown(), std::vector<AnsiString>{"start array incomplete"});
  EXPECT_EQ((*form)->FMsgCodes, "E;000038; ");
  EXPECT_EQ(serversCreated, 1);
  EXPECT_FALSE(form->Freed());
  Pump();
  EXPECT_TRUE(form->Freed());
}

// The module's file name yields QOPR52, which does not match this form's own program. Initialize
// still returns true, so a caller can't take true to mean connected; FAppServer has to be asked
// for that.
TEST_F(StartTest, AFormOfAnotherProgramReportsMakesNoConnectionAndCloses) {
  auto form = NewForm("/opt/kqr/QOPR52C.so");
  modal.Answer(kq::mrOk);
  EXPECT_TRUE((*form)->Initialize(StartArray()));
  EXPECT_EQ((*form)->FProgramCode, "QOPR52");
  EXPECT_EQ(Shown(), std::vector<AnsiString>{"not this program"});
  EXPECT_EQ(serversCreated, 0);
  EXPECT_FALSE((*form)->FAppServer.IsDispatch());
  Pump();
  EXPECT_TRUE(form->Freed());
}

// Every way of ending without a server makes Initialize return false and closes the form. Where a
// more exact reason is known it is shown first, followed by the general "no server"; the other
// cases show the general text alone.
TEST_F(StartTest, ClientSettingProblemsEndInNoServer) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<AnsiString> shown;
  };
  const std::vector<Case> cases = {
      {"registry key missing", [&] { platform.writeRegistry(""); }, {"no client settings", "no server"}},
      {"no server named", [&] { WriteClientIni(""); }, {"no server named", "no server"}},
      {"no client folder",
       [&] { platform.writeRegistry("[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\r\nClientPath=\r\n"); },
       {"no server"}},
      {"a server that does not answer", [&] { WriteClientIni("127.0.0.1", 211); TfrmTstUnit::serverName = "No.Such"; },
       {"no server"}},
      {"a form that names no server", [&] { TfrmTstUnit::serverName = ""; }, {"no server"}},
  };
  // The good registry, ini file and server name are put back at the top of each round, before
  // setUp spoils one of them. Without that, the damage of one case would carry over into the next
  // and hide which setting caused the failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.writeCorvaneRegistry();
    WriteClientIni("127.0.0.1");
    TfrmTstUnit::serverName = "MortekS.dmMortek";
    c.setUp();
    auto form = NewForm();
    for (size_t i = 0; i < c.shown.size(); ++i) modal.Answer(kq::mrOk);
    // The dialog history is shared by all the rounds, so its length is noted here and only what
    // follows is compared. After the first case has shown two dialogs, for example, the second
    // case compares from index 2 on.
    const size_t before = modal.Shown().size();
    EXPECT_FALSE((*form)->Initialize(StartArray()));
    const std::vector<AnsiString> all = Shown();
    EXPECT_EQ(std::vector<AnsiString>(all.begin() + static_cast<long>(before), all.end()), c.shown);
    EXPECT_FALSE((*form)->FAppServer.IsDispatch());
    Pump();
    EXPECT_TRUE(form->Freed());
  }
  // Counted over the whole loop, so a single server created in any of the rounds fails the test.
  EXPECT_EQ(serversCreated, 0);
}

TEST_F(StartTest, AMissingClientIniMeansTheServerInProcess) {
  std::filesystem::remove(platform.clientDir() / "CorvaneC.ini");
  auto form = NewForm();
  EXPECT_TRUE((*form)->Initialize(StartArray()));
  EXPECT_EQ(serversCreated, 1);
  EXPECT_EQ((*form)->MainMidas->Address(), "127.0.0.1");
}

// The second array differs in element 1, so a start that ran again would show up in the company.
// The refusal is only the false return value: no dialog appears, no second server is created, and
// the values of the first start stay.
TEST_F(StartTest, ASecondStartIsRefusedAndChangesNothing) {
  auto form = StartedForm();
  Variant other = StartArray();
  other.PutElement({1}, Variant("OTHER"));
  EXPECT_FALSE((*form)->Initialize(other));
  EXPECT_EQ((*form)->FCompanyID, "DEMO01");
  EXPECT_EQ(serversCreated, 1);
  EXPECT_TRUE(modal.Shown().empty());
}

// A failing call on the host object must not escape from Initialize as an exception. It is
// recorded under the code -1 with the text of the error, no dialog is shown, and the start ends
// before a server is created.
TEST_F(StartTest, AHostObjectThatCannotAnswerFailsTheStartWithItsTextRecorded) {
  host.hasVersionType = false;
  auto form = NewForm();
  EXPECT_FALSE((*form)->Initialize(StartArray()));
  EXPECT_EQ((*form)->FMsgCodes, "E;-1; ");
  EXPECT_NE((*form)->FMsgTexts.find("Unknown name"), AnsiString::npos);
  EXPECT_TRUE(modal.Shown().empty());
  EXPECT_EQ(serversCreated, 0);

  // An empty Variant in place of the host object takes the same path and leaves the same code as
  // an object lacking the member.
  auto none = NewForm();
  (*none)->FHostObj = Variant();
  EXPECT_FALSE((*none)->Initialize(StartArray()));
  EXPECT_EQ((*none)->FMsgCodes, "E;-1; ");
}

// Without a product id the form falls back to 3. The count over the host's recorded calls proves
// that Com_F2Window was left out altogether, not merely that its answer was ignored.
TEST_F(StartTest, AHostWithoutProductIdIsProductThreeAndTheLookupWindowIsNotAsked) {
  host.productId.reset();
  auto form = StartedForm();
  EXPECT_EQ((*form)->FProductID, 3);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "Com_F2Window"), 0);
}

// The plain start array leaves the handle at 0, so a value as distinctive as 4242 can only have
// come from element 3.
TEST_F(StartTest, TheHostWindowIsStartElementThree) {
  auto form = NewForm();
  Variant start = StartArray();
  start.PutElement({3}, Variant(4242LL));
  EXPECT_TRUE((*form)->Initialize(start));
  EXPECT_EQ((*form)->FHostWnd, 4242);
}

// The parent is checked on a form that has not been started, so it can't depend on the host window
// handed over in the start array.
TEST_F(StartTest, TheFormsWindowBelongsToTheDesktop) {
  auto form = NewForm();
  EXPECT_EQ((*form)->WindowParams().WndParent, kq::GetDesktopWindow());
}

// Each expected code is the first six characters of the file name after the last slash or
// backslash: QOPR52CD.exe gives QOPR52. AB.so has only five characters, so it comes back whole,
// extension included. A module counts as a library by .so or .dll, in either case of letters.
TEST_F(StartTest, ProgramCodesFromModuleFileNames) {
  struct Case {
    const char* module;
    bool library;
    const char* code;
  };
  const Case cases[] = {{"/opt/kqr/QOPR52C.so", true, "QOPR52"}, {"C:\\Tarvik\\QOPR52C.dll", true, "QOPR52"},
                        {"/x/QOPR52C.SO", true, "QOPR52"},        {"/x/AB.so", true, "AB.so"},
                        {"/x/QOPR52CD.exe", false, "QOPR52"},     {"/x/kqtest", false, "kqtest"}};
  auto form = NewForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    (*form)->FModuleFileName = c.module;
    EXPECT_EQ((*form)->IsDllModule(), c.library);
    EXPECT_EQ((*form)->GetModuleCode(), c.code);
  }
}

// Initialize is not called here: setting a module name that ends in CD.exe is enough to run the
// whole start. The form gets its host object from the registered factory and makes up its own
// start array.
TEST_F(StartTest, TheStandAloneModeStartsItselfWithItsOwnHostObject) {
  int hosts = 0;
  kq::RegisterComFactory("TarvikWorkCenter.Manager", [&] {
    ++hosts;
    return host.Object().AsDispatch();
  });
  auto form = std::make_unique<FormHolder>(kq::Create<TfrmTstUnit>(nullptr));
  (*form)->SetModuleFileName("/opt/kqr/TSTU01CD.exe");
  // The factory is removed straight away, so the host object must have been fetched while the
  // module name was being set.
  kq::UnregisterComFactory("TarvikWorkCenter.Manager");
  EXPECT_EQ(hosts, 1);
  EXPECT_EQ((*form)->FUserID, "796");
  EXPECT_EQ((*form)->FCompanyID, "DEMO01");
  EXPECT_EQ((*form)->FDBName, "DEMO01");
  EXPECT_EQ((*form)->FProgramCode, "TSTU01");
  // A full start array: nothing to report, nothing closes.
  EXPECT_EQ((*form)->FMsgCodes, "");
  EXPECT_TRUE(modal.Shown().empty());
  EXPECT_EQ((*form)->FCaptionName, GB("[您现在运行的是Exe版本!]"));
  Pump();
  EXPECT_FALSE(form->Freed());
}

// The connection is asserted to be open before the form goes, since a count of 0 would mean
// nothing on one that was never connected. The counter is declared ahead of the form and so
// outlives it.
TEST_F(StartTest, TheLocalServerIsNotDisconnectedWhenTheFormGoes) {
  int disconnects = 0;
  struct Counter : kq::TObject {
    int* n;
    void Disconnected(kq::TObject*) { ++*n; }
  } counter;
  counter.n = &disconnects;
  auto form = StartedForm();
  (*form)->MainMidas->AfterDisconnect = kq::TNotifyEvent::Of<&Counter::Disconnected>(&counter);
  ASSERT_TRUE((*form)->MainMidas->Connected());
  form.reset();
  EXPECT_EQ(disconnects, 0);
}

// ---- run parameters ---------------------------------------------------------------------------

Variant Names(std::initializer_list<const char*> names) {
  // Builds two arrays matched by index: entry i of the first is a pair of caption and component
  // name, entry i of the second is that component's value, here an empty string. Both must have
  // the same length, since a name is matched to its value by position alone.
  Variant pairs = kq::VarArrayCreate({0, static_cast<int>(names.size()) - 1});
  Variant values = kq::VarArrayCreate({0, static_cast<int>(names.size()) - 1});
  int i = 0;
  for (const char* n : names) {
    pairs.PutElement({i}, kq::VarArrayOf({Variant("caption"), Variant(n)}));
    values.PutElement({i}, Variant(""));
    ++i;
  }
  return kq::VarArrayOf({pairs, values});
}

// Wraps the values in the nesting ApplyHostParams expects: RunParams(2, true, v) becomes {0, {2,
// {true, v}}}. The mode and the check flag thus sit at different depths, and a test can leave out
// an inner level to try incomplete parameters.
Variant RunParams(int mode, bool check, const Variant& values) {
  return kq::VarArrayOf({Variant(0), kq::VarArrayOf({Variant(mode), kq::VarArrayOf({Variant(check), values})})});
}

// With the check flag on, modes 1 and 2 click OK once and modes 3 and 4 call RunDirect with the
// mode number. Mode 0 does neither. Only modes 0 and 1 leave the form interactive. With the flag
// off nothing is run, yet mode 3 still makes the form non-interactive.
TEST_F(StartTest, RunParameterModes) {
  struct Case {
    int mode;
    bool check;
    int okClicks;
    std::vector<int> runDirect;
    bool interactive;
  };
  const Case cases[] = {{0, true, 0, {}, true},  {1, true, 1, {}, true},  {2, true, 1, {}, false},
                        {3, true, 0, {3}, false}, {4, true, 0, {4}, false}, {1, false, 0, {}, true},
                        {3, false, 0, {}, false}};
  const Variant values = Names({"edCode", "meNotes", "spRange", "cbKind", "chkFlag", "edPrintDate"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.check ? " checked" : " own"));
    // A new form for each case, because the click count and the RunDirect list belong to the form
    // and would otherwise add up from case to case.
    auto form = StartedForm();
    (*form)->ApplyHostParams(RunParams(c.mode, c.check, values));
    EXPECT_EQ((*form)->okClicks, c.okClicks);
    EXPECT_EQ((*form)->runDirect, c.runDirect);
    EXPECT_EQ((*form)->FInteractive, c.interactive);
    EXPECT_EQ((*form)->FParamsApplied, c.check && c.mode != 0);
    EXPECT_EQ((*form)->FUseCompCheck, c.check);
    EXPECT_TRUE((*form)->Converted());
  }
  EXPECT_TRUE(modal.Shown().empty());
}

// A name that doesn't exist and a label, which holds no value to set, are treated alike. One bad
// name is enough to stop the OK click, although the names before and after it are good.
TEST_F(StartTest, RunParametersNamingAMissingComponentOrOneWithoutAValue) {
  for (const char* bad : {"edMissing", "lblInfo"}) {
    SCOPED_TRACE(bad);
    auto form = StartedForm();
    modal.Answer(kq::mrOk);
    (*form)->ApplyHostParams(RunParams(2, true, Names({"edCode", bad, "cbKind"})));
    EXPECT_EQ((*form)->okClicks, 0);
    EXPECT_EQ(modal.Shown().back().Message, "missing component");
    EXPECT_EQ((*form)->FMsgCodes, "W;000014; ");
  }
  // An array with the bounds 0 to -1 has no elements. Naming no components at all gives the same
  // warning as naming a missing one, so an empty list is not a way to run without values.
  auto empty = StartedForm();
  modal.Answer(kq::mrOk);
  (*empty)->ApplyHostParams(
      RunParams(2, true, kq::VarArrayOf({kq::VarArrayCreate({0, -1}), kq::VarArrayCreate({0, -1})})));
  EXPECT_EQ((*empty)->FMsgCodes, "W;000014; ");
  EXPECT_TRUE(modal.Idle());
}

// Parameters may end early at several levels: no value part after the mode, Null for the whole
// inner part, or Null for the values. None of them clicks OK or shows a dialog. The mode still
// counts where it is present, so mode 2 makes the form non-interactive.
TEST_F(StartTest, RunParametersWithoutValuesAndShortValueLists) {
  auto form = StartedForm();
  (*form)->ApplyHostParams(kq::VarArrayOf({Variant(0), kq::VarArrayOf({Variant(2)})}));
  EXPECT_EQ((*form)->okClicks, 0);
  EXPECT_FALSE((*form)->FInteractive);
  (*form)->ApplyHostParams(kq::VarArrayOf({Variant(0), kq::Null()}));
  EXPECT_TRUE((*form)->FRunParams.IsNull());
  (*form)->ApplyHostParams(RunParams(2, true, kq::Null()));
  EXPECT_EQ((*form)->okClicks, 0);
  EXPECT_TRUE(modal.Shown().empty());
  // Fewer values than names: reading the missing one raises.
  Variant names = Names({"edCode", "cbKind"});
  // Two names but one value: entry 0 is set, then reading value 1 goes past the end of the array.
  // The exception reaches the caller and is not turned into a message.
  Variant shortList = kq::VarArrayOf({names[0], kq::VarArrayOf({Variant("")})});
  EXPECT_THROW((*form)->ApplyHostParams(RunParams(2, true, shortList)), kq::Exception);
}

// ---- showing, keys and pages -------------------------------------------------------------------

TEST_F(StartTest, ShowingCaptionsTheFormAndFocusesTheFirstPage) {
  // The host's answers have to be in place before the form is started and shown, as the caption is
  // put together from them: the program's name from the row, then the system's name in brackets.
  host.sysInfo = {{"KQR002", "Demo"}};
  host.rows["ADMMB/01/TSTU01"] =
      kq::VarArrayOf({Variant("Test"), Variant("R"), Variant("A"), Variant("S"), Variant("N")});
  auto form = StartedForm();
  (*form)->pgOption->SetActivePage((*form)->tsOption2);
  (*form)->Show();
  EXPECT_EQ((*form)->Caption(), "Test[Demo]");
  // The second page was made active before Show, so finding the first one here proves that showing
  // the form turns back to it.
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption1);
  EXPECT_EQ((*form)->ActiveControl(), (*form)->edCode);
  EXPECT_TRUE((*form)->Converted());
  (*form)->Hide();
  // Product 5 puts an extra mark between the program's name and the system's name. It takes a
  // second form, since the first one was started while the host still gave its earlier product id.
  host.productId = 5;
  auto publicEdition = StartedForm();
  (*publicEdition)->Show();
  EXPECT_EQ((*publicEdition)->Caption(), "Test" + GB("[公用版]") + "[Demo]");
}

// The scheme panel's tool buttons show only their pictures: each explains
// itself in a hint.
TEST_F(StartTest, TheToolButtonsShowAHintEach) {
  auto form = StartedForm();
  (*form)->Show();
  kqr::TfrmBaseGene* f = form->get();
  for (auto [button, hint] : {std::pair{f->btnInsert, "保存"}, {f->btnOpen, "开启"}, {f->btnDelete, "删除"},
                              {f->ToolButton1, "查看方式"}}) {
    SCOPED_TRACE(hint);
    kq::THintInfo info;
    // HintAt takes coordinates of the form, but the button lies inside nested parents, so the
    // point goes by way of the screen. It is halfway across the button and 5 pixels down, well
    // inside the picture.
    const kq::TPoint p = f->ScreenToClient(button->ClientToScreen(kq::Point(button->Width() / 2, 5)));
    ASSERT_TRUE(kq::HintAt(*f, p.X, p.Y, info));
    EXPECT_EQ(info.HintControl, button);
    EXPECT_EQ(info.HintStr, GB(hint));
  }
}

// Disabled controls are passed over: with edCode and meNotes off, the focus goes to meDate. The
// page change handler is then called directly, which makes the same choice again without a page
// turn.
TEST_F(StartTest, TheFirstEnabledControlInTabOrderTakesTheFocus) {
  auto form = StartedForm();
  (*form)->edCode->SetEnabled(false);
  (*form)->meNotes->SetEnabled(false);
  (*form)->Show();
  EXPECT_EQ((*form)->ActiveControl(), (*form)->meDate);
  // A selection panel is not focused itself: its range start edit is.
  (*form)->meDate->SetEnabled(false);
  (*form)->edDate2->SetEnabled(false);
  (*form)->pgOptionChange((*form)->pgOption);
  EXPECT_EQ((*form)->ActiveControl(), (*form)->spRange->edBegin);
}

// The date edit is pushed to 200 beforehand so that the arranging can be seen to move it. It
// returns to 60 on the first visit to the second page; moved again, it stays at 200 on the next
// visit, because FSysPageArranged is already set.
TEST_F(StartTest, TheSystemPageIsArrangedOnceWhenFirstShown) {
  auto form = StartedForm();
  (*form)->Show();
  (*form)->edPrintDate->SetLeft(200);
  EXPECT_FALSE((*form)->FSysPageArranged);
  (*form)->pgOption->SetActivePage((*form)->tsOption2);
  EXPECT_TRUE((*form)->FSysPageArranged);
  EXPECT_EQ((*form)->edPrintDate->Left(), 60);
  EXPECT_EQ((*form)->edPrintDate->Width(), 85);
  EXPECT_EQ((*form)->lblToday->Left(), 8);
  // The button follows the edit: left 60 plus width 85 is 145, and the button's own gap is added
  // to that.
  EXPECT_EQ((*form)->btnPrintDate->Left(), 60 + 85 + (*form)->btnPrintDate->Gap());
  (*form)->pgOption->SetActivePage((*form)->tsOption1);
  (*form)->edPrintDate->SetLeft(200);
  (*form)->pgOption->SetActivePage((*form)->tsOption2);
  EXPECT_EQ((*form)->edPrintDate->Left(), 200);
}

TEST_F(StartTest, EnterInMemosGridsAndEdits) {
  auto form = StartedForm();
  (*form)->Show();
  kq::TCustomForm* f = form->get();
  // A memo keeps Enter on its first two lines and moves on from the third.
  (*form)->meNotes->SetFocus();
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ((*form)->ActiveControl(), (*form)->meNotes);
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ((*form)->meNotes->CaretPos().Y, 2);
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ((*form)->ActiveControl(), (*form)->meDate);
  EXPECT_EQ((*form)->meNotes->Text(), "\r\n\r\n");
  // An edit moves on to the next control.
  (*form)->edCode->SetFocus();
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ((*form)->ActiveControl(), (*form)->meNotes);
  // A draw grid walks its cells and adds a row past the last one.
  kq::TDrawGrid* g = (*form)->dgRows;
  g->SetFocus();
  g->SetCol(1);
  g->SetRow(0);
  // From column 1 of row 0, Enter goes to column 2, then to column 1 of a newly added row 1. Two
  // more presses add row 2 in the same way. Column 0 is skipped each time, and the focus never
  // leaves the grid.
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ(g->Col(), 2);
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->RowCount(), 2);
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  kq::TUserDriver::PressKey(f, kq::VK_RETURN);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ((*form)->ActiveControl(), g);
}

// Normally Enter in edCode goes on to meNotes. Once edCode is listed in FPageEndControls, the same
// key turns the page instead.
TEST_F(StartTest, EnterOnAPageEndControlMovesToTheNextPage) {
  auto form = StartedForm();
  (*form)->FPageEndControls.push_back((*form)->edCode);
  (*form)->FPageEndControls.push_back((*form)->spRange);
  (*form)->Show();
  (*form)->edCode->SetFocus();
  kq::TUserDriver::PressKey(form->get(), kq::VK_RETURN);
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption2);
  // On the last page Enter stays.
  (*form)->edPrintDate->SetFocus();
  (*form)->FPageEndControls.push_back((*form)->edPrintDate);
  kq::TUserDriver::PressKey(form->get(), kq::VK_RETURN);
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption2);
  EXPECT_EQ((*form)->ActiveControl(), (*form)->edPrintDate);
  // A panel ends its page at its end edit and its list, not its start.
  EXPECT_TRUE((*form)->IsPageEndControl((*form)->spRange->edFinal));
  EXPECT_TRUE((*form)->IsPageEndControl((*form)->spRange->ListBox));
  EXPECT_FALSE((*form)->IsPageEndControl((*form)->spRange->edBegin));
  EXPECT_FALSE((*form)->IsPageEndControl(nullptr));
  EXPECT_FALSE((*form)->IsPageEndControl((*form)->meNotes));
}

TEST_F(StartTest, CtrlTabAndCtrlPageKeysTurnThePages) {
  auto form = StartedForm();
  (*form)->Show();
  kq::TCustomForm* f = form->get();
  (*form)->edCode->SetFocus();
  kq::TUserDriver::PressKey(f, kq::VK_TAB, {kq::ssCtrl});
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption2);
  kq::TUserDriver::PressKey(f, kq::VK_TAB, {kq::ssCtrl, kq::ssShift});
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption1);
  // VK_NEXT is Page Down and VK_PRIOR is Page Up, so with Ctrl they mirror Ctrl+Tab and
  // Ctrl+Shift+Tab.
  kq::TUserDriver::PressKey(f, kq::VK_NEXT, {kq::ssCtrl});
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption2);
  kq::TUserDriver::PressKey(f, kq::VK_PRIOR, {kq::ssCtrl});
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption1);
}

TEST_F(StartTest, F1AsksForHelpAndEscCloses) {
  auto form = StartedForm();
  (*form)->Show();
  (*form)->FProgramCode = "TSTR01";
  kq::TUserDriver::PressKey(form->get(), kq::VK_F1);
  ASSERT_EQ(host.helpCalls.size(), 1u);
  // The first argument is the first three letters of the program code set above, TST out of
  // TSTR01.
  EXPECT_EQ(host.helpCalls[0], kq::VarArrayOf({Variant("TST"), Variant("12010000")}));
  (*form)->edCode->SetFocus();
  kq::TUserDriver::PressKey(form->get(), kq::VK_ESCAPE);
  // Esc only asks for the close. The form is freed when the messages run, so the key handler can
  // finish on a live form.
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(StartTest, CtrlAltVShowsTheModulesProperties) {
  auto form = StartedForm();
  (*form)->Show();
  const auto module = platform.writeFile("exe/TSTU01C.so", "not an ELF file");
  (*form)->FModuleFileName = module.string();
  // Shift held down as well must not trigger the command: the key state has to be exactly
  // Ctrl+Alt.
  kq::TUserDriver::PressKey(form->get(), 'V', {kq::ssCtrl, kq::ssAlt, kq::ssShift});
  EXPECT_TRUE(platform.opened().empty());
  kq::TUserDriver::PressKey(form->get(), 'V', {kq::ssCtrl, kq::ssAlt});
  ASSERT_EQ(platform.opened().size(), 1u);
  EXPECT_EQ(platform.opened()[0].verb, "properties");
  EXPECT_EQ(platform.opened()[0].target, module.string());
  EXPECT_TRUE(modal.Shown().empty());
  // Where the opener has no properties sheet, a dialog says what it knows.
  platform.settings().opener = [](const kq::OpenRequest&) { return false; };
  // Now that the opener returns false, the fallback dialog will appear, so an answer is queued for
  // it. Its size line can be worked out from the test file: "not an ELF file" is 15 characters,
  // hence 15 bytes.
  modal.Answer(kq::mrOk);
  kq::TUserDriver::PressKey(form->get(), 'V', {kq::ssCtrl, kq::ssAlt});
  ASSERT_EQ(modal.Shown().size(), 1u);
  const AnsiString text = modal.Shown()[0].Message;
  EXPECT_NE(text.find(module.string()), AnsiString::npos);
  EXPECT_NE(text.find(GB("大小: 15 字节")), AnsiString::npos);
  EXPECT_EQ(modal.Shown()[0].Caption, "TSTU01C.so");
}

TEST_F(StartTest, APageChangeRunsTheExitCheckAndAFailedCheckKeepsThePage) {
  auto form = StartedForm();
  (*form)->Show();
  (*form)->edCode->SetFocus();
  // Page turns run the active control's exit handler with the flag
  // cleared; a handler that sets the flag keeps the page.
  (*form)->pgOption->SelectNextPage(true);
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption2);
  // The exit handler has run twice for a single page turn, so handlers on this form must bear
  // being called again for the same change.
  EXPECT_EQ(std::count((*form)->log.begin(), (*form)->log.end(), "edCode.Exit"), 2);
  (*form)->pgOption->SelectNextPage(true);
  (*form)->edCode->SetFocus();
  // Replaces the control's usual exit handler with one that does nothing but raise the flag. The
  // flag is cleared before the handler runs, so it has to be raised from inside the handler to
  // hold the page.
  struct Refuse : kq::TObject {
    kqr::TfrmBaseGene* form;
    void Exit(kq::TObject*) { form->FCheckFailed = true; }
  } refuse;
  refuse.form = form->get();
  (*form)->edCode->OnExit = kq::TNotifyEvent::Of<&Refuse::Exit>(&refuse);
  (*form)->pgOption->SelectNextPage(true);
  EXPECT_EQ((*form)->pgOption->ActivePage(), (*form)->tsOption1);
  // A refused turn has to reset this marker too, just as a completed one does.
  EXPECT_FALSE((*form)->FPageChanging);
}

} // namespace
} // namespace kqtest

namespace kqtest {
namespace {

// Checks what the loaded form description produced, before any start: the class and caption of the
// named components first, then single properties and the links between components, such as the
// data set's RemoteServer and the button's F2Control.
TEST_F(StartTest, TheFormDescriptionHoldsTheOptionsFormsControls) {
  auto form = NewForm();
  struct Row {
    const char* name;
    const char* className;
    const char* caption;  // nullptr: not checked
  };
  const Row rows[] = {
      {"pgOption", "TExtPageControl", nullptr},   {"tsOption1", "TTabSheet", "基本选项"},
      {"tsOption2", "TTabSheet", "系统选项"},      {"lblToday", "TDBLabel", "制表日期"},
      {"btnPrintDate", "TF2Button", nullptr},     {"edPrintDate", "TMaskEdit", nullptr},
      {"Panel1", "TPanel", nullptr},              {"btnOk", "TBitBtn", "确定"},
      {"btnCancel", "TBitBtn", "取消"},           {"pnlCondition", "TPanel", nullptr},
      {"lblCondition", "TLabel", " 条件方案"},    {"ToolBar1", "TToolBar", nullptr},
      {"btnInsert", "TToolButton", "保存(&S)"},   {"btnOpen", "TToolButton", "开启(&O)"},
      {"btnDelete", "TToolButton", "删除(&D)"},   {"ToolButton1", "TToolButton", "ViewIcon"},
      {"lstCondition", "TListView", nullptr},     {"muOperation", "TPopupMenu", nullptr},
      {"mnList", "TPopupMenu", nullptr},          {"Splitter1", "TSplitter", nullptr},
      {"ImageList1", "TImageList", nullptr},      {"ImageList2", "TImageList", nullptr},
      {"MainMidas", "TSocketConnection", nullptr}, {"ObjBroker", "TSimpleObjectBroker", nullptr},
      {"ClientDataSet1", "TwwClientDataSet", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kq::TComponent* c = (*form)->FindComponent(r.name);
    // An assertion and not an expectation, because the lines below go through the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), r.className);
    if (r.caption) {
      // The rows mix unrelated classes, so the caption is read by property name and not through a
      // common type.
      EXPECT_EQ(kq::GetStrProp(c, "Caption"), GB(r.caption));
    }
  }
  EXPECT_EQ((*form)->Width(), 509);
  EXPECT_EQ((*form)->Height(), 355);
  EXPECT_EQ((*form)->BorderIcons(), kq::TBorderIcons{kq::biMaximize});
  EXPECT_TRUE((*form)->KeyPreview());
  EXPECT_EQ((*form)->pgOption->Hint(), GB("请输入选项条件"));
  EXPECT_EQ((*form)->edPrintDate->Hint(), GB("[F2]日期快手"));
  EXPECT_EQ((*form)->btnPrintDate->GlyphIndex(), 9);
  EXPECT_TRUE((*form)->btnPrintDate->Flat());
  EXPECT_EQ((*form)->btnPrintDate->F2Control(), (*form)->edPrintDate);
  EXPECT_EQ((*form)->ClientDataSet1->ProviderName(), "pvdConSave");
  EXPECT_EQ((*form)->ClientDataSet1->IndexFieldNames(), "NCONDITION;CREATOR;PROGRAMME");
  EXPECT_EQ((*form)->ClientDataSet1->RemoteServer(), (*form)->MainMidas);
  EXPECT_FALSE((*form)->MainMidas->SupportCallbacks());
  EXPECT_EQ((*form)->btnCancel->ModalResult(), kq::mrCancel);
  EXPECT_TRUE((*form)->btnCancel->Cancel());
  EXPECT_EQ((*form)->FVersionLabel, "870401-0.00.00");
  // The older form file: OK with both images, Cancel the standard kind;
  // the current one: one image each, the disabled one made at creation.
  EXPECT_EQ((*form)->btnOk->NumGlyphs(), 2);
  EXPECT_EQ((*form)->btnCancel->Kind(), kqr::kIsCurrentGeneration ? kq::bkCustom : kq::bkCancel);
  EXPECT_EQ((*form)->btnCancel->NumGlyphs(), 2);
  // Two images side by side in a width of 32 make 16 pixels for each.
  EXPECT_EQ((*form)->btnOk->Glyph()->Width(), 32);
}

// A form waiting to close may still be shown by its caller before the messages run. Show must
// therefore cope without a server, and it adds no second dialog to the one from the start.
TEST_F(StartTest, AFormOfAnotherProgramShowsWithoutAServer) {
  auto form = NewForm("/opt/kqr/QOPR52C.so");
  modal.Answer(kq::mrOk);
  ASSERT_TRUE((*form)->Initialize(StartArray()));
  (*form)->Show();
  EXPECT_TRUE((*form)->Showing());
  EXPECT_EQ(modal.Shown().size(), 1u);
  Pump();
  EXPECT_TRUE(form->Freed());
}

TEST_F(StartTest, AServerFactoryThatGivesNoObjectIsNoConnection) {
  // The working factory is taken out first, so that only the one returning an empty pointer can
  // answer. A factory that exists but yields nothing must end like a server that doesn't answer:
  // false, one dialog and no dispatch object.
  kq::UnregisterComFactory("MortekS.dmMortek");
  kq::RegisterComFactory("MortekS.dmMortek", [] { return kq::DispatchPtr(); });
  auto form = NewForm();
  modal.Answer(kq::mrOk);
  EXPECT_FALSE((*form)->Initialize(StartArray()));
  EXPECT_EQ(Shown(), std::vector<AnsiString>{"no server"});
  EXPECT_FALSE((*form)->FAppServer.IsDispatch());
}

} // namespace
} // namespace kqtest
