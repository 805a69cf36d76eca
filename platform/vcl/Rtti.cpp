/*
 * Builds the type descriptions that published members point to, and turns enumeration and set
 * values into text and back. The Make functions return a TTypeInfo by value with just the fields
 * its kind needs; the built-in accessors keep theirs in a function-local static and return its
 * address. A set has no element names of its own: both set conversions reach them through
 * CompType.
 */
#include "platform/vcl/Rtti.h"

#include <cstring>

#include "platform/vcl/Classes.h"
#include "platform/vcl/NameText.h"

namespace kq {

// IsClass checks its own name, then climbs through Base, so a handler asking for an ancestor's
// name also matches.
#define KQ_VCL_EXCEPTION_IMPL(Name, Base)                                          \
  Name::~Name() = default;                                                           \
  bool Name::IsClass(const char* c) const { return std::strcmp(c, #Name) == 0 || Base::IsClass(c); }

KQ_VCL_EXCEPTION_IMPL(EPropertyError, Exception)
KQ_VCL_EXCEPTION_IMPL(EPropertyConvertError, Exception)

std::string TTypeInfo::TypeName() const {
  // MakeClassType leaves Name empty, so the name is fetched through the class reference on each
  // call; a null class gives an empty string.
  if (Kind == tkClass && Name.empty()) {
    TClass c = ClassType();
    return c ? c->Name : std::string();
  }
  return Name;
}

TTypeInfo MakeType(TTypeKind kind, std::string name) {
  TTypeInfo info;
  info.Kind = kind;
  info.Name = std::move(name);
  return info;
}

// Only the pointer to element is kept, so the element type must outlive the set type.
TTypeInfo MakeSetType(std::string name, const TTypeInfo* element) {
  TTypeInfo info = MakeType(tkSet, std::move(name));
  info.CompType = element;
  return info;
}

TTypeInfo MakeMethodType(std::string name, const std::type_info& signature) {
  TTypeInfo info = MakeType(tkMethod, std::move(name));
  info.Signature = &signature;
  return info;
}

// Stores the function without calling it, so the class's own tables are not touched until
// ClassType() runs.
TTypeInfo MakeClassType(TClass (*classType)()) {
  TTypeInfo info = MakeType(tkClass, std::string());
  info.ClassTypeFn = classType;
  return info;
}

TTypeInfo MakeIdentIntegerType(std::string name, TIdentMapping idents) {
  TTypeInfo info = MakeType(tkInteger, std::move(name));
  info.Idents = idents;
  return info;
}

TTypeInfo MakeEnumType(std::string name, std::initializer_list<const char*> names) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = std::move(name);
  for (const char* n : names) info.EnumNames.emplace_back(n);
  return info;
}

std::string GetEnumName(const TTypeInfo* type, int value) {
  if (!type) return {};
  // These kinds have no name list, so the ordinal itself is the text: 65 gives "65".
  if (type->Kind == tkInteger || type->Kind == tkChar) return std::to_string(value);
  if (value < 0 || static_cast<size_t>(value) >= type->EnumNames.size()) return {};
  return type->EnumNames[static_cast<size_t>(value)];
}

int GetEnumValue(const TTypeInfo* type, std::string_view name) {
  if (!type) return -1;
  if (type->Kind == tkInteger) {
    long long v = 0;
    return vcl_detail::ParseInt(name, v) ? static_cast<int>(v) : -1;
  }
  for (size_t i = 0; i < type->EnumNames.size(); ++i)
    if (vcl_detail::SameName(type->EnumNames[i], name)) return static_cast<int>(i);
  return -1;
}

std::string SetToString(const TTypeInfo* setType, long long value, bool brackets) {
  std::string out;
  const TTypeInfo* comp = setType ? setType->CompType : nullptr;
  if (comp) {
    // Bit i stands for the element with ordinal i, so 5 over the names a, b, c gives "[a,c]". Bits
    // without a name are dropped.
    for (size_t i = 0; i < comp->EnumNames.size() && i < 32; ++i) {
      if ((static_cast<unsigned long long>(value) >> i) & 1u) {
        if (!out.empty()) out += ',';
        out += comp->EnumNames[i];
      }
    }
  }
  return brackets ? "[" + out + "]" : out;
}

long long StringToSet(const TTypeInfo* setType, std::string_view text) {
  const TTypeInfo* comp = setType ? setType->CompType : nullptr;
  std::string_view s = vcl_detail::TrimView(text);
  // Each bracket is removed on its own, so "[a,b]", "a,b" and "[a,b" parse alike.
  if (!s.empty() && s.front() == '[') s.remove_prefix(1);
  if (!s.empty() && s.back() == ']') s.remove_suffix(1);
  long long result = 0;
  while (true) {
    size_t comma = s.find(',');
    std::string_view item = vcl_detail::TrimView(s.substr(0, comma));
    // Blank items are skipped, which makes "[]" the empty set. Without an element type, a
    // non-blank item raises.
    if (!item.empty()) {
      int v = comp ? GetEnumValue(comp, item) : -1;
      if (v < 0) throw EPropertyConvertError("Invalid property element: " + std::string(item));
      // Repeated names set the same bit again: "a,c,a" gives 1 | 4 = 5.
      result |= 1LL << v;
    }
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return result;
}

// The static is built on the first call, so it is ready even for another file's static
// initialiser.
#define KQ_BUILTIN_TYPE(Fn, KindV, NameV)          \
  const TTypeInfo* Fn() {                          \
    static const TTypeInfo info = MakeType(KindV, NameV); \
    return &info;                                  \
  }

KQ_BUILTIN_TYPE(TypeInfoInteger, tkInteger, "Integer")
KQ_BUILTIN_TYPE(TypeInfoCardinal, tkInteger, "Cardinal")
KQ_BUILTIN_TYPE(TypeInfoWord, tkInteger, "Word")
KQ_BUILTIN_TYPE(TypeInfoByte, tkInteger, "Byte")
KQ_BUILTIN_TYPE(TypeInfoSmallInt, tkInteger, "SmallInt")
KQ_BUILTIN_TYPE(TypeInfoInt64, tkInteger, "Int64")
KQ_BUILTIN_TYPE(TypeInfoChar, tkChar, "Char")
KQ_BUILTIN_TYPE(TypeInfoString, tkString, "String")
KQ_BUILTIN_TYPE(TypeInfoCaption, tkString, "TCaption")
KQ_BUILTIN_TYPE(TypeInfoDouble, tkFloat, "Double")
KQ_BUILTIN_TYPE(TypeInfoDateTime, tkFloat, "TDateTime")

const TTypeInfo* TypeInfoBoolean() {
  // The order gives the ordinals: False is 0 and True is 1.
  static const TTypeInfo info = MakeEnumType("Boolean", {"False", "True"});
  return &info;
}

} // namespace kq
