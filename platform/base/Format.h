#pragma once
// The platform's Format: message texts are built by it, never by printf, so
// a text that reaches a format (a host or file text, a "%" in an argument)
// can neither read past the arguments nor be taken for a specifier.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

// One argument: an integer, a double or an 8-bit string. Integers of up to
// 32 bits keep the platform's 32-bit hexadecimal and unsigned forms (-1 is
// FFFFFFFF); wider ones are 64-bit. A char is a one-byte string.
class KQ_API FormatArg {
public:
  enum class Kind { Int32, Int64, Double, String };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T value)
      : kind_(std::is_signed_v<T> ? (sizeof(T) <= 4 ? Kind::Int32 : Kind::Int64)
                                  : (sizeof(T) < 4 ? Kind::Int32 : Kind::Int64)),
        integer_(static_cast<std::int64_t>(value)) {}
  template <std::floating_point T>
  FormatArg(T value) : kind_(Kind::Double), double_(static_cast<double>(value)) {}
  FormatArg(char c) : kind_(Kind::String), text_(1, c) {}
  FormatArg(const char* text) : kind_(Kind::String), text_(text ? text : "") {}
  FormatArg(std::string_view text) : kind_(Kind::String), text_(text) {}
  FormatArg(const AnsiString& text) : kind_(Kind::String), text_(text) {}
  FormatArg(AnsiString&& text) : kind_(Kind::String), text_(std::move(text)) {}
  // A pointer or a bool would silently become something else.
  FormatArg(bool) = delete;
  FormatArg(const void*) = delete;

  Kind kind() const noexcept { return kind_; }
  bool isInteger() const noexcept { return kind_ == Kind::Int32 || kind_ == Kind::Int64; }
  std::int64_t integer() const noexcept { return integer_; }
  double floating() const noexcept { return double_; }
  const AnsiString& text() const noexcept { return text_; }

private:
  Kind kind_;
  std::int64_t integer_ = 0;
  double double_ = 0;
  AnsiString text_;
};

// "%" [index ":"] ["-"] [width] ["." precision] type, where width and
// precision may be "*" (taken from the next argument) and type is one of
//   d u x   integers (precision = at least that many digits, zero-filled;
//           x is upper-case hexadecimal)
//   f e g   doubles (fixed, default 2 decimals; scientific, default 15
//   n m     digits; general, default 15 digits: plain unless more digits
//           than that lie before the point or more than 3 zeros after it;
//           f with ThousandSeparator; money, default CurrencyDecimals, in
//           the CurrencyFormat or NegCurrFormat pattern with
//           CurrencyString), written with the process DecimalSeparator
//   s       strings (precision = at most that many bytes)
// and "%%" is a "%". An index moves the argument position for what follows.
// A missing argument, one of the wrong kind or a malformed specifier raises
// EConvertError "Format '<format>' invalid or incompatible with argument".
KQ_API AnsiString Format(std::string_view format, std::span<const FormatArg> args);
KQ_API AnsiString Format(std::string_view format, std::initializer_list<FormatArg> args);

} // namespace kq
