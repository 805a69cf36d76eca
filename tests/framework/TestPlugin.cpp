/*
 * Loads a plug-in through the dynamic loader, hands out its entry point and records what its
 * controllers report. After Attach, events reach OnEvent and traces reach the host object, and
 * both append to one list, which keeps their relative order. Controllers must be freed before
 * their TestPlugin, whose destructor unloads their code.
 */
#include "TestPlugin.h"

#include <cstdio>
#include <stdexcept>

#include "platform/vcl/Controls.h"

namespace kqtest {

TestPlugin::TestPlugin(const std::string& name) : path_(std::string(KQ_TEST_PLUGIN_DIR) + "/" + name + ".so") {
  // RTLD_NOW makes an unresolved symbol fail here, with the loader's text, instead of at a later
  // call.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(dlerror());
  entry_ = reinterpret_cast<kqr::TGetControllerProc>(dlsym(handle_, kqr::GetControllerExportName));
  if (!entry_) throw std::runtime_error(path_ + " has no GetController");
}

TestPlugin::~TestPlugin() {
  // Nothing posted may outlive the code it would run.
  kq::Application()->ClearMessages();
  dlclose(handle_);
}

EventLog::EventLog() {
  auto host = std::make_shared<kq::AutomationObject>();
  // The handler captures this, so the log must outlive every use of the host object.
  host->RegisterMethod("Trace", [this](std::span<kq::VariantArg> args) {
    entries.push_back(args[0].Value().AsAnsiString());
    // A missing or empty second argument keeps the name received earlier.
    if (args.size() > 1 && !args[1].Value().AsAnsiString().empty())
      moduleFileName = args[1].Value().AsAnsiString();
    return kq::Variant();
  });
  hostObject_ = kq::Variant(std::move(host));
}

EventLog::~EventLog() = default;

void EventLog::Attach(kqr::TDLLBaseController* c) {
  c->FOnEvent = kqr::TDLLEvent::Of<&EventLog::OnEvent>(this);
  c->FHostApp = hostObject_;
}

void EventLog::OnEvent(std::int32_t Code, kqr::TDLLBaseController* Controller) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(Code));
  // Logged before GetFormInfo is called, so a trace sent during that call would follow its event;
  // code 256 becomes "0x100".
  entries.emplace_back(text);
  Event e;
  e.code = Code;
  e.controller = Controller;
  e.resultCode = Controller->FResultCode;
  e.resultValue = Controller->FResultValue;
  kq::Variant info;
  if (Controller->GetFormInfo(info) == 0) e.formInfo = info;
  events.push_back(std::move(e));
}

std::vector<std::int32_t> EventLog::Codes() const {
  std::vector<std::int32_t> codes;
  for (const Event& e : events) codes.push_back(e.code);
  return codes;
}

kq::Variant StartArray(const char* company, const char* database) {
  kq::Variant a = kq::VarArrayCreate({0, 4});
  a.PutElement({0}, kq::Variant("U796"));
  a.PutElement({1}, kq::Variant(company));
  a.PutElement({2}, kq::Variant(database));
  a.PutElement({3}, kq::Variant(0LL));
  a.PutElement({4}, kq::Variant());
  return a;
}

kq::TCustomForm* FormOf(kqr::TDLLBaseController* c) {
  // Gives null when the control found is not a form.
  return dynamic_cast<kq::TCustomForm*>(kq::FindControl(c->GetFormHandle()));
}

} // namespace kqtest
