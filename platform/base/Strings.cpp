#include "platform/base/Strings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"

namespace kq {
namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Walks the text character by character in the ANSI code page: a lead
// byte and the byte after it stay together, whatever that byte is.
template <typename MapAscii>
AnsiString mapAscii(std::string_view s, MapAscii map) {
  const unsigned acp = GetACP();
  AnsiString out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(acp, b))
      ++i;
    else
      out[i] = map(out[i]);
  }
  return out;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

AnsiString quoted(std::string_view s) {
  AnsiString text = "'";
  text.append(s);
  text += '\'';
  return text;
}

} // namespace

AnsiString Copy(std::string_view s, long index, long count) {
  if (index < 1) index = 1;
  const auto length = static_cast<long>(s.size());
  if (count <= 0 || index > length) return {};
  const long available = length - index + 1;
  return AnsiString(s.substr(static_cast<size_t>(index - 1),
                             static_cast<size_t>(count < available ? count : available)));
}

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t at = s.find(sub, static_cast<size_t>(offset - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

AnsiString Trim(std::string_view s) { return AnsiString(trimmed(s)); }

AnsiString TrimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return AnsiString(s);
}

AnsiString TrimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return AnsiString(s);
}

AnsiString UpperCase(std::string_view s) { return mapAscii(s, asciiUpper); }
AnsiString LowerCase(std::string_view s) { return mapAscii(s, asciiLower); }

int CompareText(std::string_view a, std::string_view b) {
  const AnsiString ua = UpperCase(a);
  const AnsiString ub = UpperCase(b);
  const size_t n = ua.size() < ub.size() ? ua.size() : ub.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(ua[i]);
    auto y = static_cast<unsigned char>(ub[i]);
    if (x != y) return x - y;
  }
  return static_cast<int>(ua.size()) - static_cast<int>(ub.size());
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiPos(std::string_view sub, std::string_view s) {
  if (sub.empty() || sub.size() > s.size()) return 0;
  const unsigned acp = GetACP();
  const size_t last = s.size() - sub.size();
  for (size_t i = 0; i <= last; ++i) {
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<int>(i + 1);
    if (IsLeadByte(acp, static_cast<unsigned char>(s[i]))) ++i;
  }
  return 0;
}

AnsiString AnsiUpperCase(std::string_view s) { return UpperCase(s); }
bool AnsiSameText(std::string_view a, std::string_view b) { return SameText(a, b); }

bool TryStrToInt64(std::string_view s, long long& value) {
  s = trimmed(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (char c : s) {
    if (!isDigit(c)) return false;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  return true;
}

bool TryStrToInt(std::string_view s, int& value) {
  long long wide = 0;
  if (!TryStrToInt64(s, wide) || wide < std::numeric_limits<int>::min() ||
      wide > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(wide);
  return true;
}

int StrToInt(std::string_view s) {
  int value = 0;
  if (!TryStrToInt(s, value)) throw EConvertError(quoted(s) + " is not a valid integer value");
  return value;
}

int StrToIntDef(std::string_view s, int fallback) {
  int value = 0;
  return TryStrToInt(s, value) ? value : fallback;
}

AnsiString IntToStr(long long value) { return std::to_string(value); }

bool TryStrToFloat(std::string_view s, double& value) {
  s = trimmed(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // digits [. digits] | . digits, then an optional exponent; nothing else
  // (from_chars alone would take "inf", "nan" and a prefix of the text).
  size_t i = 0;
  size_t intDigits = 0, fracDigits = 0;
  bool significantSeen = false;
  long magnitude = 0; // decimal position of the first significant digit
  while (i < s.size() && isDigit(s[i])) {
    if (s[i] != '0') significantSeen = true;
    if (significantSeen) ++magnitude;
    ++intDigits;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      if (!significantSeen) {
        if (s[i] != '0')
          significantSeen = true;
        else
          --magnitude;
      }
      ++fracDigits;
      ++i;
    }
  }
  if (intDigits + fracDigits == 0) return false;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      ++i;
    }
    if (i == s.size()) return false;
    for (; i < s.size() && isDigit(s[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return false;

  double parsed = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), parsed);
  if (error == std::errc::result_out_of_range) {
    // Too small for a double reads as 0; too large is no number.
    if (magnitude + exponent > 0) return false;
    parsed = 0;
  } else if (error != std::errc() || end != s.data() + s.size()) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

double StrToFloat(std::string_view s) {
  double value = 0;
  if (!TryStrToFloat(s, value))
    throw EConvertError(quoted(s) + " is not a valid floating point value");
  return value;
}

// 15 significant digits; plain notation unless the decimal point would sit
// more than 15 places right or more than 3 zeros left of the digits.
AnsiString FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  if (error != std::errc()) return "0";
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (isDigit(c)) digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::string_view expText = text.substr(e + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  const int point = exponent + 1; // digits before the decimal point

  AnsiString out = negative ? "-" : "";
  if (point > 15 || point < -3) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return out;
}

} // namespace kq
