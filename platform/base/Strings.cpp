/*
 * Handles byte strings in the ANSI code page: trimming, search and slicing with positions counted
 * from 1, case mapping, and conversion between text and numbers. The plain case functions change
 * ASCII letters only, while the Ansi ones also change accented letters in code pages that have a
 * CaseTable. GetACP is asked at each call that depends on the code page, so no result is tied to
 * an earlier one. The Try functions report bad text by returning false, and StrToInt and
 * StrToFloat turn that into an exception.
 */
#include "platform/base/Strings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include <unicode/uchar.h>

#include <array>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"

namespace kq {
namespace {

// Control characters count as blanks too. Without the cast, bytes from 0x80 up could be negative
// and pass as blanks.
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
    // A trail byte can equal an ASCII letter: in 936 the pair 0x81 0x61 ends in the byte of "a",
    // and mapping it would make another character. A lead byte at the very end simply ends the
    // loop.
    if (IsLeadByte(acp, b))
      ++i;
    else
      out[i] = map(out[i]);
  }
  return out;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A byte of a single-byte code page and its partner in the other case, when
// the code page holds one (the partner of y with diaeresis in 1252 is 0x9F;
// the micro sign has none).
struct CaseTable {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};

  explicit CaseTable(unsigned codePage) {
    for (int b = 0; b < 256; ++b) {
      // Each byte starts as its own partner, so the continue below leaves it unchanged.
      upper[static_cast<size_t>(b)] = lower[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
      const std::string byte(1, static_cast<char>(b));
      const WideString wide = MultiByteToWide(codePage, byte);
      // A high byte that decodes to a question mark is skipped, since its partner would be the
      // question mark itself and changing case would destroy the byte.
      if (wide.size() != 1 || (b >= 0x80 && wide[0] == u'?')) continue;
      upper[static_cast<size_t>(b)] = partner(codePage, b, u_toupper(wide[0]));
      lower[static_cast<size_t>(b)] = partner(codePage, b, u_tolower(wide[0]));
    }
  }

  static unsigned char partner(unsigned codePage, int b, UChar32 mapped) {
    if (mapped < 0 || mapped > 0xFFFF) return static_cast<unsigned char>(b);
    const AnsiString back = WideToMultiByte(codePage, std::u16string(1, static_cast<char16_t>(mapped)));
    // The conversion back may settle for a similar character or a substitute. A partner counts
    // only when its byte decodes to exactly the mapped character; otherwise the byte stays as it
    // is.
    if (back.size() != 1 || MultiByteToWide(codePage, back) != std::u16string(1, static_cast<char16_t>(mapped)))
      return static_cast<unsigned char>(b);
    return static_cast<unsigned char>(back[0]);
  }

  // Both tables are built on the first call and shared from then on. For other code pages nullptr
  // sends mapCase to the ASCII walk, which respects lead bytes.
  static const CaseTable* of(unsigned codePage) {
    static const CaseTable latin(CP_LATIN1);
    static const CaseTable oem(CP_OEM_US);
    if (codePage == CP_LATIN1) return &latin;
    if (codePage == CP_OEM_US) return &oem;
    return nullptr;
  }
};

AnsiString mapCase(std::string_view s, bool toUpper) {
  const CaseTable* table = CaseTable::of(GetACP());
  if (!table) return mapAscii(s, toUpper ? asciiUpper : asciiLower);
  AnsiString out(s);
  const auto& map = toUpper ? table->upper : table->lower;
  for (char& c : out) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return out;
}

// Digits of the base, as many as there are; false for none or a byte that
// is no digit. Overflow beyond 64 bits is no number.
bool readDigits(std::string_view s, unsigned base, std::uint64_t limit, std::uint64_t& magnitude) {
  if (s.empty()) return false;
  magnitude = 0;
  for (char c : s) {
    unsigned digit = 0;
    if (isDigit(c)) digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    // Tested before multiplying, so the product cannot wrap. With base 10 and limit 2147483647,
    // the magnitude 214748364 accepts 7 as its next digit but refuses 8, because (2147483647 - 8)
    // / 10 is 214748363.
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  return true;
}

// The integer rule of StrToInt for a result of `bits` bits.
bool parseInteger(std::string_view s, int bits, long long& value) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  // Only leading blanks have been skipped: " 12" is a number, while "12 " and "- 12" are refused
  // by readDigits.
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Shifting a 64-bit value by 64 is undefined, so the full width has its own case.
  const std::uint64_t all = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  std::uint64_t magnitude = 0;
  bool hex = false;
  if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
    s.remove_prefix(1);
    hex = true;
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    hex = true;
  }
  if (hex) {
    if (!readDigits(s, 16, all, magnitude)) return false;
    // All the bits: the top one is the sign.
    std::uint64_t bitsValue = negative ? (0 - magnitude) & all : magnitude;
    // Copies the sign bit into the upper bits: at 32 bits "$FFFFFFFF" gives -1, as does "-$1".
    if (bits < 64 && (bitsValue >> (bits - 1)) != 0) bitsValue |= ~all;
    value = static_cast<long long>(bitsValue);
    return true;
  }
  // The negative side reaches one further: at 32 bits "-2147483648" is accepted and "2147483648"
  // is not.
  const std::uint64_t limit = (all >> 1) + (negative ? 1 : 0);
  if (!readDigits(s, 10, limit, magnitude)) return false;
  // Negated while unsigned, because the magnitude of the lowest value has no signed counterpart.
  value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  return true;
}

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
  // The count is compared with what is left instead of being added to the index, so a huge count
  // meaning "the rest" cannot overflow. Copy("abcde", 4, 10) has 2 bytes available and gives "de".
  const long available = length - index + 1;
  return AnsiString(s.substr(static_cast<size_t>(index - 1),
                             static_cast<size_t>(count < available ? count : available)));
}

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  // The answer counts from the start of s, not from the offset: PosEx("b", "abcb", 3) is 4.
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

// Orders by unsigned byte value after ASCII upper-casing, so bytes from 0x80 up come after ASCII.
// When one text begins the other, the shorter comes first. Only the sign of the result has a
// meaning.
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
  // Cannot wrap below zero, as a longer sub has already been turned away.
  const size_t last = s.size() - sub.size();
  for (size_t i = 0; i <= last; ++i) {
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<int>(i + 1);
    // Together with the loop's own step this passes over the trail byte, so a match starts only at
    // a character, whereas PosEx can match from the middle of one.
    if (IsLeadByte(acp, static_cast<unsigned char>(s[i]))) ++i;
  }
  return 0;
}

AnsiString AnsiUpperCase(std::string_view s) { return mapCase(s, true); }
AnsiString AnsiLowerCase(std::string_view s) { return mapCase(s, false); }

bool AnsiSameText(std::string_view a, std::string_view b) {
  // Case mapping keeps the length, so texts of different sizes cannot match and need no
  // conversion.
  return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

bool TryStrToInt64(std::string_view s, long long& value) { return parseInteger(s, 64, value); }

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

bool TryStrToInt(std::string_view s, int& value) {
  long long wide = 0;
  if (!parseInteger(s, 32, wide)) return false;
  // The 32-bit limits were applied while parsing, so the cast loses nothing. On failure the
  // caller's value stays untouched.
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

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings) {
  s = trimmed(s);
  bool negative = false;
  // The sign is taken off here and applied at the end, because from_chars does not accept a plus.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // digits [. digits] | . digits, then an optional exponent; nothing else
  // (from_chars alone would take "inf", "nan" and a prefix of the text).
  size_t i = 0;
  size_t intDigits = 0, fracDigits = 0;
  bool significantSeen = false;
  // It serves only to tell overflow from underflow later: "123.4" gives 3 and "0.05" gives -1.
  long magnitude = 0; // decimal position of the first significant digit
  while (i < s.size() && isDigit(s[i])) {
    if (s[i] != '0') significantSeen = true;
    if (significantSeen) ++magnitude;
    ++intDigits;
    ++i;
  }
  size_t point = std::string_view::npos;
  if (i < s.size() && s[i] == settings.DecimalSeparator) {
    point = i++;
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
  // A lone separator is no number, but "5." and ".5" both are.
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
    // The exponent stops growing once it reaches 100000, so a long run of digits cannot overflow
    // it. The remaining digits are still consumed, and from_chars reads them all from the text.
    for (; i < s.size() && isDigit(s[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (expNegative) exponent = -exponent;
  }
  if (i != s.size()) return false;

  // from_chars knows only '.'.
  AnsiString plain(s);
  // The position found in s also holds in plain, which is a byte-for-byte copy.
  if (point != std::string_view::npos) plain[point] = '.';
  double parsed = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  if (error == std::errc::result_out_of_range) {
    // Too small for a double reads as 0; too large is no number.
    if (magnitude + exponent > 0) return false;
    parsed = 0;
  } else if (error != std::errc() || end != plain.data() + plain.size()) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

bool TryStrToFloat(std::string_view s, double& value) {
  return TryStrToFloat(s, value, processFormatSettings().Snapshot());
}

double StrToFloat(std::string_view s) {
  double value = 0;
  if (!TryStrToFloat(s, value))
    throw EConvertError(quoted(s) + " is not a valid floating point value");
  return value;
}

AnsiString FloatToStr(double value) { return Format("%g", {value}); }

// The single quote stays as it is, so the result suits element text and attribute values in double
// quotes. Text that is already escaped gets escaped again. Going byte by byte does not harm
// double-byte characters in 936 or 950, whose trail bytes start at 0x40, above all four replaced
// characters.
AnsiString XmlEscaped(std::string_view text) {
  AnsiString out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

} // namespace kq
