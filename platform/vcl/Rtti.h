#pragma once
// Run-time type information of published members: type descriptions,
// sets, method pointers and event types. Classes.h builds the per-class
// tables on top of this; TypInfo.h has the by-name accessors.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"

namespace kq {

// A property that is missing, read-only or given a value it cannot take.
KQ_EXCEPTION_CLASS(EPropertyError, Exception)
// A text that names no value of the property's type.
KQ_EXCEPTION_CLASS(EPropertyConvertError, Exception)

class TObject;
struct TClassInfo;
// A class reference: the class's identity, its tables and its factory.
using TClass = const TClassInfo*;

using Word = std::uint16_t;

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
};

// Maps an integer type's values to identifiers and back (colours, cursors).
struct TIdentMapping {
  bool (*IdentToInt)(std::string_view ident, long long& value) = nullptr;
  bool (*IntToIdent)(long long value, std::string& ident) = nullptr;
};

// One published type. Enumerations list their value names from ordinal 0;
// a set names its element enumeration; a class type names its class; a
// method type carries the handler signature that binding checks.
struct KQ_API TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::string Name;
  std::vector<std::string> EnumNames;
  const TTypeInfo* CompType = nullptr;
  TClass (*ClassTypeFn)() = nullptr;
  const std::type_info* Signature = nullptr;
  TIdentMapping Idents;

  // The Delphi type name ("TFont", "TColor", "TNotifyEvent", "Boolean").
  std::string TypeName() const;
  TClass ClassType() const { return ClassTypeFn ? ClassTypeFn() : nullptr; }
};

// Enumeration value names, case-blind lookup; -1 when the name is unknown.
KQ_API std::string GetEnumName(const TTypeInfo* type, int value);
KQ_API int GetEnumValue(const TTypeInfo* type, std::string_view name);
// A set ordinal as "[a,b]" and back; StringToSet raises EPropertyConvertError
// on an unknown element name. Brackets are optional on input.
KQ_API std::string SetToString(const TTypeInfo* setType, long long value, bool brackets = true);
KQ_API long long StringToSet(const TTypeInfo* setType, std::string_view text);

// Built-in types.
KQ_API const TTypeInfo* TypeInfoInteger();
KQ_API const TTypeInfo* TypeInfoCardinal();
KQ_API const TTypeInfo* TypeInfoWord();
KQ_API const TTypeInfo* TypeInfoByte();
KQ_API const TTypeInfo* TypeInfoSmallInt();
KQ_API const TTypeInfo* TypeInfoInt64();
KQ_API const TTypeInfo* TypeInfoBoolean();
KQ_API const TTypeInfo* TypeInfoChar();
KQ_API const TTypeInfo* TypeInfoString();
KQ_API const TTypeInfo* TypeInfoCaption();   // "TCaption", a string
KQ_API const TTypeInfo* TypeInfoDouble();
KQ_API const TTypeInfo* TypeInfoDateTime();  // "TDateTime", a float

KQ_API TTypeInfo MakeType(TTypeKind kind, std::string name);
KQ_API TTypeInfo MakeEnumType(std::string name, std::initializer_list<const char*> names);
KQ_API TTypeInfo MakeSetType(std::string name, const TTypeInfo* element);
KQ_API TTypeInfo MakeMethodType(std::string name, const std::type_info& signature);
KQ_API TTypeInfo MakeClassType(TClass (*classType)());
// An integer type whose values have identifiers (TColor: clRed, clBtnFace).
KQ_API TTypeInfo MakeIdentIntegerType(std::string name, TIdentMapping idents);

// The trait the class builder uses: KqTypeInfo(static_cast<T*>(nullptr)),
// found by argument-dependent lookup for enumerations and sets declared with
// the macros below.
inline const TTypeInfo* KqTypeInfo(int*) { return TypeInfoInteger(); }
inline const TTypeInfo* KqTypeInfo(long*) { return TypeInfoInteger(); }
inline const TTypeInfo* KqTypeInfo(unsigned*) { return TypeInfoCardinal(); }
inline const TTypeInfo* KqTypeInfo(unsigned short*) { return TypeInfoWord(); }
inline const TTypeInfo* KqTypeInfo(unsigned char*) { return TypeInfoByte(); }
inline const TTypeInfo* KqTypeInfo(short*) { return TypeInfoSmallInt(); }
inline const TTypeInfo* KqTypeInfo(long long*) { return TypeInfoInt64(); }
inline const TTypeInfo* KqTypeInfo(bool*) { return TypeInfoBoolean(); }
inline const TTypeInfo* KqTypeInfo(char*) { return TypeInfoChar(); }
inline const TTypeInfo* KqTypeInfo(std::string*) { return TypeInfoString(); }
inline const TTypeInfo* KqTypeInfo(double*) { return TypeInfoDouble(); }

// Declares the type information of an enumeration (in the enumeration's
// namespace, in a header) ...
#define KQ_DECLARE_ENUM_TYPE(Api, Enum) Api const ::kq::TTypeInfo* KqTypeInfo(Enum*);
// ... and defines it with the value names in ordinal order (in a .cpp, in
// the same namespace): KQ_IMPLEMENT_ENUM_TYPE(TAlign, "alNone", "alTop", ...)
#define KQ_IMPLEMENT_ENUM_TYPE(Enum, ...)                                      \
  const ::kq::TTypeInfo* KqTypeInfo(Enum*) {                                   \
    static const ::kq::TTypeInfo info = ::kq::MakeEnumType(#Enum, {__VA_ARGS__}); \
    return &info;                                                               \
  }

// A set of a small enumeration (at most 32 values), as its ordinal bits.
template <class E>
class TSet {
  static_assert(std::is_enum_v<E>);

public:
  using Element = E;
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) bits_ |= Bit(e);
  }
  static constexpr TSet FromBits(std::uint32_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr std::uint32_t Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) = default;

private:
  static constexpr std::uint32_t Bit(E e) { return std::uint32_t{1} << static_cast<unsigned>(e); }
  std::uint32_t bits_ = 0;
};

template <class T>
struct IsTSet : std::false_type {};
template <class E>
struct IsTSet<TSet<E>> : std::true_type {};

// using TFontStyles = TSet<TFontStyle>; KQ_DECLARE_SET_TYPE(KQ_API, TFontStyles)
#define KQ_DECLARE_SET_TYPE(Api, SetName) Api const ::kq::TTypeInfo* KqTypeInfo(SetName*);
#define KQ_IMPLEMENT_SET_TYPE(SetName)                                                  \
  const ::kq::TTypeInfo* KqTypeInfo(SetName*) {                                         \
    static const ::kq::TTypeInfo info =                                                 \
        ::kq::MakeSetType(#SetName, KqTypeInfo(static_cast<SetName::Element*>(nullptr))); \
    return &info;                                                                       \
  }

// A method pointer: the code of a handler and the object it runs on. Code
// is a type-erased thunk, one per handler method, so two pointers to the
// same method of the same object compare equal.
struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TMethod&, const TMethod&) = default;
  bool IsEmpty() const { return Code == nullptr && Data == nullptr; }
};
inline bool Assigned(const TMethod& m) { return m.Code != nullptr; }

template <class M>
struct MemberFunctionTraits;
template <class C, class... A>
struct MemberFunctionTraits<void (C::*)(A...)> {
  using Class = C;
  using Signature = void(A...);
};

// Runs member M on the object held as Data.
template <auto M, class... Args>
void MethodThunk(void* data, Args... args) {
  using C = typename MemberFunctionTraits<decltype(M)>::Class;
  (static_cast<C*>(static_cast<TObject*>(data))->*M)(std::forward<Args>(args)...);
}

template <auto M, class... Args>
void* MethodCode() {
  return reinterpret_cast<void*>(&MethodThunk<M, Args...>);
}

template <class Sig>
struct MethodCodeFor;
template <class... A>
struct MethodCodeFor<void(A...)> {
  template <auto M>
  static void* Get() {
    return MethodCode<M, A...>();
  }
};

class TEventBase {};

// A typed method pointer. Event types derive from it (KQ_EVENT_TYPE) so each
// carries its Delphi type name; two event types of one signature share
// handlers, as the platform allows.
template <class Self, class... Args>
class TEvent : public TEventBase {
public:
  using Signature = void(Args...);
  TMethod Method;

  constexpr TEvent() = default;
  explicit constexpr TEvent(const TMethod& m) : Method(m) {}

  // The handler M (a member function of a TObject descendant) on object.
  template <auto M, class C>
  static Self Of(C* object) {
    static_assert(std::is_same_v<typename MemberFunctionTraits<decltype(M)>::Signature, Signature>,
                  "the handler's parameters must match the event type");
    Self e;
    e.Method.Code = MethodCode<M, Args...>();
    e.Method.Data = static_cast<void*>(static_cast<TObject*>(object));
    return e;
  }

  explicit operator bool() const { return Method.Code != nullptr; }
  bool operator==(const TEvent& other) const { return Method == other.Method; }
  // Calling an empty event does nothing.
  void operator()(Args... args) const {
    if (!Method.Code) return;
    reinterpret_cast<void (*)(void*, Args...)>(Method.Code)(Method.Data, std::forward<Args>(args)...);
  }
  void Clear() { Method = {}; }
};

#define KQ_EVENT_TYPE(Name, ...)                          \
  struct Name : ::kq::TEvent<Name, __VA_ARGS__> {         \
    using TEvent::TEvent;                                 \
    static constexpr const char* TypeName() { return #Name; } \
  };

template <class T>
inline constexpr bool IsEvent = std::is_base_of_v<TEventBase, T>;

template <class Ev>
const TTypeInfo* EventTypeInfo() {
  static const TTypeInfo info = MakeMethodType(Ev::TypeName(), typeid(typename Ev::Signature));
  return &info;
}

} // namespace kq
