/*
 * Reads and writes an object's published properties through the accessors held in each TPropInfo,
 * as typed values or as text. A by-name call finds the property with Require, then hands the
 * descriptor to the overload that takes a TPropInfo, which checks the kind and calls the accessor.
 * Enumeration and set values travel as ordinals, with their names converted on the way in or out.
 * GetPropText and SetPropText choose by kind and go through the same typed accessors, so the
 * read-only rule holds for text as well. No state is kept here between calls.
 */
#include "platform/vcl/TypInfo.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/vcl/NameText.h"

namespace kq {

namespace {

// Turns a failed lookup into an exception, so the by-name accessors can use the result unchecked.
// A null instance also ends here, because GetPropInfo returns nullptr for it: by name it raises,
// whereas the TPropInfo overloads quietly return empty or do nothing.
const TPropInfo* Require(const TObject* instance, std::string_view name) {
  const TPropInfo* p = GetPropInfo(instance, name);
  if (!p) throw EPropertyError("Property " + std::string(name) + " does not exist");
  return p;
}

// Must not return: the setters call the accessor right after this check, and that accessor is
// empty when this is called.
[[noreturn]] void ReadOnly(const TPropInfo* prop) {
  throw EPropertyError("Property " + prop->Name + " is read-only");
}

// Class properties count as ordinal because GetOrdProp and SetOrdProp carry the object pointer as
// an integer. Strings, floats and methods do not fit and have their own accessors.
bool IsOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkSet || k == tkClass;
}

} // namespace

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name) {
  return instance ? instance->ClassType()->FindProp(name) : nullptr;
}

const TPropInfo* GetPropInfo(TClass cls, std::string_view name) { return cls ? cls->FindProp(name) : nullptr; }

bool IsPublishedProp(const TObject* instance, std::string_view name) { return GetPropInfo(instance, name) != nullptr; }

TTypeKind PropType(const TObject* instance, std::string_view name) {
  const TPropInfo* p = GetPropInfo(instance, name);
  return p ? p->Kind() : tkUnknown;
}

// A missing property gives false, not an exception, so this can be asked of an object of any
// class.
bool IsPropOfTypeName(const TObject* instance, std::string_view name, std::string_view typeName) {
  const TPropInfo* p = GetPropInfo(instance, name);
  return p && vcl_detail::SameName(p->TypeName(), typeName);
}

std::vector<const TPropInfo*> GetPropList(const TObject* instance) {
  return instance ? instance->ClassType()->PropList() : std::vector<const TPropInfo*>{};
}

// ---- ordinal ------------------------------------------------------------------

long long GetOrdProp(const TObject* instance, const TPropInfo* prop) {
  // The kind is tested before any accessor is touched, so a string or float property reads as 0
  // here.
  if (!instance || !prop || !IsOrdinal(prop->Kind())) return 0;
  // Class properties keep their getter in GetObject, not GetOrd, so they need their own branch. A
  // null object reads as 0, the same as a property without a getter.
  if (prop->Kind() == tkClass)
    return prop->GetObject ? static_cast<long long>(reinterpret_cast<std::intptr_t>(prop->GetObject(*instance))) : 0;
  return prop->GetOrd ? prop->GetOrd(*instance) : 0;
}

void SetOrdProp(TObject* instance, const TPropInfo* prop, long long value) {
  // The kind check comes before the read-only check: writing an ordinal to a read-only string
  // property is ignored, while writing one to a read-only integer property raises.
  if (!instance || !prop || !IsOrdinal(prop->Kind())) return;
  if (prop->Kind() == tkClass) {
    if (!prop->SetObject) ReadOnly(prop);
    // The value must be an address obtained from a TObject pointer, such as GetOrdProp returns,
    // since nothing checks it before the cast. Zero assigns null.
    prop->SetObject(*instance, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value)));
    return;
  }
  if (!prop->SetOrd) ReadOnly(prop);
  prop->SetOrd(*instance, value);
}

long long GetOrdProp(const TObject* instance, std::string_view name) { return GetOrdProp(instance, Require(instance, name)); }
void SetOrdProp(TObject* instance, std::string_view name, long long value) {
  SetOrdProp(instance, Require(instance, name), value);
}

// ---- string ---------------------------------------------------------------------

AnsiString GetStrProp(const TObject* instance, const TPropInfo* prop) {
  // Reading is more lenient than writing: a property without a getter gives an empty string, while
  // one without a setter raises in SetStrProp. The float, object and method pairs follow the same
  // pattern.
  if (!instance || !prop || prop->Kind() != tkString || !prop->GetStr) return {};
  return prop->GetStr(*instance);
}

void SetStrProp(TObject* instance, const TPropInfo* prop, const AnsiString& value) {
  if (!instance || !prop || prop->Kind() != tkString) return;
  if (!prop->SetStr) ReadOnly(prop);
  prop->SetStr(*instance, value);
}

AnsiString GetStrProp(const TObject* instance, std::string_view name) { return GetStrProp(instance, Require(instance, name)); }
void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value) {
  SetStrProp(instance, Require(instance, name), value);
}

// ---- float ------------------------------------------------------------------------

double GetFloatProp(const TObject* instance, const TPropInfo* prop) {
  if (!instance || !prop || prop->Kind() != tkFloat || !prop->GetFloat) return 0;
  return prop->GetFloat(*instance);
}

void SetFloatProp(TObject* instance, const TPropInfo* prop, double value) {
  if (!instance || !prop || prop->Kind() != tkFloat) return;
  if (!prop->SetFloat) ReadOnly(prop);
  prop->SetFloat(*instance, value);
}

double GetFloatProp(const TObject* instance, std::string_view name) { return GetFloatProp(instance, Require(instance, name)); }
void SetFloatProp(TObject* instance, std::string_view name, double value) {
  SetFloatProp(instance, Require(instance, name), value);
}

// ---- object -----------------------------------------------------------------------

TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop) {
  if (!instance || !prop || prop->Kind() != tkClass || !prop->GetObject) return nullptr;
  return prop->GetObject(*instance);
}

void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value) {
  if (!instance || !prop || prop->Kind() != tkClass) return;
  if (!prop->SetObject) ReadOnly(prop);
  prop->SetObject(*instance, value);
}

TObject* GetObjectProp(const TObject* instance, std::string_view name) {
  return GetObjectProp(instance, Require(instance, name));
}
void SetObjectProp(TObject* instance, std::string_view name, TObject* value) {
  SetObjectProp(instance, Require(instance, name), value);
}

// ---- method -----------------------------------------------------------------------

TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop) {
  // The empty result is a value-initialised TMethod, which GetPropText then turns into an empty
  // name.
  if (!instance || !prop || prop->Kind() != tkMethod || !prop->GetMethod) return {};
  return prop->GetMethod(*instance);
}

void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value) {
  if (!instance || !prop || prop->Kind() != tkMethod) return;
  if (!prop->SetMethod) ReadOnly(prop);
  prop->SetMethod(*instance, value);
}

TMethod GetMethodProp(const TObject* instance, std::string_view name) {
  return GetMethodProp(instance, Require(instance, name));
}
void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value) {
  SetMethodProp(instance, Require(instance, name), value);
}

// ---- names ------------------------------------------------------------------------

std::string GetEnumProp(const TObject* instance, std::string_view name) {
  const TPropInfo* p = Require(instance, name);
  // The descriptor already found is reused, so the name is looked up once. Its PropType supplies
  // the names for the ordinal.
  return GetEnumName(p->PropType, static_cast<int>(GetOrdProp(instance, p)));
}

// The name is converted before the write, so an unknown name raises and leaves the property as it
// was. It is also reported ahead of a read-only property, which is detected only in SetOrdProp.
void SetEnumProp(TObject* instance, std::string_view name, std::string_view value) {
  const TPropInfo* p = Require(instance, name);
  int v = GetEnumValue(p->PropType, vcl_detail::TrimView(value));
  // A negative result from GetEnumValue means that no name matched, so ordinals written through
  // here are zero or higher.
  if (v < 0) throw EPropertyConvertError("Invalid enumeration name: " + std::string(value));
  SetOrdProp(instance, p, v);
}

std::string GetSetProp(const TObject* instance, std::string_view name, bool brackets) {
  const TPropInfo* p = Require(instance, name);
  return SetToString(p->PropType, GetOrdProp(instance, p), brackets);
}

void SetSetProp(TObject* instance, std::string_view name, std::string_view value) {
  const TPropInfo* p = Require(instance, name);
  // StringToSet runs first and yields the whole set as bits, so the write replaces the old set and
  // does not add to it.
  SetOrdProp(instance, p, StringToSet(p->PropType, value));
}

// ---- text form -------------------------------------------------------------------

namespace {

// std::to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1" and 2.0 becomes "2".
std::string FloatText(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

// Accepts a number only when it fills the whole trimmed text: " 1.5 " gives 1.5, but "1.5x" and
// "1,5" fail because parsing stops before the end. A value out of range for a double fails through
// ec.
bool ParseFloat(std::string_view s, double& v) {
  s = vcl_detail::TrimView(s);
  // std::from_chars takes a leading minus but not a plus, so the plus is dropped first. A lone "+"
  // is then empty and is refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

[[noreturn]] void BadText(const TPropInfo* prop, std::string_view text) {
  throw EPropertyConvertError("Invalid property value '" + std::string(text) + "' for " + prop->Name);
}

} // namespace

std::string GetPropText(const TObject* instance, const TPropInfo* prop) {
  if (!instance || !prop) return {};
  switch (prop->Kind()) {
    case tkInteger: {
      long long v = GetOrdProp(instance, prop);
      std::string ident;
      // The identifier hook is optional and may decline a value; in both cases the number is
      // written in decimal.
      if (prop->PropType->Idents.IntToIdent && prop->PropType->Idents.IntToIdent(v, ident)) return ident;
      return std::to_string(v);
    }
    // The character is written raw, even for ordinal 0, which gives a one-character string and not
    // an empty one. The "#n" form is only read, in SetPropText.
    case tkChar: return std::string(1, static_cast<char>(GetOrdProp(instance, prop)));
    case tkEnumeration: return GetEnumName(prop->PropType, static_cast<int>(GetOrdProp(instance, prop)));
    case tkSet: return SetToString(prop->PropType, GetOrdProp(instance, prop));
    case tkFloat: return FloatText(GetFloatProp(instance, prop));
    case tkString: return GetStrProp(instance, prop);
    case tkClass: {
      // Only components have a name to write, so an object of another class gives the same empty
      // text as null.
      const auto* c = dynamic_cast<const TComponent*>(GetObjectProp(instance, prop));
      return c ? c->Name() : std::string();
    }
    case tkMethod: {
      TMethod m = GetMethodProp(instance, prop);
      // Data is untyped, so this cast relies on it holding the address of a TObject. The handler's
      // name is then looked up on that target, which may be a different object from instance.
      const auto* target = static_cast<const TObject*>(m.Data);
      return (m.Code && target) ? target->MethodName(m.Code) : std::string();
    }
    case tkUnknown: break;
  }
  return {};
}

// In each case the text is converted before the setter is called, so a refused text leaves the
// property unchanged.
void SetPropText(TObject* instance, const TPropInfo* prop, std::string_view text) {
  if (!instance || !prop) return;
  switch (prop->Kind()) {
    case tkInteger: {
      long long v = 0;
      std::string_view t = vcl_detail::TrimView(text);
      // Identifiers are tried before numbers, and a text that is no identifier falls through to
      // ParseInt.
      if (prop->PropType->Idents.IdentToInt && prop->PropType->Idents.IdentToInt(t, v)) {
        SetOrdProp(instance, prop, v);
        return;
      }
      if (!vcl_detail::ParseInt(t, v)) BadText(prop, text);
      SetOrdProp(instance, prop, v);
      return;
    }
    // The text is not trimmed here, because a single blank is a valid value. A lone "#" is the
    // character itself, while "#65" gives 65, the letter A. The cast to unsigned char keeps high
    // bytes positive: byte 0xE9 gives 233, not -23.
    case tkChar: {
      long long v = 0;
      if (text.size() == 1)
        v = static_cast<unsigned char>(text[0]);
      else if (text.size() > 1 && text[0] == '#' && vcl_detail::ParseInt(text.substr(1), v))
        ;
      else
        BadText(prop, text);
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkEnumeration: {
      int v = GetEnumValue(prop->PropType, vcl_detail::TrimView(text));
      if (v < 0) BadText(prop, text);
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkSet: SetOrdProp(instance, prop, StringToSet(prop->PropType, text)); return;
    case tkFloat: {
      double v = 0;
      if (!ParseFloat(text, v)) BadText(prop, text);
      SetFloatProp(instance, prop, v);
      return;
    }
    // Strings are stored untrimmed, since surrounding blanks belong to the value.
    case tkString: SetStrProp(instance, prop, AnsiString(text)); return;
    case tkClass:
    case tkMethod:
    // These kinds raise for every text, even an empty one, so a caller copying properties through
    // GetPropText must leave them out.
    case tkUnknown: BadText(prop, text);
  }
}

} // namespace kq
