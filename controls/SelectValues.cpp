/*
 * Turns the texts at the two ends of a range into something that can be put in order. A date text
 * is split at its separator into three whole numbers, which the date type assigns to year, month
 * and day; one caller then encodes them to a day number and the other checks them as a full date.
 * A decimal text is cut into sign, whole digits and fraction digits and compared digit by digit,
 * so its length costs no precision. Nothing is kept between calls.
 */
#include "controls/SelectValues.h"

#include <string_view>

#include "platform/base/DateTime.h"
#include "platform/base/Format.h"

namespace kqr {

namespace {

// Counts matches that do not overlap. The empty sign must leave early: find would match it at the
// same position for ever.
int CountOf(std::string_view text, std::string_view sign) {
  if (sign.empty()) return 0;
  int n = 0;
  for (size_t p = text.find(sign); p != std::string_view::npos; p = text.find(sign, p + sign.size())) ++n;
  return n;
}

// A field as a whole number; -1 reads as no number, as the platform's
// default-taking conversion gives it.
bool ReadField(std::string_view field, int& value) {
  return kq::TryStrToInt(kq::Trim(field), value) && value != -1;
}

// Zero is the state with both digit strings empty, and it is never negative, so equal values have
// equal fields.
struct Decimal {
  bool negative = false;
  std::string whole;     // without leading zeros
  std::string fraction;  // without trailing zeros
};

Decimal ReadDecimal(std::string_view text) {
  const kq::AnsiString t = kq::Trim(text);
  std::string_view s = t;
  Decimal d;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  std::string_view whole = s.substr(0, i);
  std::string_view fraction;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    fraction = s.substr(i + 1, j - i - 1);
    i = j;
  }
  // The whole text must have been used up: "5." and ".5" pass, while "12a" and "." become zero.
  if (i != s.size() || (whole.empty() && fraction.empty())) return Decimal{};
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  d.whole = whole;
  d.fraction = fraction;
  // "-0.00" loses its sign here and so compares equal to "0".
  d.negative = negative && !(whole.empty() && fraction.empty());
  return d;
}

int CompareMagnitude(const Decimal& a, const Decimal& b) {
  // Without leading zeros the longer whole part is the larger one: "100" beats "99" although "9"
  // sorts after "1".
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (int c = a.whole.compare(b.whole)) return c < 0 ? -1 : 1;
  // Fractions line up at the point, so text order is number order: "5" (0.5) is above "45" (0.45),
  // and "4" is below "45".
  if (int c = a.fraction.compare(b.fraction)) return c < 0 ? -1 : 1;
  return 0;
}

} // namespace

namespace {

// Year, month and day of a date text as DateTextValue reads it; false
// when it cannot be read. separators: how often the sign occurs.
bool ReadDateText(const kq::AnsiString& text, TDateType type, const kq::AnsiString& sign,
                  const kq::AnsiString& blankText, int& year, int& month, int& day, int& separators) {
  kq::AnsiString t = kq::Trim(text);
  if (t.empty() || t == kq::Trim(blankText)) return false;
  separators = CountOf(t, sign);
  if (separators != 1 && separators != 2) return false;
  if (separators == 1) {
    switch (type) {
      case dt_YYYYMMDD:
      case dt_YYMMDD:
      case dt_YYYMMDD: t = t + sign + "01"; break;
      // "05/2024" becomes "05/01/2024": two characters of month, then the day, then the separator
      // with the year. This counts on a two-digit month and a one-character separator.
      case dt_MMDDYYYY: t = kq::Copy(t, 1, 2) + sign + "01" + kq::Copy(t, 3, 5); break;
      case dt_DDMMYYYY: t = "01" + sign + t; break;
      case dt_NoneCare: break;
    }
  }
  const size_t first = t.find(sign);
  const size_t second = first == kq::AnsiString::npos ? first : t.find(sign, first + sign.size());
  if (second == kq::AnsiString::npos) return false;
  std::string_view all = t;
  int a = 0, b = 0, c = 0;
  if (!ReadField(all.substr(0, first), a) ||
      !ReadField(all.substr(first + sign.size(), second - first - sign.size()), b) ||
      !ReadField(all.substr(second + sign.size()), c))
    return false;
  switch (type) {
    case dt_YYYYMMDD: year = a, month = b, day = c; break;
    case dt_MMDDYYYY: year = c, month = a, day = b; break;
    case dt_DDMMYYYY: year = c, month = b, day = a; break;
    case dt_YYMMDD:
    // Year 113 is read as 2024.
    case dt_YYYMMDD: year = a + 1911, month = b, day = c; break;
    case dt_NoneCare: return false;
  }
  return true;
}

} // namespace

double DateTextValue(const kq::AnsiString& text, TDateType type, const kq::AnsiString& sign,
                     const kq::AnsiString& blankText) {
  int year = 0, month = 0, day = 0, separators = 0;
  kq::TDateTime date = 0;
  if (!ReadDateText(text, type, sign, blankText, year, month, day, separators) ||
      !kq::TryEncodeDate(year, month, day, date))
    return 0;
  return date;
}

bool IsValidDateText(const kq::AnsiString& text, TDateType type, const kq::AnsiString& sign,
                     const kq::AnsiString& blankText) {
  int year = 0, month = 0, day = 0, separators = 0;
  // A text with one separator was completed with day "01" while it was read, so the count is what
  // tells it from a full date.
  if (!ReadDateText(text, type, sign, blankText, year, month, day, separators) || separators != 2) return false;
  // Padding gives the fixed eight digits: 2024, 5 and 7 become "20240507".
  return IsValidYMDStr(kq::Format("%d%.2d%.2d", {year, month, day}));
}

int CompareDecimalTexts(const kq::AnsiString& a, const kq::AnsiString& b) {
  const Decimal x = ReadDecimal(a);
  const Decimal y = ReadDecimal(b);
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  const int m = CompareMagnitude(x, y);
  // Two negative numbers order the other way round: for -3 and -2 the magnitudes give 1, and the
  // result is -1.
  return x.negative ? -m : m;
}

} // namespace kqr
