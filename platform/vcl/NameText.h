#pragma once
// Internal helpers of the component model: names and identifiers are ASCII
// and compared case-blind, as the platform compares them.
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace kq::vcl_detail {

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

inline std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Decimal or $hex with an optional sign, surrounding blanks allowed.
inline bool ParseInt(std::string_view s, long long& value) {
  s = TrimView(s);
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  unsigned long long u = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  // Hex is the bit pattern; decimal stays within the signed range.
  constexpr unsigned long long kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (base == 10 && u > kMax + (neg ? 1 : 0)) return false;
  value = static_cast<long long>(neg ? 0 - u : u);
  return true;
}

} // namespace kq::vcl_detail
