#pragma once
// Late-bound automation objects: a call names its member as text (without
// regard to case) and passes variants by value or by reference. Objects are
// held by reference count (DispatchPtr, also inside a Variant).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"

namespace kq {

// The HRESULTs the platform's automation errors carry (EOleSysError).
using HRESULT = std::int32_t;
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT HRESULT_MOD_NOT_FOUND = static_cast<HRESULT>(0x8007007E);
constexpr HRESULT HRESULT_PROC_NOT_FOUND = static_cast<HRESULT>(0x8007007F);

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// One argument of a call: a value of its own, or a reference to the
// caller's variant, which the callee may change.
class KQ_API VariantArg {
public:
  VariantArg(Variant value) : value_(std::move(value)) {}
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, VariantArg> &&
             !std::is_same_v<std::remove_cvref_t<T>, Variant> &&
             std::is_constructible_v<Variant, T &&>)
  VariantArg(T&& value) : value_(Variant(std::forward<T>(value))) {}

  static VariantArg Reference(Variant& target) {
    VariantArg arg{Variant()};
    arg.ref_ = &target;
    return arg;
  }

  bool IsByRef() const noexcept { return ref_ != nullptr; }
  const Variant& Value() const noexcept { return ref_ ? *ref_ : value_; }
  // By reference this changes the caller's variant; by value only the
  // argument's own copy.
  void Assign(Variant value) { (ref_ ? *ref_ : value_) = std::move(value); }

private:
  Variant value_;
  Variant* ref_ = nullptr;
};

// Passes the caller's variant by reference.
inline VariantArg ByRef(Variant& target) { return VariantArg::Reference(target); }

class KQ_API IDispatchObject {
public:
  virtual ~IDispatchObject();
  // Arguments in call order (the first one first). A property put carries
  // the value as its last argument, after any indices.
  virtual Variant Invoke(const std::string& name, InvokeKind kind, std::span<VariantArg> args) = 0;

protected:
  IDispatchObject() = default;
  IDispatchObject(const IDispatchObject&) = default;
  IDispatchObject& operator=(const IDispatchObject&) = default;
};

// An object whose members are a table of functions by name (case-blind).
// A method call finds a property's getter and a property get finds a
// method, as late-bound callers ask for either. Unknown members raise
// EOleSysError "Unknown name" (DISP_E_UNKNOWNNAME); a put without a setter
// "Member not found"; a wrong argument count "Invalid number of parameters".
class KQ_API AutomationObject : public IDispatchObject {
public:
  using Method = std::function<Variant(std::span<VariantArg> args)>;
  using Getter = std::function<Variant(std::span<VariantArg> indices)>;
  using Setter = std::function<void(std::span<VariantArg> indices, const Variant& value)>;

  AutomationObject();
  ~AutomationObject() override;
  // The member functions usually capture the object itself.
  AutomationObject(const AutomationObject&) = delete;
  AutomationObject& operator=(const AutomationObject&) = delete;

  Variant Invoke(const std::string& name, InvokeKind kind, std::span<VariantArg> args) override;

  // argCount < 0 takes any number of arguments. A later registration of
  // the same name replaces the earlier one.
  void RegisterMethod(const std::string& name, Method method, int argCount = -1);
  // No setter: the property is read-only.
  void RegisterProperty(const std::string& name, Getter get, Setter put = {});

private:
  struct Member {
    Method method;
    int argCount = -1;
    Getter get;
    Setter put;
  };
  struct CaseBlindLess {
    bool operator()(const std::string& a, const std::string& b) const {
      return CompareText(a, b) < 0;
    }
  };
  std::map<std::string, Member, CaseBlindLess> members_;
};

// Calls a member of the object a variant holds. A variant without an
// object raises EOleError "Variant does not reference an automation object".
KQ_API Variant DispatchInvoke(const Variant& object, const std::string& name, InvokeKind kind,
                              std::span<VariantArg> args);

// CallMethod(obj, "GetCounter", name, ByRef(params), VarArrayOf({...}));
template <class... Args>
Variant CallMethod(const Variant& object, const std::string& name, Args&&... args) {
  std::array<VariantArg, sizeof...(Args)> list{VariantArg(std::forward<Args>(args))...};
  return DispatchInvoke(object, name, InvokeKind::Method, list);
}

// GetProperty(obj, "Name") or, for an indexed property, with the indices.
template <class... Indices>
Variant GetProperty(const Variant& object, const std::string& name, Indices&&... indices) {
  std::array<VariantArg, sizeof...(Indices)> list{VariantArg(std::forward<Indices>(indices))...};
  return DispatchInvoke(object, name, InvokeKind::PropertyGet, list);
}

// SetProperty(obj, "Name", value) or SetProperty(obj, "Item", index, value).
template <class... Args>
  requires(sizeof...(Args) >= 1)
void SetProperty(const Variant& object, const std::string& name, Args&&... indicesThenValue) {
  std::array<VariantArg, sizeof...(Args)> list{VariantArg(std::forward<Args>(indicesThenValue))...};
  DispatchInvoke(object, name, InvokeKind::PropertyPut, list);
}

// The ProgID registry. CreateOleObject looks first at the factories
// registered in this process (ProgIDs match without regard to case), then
// at the mapping file (PlatformSettings::comRegistryFile, KQR_COM_REGISTRY):
//
//   [MortekS.dmMortek]
//   Library=/opt/kqr/lib/libMortekS.so   (or a name LoadLibrary searches)
//   Factory=KqCreateObject
//
// An unknown ProgID raises EOleSysError("Invalid class string",
// CO_E_CLASSSTRING). A module that registers factories unregisters them in
// its fini function.
using ComFactory = std::function<DispatchPtr()>;
KQ_API void RegisterComFactory(const std::string& progId, ComFactory factory);
KQ_API void UnregisterComFactory(const std::string& progId);

// The export a mapping file's Factory= names:
//   extern "C" kq::IDispatchObject* KqCreateObject(const char* progId);
// It answers a new object, which the caller owns from then on and deletes,
// or nullptr when it does not serve the ProgID; an exception it raises is
// copied before the library is freed. The library stays loaded until that
// object is deleted, so anything else it hands out (objects returned by its
// members) must not outlive that object, and the exceptions its members
// raise are classes of this platform library.
using ComLibraryFactory = IDispatchObject* (*)(const char* progId);

KQ_API DispatchPtr CreateOleObject(const std::string& progId);

} // namespace kq
