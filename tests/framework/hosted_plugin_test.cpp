// The hosted options form as a host sees it: the plug-ins loaded with
// dlopen, driven through the controller's operations and the model's
// input, with the application server in-process or over kqappserver.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "SchemeServer.h"
#include "platform/base/CodePage.h"
#include "framework/DLLBaseCtrller.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/support/Fixture.h"

namespace kqtest {
namespace {

// Owns one loaded plug-in and its controller factory. The code of every controller made here lives
// in that library, so a Plugin must outlive its controllers: the tests declare it first, and
// reverse destruction then frees the controllers before the library is closed.
class Plugin {
public:
  explicit Plugin(const std::string& path) {
    // RTLD_NOW binds the functions at load, so a missing dependency throws here with the loader's
    // text instead of failing at some later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    entry_ = reinterpret_cast<kqr::TGetControllerProc>(dlsym(handle_, kqr::GetControllerExportName));
    if (!entry_) throw std::runtime_error(path + " has no GetController");
  }
  ~Plugin() {
    // The queue is emptied while the library is still mapped, since a message left in it could
    // lead into code that dlclose takes away.
    kq::Application()->ClearMessages();
    dlclose(handle_);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  kqr::TDLLBaseController* NewController() const { return entry_(); }

private:
  void* handle_ = nullptr;
  kqr::TGetControllerProc entry_ = nullptr;
};

// Lets unique_ptr release a controller through its own Free rather than through a delete
// expression in the test.
struct ControllerFree {
  void operator()(kqr::TDLLBaseController* c) const { c->Free(); }
};
using ControllerPtr = std::unique_ptr<kqr::TDLLBaseController, ControllerFree>;

// Keeps the codes in order of arrival. The tests compare the whole list, so an extra, missing or
// swapped event fails them.
class Events : public kq::TObject {
public:
  void OnEvent(std::int32_t Code, kqr::TDLLBaseController*) { codes.push_back(Code); }
  std::vector<std::int32_t> codes;
};

std::string TestPlugin(const char* name) { return std::string(KQ_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

// The common ground of the hosted tests: client set-up, a fake host, scripted dialogs and a
// counter of servers made in-process. Controllers hold pointers into the fixture, which works
// because they are locals of the test bodies and die before its members do.
class HostedTest : public ::testing::Test {
protected:
  HostedTest() {
    platform.writeCorvaneRegistry();
    WriteClientIni("127.0.0.1", 211);
    // Each message code gets a short text of its own, so a test can tell from the dialog's text
    // which message was asked for.
    host.messages["E;000006"] = "no server";
    host.messages["E;000036"] = "not this program";
    host.messages["E;000038"] = "start array incomplete";
    host.messages["W;000014"] = "missing component";
    // The factory captures this fixture, so it has to be unregistered in the destructor; left
    // behind, it would count into a dead object.
    kq::RegisterComFactory("MortekS.dmMortek", [this] {
      ++serversCreated;
      auto server = std::make_shared<kq::AutomationObject>();
      kqtest::AddEmptySchemes(*server);
      return kq::DispatchPtr(server);
    });
  }
  ~HostedTest() override { kq::UnregisterComFactory("MortekS.dmMortek"); }

  void WriteClientIni(const std::string& address, int port) {
    platform.writeFile("client/CorvaneC.ini", "[Server Information]\r\nComputerName=" + address +
                                                  "\r\nServerPort=" + std::to_string(port) + "\r\n");
  }
  // Wires the host and the event sink before the caller can start the form, so that events of the
  // start itself are recorded too.
  ControllerPtr Controller(const Plugin& p) {
    ControllerPtr c(p.NewController());
    c->FHostApp = host.Object();
    c->FOnEvent = kqr::TDLLEvent::Of<&Events::OnEvent>(&events);
    return c;
  }
  // Builds the start array from the first count values. The count may be 5 at most, the length of
  // the table; 4 gives bounds 0 to 3 and drops the final empty string.
  static kq::Variant StartArray(int count = 5) {
    kq::Variant a = kq::VarArrayCreate({0, count - 1});
    const kq::Variant values[] = {kq::Variant("U796"), kq::Variant("DEMO01"), kq::Variant("DB01"), kq::Variant(0),
                                  kq::Variant("")};
    for (int i = 0; i < count; ++i) a.PutElement({i}, values[i]);
    return a;
  }
  // Goes from the window handle back to the form object, and gives null when the handle belongs to
  // no form. Find uses the result unchecked, so it needs a started form that has not been freed.
  static kq::TCustomForm* FormOf(kqr::TDLLBaseController* c) {
    return dynamic_cast<kq::TCustomForm*>(kq::FindControl(c->GetFormHandle()));
  }
  template <class T>
  static T* Find(kqr::TDLLBaseController* c, const char* name) {
    return dynamic_cast<T*>(FormOf(c)->FindComponent(name));
  }
  std::vector<AnsiString> Shown() const {
    std::vector<AnsiString> texts;
    for (const auto& r : modal.Shown()) texts.push_back(r.Message);
    return texts;
  }
  // Runs what the plug-in has queued. A form that closes itself is freed only in here, not inside
  // the call that decided on it.
  static void Pump() { kq::Application()->ProcessMessages(); }

  kq::test::PlatformFixture platform;
  kq::TScriptedModalDriver modal;
  FakeHost host;
  Events events;
  int serversCreated = 0;
};

TEST_F(HostedTest, TheLocalAddressCreatesTheServerInProcess) {
  Plugin p(TestPlugin("TSTB01C"));
  ControllerPtr c = Controller(p);
  EXPECT_EQ(c->StartForm(StartArray()), 0);
  EXPECT_EQ(serversCreated, 1);
  EXPECT_TRUE(modal.Shown().empty());
  kq::Variant info;
  ASSERT_EQ(c->GetFormInfo(info), 0);
  EXPECT_EQ(kq::VarToStr(info[2]), "TSTB01");
  // A second start is refused.
  EXPECT_EQ(c->StartForm(StartArray()), -1);
  EXPECT_EQ(serversCreated, 1);
  c->FreeForm();
  // Two codes after a start, a refused start and a free: the refusal raised no event.
  EXPECT_EQ(events.codes, (std::vector<std::int32_t>{0x100, 0x130}));
}

// The incomplete array is reported, yet the start returns 0 and creates the server. The close is
// deferred, so FormFreed turns true only after the pump.
TEST_F(HostedTest, AFourElementStartStillConnectsAndClosesOnceMessagesRun) {
  Plugin p(TestPlugin("TSTB01C"));
  ControllerPtr c = Controller(p);
  // Answers are queued ahead of the call, because the dialog opens and has to be answered inside
  // StartForm.
  modal.Answer(kq::mrOk);
  EXPECT_EQ(c->StartForm(StartArray(4)), 0);
  EXPECT_EQ(Shown(), std::vector<AnsiString>{"start array incomplete"});
  EXPECT_EQ(serversCreated, 1);
  EXPECT_FALSE(c->FormFreed());
  Pump();
  EXPECT_TRUE(c->FormFreed());
  EXPECT_EQ(events.codes, (std::vector<std::int32_t>{0x100, 0x130}));
}

TEST_F(HostedTest, AFormThatNamesNoServerFailsTheStart) {
  Plugin p(TestPlugin("TSTN01C"));
  ControllerPtr c = Controller(p);
  modal.Answer(kq::mrOk);
  EXPECT_EQ(c->StartForm(StartArray()), -1);
  EXPECT_EQ(Shown(), std::vector<AnsiString>{"no server"});
  EXPECT_EQ(serversCreated, 0);
  Pump();
  EXPECT_TRUE(c->FormFreed());
}

// The deliverable's form is the journal's: it starts against a server
// that answers the generation level's questions and holds its controls.
TEST_F(HostedTest, TheDeliverableStartsTheJournalForm) {
  // The fixture's server offers only the empty schemes, so it is replaced under the same name. The
  // fixture's destructor unregisters by name and thereby removes this one too.
  kq::UnregisterComFactory("MortekS.dmMortek");
  kq::RegisterComFactory("MortekS.dmMortek", [this] {
    ++serversCreated;
    auto server = std::make_shared<kq::AutomationObject>();
    server->RegisterMethod("SQLType", [](std::span<kq::VariantArg>) { return kq::Variant(0); }, 0);
    server->RegisterMethod("GetPower", [](std::span<kq::VariantArg>) {
      return kq::VarArrayOf({kq::Variant(""), kq::Variant("Y,Y,Y,YYYYYYYY,,"), kq::Variant(""), kq::Variant(""),
                             kq::Variant(""), kq::VarArrayOf({kq::Variant(0)})});
    }, 1);
    return kq::DispatchPtr(server);
  });
  Plugin p(std::string(KQ_DELIVER_DIR) + "/QOPR52C.so");
  ControllerPtr c = Controller(p);
  EXPECT_EQ(c->StartForm(StartArray()), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(serversCreated, 1);
  kq::Variant info;
  ASSERT_EQ(c->GetFormInfo(info), 0);
  EXPECT_EQ(kq::VarToStr(info[2]), "QOPR52");
  EXPECT_EQ(FormOf(c.get())->Name(), "frmQopr52");
  EXPECT_NE(Find<kq::TComboBox>(c.get(), "cbo01"), nullptr);
  EXPECT_NE(Find<kq::TComboBox>(c.get(), "cboDateType"), nullptr);
  c->FreeForm();
  EXPECT_EQ(events.codes, (std::vector<std::int32_t>{0x100, 0x130}));
}

TEST(DeliverableLoad, DoesNotLoadWithoutItsGlyphLibraryBeside) {
  namespace fs = std::filesystem;
  kq::test::PlatformFixture platform;
  // RTLD_NOLOAD only asks whether the library is resident. A resident copy could satisfy the
  // dependency and hide the missing file, so the test stops here if an earlier one left it loaded.
  ASSERT_EQ(dlopen("ZxResD5.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "a glyph library is loaded already";
  // A delivery folder of its own, at the depth the plug-in's RUNPATH expects.
  const fs::path built(KQ_DELIVER_DIR);
  const fs::path dir = platform.root() / "deliver" / "current";
  fs::create_directories(dir);
  // From deliver/current, two levels up and into lib is root/lib, hence the link's place. The
  // target is made canonical because a relative one would be resolved from the link's own folder.
  fs::create_directory_symlink(fs::canonical(built / ".." / ".." / "lib"), platform.root() / "lib");
  fs::copy_file(built / "QOPR52C.so", dir / "QOPR52C.so");

  ASSERT_EQ(dlopen((dir / "QOPR52C.so").c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
  // Copied at once, since dlerror clears its text when read and later loader calls replace it.
  const std::string why = dlerror();
  EXPECT_NE(why.find("ZxResD5.so"), std::string::npos) << why;

  // The glyph library is the only thing added before the second load, so its absence alone
  // explains the first failure.
  fs::copy_file(built / "ZxResD5.so", dir / "ZxResD5.so");
  Plugin p((dir / "QOPR52C.so").string());
  ControllerPtr c(p.NewController());
  EXPECT_TRUE(c->FormFreed());
}

TEST_F(HostedTest, TheSocketAddressReachesKqappserver) {
  kq::test::ServerProcess server(KQ_APPSERVER_EXE, (platform.root() / "serverdata").string());
  WriteClientIni("localhost", server.Port());
  Plugin p(TestPlugin("TSTB01C"));
  {
    // The inner block frees this controller while the server still runs; the second start then
    // meets a stopped server with the plug-in still loaded.
    ControllerPtr c = Controller(p);
    EXPECT_EQ(c->StartForm(StartArray()), 0);
    EXPECT_EQ(serversCreated, 0);
    EXPECT_TRUE(modal.Shown().empty());
  }
  server.Stop();
  ControllerPtr c = Controller(p);
  modal.Answer(kq::mrOk);
  EXPECT_EQ(c->StartForm(StartArray()), -1);
  EXPECT_EQ(Shown(), std::vector<AnsiString>{"no server"});
}

// Nests the parameters as {mode, {true, {pairs, values}}}, with pairs and values in step. Mode 3
// with edCode and edNoSuch gives pairs {{edCode, edCode}, {edNoSuch, edNoSuch}} and values {"",
// ""}.
kq::Variant RunParams(int mode, std::initializer_list<const char*> names) {
  kq::Variant pairs = kq::VarArrayCreate({0, static_cast<int>(names.size()) - 1});
  kq::Variant values = kq::VarArrayCreate({0, static_cast<int>(names.size()) - 1});
  int i = 0;
  for (const char* n : names) {
    pairs.PutElement({i}, kq::VarArrayOf({kq::Variant(n), kq::Variant(n)}));
    values.PutElement({i++}, kq::Variant(""));
  }
  return kq::VarArrayOf({kq::Variant(mode), kq::VarArrayOf({kq::Variant(true), kq::VarArrayOf({pairs, values})})});
}

TEST_F(HostedTest, RunParametersFromTheHost) {
  Plugin p(TestPlugin("TSTB01C"));
  struct Case {
    int mode;
    bool freed;
    const char* value;
  };
  // Modes 0 and 2 leave the form open with an empty result, while 3 and 4 close it and leave their
  // number in the result. As a closed form ends its controller's use, each case starts a new one.
  for (const Case& k : {Case{0, false, ""}, Case{2, false, ""}, Case{3, true, "RunDirect 3"},
                        Case{4, true, "RunDirect 4"}}) {
    SCOPED_TRACE(k.mode);
    ControllerPtr c = Controller(p);
    ASSERT_EQ(c->StartForm(StartArray()), 0);
    EXPECT_EQ(c->PostHostData(5, 0, RunParams(k.mode, {"meNotes", "edCode", "edPrintDate"})), 0);
    Pump();
    EXPECT_EQ(c->FormFreed(), k.freed);
    EXPECT_EQ(kq::VarToStr(c->FResultValue), k.value);
  }
  // A draw grid holds no value: it is as missing as a name without a
  // component.
  ControllerPtr c = Controller(p);
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  // One answer for each of the two ApplyParams calls below. Both use mode 3, which closed the form
  // above, but a missing component keeps it open even after the pump.
  modal.Answer(kq::mrOk);
  modal.Answer(kq::mrOk);
  EXPECT_EQ(c->ApplyParams(kq::VarArrayOf({kq::Variant(0), RunParams(3, {"edCode", "edNoSuch"})})), 0);
  EXPECT_EQ(c->ApplyParams(kq::VarArrayOf({kq::Variant(0), RunParams(3, {"edCode", "dgRows"})})), 0);
  EXPECT_EQ(Shown(), (std::vector<AnsiString>{"missing component", "missing component"}));
  Pump();
  EXPECT_FALSE(c->FormFreed());
}

TEST_F(HostedTest, EnterInAMemoAndInADrawGrid) {
  Plugin p(TestPlugin("TSTB01C"));
  ControllerPtr c = Controller(p);
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  c->SetFormVisible(kqr::WordTrue);
  kq::TCustomForm* form = FormOf(c.get());
  auto* notes = Find<kq::TMemo>(c.get(), "meNotes");
  auto* grid = Find<kq::TDrawGrid>(c.get(), "dgRows");
  auto* last = Find<kq::TMemo>(c.get(), "meLast");
  ASSERT_TRUE(notes && grid && last);
  EXPECT_EQ(form->ActiveControl(), notes);
  // Two Enters stay in the memo and the third leaves it, so the focus is checked on both sides of
  // that third key.
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  EXPECT_EQ(form->ActiveControl(), notes);
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  EXPECT_EQ(form->ActiveControl(), grid);
  grid->SetCol(1);
  grid->SetRow(0);
  // Four Enters are more than the three rows can take from row 0: the selection ends on row 2, in
  // the same column, and no row is added.
  for (int i = 0; i < 4; ++i) kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Col(), 1);
  // The memo that ends the page: the third line moves to the next page.
  last->SetFocus();
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  EXPECT_EQ(form->ActiveControl(), last);
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
  auto* pages = Find<kq::TPageControl>(c.get(), "pgOption");
  EXPECT_EQ(pages->ActivePageIndex(), 1);
}

TEST_F(HostedTest, CtrlAltVOpensTheModulesProperties) {
  Plugin p(TestPlugin("TSTB01C"));
  ControllerPtr c = Controller(p);
  ASSERT_EQ(c->StartForm(StartArray()), 0);
  c->SetFormVisible(kqr::WordTrue);
  kq::TUserDriver::PressKey(FormOf(c.get()), 'V', {kq::ssCtrl, kq::ssAlt});
  ASSERT_EQ(platform.opened().size(), 1u);
  EXPECT_EQ(platform.opened()[0].verb, "properties");
  // Compared as paths, so a doubled separator in one spelling makes no difference.
  EXPECT_EQ(std::filesystem::path(platform.opened()[0].target), std::filesystem::path(TestPlugin("TSTB01C")));
  // Without a properties sheet: the dialog, with the plug-in's version.
  platform.settings().opener = [](const kq::OpenRequest&) { return false; };
  modal.Answer(kq::mrOk);
  kq::TUserDriver::PressKey(FormOf(c.get()), 'V', {kq::ssCtrl, kq::ssAlt});
  ASSERT_EQ(modal.Shown().size(), 1u);
  const std::string text = modal.Shown()[0].Message;
  EXPECT_NE(text.find(kq::GB("版本: ") + KQ_TEST_VERSION), std::string::npos) << text;
  EXPECT_NE(text.find("TSTB01C.so"), std::string::npos);
}

} // namespace
} // namespace kqtest
