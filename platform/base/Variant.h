#pragma once
// The OLE variant. Value semantics: a copy is independent of its source
// (arrays are shared until one side writes). Inside an array every string is
// an OLE string: an 8-bit string put into an element is widened with the
// ANSI code page on the way in, as OLE does.
//
// Conversions are strict (As*, VarAsType): Null raises EVariantError, a
// text that does not read as the wanted number raises EConvertError, Empty
// reads as 0, False or "". VarToStr is the lenient one: Null gives "".
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

class IDispatchObject;  // platform/com/Automation.h
using DispatchPtr = std::shared_ptr<IDispatchObject>;

// VarType codes as OLE numbers them.
using TVarType = std::uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

namespace detail {
struct VarArrayData;
struct VariantAccess;
}

class KQ_API Variant {
public:
  Variant() noexcept;  // Empty (Unassigned)
  Variant(bool value);
  Variant(short value);           // varSmallint
  Variant(unsigned char value);   // varByte
  Variant(int value);             // varInteger
  Variant(long value);            // varInt64 (64-bit here)
  Variant(long long value);       // varInt64
  Variant(float value);           // varSingle
  Variant(double value);          // varDouble
  Variant(const char* text);      // varString (bytes in the ANSI code page)
  Variant(AnsiString text);       // varString
  Variant(const char16_t* text);  // varOleStr
  Variant(WideString text);       // varOleStr
  Variant(DispatchPtr object);    // varDispatch
  template <class T>
    requires std::is_convertible_v<T*, IDispatchObject*>
  Variant(std::shared_ptr<T> object) : Variant(DispatchPtr(std::move(object))) {}

  Variant(const Variant&);
  Variant(Variant&&) noexcept;
  Variant& operator=(const Variant&);
  Variant& operator=(Variant&&) noexcept;
  ~Variant();

  // The VarType code; an array answers varArray | varVariant.
  TVarType Type() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == varEmpty; }
  bool IsNull() const noexcept { return type_ == varNull; }
  bool IsArray() const noexcept { return (type_ & varArray) != 0; }
  bool IsDispatch() const noexcept { return type_ == varDispatch; }

  // Strict conversions. Numbers round half to even where the target is an
  // integer; Boolean reads as -1/0; a date reads as its day number.
  int AsInteger() const;
  long long AsInt64() const;
  double AsDouble() const;
  // True is -1 as a number, "True" as a text; a text reads "true"/"false"
  // (any letter case) or a number (non-zero is true).
  bool AsBoolean() const;
  // Numbers as IntToStr/FloatToStr write them, a date as DateTimeToStr; an
  // OLE string is narrowed with the ANSI code page.
  AnsiString AsAnsiString() const;
  // An 8-bit string is widened with the ANSI code page.
  WideString AsWideString() const;
  // Days since 1899-12-30, the time as the fraction; a text reads as
  // StrToDate reads it.
  double AsDateTime() const;
  // The currency value scaled by 10000.
  long long AsCurrency() const;
  // Empty answers nullptr.
  DispatchPtr AsDispatch() const;

  // Array elements, one index per dimension. Reading gives a copy.
  Variant GetElement(std::initializer_list<int> indices) const;
  Variant GetElement(std::span<const int> indices) const;
  void PutElement(std::initializer_list<int> indices, Variant value);
  void PutElement(std::span<const int> indices, Variant value);
  // 1-D read.
  Variant operator[](int index) const;

private:
  friend struct detail::VariantAccess;
  using Array = std::shared_ptr<detail::VarArrayData>;
  using Payload =
      std::variant<std::monostate, long long, double, AnsiString, WideString, DispatchPtr, Array>;

  Variant(TVarType type, Payload payload);
  detail::VarArrayData& MutableArray();
  const detail::VarArrayData& ConstArray() const;

  TVarType type_ = varEmpty;
  Payload data_;
};

// Same kind and value; arrays element by element; objects by identity.
KQ_API bool operator==(const Variant& a, const Variant& b);
// Debug text for test messages: the kind and the value.
KQ_API std::ostream& operator<<(std::ostream& out, const Variant& v);

KQ_API Variant Null();
KQ_API Variant Unassigned();
KQ_API Variant VarFromDateTime(double dateTime);
// Rounded to four decimals.
KQ_API Variant VarFromCurrency(double value);
KQ_API Variant VarFromCurrencyScaled(long long scaledBy10000);

KQ_API TVarType VarType(const Variant& v);
KQ_API bool VarIsNull(const Variant& v);
KQ_API bool VarIsEmpty(const Variant& v);
KQ_API bool VarIsArray(const Variant& v);
// Null gives ""; otherwise the strict text (arrays and objects raise).
KQ_API AnsiString VarToStr(const Variant& v);
KQ_API Variant VarAsType(const Variant& v, TVarType type);

// Arrays of variants: bounds are pairs {low, high} per dimension; the only
// element type is varVariant. Elements start Empty.
KQ_API Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType = varVariant);
KQ_API Variant VarArrayCreate(std::span<const int> bounds, TVarType elementType = varVariant);
// A 1-D array 0..n-1 of the values.
KQ_API Variant VarArrayOf(std::initializer_list<Variant> values);
KQ_API Variant VarArrayOf(std::span<const Variant> values);
// 0 for a variant that is not an array.
KQ_API int VarArrayDimCount(const Variant& v);
// Dimensions count from 1.
KQ_API int VarArrayLowBound(const Variant& v, int dim);
KQ_API int VarArrayHighBound(const Variant& v, int dim);
// New high bound of the last dimension; the contents stay, new elements
// are Empty.
KQ_API void VarArrayRedim(Variant& v, int newHighBound);

} // namespace kq
