// kqhost: the stand-in ERP client. It loads a report plug-in by path, takes
// its controller, hands it the host object and the event callback, starts
// the form with [user, company, database, window handle, fifth element] and
// drives it: with a window view it would show the form modally; headless
// (--batch) it hands the form run parameters and processes messages until
// the form is gone. It prints every event and, at the end, the controller's
// result code and value.
//
// Exit codes: 0 the form ran and was freed; 1 bad command line (or an
// actions or answers line the form cannot take); 2 the
// plug-in could not be loaded; 3 GetController or StartForm raised, or the
// start answered -1; 4 the form was still open with no message left (it is
// closed); 5 something else raised while messages ran (or the screenshot
// could not be saved); 6 the set-up or the company database is missing, or
// a window is wanted and there is no display; 124 the watchdog.
#include <dlfcn.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Actions.h"
#include "BatchDriver.h"
#include "Options.h"
#include "framework/DLLBaseCtrller.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Module.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#ifdef KQHOST_HAVE_HOSTOBJ
#include "CallLog.h"
#include "Setup.h"
#include "host/objects/HostObjects.h"
#endif
#ifdef KQHOST_HAVE_QT_VIEW
#include "WindowView.h"
#endif

namespace kqhost {
namespace {

enum ExitCode {
  kOk = 0,
  kUsage = 1,
  kLoadFailed = 2,
  kStartFailed = 3,
  kFormLeftOpen = 4,
  kRunFailed = 5,
  kNotSetUp = 6,
  kWatchdog = 124,
};

// Exception texts carry control characters ("\r"): printed escaped.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

void Fail(const std::string& text) {
  std::fprintf(stderr, "kqhost: %s\n", Printable(text).c_str());
  std::fflush(stderr);
}

extern "C" void WatchdogFired(int) {
  const char text[] = "kqhost: watchdog: the run did not end in time\n";
  ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
  _exit(kWatchdog);
}

void StartWatchdog(double seconds) {
  if (seconds <= 0) return;
  std::signal(SIGALRM, WatchdogFired);
  itimerval t{};
  t.it_value.tv_sec = static_cast<time_t>(seconds);
  t.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(t.it_value.tv_sec)) * 1e6);
  if (t.it_value.tv_sec == 0 && t.it_value.tv_usec == 0) t.it_value.tv_usec = 1;
  setitimer(ITIMER_REAL, &t, nullptr);
}

// Prints every event as it arrives.
class EventPrinter : public kq::TObject {
public:
  void OnEvent(std::int32_t Code, kqr::TDLLBaseController*) {
    std::printf("event 0x%X\n", static_cast<unsigned>(Code));
    std::fflush(stdout);
  }
};

std::string ValueText(const kq::Variant& v) {
  if (v.IsArray() || v.IsDispatch()) {
    std::ostringstream out;
    out << v;
    return out.str();
  }
  try {
    return kq::VarToStr(v);
  } catch (const kq::Exception&) {
    std::ostringstream out;
    out << v;
    return out.str();
  }
}

void PrintResult(const kqr::TDLLBaseController& c) {
  std::printf("FResultCode=%d\n", c.FResultCode);
  std::printf("FResultValue=%s\n", ValueText(c.FResultValue).c_str());
  std::fflush(stdout);
}

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ControllerFree {
  void operator()(kqr::TDLLBaseController* c) const { c->Free(); }
};

// The plug-in stays loaded until everything it made is gone.
struct Plugin {
  void* handle = nullptr;
  ~Plugin() {
    kq::Application()->ProcessMessages();
    if (handle) dlclose(handle);
  }
};

// Processes messages until the form is freed; a form left open with no
// message to come is closed.
int RunUntilFreed(kqr::TDLLBaseController& c) {
  while (!c.FormFreed()) {
    if (!kq::Application()->HasPendingMessages()) {
      Fail("the form is still open and no message is left; closing it");
      if (auto* form = dynamic_cast<kq::TCustomForm*>(kq::FindControl(c.GetFormHandle())))
        kq::Application()->Dispatch([form] { form->Close(); });
      kq::Application()->ProcessMessages();
      if (!c.FormFreed()) c.FreeForm();
      return kFormLeftOpen;
    }
    kq::Application()->ProcessMessages();
  }
  return kOk;
}

// Hands the text of FILE (when one is named) to read; false, reported, when
// it cannot be read or read raises.
template <class Read>
bool ReadInputFile(const std::string& file, const char* what, Read read) {
  if (file.empty()) return true;
  bool ok = false;
  std::string text = ReadFile(file, ok);
  if (!ok) {
    Fail(std::string("cannot read the ") + what + " file " + file);
    return false;
  }
  try {
    read(text);
  } catch (const kq::Exception& e) {
    Fail(file + ": " + e.Message());
    return false;
  }
  return true;
}

int Run(const Options& o) {
  // A person at a window takes their time; only an unattended run is ended.
  StartWatchdog(o.timeout.value_or(o.batch ? 300.0 : 0.0));

  BatchModalDriver driver(stdout);
  std::vector<Action> actions;
  if (!ReadInputFile(o.answersFile, "answers", [&](const std::string& text) { driver.LoadAnswers(text); }) ||
      !ReadInputFile(o.actionsFile, "actions", [&](const std::string& text) { actions = ParseActions(text); }))
    return kUsage;
#ifdef KQHOST_HAVE_QT_VIEW
  // A window nobody can see would wait for ever; a picture needs none, and
  // a chosen Qt platform (QT_QPA_PLATFORM) is the caller's affair.
  std::unique_ptr<WindowView> view;
  if (!o.batch) {
    // Opened here only: a headless run loads no window view and no Qt. By
    // its full path beside our libraries: a sanitizer's dlopen would not
    // search our RUNPATH.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string viewPath = (self.parent_path() / ".." / "lib" / kWindowViewLibrary).lexically_normal().string();
    void* library = dlopen(ec ? kWindowViewLibrary : viewPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto hasDisplay =
        library ? reinterpret_cast<WindowViewHasDisplayProc>(dlsym(library, kWindowViewHasDisplay)) : nullptr;
    auto create = library ? reinterpret_cast<WindowViewCreateProc>(dlsym(library, kWindowViewCreate)) : nullptr;
    if (!hasDisplay || !create) {
      const char* why = dlerror();
      Fail(std::string("cannot load the window view ") + kWindowViewLibrary + ": " + (why ? why : "no entry points"));
      return kLoadFailed;
    }
    const char* qtPlatform = std::getenv("QT_QPA_PLATFORM");
    if (o.screenshot.empty() && !hasDisplay() && !(qtPlatform && *qtPlatform)) {
      Fail("no display to show the form on (DISPLAY is not set): run it with --batch, or --screenshot FILE");
      return kNotSetUp;
    }
    // Forms show as windows (Qt's offscreen platform when there is no
    // display); the view's modal driver stands over the batch one. The
    // library stays loaded: Qt is not made to unload.
    view.reset(create());
  }
#else
  if (!o.batch) Fail("the window view is not available; running as --batch");
#endif

  kq::Variant start = kq::VarArrayCreate({0, o.startElements - 1});
  kq::Variant hostApp;
#ifdef KQHOST_HAVE_HOSTOBJ
  std::string configFile = o.configFile.empty() ? kq::ExecutableDir() + "kqhost.ini" : o.configFile;
  auto context = std::make_shared<kq::host::HostContext>(kq::host::HostConfig::Load(configFile));
  kq::host::HostSession& session = context->session;
  session.user = o.user.value_or(session.user.empty() ? "DEMO" : session.user);
  session.company = o.company.value_or(session.company.empty() ? "DEMO01" : session.company);
  session.database = o.database.value_or(session.database.empty() ? session.company : session.database);
  // Without these the form would only show empty messages.
  if (std::string missing = MissingSetup(context->config, session.database); !missing.empty()) {
    Fail(missing);
    return kNotSetUp;
  }
  std::string hostScript = o.hostScript.empty() ? context->config.scriptFile : o.hostScript;
  // Unattended, the lookups answer from the script (an empty one cancels);
  // at a window without one, the pick dialog asks the user.
  if (o.batch || !hostScript.empty())
    context->script = std::make_shared<kq::host::HostScript>(
        hostScript.empty() ? kq::host::HostScript() : kq::host::HostScript::Load(hostScript));
  if (o.calls) PrintCalls(*context, stdout);
  KqHostObjInit();
  struct HostObjects {
    ~HostObjects() {
      kq::host::SetDefaultHostContext(nullptr);
      KqHostObjFini();
    }
  } hostObjects;
  kq::host::SetDefaultHostContext(context);
  hostApp = kq::Variant(kq::host::CreateHostApplication(context));
  const std::string user = session.user, company = session.company, database = session.database;
#else
  const std::string user = o.user.value_or("DEMO"), company = o.company.value_or("DEMO01");
  const std::string database = o.database.value_or(company);
#endif
  // A shorter array leaves the later elements out.
  const kq::Variant elements[] = {kq::Variant(user), kq::Variant(company), kq::Variant(database),
                                  o.hwnd ? kq::Variant(*o.hwnd) : kq::Variant(),
                                  o.extra ? kq::Variant(*o.extra) : kq::Variant()};
  for (int i = 0; i < o.startElements; ++i) start.PutElement({i}, elements[i]);

  kq::Variant runParams;
  if (o.params) runParams = BuildRunParams(*o.params);

  Plugin plugin;
  // Resolved once, here: the plug-in's file name is its full path whatever
  // the current folder is later, and a bare name is the file in this one.
  const std::string pluginPath = std::filesystem::absolute(o.plugin).lexically_normal().string();
  plugin.handle = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin.handle) {
    Fail("cannot load " + o.plugin + ": " + dlerror());
    return kLoadFailed;
  }
  auto entry = reinterpret_cast<kqr::TGetControllerProc>(dlsym(plugin.handle, kqr::GetControllerExportName));
  if (!entry) {
    Fail(o.plugin + " has no export GetController");
    return kLoadFailed;
  }

  EventPrinter printer;
  std::unique_ptr<kqr::TDLLBaseController, ControllerFree> controller;
  try {
    controller.reset(entry());
  } catch (const std::exception& e) {
    Fail(std::string("GetController raised: ") + e.what());
    return kStartFailed;
  }
  if (!controller) {
    Fail(o.plugin + ": GetController answered no controller");
    return kStartFailed;
  }
  controller->FHostApp = hostApp;
  controller->FOnEvent = kqr::TDLLEvent::Of<&EventPrinter::OnEvent>(&printer);

  std::int32_t started = -1;
  try {
    started = controller->StartForm(start);
  } catch (const std::exception& e) {
    Fail(std::string("StartForm raised: ") + e.what());
    return kStartFailed;
  }
  if (started == -1) {
    Fail("the start answered -1");
    controller->FreeForm();
    PrintResult(*controller);
    return kStartFailed;
  }

  int rc = kOk;
  bool screenshotFailed = false;
  try {
    if (o.show || !actions.empty()) {
      controller->SetFormVisible(kqr::WordTrue);
      kq::Application()->ProcessMessages();
    }
    if (!actions.empty()) {
      auto form = [&] {
        return controller->FormFreed() ? nullptr
                                       : dynamic_cast<kq::TCustomForm*>(kq::FindControl(controller->GetFormHandle()));
      };
      ApplyActions(actions, form(), [&] { return form() != nullptr; }, stdout);
    }
    if (o.params) {
      std::int32_t answer = o.viaApply ? controller->ApplyParams(kq::VarArrayOf({kq::Variant(0), runParams}))
                                       : controller->PostHostData(5, 0, runParams);
      if (answer == -1) Fail(std::string(o.viaApply ? "ApplyParams" : "PostHostData") + " answered -1");
    }
#ifdef KQHOST_HAVE_QT_VIEW
    // The window: shown modally, as the client shows a plug-in's form.
    if (view) {
      if (auto* form = dynamic_cast<kq::TCustomForm*>(kq::FindControl(controller->GetFormHandle()))) {
        if (!o.screenshot.empty()) {
          // Shown as the host shows it, pictured, then closed.
          controller->SetFormVisible(kqr::WordTrue);
          bool saved = view->SaveWindow(form, o.screenshot);
          form->Close();
          kq::Application()->ProcessMessages();
          if (!saved) {
            Fail("cannot save the screenshot " + o.screenshot);
            screenshotFailed = true;
          }
        } else if (form->Visible())
          view->RunWhileShowing(form);
        else
          form->ShowModal();
      }
    }
#endif
    rc = RunUntilFreed(*controller);
    if (rc == kOk && screenshotFailed) rc = kRunFailed;
  } catch (const ActionError& e) {
    Fail(o.actionsFile + ": " + e.Message());
    rc = kUsage;
    if (!controller->FormFreed()) controller->FreeForm();
  } catch (const std::exception& e) {
    Fail(std::string("raised while the form ran: ") + e.what());
    rc = kRunFailed;
    if (!controller->FormFreed()) controller->FreeForm();
  }
  PrintResult(*controller);
  if (driver.Failed() && rc == kOk) rc = kUsage;
  return rc;
}

} // namespace
} // namespace kqhost

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (kqhost::WantsHelp(args)) {
    std::fputs(kqhost::UsageText().c_str(), stdout);
    return kqhost::kOk;
  }
  kqhost::Options options;
  try {
    options = kqhost::ParseOptions(args);
  } catch (const kqhost::UsageError& e) {
    kqhost::Fail(e.what());
    return kqhost::kUsage;
  }
  try {
    return kqhost::Run(options);
  } catch (const std::exception& e) {
    kqhost::Fail(e.what());
    return kqhost::kRunFailed;
  }
}
