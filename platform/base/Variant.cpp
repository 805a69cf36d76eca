/*
 * Implements a variant as a type code plus a payload, where several codes share one payload kind:
 * integers, Boolean and scaled currency use long long, while Single, Double and Date use double.
 * The As* methods switch on the code and VarAsType builds its conversions on them, adding range
 * checks for the narrow targets. Arrays sit behind a shared pointer; reads go through ConstArray
 * and writes through MutableArray, which detaches a shared array first. Code and payload must
 * agree, because the std::get calls rely on it.
 */
#include "platform/base/Variant.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"

namespace kq {
namespace detail {

// Elements are kept in OLE order: the first dimension varies fastest, so
// growing the last dimension only appends.
struct VarArrayData {
  // A count of 0 is allowed and makes a dimension with no valid index. The high bound is not
  // stored; it is low + count - 1.
  struct Dim {
    int low;
    int count;
  };
  std::vector<Dim> dims;
  // The size equals the product of all the counts; ElementOffset relies on this, as it checks
  // indices against dims and not against items.
  std::vector<Variant> items;
};

// Lets the free functions below reach the private constructor, payload and array accessors without
// each being a friend. Make does not check that the payload suits the type, so the caller must
// pair them correctly.
struct VariantAccess {
  static Variant Make(TVarType type, Variant::Payload payload) {
    return Variant(type, std::move(payload));
  }
  static Variant MakeArray(std::shared_ptr<VarArrayData> data) {
    return Variant(varArray | varVariant,
                   Variant::Payload(std::in_place_type<Variant::Array>, std::move(data)));
  }
  static const VarArrayData& Array(const Variant& v) { return v.ConstArray(); }
  static VarArrayData& MutableArray(Variant& v) { return v.MutableArray(); }
  static const Variant::Payload& Data(const Variant& v) { return v.data_; }
};

} // namespace detail

namespace {

using detail::VarArrayData;
using detail::VariantAccess;

// An unsuitable kind or a number out of range raises EVariantError through here, while unreadable
// text raises EConvertError through TextError.
[[noreturn]] void CastError() { throw EVariantError("Invalid variant type conversion"); }
[[noreturn]] void NotArray() { throw EVariantError("Variant is not an array"); }
[[noreturn]] void BoundsError() { throw EVariantError("Variant array index out of bounds"); }
[[noreturn]] void CreateError() { throw EVariantError("Error creating variant array"); }

[[noreturn]] void TextError(const AnsiString& text, const char* what) {
  throw EConvertError("'" + text + "' is not a valid " + what);
}

long long RoundToInt64(double d) {
  double r = std::nearbyint(d);  // the default mode rounds half to even
  // The upper bound is exclusive because 2^63 is the first double beyond the range; LLONG_MAX
  // itself has no exact double. The negated form also rejects NaN, for which both comparisons are
  // false.
  if (!(r >= -0x1p63 && r < 0x1p63)) CastError();
  return static_cast<long long>(r);
}

// Rounds a currency value to a whole number, half to even, in integer arithmetic so that large
// amounts lose no digits. 25000 (2.5) has an even quotient 2 and stays 2; 35000 (3.5) goes to 4;
// -15000 (-1.5) goes to -2.
long long RoundScaled(long long scaled) {
  long long q = scaled / 10000;
  long long r = scaled % 10000;
  long long ar = r < 0 ? -r : r;
  // The direction comes from scaled, not q, because q is 0 for small negatives: -6000 must give
  // -1.
  if (ar > 5000 || (ar == 5000 && q % 2 != 0)) q += scaled < 0 ? -1 : 1;
  return q;
}

// Four decimals survive, the rest is rounded: 1.23456 becomes 12345.6 and then 12346. Values too
// large for the scaled form raise in RoundToInt64.
long long DoubleToCurrency(double d) { return RoundToInt64(d * 10000.0); }

AnsiString CurrToStr(long long scaled) {
  // Negating in unsigned arithmetic keeps LLONG_MIN defined, since its magnitude does not fit a
  // long long.
  unsigned long long a = scaled < 0 ? 0ULL - static_cast<unsigned long long>(scaled)
                                    : static_cast<unsigned long long>(scaled);
  AnsiString text = scaled < 0 ? "-" : "";
  text += std::to_string(a / 10000);
  unsigned frac = static_cast<unsigned>(a % 10000);
  if (frac != 0) {
    char digits[8];
    // The padding to four digits keeps the place value: -5 gives "-0.0005". Trailing zeros are
    // then dropped, so 15000 gives "1.5"; a non-zero fraction guarantees that the trimming stops.
    std::snprintf(digits, sizeof digits, "%04u", frac);
    AnsiString f(digits);
    while (f.back() == '0') f.pop_back();
    text += "." + f;
  }
  return text;
}

// A text reads as a decimal integer with blanks around it allowed: the
// variant rule, stricter than StrToInt's hexadecimal forms.
bool TextToInt64(const AnsiString& text, long long& value) {
  const AnsiString number = Trim(text);
  const size_t sign = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
  // Testing for digits after at most one sign shuts out "$10", "x10", "+-5" and a lone sign, which
  // leaves TryStrToInt64 to judge the range.
  return IsDigits(std::string_view(number).substr(sign)) && TryStrToInt64(number, value);
}

double ParseFloat(const AnsiString& text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) TextError(text, "floating point value");
  return value;
}

// The words are compared before any number is tried, and without trimming, so " true" is not
// accepted as a word and raises. Any non-zero number is true.
bool ParseBool(const AnsiString& text) {
  if (SameText(text, "true")) return true;
  if (SameText(text, "false")) return false;
  double value = 0;
  if (!TryStrToFloat(text, value)) TextError(text, "boolean value");
  return value != 0;
}

void PrintBytes(std::ostream& out, const AnsiString& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  // The unsigned type matters: a negative char would make c >> 4 a negative index into hex.
  // Backslash and quote are written as hex too, so the output stays unambiguous between its
  // quotes.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out << static_cast<char>(c);
    } else {
      out << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
}

} // namespace

Variant::Variant() noexcept = default;
// True is stored as -1, so the integer and floating conversions give the OLE value without a case
// of their own.
Variant::Variant(bool value) : type_(varBoolean), data_(value ? -1LL : 0LL) {}
Variant::Variant(short value) : type_(varSmallint), data_(static_cast<long long>(value)) {}
Variant::Variant(unsigned char value) : type_(varByte), data_(static_cast<long long>(value)) {}
Variant::Variant(int value) : type_(varInteger), data_(static_cast<long long>(value)) {}
Variant::Variant(long value) : type_(varInt64), data_(static_cast<long long>(value)) {}
Variant::Variant(long long value) : type_(varInt64), data_(value) {}
// Widening a float to double is exact; the type code alone remembers that the value was a Single.
Variant::Variant(float value) : type_(varSingle), data_(static_cast<double>(value)) {}
Variant::Variant(double value) : type_(varDouble), data_(value) {}
// A null pointer becomes an empty string, because constructing std::string from null is undefined.
Variant::Variant(const char* text) : type_(varString), data_(AnsiString(text ? text : "")) {}
Variant::Variant(AnsiString text) : type_(varString), data_(std::move(text)) {}
Variant::Variant(const char16_t* text)
    : type_(varOleStr), data_(WideString(text ? text : u"")) {}
Variant::Variant(WideString text) : type_(varOleStr), data_(std::move(text)) {}
Variant::Variant(DispatchPtr object) : type_(varDispatch), data_(std::move(object)) {}
Variant::Variant(TVarType type, Payload payload) : type_(type), data_(std::move(payload)) {}

// Copying an array variant copies just the shared pointer, so it costs the same for any size;
// independence is established later, in MutableArray.
Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::~Variant() = default;

const VarArrayData& Variant::ConstArray() const {
  if (!IsArray()) NotArray();
  return *std::get<Array>(data_);
}

// Copy on write: an array shared with another variant is copied first.
VarArrayData& Variant::MutableArray() {
  if (!IsArray()) NotArray();
  Array& a = std::get<Array>(data_);
  // The copy duplicates dims and items, but nested arrays inside items are again shared and detach
  // when they are written themselves.
  if (a.use_count() != 1) a = std::make_shared<VarArrayData>(*a);
  return *a;
}

long long Variant::AsInt64() const {
  switch (type_) {
    case varEmpty:
      return 0;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
    case varBoolean:
      return std::get<long long>(data_);
    case varCurrency:
      return RoundScaled(std::get<long long>(data_));
    case varSingle:
    case varDouble:
    case varDate:
      return RoundToInt64(std::get<double>(data_));
    case varString:
    case varOleStr: {
      AnsiString text = AsAnsiString();
      long long value = 0;
      if (!TextToInt64(text, value)) TextError(text, "integer value");
      return value;
    }
    // Null, objects and arrays end up here and raise.
    default:
      CastError();
  }
}

int Variant::AsInteger() const {
  // Text is handled apart from AsInt64 so that a number that fits 64 bits but not an int, such as
  // "3000000000", raises the conversion error naming the text instead of the general cast error.
  if (type_ == varString || type_ == varOleStr) {
    AnsiString text = AsAnsiString();
    long long value = 0;
    if (!TextToInt64(text, value) || value < INT_MIN || value > INT_MAX) TextError(text, "integer value");
    return static_cast<int>(value);
  }
  long long value = AsInt64();
  if (value < INT_MIN || value > INT_MAX) CastError();
  return static_cast<int>(value);
}

double Variant::AsDouble() const {
  switch (type_) {
    case varEmpty:
      return 0;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
    case varBoolean:
      return static_cast<double>(std::get<long long>(data_));
    case varCurrency:
      return static_cast<double>(std::get<long long>(data_)) / 10000.0;
    case varSingle:
    case varDouble:
    case varDate:
      return std::get<double>(data_);
    case varString:
    case varOleStr:
      return ParseFloat(AsAnsiString());
    default:
      CastError();
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case varEmpty:
      return false;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
    case varBoolean:
    // Currency can be tested in its scaled form, so 0.0001 (stored as 1) is true, whereas
    // AsInteger would round it to 0.
    case varCurrency:
      return std::get<long long>(data_) != 0;
    case varSingle:
    case varDouble:
    case varDate:
      return std::get<double>(data_) != 0;
    case varString:
    case varOleStr:
      return ParseBool(AsAnsiString());
    default:
      CastError();
  }
}

AnsiString Variant::AsAnsiString() const {
  switch (type_) {
    case varEmpty:
      return {};
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
      return IntToStr(std::get<long long>(data_));
    case varBoolean:
      return std::get<long long>(data_) != 0 ? "True" : "False";
    case varCurrency:
      return CurrToStr(std::get<long long>(data_));
    case varSingle:
    case varDouble:
      return FloatToStr(std::get<double>(data_));
    case varDate:
      return DateTimeToStr(std::get<double>(data_));
    case varString:
      return std::get<AnsiString>(data_);
    case varOleStr:
      return WideToAnsi(std::get<WideString>(data_));
    default:
      CastError();
  }
}

WideString Variant::AsWideString() const {
  // An OLE string is returned directly, as a detour through the ANSI code page could lose
  // characters. Other kinds are formatted as 8-bit text first and then widened.
  if (type_ == varOleStr) return std::get<WideString>(data_);
  return AnsiToWide(AsAnsiString());
}

double Variant::AsDateTime() const {
  // Text must read as a date here; a text such as "1.5", which AsDouble may accept as a number, is
  // not tried as a day number. Other kinds use their numeric value as the day number.
  if (type_ == varString || type_ == varOleStr) {
    AnsiString text = AsAnsiString();
    TDateTime date = 0;
    if (!TryStrToDate(text, date)) TextError(text, "date");
    return date;
  }
  return AsDouble();
}

long long Variant::AsCurrency() const {
  switch (type_) {
    case varEmpty:
      return 0;
    case varCurrency:
      return std::get<long long>(data_);
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
    case varBoolean: {
      long long value = std::get<long long>(data_);
      // Checked before multiplying, since signed overflow is undefined. Whole numbers are scaled
      // as integers and stay exact, where a trip through double could lose low digits above 2^53.
      if (value > LLONG_MAX / 10000 || value < LLONG_MIN / 10000) CastError();
      return value * 10000;
    }
    default:
      // Floating values, dates and text go through double; Null, objects and arrays raise inside
      // AsDouble.
      return DoubleToCurrency(AsDouble());
  }
}

DispatchPtr Variant::AsDispatch() const {
  if (type_ == varDispatch) return std::get<DispatchPtr>(data_);
  if (type_ == varEmpty) return nullptr;
  CastError();
}

namespace {

size_t ElementOffset(const VarArrayData& a, std::span<const int> indices) {
  if (indices.size() != a.dims.size()) BoundsError();
  size_t offset = 0;
  size_t stride = 1;
  for (size_t k = 0; k < indices.size(); ++k) {
    // Subtracting in 64 bits avoids overflow when the index and the low bound lie at opposite ends
    // of the int range.
    long long i = static_cast<long long>(indices[k]) - a.dims[k].low;
    if (i < 0 || i >= a.dims[k].count) BoundsError();
    offset += static_cast<size_t>(i) * stride;
    stride *= static_cast<size_t>(a.dims[k].count);
  }
  return offset;
}

} // namespace

Variant Variant::GetElement(std::span<const int> indices) const {
  const VarArrayData& a = ConstArray();
  return a.items[ElementOffset(a, indices)];
}

Variant Variant::GetElement(std::initializer_list<int> indices) const {
  return GetElement(std::span<const int>(indices.begin(), indices.size()));
}

void Variant::PutElement(std::span<const int> indices, Variant value) {
  // The offset is worked out through the read-only accessor first, so a bad index raises before a
  // shared array is copied. It stays valid after the copy because the dimensions are the same.
  size_t offset = ElementOffset(ConstArray(), indices);
  // OLE arrays carry no 8-bit strings.
  if (value.type_ == varString) value = Variant(AnsiToWide(std::get<AnsiString>(value.data_)));
  // When value is a copy of this very array, the array is shared at this point and gets detached,
  // so an array never comes to contain itself this way.
  MutableArray().items[offset] = std::move(value);
}

void Variant::PutElement(std::initializer_list<int> indices, Variant value) {
  PutElement(std::span<const int>(indices.begin(), indices.size()), std::move(value));
}

Variant Variant::operator[](int index) const { return GetElement({index}); }

// No conversion takes place: Integer 1 and Double 1.0 differ, and so do an 8-bit and an OLE string
// with the same text.
bool operator==(const Variant& a, const Variant& b) {
  if (a.Type() != b.Type()) return false;
  // Arrays need their own branch, as comparing payloads would compare the shared pointers and call
  // equal but separately built arrays different. Comparing items recurses into nested arrays.
  if (a.IsArray()) {
    const VarArrayData& x = VariantAccess::Array(a);
    const VarArrayData& y = VariantAccess::Array(b);
    if (x.dims.size() != y.dims.size()) return false;
    for (size_t k = 0; k < x.dims.size(); ++k)
      if (x.dims[k].low != y.dims[k].low || x.dims[k].count != y.dims[k].count) return false;
    return x.items == y.items;
  }
  return VariantAccess::Data(a) == VariantAccess::Data(b);
}

std::ostream& operator<<(std::ostream& out, const Variant& v) {
  const auto& data = VariantAccess::Data(v);
  auto number = [&](const char* kind) -> std::ostream& {
    if (const auto* i = std::get_if<long long>(&data)) return out << kind << '(' << *i << ')';
    char buf[40];
    // Seventeen significant digits are enough to tell any two different doubles apart.
    std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(data));
    return out << kind << '(' << buf << ')';
  };
  switch (v.Type()) {
    case varEmpty: return out << "Empty";
    case varNull: return out << "Null";
    case varSmallint: return number("Smallint");
    case varInteger: return number("Integer");
    case varSingle: return number("Single");
    case varDouble: return number("Double");
    case varDate: return number("Date");
    case varByte: return number("Byte");
    case varInt64: return number("Int64");
    case varCurrency: return out << "Currency(" << CurrToStr(v.AsCurrency()) << ')';
    case varBoolean: return out << (v.AsBoolean() ? "Boolean(True)" : "Boolean(False)");
    case varDispatch:
      return out << "Dispatch(" << static_cast<const void*>(std::get<DispatchPtr>(data).get())
                 << ')';
    case varString:
      out << "String(\"";
      PrintBytes(out, std::get<AnsiString>(data));
      return out << "\")";
    case varOleStr:
      out << "OleStr(\"";
      // UTF-8 keeps characters that the ANSI code page may lack; bytes outside printable ASCII
      // then show as hex.
      PrintBytes(out, WideToUtf8(std::get<WideString>(data)));
      return out << "\")";
    default:
      break;
  }
  // Array codes are not among the cases, so they arrive here. An array of 1 and Null prints as
  // Array[0..1]{Integer(1), Null}, each element through this same operator.
  const VarArrayData& a = VariantAccess::Array(v);
  out << "Array[";
  for (size_t k = 0; k < a.dims.size(); ++k)
    out << (k ? "," : "") << a.dims[k].low << ".." << a.dims[k].low + a.dims[k].count - 1;
  out << "]{";
  for (size_t i = 0; i < a.items.size(); ++i) out << (i ? ", " : "") << a.items[i];
  return out << '}';
}

Variant Null() { return VariantAccess::Make(varNull, {}); }
Variant Unassigned() { return Variant(); }
Variant VarFromDateTime(double dateTime) { return VariantAccess::Make(varDate, dateTime); }
Variant VarFromCurrency(double value) { return VarFromCurrencyScaled(DoubleToCurrency(value)); }
Variant VarFromCurrencyScaled(long long scaledBy10000) {
  return VariantAccess::Make(varCurrency, scaledBy10000);
}

TVarType VarType(const Variant& v) { return v.Type(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsArray(const Variant& v) { return v.IsArray(); }

// Null is answered here because AsAnsiString would raise for it.
AnsiString VarToStr(const Variant& v) { return v.IsNull() ? AnsiString() : v.AsAnsiString(); }

Variant VarAsType(const Variant& v, TVarType type) {
  // This also lets Null, objects and arrays through when their own type is asked for, which the
  // As* calls below would mostly refuse.
  if (type == v.Type()) return v;
  switch (type) {
    // The targets Empty and Null discard the value without converting it, so no source kind raises
    // for them.
    case varEmpty:
      return Variant();
    case varNull:
      return Null();
    case varVariant:
      return v;
    case varSmallint: {
      // Rounding comes before the range test: 32767.4 becomes 32767 and fits, while 32767.5 rounds
      // to 32768 and raises.
      int value = v.AsInteger();
      if (value < SHRT_MIN || value > SHRT_MAX) CastError();
      return Variant(static_cast<short>(value));
    }
    case varByte: {
      int value = v.AsInteger();
      if (value < 0 || value > UCHAR_MAX) CastError();
      return Variant(static_cast<unsigned char>(value));
    }
    case varInteger:
      return Variant(v.AsInteger());
    case varInt64:
      return Variant(v.AsInt64());
    case varSingle: {
      double value = v.AsDouble();
      // Converting a finite double beyond the float range is undefined, so it raises; infinities
      // and NaN have float forms and pass.
      if (std::isfinite(value) && std::fabs(value) > FLT_MAX) CastError();
      return Variant(static_cast<float>(value));
    }
    case varDouble:
      return Variant(v.AsDouble());
    case varCurrency:
      return VarFromCurrencyScaled(v.AsCurrency());
    case varDate:
      return VarFromDateTime(v.AsDateTime());
    case varBoolean:
      return Variant(v.AsBoolean());
    case varOleStr:
      return Variant(v.AsWideString());
    case varString:
      return Variant(v.AsAnsiString());
    case varDispatch:
      return Variant(v.AsDispatch());
    default:
      CastError();
  }
}

// Bounds of {0, 1, 1, 3} give counts 2 and 3, hence 6 items. A high bound one below the low one
// gives an empty dimension; anything lower raises.
Variant VarArrayCreate(std::span<const int> bounds, TVarType elementType) {
  if (elementType != varVariant || bounds.empty() || bounds.size() % 2 != 0) CreateError();
  auto data = std::make_shared<VarArrayData>();
  long long total = 1;
  for (size_t k = 0; k < bounds.size(); k += 2) {
    long long count = static_cast<long long>(bounds[k + 1]) - bounds[k] + 1;
    if (count < 0 || count > INT_MAX) CreateError();
    total *= count;
    // Testing after each factor keeps the next product within 64 bits, as both operands are then
    // at most INT_MAX.
    if (total > INT_MAX) CreateError();
    data->dims.push_back({bounds[k], static_cast<int>(count)});
  }
  data->items.resize(static_cast<size_t>(total));
  return VariantAccess::MakeArray(std::move(data));
}

Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType) {
  return VarArrayCreate(std::span<const int>(bounds.begin(), bounds.size()), elementType);
}

Variant VarArrayOf(std::span<const Variant> values) {
  // With no values the bounds are {0, -1}, which is a valid empty array.
  Variant result = VarArrayCreate({0, static_cast<int>(values.size()) - 1});
  // Going through PutElement applies the widening of 8-bit strings to each value.
  for (size_t i = 0; i < values.size(); ++i) result.PutElement({static_cast<int>(i)}, values[i]);
  return result;
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  return VarArrayOf(std::span<const Variant>(values.begin(), values.size()));
}

int VarArrayDimCount(const Variant& v) {
  return v.IsArray() ? static_cast<int>(VariantAccess::Array(v).dims.size()) : 0;
}

namespace {
// Turns the 1-based dimension number into its entry. A variant that is not an array raises in
// ConstArray, before dim is looked at.
const VarArrayData::Dim& DimOf(const Variant& v, int dim) {
  const VarArrayData& a = VariantAccess::Array(v);
  if (dim < 1 || dim > static_cast<int>(a.dims.size())) BoundsError();
  return a.dims[static_cast<size_t>(dim - 1)];
}
} // namespace

int VarArrayLowBound(const Variant& v, int dim) { return DimOf(v, dim).low; }

int VarArrayHighBound(const Variant& v, int dim) {
  const auto& d = DimOf(v, dim);
  // In this order a high bound of INT_MAX does not overflow on the way.
  return d.low + (d.count - 1);
}

// The last dimension has the largest stride, so existing elements keep their offsets and resizing
// at the end is enough. Growing 0..1 by 1..3 to a high bound of 4 takes items from 6 to 8;
// shrinking drops the tail.
void VarArrayRedim(Variant& v, int newHighBound) {
  const VarArrayData& current = VariantAccess::Array(v);
  long long count = static_cast<long long>(newHighBound) - current.dims.back().low + 1;
  if (count < 0) BoundsError();
  size_t others = 1;
  for (size_t k = 0; k + 1 < current.dims.size(); ++k)
    others *= static_cast<size_t>(current.dims[k].count);
  // All checks run before MutableArray, so a refused size leaves the variant unchanged and a
  // shared array uncopied.
  if (static_cast<long long>(others) * count > INT_MAX) CreateError();
  VarArrayData& a = VariantAccess::MutableArray(v);
  // Count and items must change together, or ElementOffset would accept indices beyond the items.
  a.dims.back().count = static_cast<int>(count);
  a.items.resize(others * static_cast<size_t>(count));
}

} // namespace kq
