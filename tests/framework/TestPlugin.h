#pragma once
// The framework tests reach the controller only as a host does: through a
// real dlopen of the test plug-in (tests/fixtures/testplugin) and the
// shared contract header.
#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/DLLBaseCtrller.h"
#include "platform/com/Automation.h"
#include "platform/vcl/Forms.h"

namespace kqtest {

// One plug-in of this flavour, loaded for the object's lifetime.
class TestPlugin {
public:
  // "TSTG01C", "TSTNOCTL" or "TSTNOFRM"; raises std::runtime_error with the
  // loader's text when it cannot be loaded.
  explicit TestPlugin(const std::string& name);
  ~TestPlugin();
  TestPlugin(const TestPlugin&) = delete;
  TestPlugin& operator=(const TestPlugin&) = delete;

  const std::string& Path() const { return path_; }
  kqr::TGetControllerProc GetController() const { return entry_; }

private:
  std::string path_;
  void* handle_ = nullptr;
  kqr::TGetControllerProc entry_ = nullptr;
};

struct ControllerFree {
  void operator()(kqr::TDLLBaseController* c) const { c->Free(); }
};
using ControllerPtr = std::unique_ptr<kqr::TDLLBaseController, ControllerFree>;

// What a host sees: every event with the controller's state at that moment,
// and the trace the test form sends through the host object, in one list.
class EventLog : public kq::TObject {
public:
  struct Event {
    std::int32_t code = 0;
    kqr::TDLLBaseController* controller = nullptr;
    std::int32_t resultCode = 0;
    kq::Variant resultValue;
    kq::Variant formInfo;  // GetFormInfo at that moment; Empty when it answered -1
  };

  EventLog();
  ~EventLog() override;

  // Writes the controller's FOnEvent and FHostApp.
  void Attach(kqr::TDLLBaseController* c);
  void OnEvent(std::int32_t Code, kqr::TDLLBaseController* Controller);
  // The host object alone (traces without events).
  const kq::Variant& HostObject() const { return hostObject_; }

  std::vector<std::int32_t> Codes() const;
  // Codes as "0x100" and traces as sent ("form.OnShow"), in arrival order.
  std::vector<std::string> entries;
  std::vector<Event> events;
  std::string moduleFileName;  // what the form was given

private:
  kq::Variant hostObject_;
};

// [user, company, database, window handle, fifth element], bounds 0..4.
kq::Variant StartArray(const char* company = "C01", const char* database = "DB01");
// The form a controller holds, found through its window handle.
kq::TCustomForm* FormOf(kqr::TDLLBaseController* c);

} // namespace kqtest
