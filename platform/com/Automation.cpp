/*
 * Creates automation objects from a ProgID and routes calls to their members by name.
 * CreateOleObject asks the process-wide table of factories first and falls back to the mapping
 * file, whose library it loads and ties to the lifetime of the object made there. A call enters
 * through DispatchInvoke, which unwraps the object held by a variant and hands name, kind and
 * arguments to its Invoke; AutomationObject answers from the member table that its Register calls
 * filled. The factory table is guarded by a mutex, while a member table has no lock, so
 * registering members must not overlap with calls on the same object.
 */
#include "platform/com/Automation.h"

#include <mutex>

#include "platform/base/Exceptions.h"
#include "platform/base/IniFile.h"
#include "platform/base/Module.h"
#include "platform/base/Settings.h"

namespace kq {
namespace {

[[noreturn]] void OleSysError(const char* message, HRESULT code) {
  throw EOleSysError(message, code);
}

struct CaseBlindLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareText(a, b) < 0;
  }
};

// The in-process factories: the one ProgID registry of the process.
struct FactoryRegistry {
  std::mutex mutex;
  std::map<std::string, ComFactory, CaseBlindLess> factories;
};

// Built on first use, so a module may register from its own initialisation code whatever the order
// in which modules start.
FactoryRegistry& Registry() {
  static FactoryRegistry registry;
  return registry;
}

DispatchPtr CreateFromLibrary(const std::string& progId, const AnsiString& library,
                              const AnsiString& factoryName) {
  HMODULE module = LoadLibrary(library);
  if (!module) OleSysError("The specified module could not be found", HRESULT_MOD_NOT_FOUND);
  auto factory = reinterpret_cast<ComLibraryFactory>(GetProcAddress(module, factoryName.c_str()));
  if (!factory) {
    FreeLibrary(module);
    OleSysError("The specified procedure could not be found", HRESULT_PROC_NOT_FOUND);
  }
  IDispatchObject* object = nullptr;
  try {
    object = factory(progId.c_str());
  } catch (...) {
    // Copied into our own type before the library goes away.
    std::unique_ptr<Exception> error = CaptureException(std::current_exception());
    FreeLibrary(module);
    error->Raise();
  }
  if (!object) {
    FreeLibrary(module);
    OleSysError("ClassFactory cannot supply requested class", CLASS_E_CLASSNOTAVAILABLE);
  }
  // The library stays loaded while its object lives.
  return DispatchPtr(object, [module](IDispatchObject* p) {
    // The destructor's code lies in the library, so the object has to go before the library is
    // freed.
    delete p;
    FreeLibrary(module);
  });
}

} // namespace

IDispatchObject::~IDispatchObject() = default;

AutomationObject::AutomationObject() = default;
AutomationObject::~AutomationObject() = default;

void AutomationObject::RegisterMethod(const std::string& name, Method method, int argCount) {
  Member& m = members_[name];
  m.method = std::move(method);
  m.argCount = argCount;
}

void AutomationObject::RegisterProperty(const std::string& name, Getter get, Setter put) {
  // A method and a property under one name share a Member: registering one leaves the other's
  // functions in place, and Invoke chooses between them by kind.
  Member& m = members_[name];
  m.get = std::move(get);
  m.put = std::move(put);
}

Variant AutomationObject::Invoke(const std::string& name, InvokeKind kind,
                                 std::span<VariantArg> args) {
  auto found = members_.find(name);
  if (found == members_.end()) OleSysError("Unknown name", DISP_E_UNKNOWNNAME);
  const Member& m = found->second;
  auto callMethod = [&] {
    if (m.argCount >= 0 && static_cast<size_t>(m.argCount) != args.size())
      OleSysError("Invalid number of parameters", DISP_E_BADPARAMCOUNT);
    return m.method(args);
  };
  switch (kind) {
    case InvokeKind::Method:
      if (m.method) return callMethod();
      if (m.get) return m.get(args);
      break;
    case InvokeKind::PropertyGet:
      if (m.get) return m.get(args);
      if (m.method) return callMethod();
      break;
    case InvokeKind::PropertyPut:
      if (m.put) {
        if (args.empty()) OleSysError("Invalid number of parameters", DISP_E_BADPARAMCOUNT);
        // The value is the last argument: for SetProperty(obj, "Item", 3, x) the setter gets the
        // single index 3 and then x.
        m.put(args.first(args.size() - 1), args.back().Value());
        return Variant();
      }
      break;
  }
  OleSysError("Member not found", DISP_E_MEMBERNOTFOUND);
}

Variant DispatchInvoke(const Variant& object, const std::string& name, InvokeKind kind,
                       std::span<VariantArg> args) {
  // This reference of its own keeps the object alive through the call, even if the member changes
  // the variant it was called on.
  DispatchPtr target = object.IsDispatch() ? object.AsDispatch() : nullptr;
  if (!target) throw EOleError("Variant does not reference an automation object");
  return target->Invoke(name, kind, args);
}

void RegisterComFactory(const std::string& progId, ComFactory factory) {
  FactoryRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.factories[progId] = std::move(factory);
}

void UnregisterComFactory(const std::string& progId) {
  FactoryRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.factories.erase(progId);
}

DispatchPtr CreateOleObject(const std::string& progId) {
  // Copied under the lock but called after its release, so a factory may itself register factories
  // or create objects without deadlock.
  ComFactory factory;
  {
    FactoryRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto found = r.factories.find(progId);
    if (found != r.factories.end()) factory = found->second;
  }
  if (factory) {
    DispatchPtr object = factory();
    if (!object) OleSysError("ClassFactory cannot supply requested class", CLASS_E_CLASSNOTAVAILABLE);
    return object;
  }
  const std::string& file = platformSettings().comRegistryFile;
  if (!file.empty() && !progId.empty()) {
    TIniFile mapping(file);
    if (mapping.SectionExists(progId)) {
      AnsiString library = mapping.ReadString(progId, "Library", "");
      AnsiString factoryName = mapping.ReadString(progId, "Factory", "");
      // A section without both entries ends the search with an error of its own, distinct from the
      // one for an unknown ProgID.
      if (library.empty() || factoryName.empty())
        OleSysError("Class not registered", REGDB_E_CLASSNOTREG);
      return CreateFromLibrary(progId, library, factoryName);
    }
  }
  OleSysError("Invalid class string", CO_E_CLASSSTRING);
}

} // namespace kq
