// kqhost: the stand-in ERP client. It loads a report plug-in by path, takes
// its controller, hands it the host object and the event callback, starts
// the form with [user, company, database, window handle, fifth element] and
// drives it: with a window view it would show the form modally; headless
// (--batch) it hands the form run parameters and processes messages until
// the form is gone. It prints every event and, at the end, the controller's
// result code and value.
//
// Exit codes: 0 the form ran and was freed; 1 bad command line; 2 the
// plug-in could not be loaded; 3 GetController or StartForm raised, or the
// start answered -1; 4 the form was still open with no message left (it is
// closed); 5 something else raised while messages ran; 124 the watchdog.
#include <dlfcn.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Actions.h"
#include "BatchDriver.h"
#include "framework/DLLBaseCtrller.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Module.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#ifdef KQHOST_HAVE_HOSTOBJ
#include "CallLog.h"
#include "host/objects/HostObjects.h"
#endif
#ifdef KQHOST_HAVE_QT_VIEW
#include <QImage>
#include <QWidget>

#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"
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
  kWatchdog = 124,
};

const char* const kUsageText =
    "usage: kqhost [options] PLUGIN\n"
    "       kqhost --help\n"
    "  --batch              drive the form headless, answering every dialog\n"
    "  --params MODE[,CHECK[,NAME...]]\n"
    "                       run parameters R for the started form: [MODE] or\n"
    "                       [MODE, [CHECK<>0, V]], V = [[[NAME, NAME]...], [\"\"...]]\n"
    "  --via post|apply     hand R as PostHostData(5, 0, R) (default) or\n"
    "                       as ApplyParams([0, R])\n"
    "  --answers FILE       dialog answers, one a line (OK, Cancel, Yes, No, ...,\n"
    "                       a number, popup ITEM, popup -); set NAME TEXT,\n"
    "                       check NAME on|off, key NAME KEY, click NAME and the\n"
    "                       other actions fill the next modal form before its answer\n"
    "  --user ID            start element 0 (default: the host configuration's\n"
    "                       User, else DEMO)\n"
    "  --company ID         start element 1 (default: Company, else DEMO01)\n"
    "  --database NAME      start element 2 (default: Database, else the company)\n"
    "  --hwnd N             start element 3 (default: empty)\n"
    "  --extra TEXT         start element 4 (default: empty)\n"
    "  --config FILE        host configuration (default: kqhost.ini beside kqhost)\n"
    "  --host-script FILE   what the host's lookups answer in a batch run\n"
    "                       (default: the configuration's Script)\n"
    "  --timeout SECONDS    end a run that hangs (default: 300 with --batch,\n"
    "                       else never; 0: never)\n"
    "  --screenshot FILE    with the window view: show the form, save what its\n"
    "                       window shows (after the actions) as a PNG and close it\n"
    "  --show               show the form as the host does, also headless, so its\n"
    "                       show handlers run\n"
    "  --actions FILE       after the start, show the form and act on it as a user:\n"
    "                       focus NAME, type NAME TEXT, set NAME TEXT, key NAME KEY,\n"
    "                       click NAME, check NAME on|off, pick NAME ITEM,\n"
    "                       edit NAME OLD NEW, page NAME (PANEL.PART for a part of\n"
    "                       a selection panel); one a line, each logged as \"action\"\n"
    "  --calls              print every call on the host's lookup window, date picker,\n"
    "                       phrase list, code tree and job-queue manager with its\n"
    "                       arguments and answer (\"call MEMBER(...) -> ANSWER\")\n"
    "prints \"event 0x...\" per event, then FResultCode= and FResultValue=\n"
    "exit: 0 done, 1 command line (or an actions or answers line the form\n"
    "cannot take), 2 not loaded, 3 the start failed, 4 the form\n"
    "was left open (closed), 5 raised while running, 124 the watchdog\n";

struct Options {
  std::string plugin;
  bool batch = false;
  std::optional<std::string> params;
  bool viaApply = false;
  std::string answersFile;
  std::optional<std::string> user, company, database;
  std::optional<long long> hwnd;
  std::optional<std::string> extra;
  std::string configFile;
  std::string hostScript;
  std::optional<double> timeout;  // unset: 300 s in a batch run, else none
  std::string screenshot;
  bool show = false;
  std::string actionsFile;
  bool calls = false;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--batch") {
      o.batch = true;
    } else if (a == "--params" && value(v)) {
      o.params = v;
    } else if (a == "--via" && value(v) && (v == "post" || v == "apply")) {
      o.viaApply = v == "apply";
    } else if (a == "--answers" && value(v)) {
      o.answersFile = v;
    } else if (a == "--user" && value(v)) {
      o.user = v;
    } else if (a == "--company" && value(v)) {
      o.company = v;
    } else if (a == "--database" && value(v)) {
      o.database = v;
    } else if (a == "--hwnd" && value(v)) {
      long long n = 0;
      if (!kq::TryStrToInt64(v, n)) return false;
      o.hwnd = n;
    } else if (a == "--extra" && value(v)) {
      o.extra = v;
    } else if (a == "--config" && value(v)) {
      o.configFile = v;
    } else if (a == "--host-script" && value(v)) {
      o.hostScript = v;
    } else if (a == "--screenshot" && value(v)) {
      o.screenshot = v;
    } else if (a == "--show") {
      o.show = true;
    } else if (a == "--actions" && value(v)) {
      o.actionsFile = v;
    } else if (a == "--calls") {
      o.calls = true;
    } else if (a == "--timeout" && value(v)) {
      char* end = nullptr;
      o.timeout = std::strtod(v.c_str(), &end);
      if (end == v.c_str() || *end || *o.timeout < 0) return false;
    } else if (!a.empty() && a[0] != '-' && o.plugin.empty()) {
      o.plugin = a;
    } else {
      return false;
    }
  }
  return !o.plugin.empty();
}

std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(kq::Trim(part));
  return parts;
}

// MODE[,CHECK[,NAME...]]: see the usage text. False for a text it cannot read.
bool BuildRunParams(const std::string& text, kq::Variant& r) {
  std::vector<std::string> parts = SplitCommas(text);
  int mode = 0;
  if (parts.empty() || !kq::TryStrToInt(parts[0], mode)) return false;
  if (parts.size() == 1) {
    r = kq::VarArrayOf({kq::Variant(mode)});
    return true;
  }
  int check = 0;
  if (!kq::TryStrToInt(parts[1], check)) return false;
  kq::Variant values;
  if (parts.size() > 2) {
    int n = static_cast<int>(parts.size()) - 2;
    kq::Variant names = kq::VarArrayCreate({0, n - 1});
    kq::Variant texts = kq::VarArrayCreate({0, n - 1});
    for (int k = 0; k < n; ++k) {
      const std::string& name = parts[static_cast<size_t>(k) + 2];
      names.PutElement({k}, kq::VarArrayOf({kq::Variant(name), kq::Variant(name)}));
      texts.PutElement({k}, kq::Variant(""));
    }
    values = kq::VarArrayOf({names, texts});
  }
  r = kq::VarArrayOf({kq::Variant(mode), kq::VarArrayOf({kq::Variant(check != 0), values})});
  return true;
}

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

int Run(const Options& o) {
  // A person at a window takes their time; only an unattended run is ended.
  StartWatchdog(o.timeout.value_or(o.batch ? 300.0 : 0.0));

  BatchModalDriver driver(stdout);
  if (!o.answersFile.empty()) {
    bool ok = false;
    std::string text = ReadFile(o.answersFile, ok);
    if (!ok) {
      Fail("cannot read the answers file " + o.answersFile);
      return kUsage;
    }
    try {
      driver.LoadAnswers(text);
    } catch (const kq::Exception& e) {
      Fail(o.answersFile + ": " + e.Message());
      return kUsage;
    }
  }
  std::vector<Action> actions;
  if (!o.actionsFile.empty()) {
    bool ok = false;
    std::string text = ReadFile(o.actionsFile, ok);
    if (!ok) {
      Fail("cannot read the actions file " + o.actionsFile);
      return kUsage;
    }
    try {
      actions = ParseActions(text);
    } catch (const ActionError& e) {
      Fail(o.actionsFile + ": " + e.Message());
      return kUsage;
    }
  }
#ifdef KQHOST_HAVE_QT_VIEW
  // Unless headless, forms show as windows (Qt's offscreen platform when
  // there is no display); the view's modal driver stands over the batch one.
  std::optional<kq::qt::ViewInstaller> view;
  if (!o.batch) view.emplace();
#else
  if (!o.batch) Fail("the window view is not available; running as --batch");
#endif

  kq::Variant start = kq::VarArrayCreate({0, 4});
  kq::Variant hostApp;
#ifdef KQHOST_HAVE_HOSTOBJ
  std::string configFile = o.configFile.empty() ? kq::ExecutableDir() + "kqhost.ini" : o.configFile;
  auto context = std::make_shared<kq::host::HostContext>(kq::host::HostConfig::Load(configFile));
  kq::host::HostSession& session = context->session;
  session.user = o.user.value_or(session.user.empty() ? "DEMO" : session.user);
  session.company = o.company.value_or(session.company.empty() ? "DEMO01" : session.company);
  session.database = o.database.value_or(session.database.empty() ? session.company : session.database);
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
  start.PutElement({0}, kq::Variant(session.user));
  start.PutElement({1}, kq::Variant(session.company));
  start.PutElement({2}, kq::Variant(session.database));
#else
  std::string company = o.company.value_or("DEMO01");
  start.PutElement({0}, kq::Variant(o.user.value_or("DEMO")));
  start.PutElement({1}, kq::Variant(company));
  start.PutElement({2}, kq::Variant(o.database.value_or(company)));
#endif
  if (o.hwnd) start.PutElement({3}, kq::Variant(*o.hwnd));
  if (o.extra) start.PutElement({4}, kq::Variant(*o.extra));

  kq::Variant runParams;
  if (o.params && !BuildRunParams(*o.params, runParams)) {
    Fail("cannot read --params " + *o.params);
    return kUsage;
  }

  Plugin plugin;
  plugin.handle = dlopen(o.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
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
          QWidget* window = view->View().WindowOf(form);
          if (!window || !window->grab().toImage().save(QString::fromLocal8Bit(o.screenshot.c_str())))
            Fail("cannot save the screenshot " + o.screenshot);
          form->Close();
          kq::Application()->ProcessMessages();
        } else if (form->Visible())
          view->RunWhileShowing(form);
        else
          form->ShowModal();
      }
    }
#endif
    rc = RunUntilFreed(*controller);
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
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kqhost::kUsageText, stdout);
    return kqhost::kOk;
  }
  kqhost::Options options;
  if (!kqhost::ParseOptions(argc, argv, options)) {
    std::fputs(kqhost::kUsageText, stderr);
    return kqhost::kUsage;
  }
  try {
    return kqhost::Run(options);
  } catch (const std::exception& e) {
    kqhost::Fail(e.what());
    return kqhost::kRunFailed;
  }
}
