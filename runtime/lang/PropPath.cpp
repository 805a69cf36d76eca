// Property paths: the token routine, the object-property lookup and the
// by-path setter the language reader and the base form share.
#include <string>

#include "platform/base/Strings.h"
#include "platform/vcl/TypInfo.h"
#include "runtime/lang/LanguageController.h"

namespace kqr {

// Each turn looks for Delim in what is left, and a piece that is not the wanted one is dropped
// together with its delimiter. For S = "a;b" and N = 2, the first turn leaves "b", and the second
// finds no delimiter and returns that rest. An empty Delim splits nothing, so S itself is piece 1.
AnsiString GetToken(const AnsiString& S, const AnsiString& Delim, int N) {
  if (N < 1 || Delim.empty()) return N == 1 && Delim.empty() ? S : AnsiString();
  std::string_view rest = S;
  for (int piece = 1;; ++piece) {
    const int p = kq::AnsiPos(Delim, rest);
    // This test must come before the one for a missing delimiter, since the last piece has none
    // after it.
    if (piece == N) return AnsiString(p > 0 ? rest.substr(0, static_cast<size_t>(p - 1)) : rest);
    if (p <= 0) return {};
    rest.remove_prefix(static_cast<size_t>(p - 1) + Delim.size());
  }
}

AnsiString GetAttributeText(const XmlNode& Node) {
  return Node && Node.NodeType() == XmlNodeType::Attribute ? Node.Text() : AnsiString();
}

kq::TObject* GetClassProp(const kq::TObject* Obj, std::string_view Name) {
  const kq::TPropInfo* p = Obj ? kq::GetPropInfo(Obj, Name) : nullptr;
  // The kind is checked before the read, so a missing property and one of another kind both give
  // null.
  return p && p->Kind() == kq::tkClass ? kq::GetObjectProp(Obj, p) : nullptr;
}

namespace {

bool IsIntegerVariant(const Variant& v) {
  switch (v.Type()) {
    case kq::varSmallint:
    case kq::varInteger:
    case kq::varByte:
    case kq::varInt64: return true;
    default: return false;
  }
}

bool IsStringVariant(const Variant& v) { return v.Type() == kq::varString || v.Type() == kq::varOleStr; }

// The platform's by-name setter: a text is converted to the property's
// type, a number or Boolean goes in as its value.
void SetPropValue(kq::TObject* obj, const kq::TPropInfo* prop, const Variant& value) {
  switch (prop->Kind()) {
    case kq::tkInteger:
    case kq::tkChar:
    case kq::tkEnumeration:
    case kq::tkSet:
      if (IsStringVariant(value)) {
        kq::SetPropText(obj, prop, kq::VarToStr(value));
      } else if (value.Type() == kq::varBoolean) {
        kq::SetOrdProp(obj, prop, value.AsBoolean() ? 1 : 0);
      } else {
        kq::SetOrdProp(obj, prop, value.AsInt64());
      }
      return;
    case kq::tkFloat:
      if (IsStringVariant(value))
        kq::SetPropText(obj, prop, kq::VarToStr(value));
      else
        kq::SetFloatProp(obj, prop, value.AsDouble());
      return;
    case kq::tkString: kq::SetStrProp(obj, prop, kq::VarToStr(value)); return;
    case kq::tkClass:
    case kq::tkMethod:
    case kq::tkUnknown: break;
  }
  // Reached for object, event and unknown kinds, so a path ending at an object property, such as
  // "Font" alone, raises.
  throw kq::EPropertyError("Invalid property type: " + prop->Name);
}

} // namespace

void SetPropPath(kq::TObject* Obj, std::string_view Path, const Variant& Value) {
  if (!Obj) throw kq::EPropertyError("No object for property " + std::string(Path));
  const size_t dot = Path.find('.');
  if (dot != std::string_view::npos) {
    // "Font.Name" fetches the Font object and recurses with "Name". A null inner object raises at
    // the top of that next call.
    kq::TObject* inner = kq::GetObjectProp(Obj, Path.substr(0, dot));
    SetPropPath(inner, Path.substr(dot + 1), Value);
    return;
  }
  const kq::TPropInfo* prop = kq::GetPropInfo(Obj, Path);
  if (!prop) return;
  const kq::TTypeInfo* type = prop->PropType;
  // Integer types with named constants try the name first. A text that is no such name falls
  // through to the general setter.
  if (prop->Kind() == kq::tkInteger && type->Idents.IdentToInt) {
    long long mapped = 0;
    if (type->Idents.IdentToInt(kq::VarToStr(Value), mapped)) {
      kq::SetOrdProp(Obj, prop, mapped);
      return;
    }
  }
  // Integers pass through as ordinals, while other values become trimmed text, so a padded "
  // taCenter " still matches. Booleans take this way too, so SetPropValue's Boolean branch serves
  // only integer and character properties.
  if ((prop->Kind() == kq::tkEnumeration || prop->Kind() == kq::tkSet) && !IsIntegerVariant(Value)) {
    SetPropValue(Obj, prop, Variant(kq::Trim(kq::VarToStr(Value))));
    return;
  }
  SetPropValue(Obj, prop, Value);
}

bool TrySetPropPath(kq::TObject* Obj, std::string_view Path, const Variant& Value) {
  try {
    SetPropPath(Obj, Path, Value);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace kqr
