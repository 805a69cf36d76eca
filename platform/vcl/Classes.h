#pragma once
// The object model: TObject with class identity, class references and
// published tables; TPersistent; TComponent with owner, name, owned list,
// free notification and loading states; the per-module class registry.
//
// Declaring a class (see docs/vcl.md):
//   class TMyControl : public TCustomControl {
//     KQ_CLASS(TMyControl, TCustomControl)
//   public: ...
//   };
//   // in the .cpp
//   KQ_IMPLEMENT_CLASS(TMyControl, [](kq::TClassBuilder<TMyControl>& c) {
//     c.Property("Caption", &TMyControl::Caption, &TMyControl::SetCaption);
//     c.Property("OnClick", &TMyControl::OnClick);
//   })
//
// Objects are freed with Free() (or by their owner), never with delete:
// Free runs BeforeDestruction first, as the platform does.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/vcl/Rtti.h"

namespace kq {

class TObject;
class TPersistent;
class TComponent;
class TFormResource;

KQ_EXCEPTION_CLASS(EComponentError, Exception)
KQ_EXCEPTION_CLASS(EFilerError, Exception)
KQ_EXCEPTION_CLASS(EReadError, EFilerError)
KQ_EXCEPTION_CLASS(EClassNotFound, EFilerError)

// A published property with typed accessors; only those of its kind are
// set. A read-only property has no setter.
struct KQ_API TPropInfo {
  std::string Name;
  const TTypeInfo* PropType = nullptr;
  TClass Declarer = nullptr;
  std::function<long long(const TObject&)> GetOrd;
  std::function<void(TObject&, long long)> SetOrd;
  std::function<double(const TObject&)> GetFloat;
  std::function<void(TObject&, double)> SetFloat;
  std::function<AnsiString(const TObject&)> GetStr;
  std::function<void(TObject&, const AnsiString&)> SetStr;
  std::function<TObject*(const TObject&)> GetObject;
  std::function<void(TObject&, TObject*)> SetObject;
  std::function<TMethod(const TObject&)> GetMethod;
  std::function<void(TObject&, const TMethod&)> SetMethod;

  TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
  std::string TypeName() const { return PropType ? PropType->TypeName() : std::string(); }
  bool IsWritable() const;
};

// A published handler method: found by name when a description binds it.
struct TMethodInfo {
  std::string Name;
  void* Code = nullptr;
  const std::type_info* Signature = nullptr;
};

// A published component field of a root (form or data module): set to the
// component of that name after loading; its class is known to the loader.
struct KQ_API TFieldInfo {
  std::string Name;
  TClass (*ClassTypeFn)() = nullptr;
  std::function<void(TObject&, TObject*)> Set;
};

struct KQ_API TClassInfo {
  std::string Name;
  TClass Parent = nullptr;
  TObject* (*Factory)(TComponent* owner) = nullptr;
  std::vector<TPropInfo> Props;
  std::vector<TMethodInfo> Methods;
  std::vector<TFieldInfo> Fields;
  // The class's form description (roots only).
  std::shared_ptr<const TFormResource> Resource;

  bool InheritsFrom(TClass ancestor) const;
  // Case-blind, the most-derived declaration first.
  const TPropInfo* FindProp(std::string_view name) const;
  // Every published property, ancestors' first; a re-declared one appears
  // once, at its first place, as the most-derived declaration.
  std::vector<const TPropInfo*> PropList() const;
  const TMethodInfo* FindMethod(std::string_view name) const;
  const TMethodInfo* FindMethodByCode(const void* code) const;
  const TFieldInfo* FindField(std::string_view name) const;
  // A new instance (owner ignored for classes that are not components),
  // AfterConstruction included. Raises EInvalidOperation for a class that
  // cannot be instantiated.
  TObject* Create(TComponent* owner = nullptr) const;
  bool CanCreate() const { return Factory != nullptr; }
};

class KQ_API TObject {
public:
  TObject();
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const;
  const std::string& ClassName() const;
  TClass ClassParent() const;
  bool InheritsFrom(TClass ancestor) const;
  bool ClassNameIs(std::string_view name) const;
  // Published methods by name (nullptr when none) and back.
  void* MethodAddress(std::string_view name) const;
  std::string MethodName(const void* code) const;

  virtual void AfterConstruction();
  virtual void BeforeDestruction();
  // BeforeDestruction, then destruction.
  void Free();
};

// The event of most handlers: "procedure(Sender: TObject) of object".
// Further event types are declared the same way, e.g.
//   KQ_EVENT_TYPE(TCloseQueryEvent, TObject* /*Sender*/, bool& /*CanClose*/)
// and bound with TNotifyEvent::Of<&TfrmX::btnOkClick>(form).
KQ_EVENT_TYPE(TNotifyEvent, TObject*)

// Frees p (when set) and clears the pointer.
template <class T>
void FreeAndNil(T*& p) {
  T* q = p;
  p = nullptr;
  if (q) q->Free();
}

struct KQ_API TObjectFree {
  void operator()(TObject* o) const noexcept;
};
// An object held by a scope rather than by an owner.
template <class T>
using TOwned = std::unique_ptr<T, TObjectFree>;

// Creates an instance as a class reference does: construction, then
// AfterConstruction (where forms load their descriptions).
template <class T, class... A>
T* Create(A&&... args) {
  T* o = new T(std::forward<A>(args)...);
  try {
    o->AfterConstruction();
  } catch (...) {
    o->Free();
    throw;
  }
  return o;
}

// A class reference restricted to a base ("class of TfrmBaseGene").
template <class T>
class TClassOf {
public:
  TClassOf() = default;
  TClassOf(TClass c);  // raises EInvalidOperation when c is not a T
  TClass Class() const { return class_; }
  explicit operator bool() const { return class_ != nullptr; }
  T* Create(TComponent* owner = nullptr) const;
  friend bool operator==(const TClassOf&, const TClassOf&) = default;

private:
  TClass class_ = nullptr;
};

// First in the class body; declares StaticClass, ClassType and
// "inherited", and leaves the access private.
#define KQ_CLASS(Name, Parent)                                       \
public:                                                              \
  using inherited = Parent;                                          \
  static ::kq::TClass StaticClass();                                 \
  ::kq::TClass ClassType() const override { return StaticClass(); } \
                                                                     \
private:

template <class T>
const TTypeInfo* ClassTypeInfo() {
  static const TTypeInfo info = MakeClassType(&T::StaticClass);
  return &info;
}

namespace rtti_detail {

template <class V>
constexpr bool IsObjectPtr = std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>;

template <class V>
const TTypeInfo* DeduceType() {
  if constexpr (IsEvent<V>) {
    return EventTypeInfo<V>();
  } else if constexpr (IsObjectPtr<V>) {
    return ClassTypeInfo<std::remove_pointer_t<V>>();
  } else {
    return KqTypeInfo(static_cast<V*>(nullptr));
  }
}

template <class V>
long long ToOrd(const V& v) {
  if constexpr (IsTSet<V>::value) {
    return static_cast<long long>(v.Bits());
  } else if constexpr (std::is_same_v<V, char>) {
    return static_cast<unsigned char>(v);
  } else {
    return static_cast<long long>(v);
  }
}

template <class V>
V FromOrd(long long x) {
  if constexpr (IsTSet<V>::value) {
    return V::FromBits(static_cast<std::uint32_t>(x));
  } else if constexpr (std::is_same_v<V, bool>) {
    return x != 0;
  } else {
    return static_cast<V>(x);
  }
}

KQ_API void RaiseInvalidPropertyValue();

template <class C, class V, class Get, class Set>
void FillAccessors(TPropInfo& p, Get get, Set set) {
  constexpr bool hasSet = !std::is_same_v<Set, std::nullptr_t>;
  if constexpr (IsEvent<V>) {
    p.GetMethod = [get](const TObject& o) { return get(static_cast<const C&>(o)).Method; };
    if constexpr (hasSet) p.SetMethod = [set](TObject& o, const TMethod& m) { set(static_cast<C&>(o), V(m)); };
  } else if constexpr (IsObjectPtr<V>) {
    using T = std::remove_pointer_t<V>;
    p.GetObject = [get](const TObject& o) -> TObject* { return get(static_cast<const C&>(o)); };
    if constexpr (hasSet)
      p.SetObject = [set](TObject& o, TObject* v) {
        T* t = dynamic_cast<T*>(v);
        if (v && !t) RaiseInvalidPropertyValue();
        set(static_cast<C&>(o), t);
      };
  } else if constexpr (std::is_floating_point_v<V>) {
    p.GetFloat = [get](const TObject& o) { return static_cast<double>(get(static_cast<const C&>(o))); };
    if constexpr (hasSet) p.SetFloat = [set](TObject& o, double v) { set(static_cast<C&>(o), static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, AnsiString>) {
    p.GetStr = [get](const TObject& o) { return AnsiString(get(static_cast<const C&>(o))); };
    if constexpr (hasSet) p.SetStr = [set](TObject& o, const AnsiString& v) { set(static_cast<C&>(o), v); };
  } else {
    static_assert(std::is_integral_v<V> || std::is_enum_v<V> || IsTSet<V>::value,
                  "unsupported published property type");
    p.GetOrd = [get](const TObject& o) { return ToOrd<V>(get(static_cast<const C&>(o))); };
    if constexpr (hasSet) p.SetOrd = [set](TObject& o, long long v) { set(static_cast<C&>(o), FromOrd<V>(v)); };
  }
}

} // namespace rtti_detail

// Fills a class's tables; used inside KQ_IMPLEMENT_CLASS.
template <class C>
class TClassBuilder {
public:
  explicit TClassBuilder(TClassInfo& info) : info_(info) {}

  // A property read and written through member functions (setter may be
  // nullptr for a read-only property). The type comes from the getter's
  // result unless given (TColor, TCaption, ...).
  template <class G, class S>
    requires std::is_member_function_pointer_v<G>
  TClassBuilder& Property(const char* name, G getter, S setter, const TTypeInfo* type = nullptr) {
    using V = std::remove_cvref_t<decltype((std::declval<const C&>().*getter)())>;
    auto get = [getter](const C& o) -> V { return (o.*getter)(); };
    if constexpr (std::is_same_v<S, std::nullptr_t>) {
      return Add<V>(name, type, get, nullptr);
    } else {
      auto set = [setter](C& o, const V& v) { (o.*setter)(v); };
      return Add<V>(name, type, get, set);
    }
  }

  // A property on a data member (events are plain members).
  template <class F>
    requires std::is_member_object_pointer_v<F>
  TClassBuilder& Property(const char* name, F field, const TTypeInfo* type = nullptr) {
    using V = std::remove_cvref_t<decltype(std::declval<C&>().*field)>;
    auto get = [field](const C& o) -> V { return o.*field; };
    auto set = [field](C& o, const V& v) { o.*field = v; };
    return Add<V>(name, type, get, set);
  }

  // A published handler method, bound by name from descriptions.
  template <auto M>
  TClassBuilder& Method(const char* name) {
    using Sig = typename MemberFunctionTraits<decltype(M)>::Signature;
    info_.Methods.push_back({name, MethodCodeFor<Sig>::template Get<M>(), &typeid(Sig)});
    return *this;
  }

  // A published component field (a form's "btnOk").
  template <class T, class B>
  TClassBuilder& Field(const char* name, T* B::*field) {
    static_assert(std::is_base_of_v<TObject, T>);
    TFieldInfo f;
    f.Name = name;
    f.ClassTypeFn = &T::StaticClass;
    f.Set = [field](TObject& o, TObject* v) {
      T* t = dynamic_cast<T*>(v);
      if (v && !t) rtti_detail::RaiseInvalidPropertyValue();
      static_cast<C&>(o).*field = t;
    };
    info_.Fields.push_back(std::move(f));
    return *this;
  }

  TClassBuilder& Resource(std::shared_ptr<const TFormResource> resource) {
    info_.Resource = std::move(resource);
    return *this;
  }

  TClassInfo& Info() { return info_; }

private:
  template <class V, class Get, class Set>
  TClassBuilder& Add(const char* name, const TTypeInfo* type, Get get, Set set) {
    TPropInfo p;
    p.Name = name;
    p.PropType = type ? type : rtti_detail::DeduceType<V>();
    p.Declarer = &info_;
    rtti_detail::FillAccessors<C, V>(p, get, set);
    info_.Props.push_back(std::move(p));
    return *this;
  }

  TClassInfo& info_;
};

namespace rtti_detail {

template <class C>
TObject* FactoryFor(TComponent* owner) {
  if constexpr (std::is_constructible_v<C, TComponent*>) {
    return new C(owner);
  } else {
    (void)owner;
    return new C();
  }
}

template <class C>
TClassInfo BuildClass(const char* name) {
  TClassInfo info;
  info.Name = name;
  info.Parent = C::inherited::StaticClass();
  if constexpr (!std::is_abstract_v<C> &&
                (std::is_constructible_v<C, TComponent*> || std::is_default_constructible_v<C>))
    info.Factory = &FactoryFor<C>;
  return info;
}

template <class C, class F>
TClassInfo BuildClass(const char* name, F&& fill) {
  TClassInfo info = BuildClass<C>(name);
  TClassBuilder<C> builder(info);
  fill(builder);
  return info;
}

} // namespace rtti_detail

// Defines Name::StaticClass(); the optional second argument fills the
// published tables: a callable taking TClassBuilder<Name>&.
#define KQ_IMPLEMENT_CLASS(Name, ...)                                                      \
  ::kq::TClass Name::StaticClass() {                                                       \
    static const ::kq::TClassInfo info =                                                   \
        ::kq::rtti_detail::BuildClass<Name>(#Name __VA_OPT__(, ) __VA_ARGS__);             \
    return &info;                                                                          \
  }

class KQ_API TPersistent : public TObject {
  KQ_CLASS(TPersistent, TObject)
public:
  TPersistent();
  ~TPersistent() override;
  // Copies Source into this; raises EConvertError when the classes do not
  // know each other.
  virtual void Assign(TPersistent* Source);
  virtual AnsiString GetNamePath() const;

protected:
  virtual void AssignTo(TPersistent* Dest);
  virtual TPersistent* GetOwner() const;
  [[noreturn]] void AssignError(TPersistent* Source);
};

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance,
};
using TComponentState = TSet<TComponentStateItem>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TComponentStateItem)
KQ_DECLARE_SET_TYPE(KQ_API, TComponentState)

enum TOperation { opInsert, opRemove };

class KQ_API TComponent : public TPersistent {
  KQ_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  // Raises EComponentError for a name that is not an identifier or that
  // another component of the owner already has (compared case-blind).
  virtual void SetName(const AnsiString& NewName);
  long Tag() const { return tag_; }
  void SetTag(long v) { tag_ = v; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises EListError out of range.
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  void SetComponentIndex(int index);
  // Case-blind; nullptr for none or an empty name.
  TComponent* FindComponent(std::string_view name) const;

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateItem s) const { return state_.Contains(s); }
  // For the loader and for descendants that model the platform's states.
  void SetStateFlag(TComponentStateItem s, bool on);

  // AComponent is told (Notification opRemove) when this one goes away,
  // and the other way round.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last first.
  void DestroyComponents();
  // Sets csDestroying on this component and on all it owns.
  void Destroying();

  // The owner passes every notification on to what it owns.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // After the component's description was applied (csLoading cleared).
  virtual void Loaded();
  virtual void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName);
  // Where a description's nested object attaches: a control to its parent
  // control, a menu item to its menu. The default attaches nowhere.
  virtual void SetParentComponent(TComponent* Value);
  virtual TComponent* GetParentComponent() const;

  AnsiString GetNamePath() const override;

protected:
  TPersistent* GetOwner() const override;
  // The plain rename, without checks.
  void ChangeName(const AnsiString& NewName) { name_ = NewName; }

private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);
  // Points the owner's published field of this name at the component (or
  // clears it), as naming and removal do.
  void SetReference(bool Enable);

  TComponent* owner_ = nullptr;
  AnsiString name_;
  long tag_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  // Counts changes of components_, so a notification pass knows whether
  // its copy still matches.
  unsigned componentsChanges_ = 0;
  std::vector<TComponent*> freeNotifies_;
};

// True for an identifier: a letter or "_" first, then letters, digits, "_".
KQ_API bool IsValidIdent(std::string_view s);

// The class registry. A class is filed under the module (shared library
// or executable) whose code defines it; each library registers its classes
// from its init function and UnRegisterModuleClasses empties its part at
// unload. Lookups are case-blind over all loaded modules.
KQ_API void RegisterClass(TClass c);
KQ_API void RegisterClasses(std::initializer_list<TClass> classes);
KQ_API void UnRegisterClass(TClass c);
// Everything registered from the module that contains `addressInModule`.
KQ_API void UnRegisterModuleClasses(const void* addressInModule);
KQ_API TClass GetClass(std::string_view name);
// As GetClass; raises EClassNotFound "Class %s not found".
KQ_API TClass FindClass(std::string_view name);

template <class T>
TClassOf<T>::TClassOf(TClass c) : class_(c) {
  if (c && !c->InheritsFrom(T::StaticClass()))
    throw EInvalidOperation("Invalid class reference: " + c->Name + " is not a " + T::StaticClass()->Name);
}

template <class T>
T* TClassOf<T>::Create(TComponent* owner) const {
  if (!class_) throw EInvalidOperation("Class reference is not set");
  return dynamic_cast<T*>(class_->Create(owner));
}

} // namespace kq
