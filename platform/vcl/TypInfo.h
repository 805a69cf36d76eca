#pragma once
// Published properties by name: lookup, typed get and set, and the text
// form the loader, the language reader and the scheme restore share.
//
// Names are matched case-blind, the most-derived declaration first. The
// by-name accessors raise EPropertyError "Property X does not exist" for a
// missing property; the PropInfo forms read a property of another kind as
// empty (0, "", nullptr, an empty method) and ignore a write to it, as the
// platform's routines do. Writing a read-only property raises EPropertyError.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Classes.h"

namespace kq {

KQ_API const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name);
KQ_API const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
KQ_API bool IsPublishedProp(const TObject* instance, std::string_view name);
// tkUnknown for a missing property.
KQ_API TTypeKind PropType(const TObject* instance, std::string_view name);
// True when the property's declared type name equals typeName, case-blind.
KQ_API bool IsPropOfTypeName(const TObject* instance, std::string_view name, std::string_view typeName);
KQ_API std::vector<const TPropInfo*> GetPropList(const TObject* instance);

// Ordinal kinds: integers, chars, enumerations, sets (their bits) and class
// properties (the object's address).
KQ_API long long GetOrdProp(const TObject* instance, const TPropInfo* prop);
KQ_API void SetOrdProp(TObject* instance, const TPropInfo* prop, long long value);
KQ_API long long GetOrdProp(const TObject* instance, std::string_view name);
KQ_API void SetOrdProp(TObject* instance, std::string_view name, long long value);

KQ_API AnsiString GetStrProp(const TObject* instance, const TPropInfo* prop);
KQ_API void SetStrProp(TObject* instance, const TPropInfo* prop, const AnsiString& value);
KQ_API AnsiString GetStrProp(const TObject* instance, std::string_view name);
KQ_API void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value);

KQ_API double GetFloatProp(const TObject* instance, const TPropInfo* prop);
KQ_API void SetFloatProp(TObject* instance, const TPropInfo* prop, double value);
KQ_API double GetFloatProp(const TObject* instance, std::string_view name);
KQ_API void SetFloatProp(TObject* instance, std::string_view name, double value);

KQ_API TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop);
KQ_API void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
KQ_API TObject* GetObjectProp(const TObject* instance, std::string_view name);
KQ_API void SetObjectProp(TObject* instance, std::string_view name, TObject* value);

KQ_API TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop);
KQ_API void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value);
KQ_API TMethod GetMethodProp(const TObject* instance, std::string_view name);
KQ_API void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value);

// Enumeration and set properties through names.
KQ_API std::string GetEnumProp(const TObject* instance, std::string_view name);
KQ_API void SetEnumProp(TObject* instance, std::string_view name, std::string_view value);
KQ_API std::string GetSetProp(const TObject* instance, std::string_view name, bool brackets = true);
KQ_API void SetSetProp(TObject* instance, std::string_view name, std::string_view value);

// The text form of a property value: numbers in decimal ("." for floats),
// enumerations by name, sets as "[a,b]", identifiers of integer types that
// have them (clRed), strings as they are, a method as the name of its
// published handler on the object that holds it, an object as its
// component name (or "" for none).
KQ_API std::string GetPropText(const TObject* instance, const TPropInfo* prop);
// Sets a property from its text form: enumeration names and set elements
// are trimmed and matched case-blind, integers take their identifiers or a
// decimal or $hex number, chars a single character or "#n". Raises
// EPropertyConvertError for a text the type does not take. Class and method
// properties are not set from text here (the loader resolves them).
KQ_API void SetPropText(TObject* instance, const TPropInfo* prop, std::string_view text);

} // namespace kq
