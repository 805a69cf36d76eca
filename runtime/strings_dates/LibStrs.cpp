/*
 * Splits and rewrites delimited texts, converts dates to and from several text layouts, and holds
 * a few small value and caption helpers. The date routines report input they cannot handle as 0 or
 * an empty text instead of raising, so 0 serves as "no date" throughout. DateAddStr reads its text
 * through YMDStrToDate, shifts the date and writes it back as yyyymmdd. The routines share no
 * state, but CutFirstToken shortens its caller's text, so successive calls yield successive
 * tokens.
 */
#include "runtime/strings_dates/LibStrs.h"

#include <cstdint>
#include <string_view>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "runtime/strings_dates/DateBits.h"

namespace kqr {

using kq::AnsiPos;
using kq::Copy;

// ---- field lists ---------------------------------------------------------

AnsiString GetDelimitedField(const AnsiString& text, const AnsiString& sep, int n) {
  try {
    AnsiString work = text;
    AnsiString field;
    int i = 1;
    bool found = !text.empty();
    // For "a,b,c" and n = 2, two cuts leave field = "b" and i = 3. For n = 3 the third turn finds
    // no separator, takes the rest "c" and stops with i = 3.
    while (i <= n && found) {
      int p = AnsiPos(sep, work);
      if (p > 0) {
        field = Copy(work, 1, p - 1);
        work.erase(0, static_cast<size_t>(p - 1) + sep.size());
        ++i;
      } else {
        field = work;
        found = false;
      }
    }
    // i stays at the number of the last field when the text runs out, so n = 4 on "a,b,c" compares
    // 4 > 3 and gives "". For n below 1 the loop never runs and field is still empty.
    return n > i ? AnsiString() : field;
  } catch (...) {
    return {};
  }
}

int CountDelimitedFields(const AnsiString& text, const AnsiString& sep) {
  if (text.empty()) return 0;
  // The count is the separators plus one, so a trailing separator adds an empty field: "a,b,"
  // counts 3.
  int count = 1;
  if (sep.empty()) return count;
  std::string_view rest(text);
  for (int p = AnsiPos(sep, rest); p > 0; p = AnsiPos(sep, rest)) {
    ++count;
    rest.remove_prefix(static_cast<size_t>(p - 1) + sep.size());
  }
  return count;
}

AnsiString CutFirstToken(AnsiString& text, const AnsiString& sep) {
  int p = AnsiPos(sep, text);
  AnsiString token;
  if (p > 0) {
    token = Copy(text, 1, p - 1);
    text.erase(0, static_cast<size_t>(p - 1) + sep.size());
  } else {
    // The last token takes the whole text and leaves it empty, so further calls return "". The
    // clear is needed because a moved-from string has no guaranteed content.
    token = std::move(text);
    text.clear();
  }
  return token;
}

// ---- typed dates ---------------------------------------------------------

namespace {

// The formatters join with this first character only, while StrToDateByType splits at the whole
// separator. An empty separator runs the digits together.
AnsiString firstChar(const AnsiString& sep) { return sep.empty() ? AnsiString() : sep.substr(0, 1); }

} // namespace

AnsiString FormatDateByType(TDateType type, const AnsiString& sep, double date) {
  try {
    AnsiString s = firstChar(sep);
    if (date == 0) return {};
    int y = 0, m = 0, d = 0;
    if (!dates::Decode(date, y, m, d)) return {};
    using kq::Format;
    switch (type) {
      case dt_YYYYMMDD: return Format("%.4d%s%.2d%s%.2d", {y, s, m, s, d});
      case dt_MMDDYYYY: return Format("%.2d%s%.2d%s%.4d", {m, s, d, s, y});
      case dt_DDMMYYYY: return Format("%.2d%s%.2d%s%.4d", {d, s, m, s, y});
      // These two layouts count years from 1911 and differ only in padding: 1999 becomes "88" here
      // and "088" in the next case, while 2024 is "113" in both.
      case dt_YYMMDD: return Format("%.2d%s%.2d%s%.2d", {y - 1911, s, m, s, d});
      case dt_YYYMMDD: return Format("%.3d%s%.2d%s%.2d", {y - 1911, s, m, s, d});
      default: return {};
    }
  } catch (...) {
    return {};
  }
}

AnsiString FormatYearMonthByType(TDateType type, const AnsiString& sep, double date) {
  try {
    AnsiString s = firstChar(sep);
    if (date == 0) return {};
    int y = 0, m = 0, d = 0;
    if (!dates::Decode(date, y, m, d)) return {};
    using kq::Format;
    switch (type) {
      case dt_YYYYMMDD: return Format("%.4d%s%.2d", {y, s, m});
      // Without a day, the month-first and day-first layouts come out the same.
      case dt_MMDDYYYY:
      case dt_DDMMYYYY: return Format("%.2d%s%.4d", {m, s, y});
      case dt_YYMMDD: return Format("%.2d%s%.2d", {y - 1911, s, m});
      case dt_YYYMMDD: return Format("%.3d%s%.2d", {y - 1911, s, m});
      default: return {};
    }
  } catch (...) {
    return {};
  }
}

double StrToDateByType(const AnsiString& text, TDateType type, const AnsiString& sep) {
  try {
    if (kq::Trim(text).empty()) return 0;
    AnsiString rest = text;
    int p[3];
    for (int& part : p) {
      // The parts are 16-bit numbers: a larger number keeps its low 16 bits.
      part = static_cast<std::int16_t>(kq::StrToIntDef(kq::Trim(CutFirstToken(rest, sep)), -1));
    }
    // A part that is missing or not a number was read as -1, so a text with fewer than three parts
    // ends here. Parts beyond the third are ignored.
    if (p[0] <= 0 || p[1] <= 0 || p[2] <= 0) return 0;
    int y = 0, m = 0, d = 0;
    switch (type) {
      case dt_YYYYMMDD: y = p[0], m = p[1], d = p[2]; break;
      case dt_MMDDYYYY: m = p[0], d = p[1], y = p[2]; break;
      case dt_DDMMYYYY: d = p[0], m = p[1], y = p[2]; break;
      case dt_YYMMDD:
      // The reverse of the formatters' year shift: 113 gives 2024.
      case dt_YYYMMDD: y = p[0] + 1911, m = p[1], d = p[2]; break;
      default: return 0;
    }
    double first = 0;
    // Only the year and month are checked, through the first of the month. The day is then added
    // as an offset and may run past the month's end: 2024, 2, 30 is 1 February plus 29 days, which
    // is 1 March 2024.
    if (!dates::TryEncode(y, m, 1, first)) return 0;
    return first + (d - 1);
  } catch (...) {
    return 0;
  }
}

// ---- date texts ----------------------------------------------------------

namespace {

// The digits of text[from, from+count) as a number; 0 unless all digits.
int digitsValue(const AnsiString& text, size_t from, size_t count) {
  // A 0 result also means failure, which works because no year, month or day of a valid date is 0.
  if (from + count > text.size()) return 0;
  int value = 0;
  for (size_t i = from; i < from + count; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool allDigits(const AnsiString& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

} // namespace

double YMDStrToDate(const AnsiString& text) {
  if (text.size() != 8) return 0;
  int y = digitsValue(text, 0, 4), m = digitsValue(text, 4, 2), d = digitsValue(text, 6, 2);
  if (y == 0 || m == 0 || d == 0) return 0;
  double date = 0;
  // The day is encoded with its month here, so "20240230" gives 0 and does not run on into March
  // as in StrToDateByType.
  return dates::TryEncode(y, m, d, date) ? date : 0;
}

bool IsValidYMDStr(const AnsiString& text) {
  // An empty text passes as valid, so a caller that requires a date has to test for it separately.
  if (text.empty()) return true;
  // Eight digits exactly: a 7- or 9-character text would pass the part
  // reads below although no date routine can read it.
  if (text.size() != 8 || !allDigits(text)) return false;
  double date = 0;
  if (!dates::TryEncode(digitsValue(text, 0, 4), digitsValue(text, 4, 2), digitsValue(text, 6, 2), date))
    return false;
  if constexpr (kIsCurrentGeneration) {
    // Comparing as text gives date order because both sides are exactly eight digits by now.
    if (text < "17530101" || text > "99991231") return false;
  }
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // Century years are leap years only when divisible by 400: 2000 gives 29, 1900 gives 28.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

namespace {

// Year, month and day with the day lowered to the month's end; "" when the
// year leaves 1 to 9999.
AnsiString ymdText(long long year, int month, int day) {
  if (year < 1 || year > 9999) return {};
  int y = static_cast<int>(year);
  int last = DaysInMonth(y, month);
  // This keeps month and year steps inside the target month: 20240229 plus one year becomes
  // 20250228.
  if (day > last) day = last;
  double date = 0;
  if (!dates::TryEncode(y, month, day, date)) return {};
  return dates::YMD(date);
}

} // namespace

AnsiString DateAddStr(const Variant& date, const AnsiString& unit, int n) {
  try {
    double value = 0;
    switch (date.Type()) {
      case kq::varString:
      case kq::varOleStr: value = YMDStrToDate(date.AsAnsiString()); break;
      case kq::varDate: value = date.AsDateTime(); break;
      default: return {};
    }
    if (value == 0) return {};
    int y = 0, m = 0, d = 0;
    if (!dates::Decode(value, y, m, d)) return {};
    AnsiString u = kq::UpperCase(unit);
    if (u == "D") {
      double shifted = value + n;
      int sy = 0, sm = 0, sd = 0;
      // Adding to the double cannot overflow an int, and a result outside the years 1 to 9999
      // gives "".
      if (!dates::Decode(shifted, sy, sm, sd) || sy < 1 || sy > 9999) return {};
      return dates::YMD(shifted);
    }
    if (u == "M") {
      // Months are counted in one running number. 20240131 plus 1 month gives t = 24290, so month
      // 2 of 2024, and ymdText lowers the day to give "20240229".
      long long t = static_cast<long long>(y) * 12 + m + n;
      long long newMonth = t % 12;
      long long newYear = t / 12;
      // December leaves remainder 0 and a year one too high: December 2024 is 24300, which divides
      // to 2025, so both are corrected here.
      if (newMonth == 0) {
        newMonth = 12;
        newYear -= 1;
      }
      // The remainder is negative only when t is, which means a year before 1. A negative multiple
      // of 12 passes this test, but ymdText then rejects its year.
      if (newMonth < 0) return {};
      return ymdText(newYear, static_cast<int>(newMonth), d);
    }
    if (u == "Y") return ymdText(static_cast<long long>(y) + n, m, d);
    return {};
  } catch (...) {
    return {};
  }
}

// ---- small helpers -------------------------------------------------------

Variant IfVar(bool condition, const Variant& a, const Variant& b) { return condition ? a : b; }

bool VarIsEmptyOrNull(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

AnsiString ReplaceAllStr(const AnsiString& text, const AnsiString& oldText,
                         const AnsiString& newText, bool trim) {
  AnsiString result = text;
  try {
    // The comparison is case-blind, so a replacement that differs from the searched text only in
    // case changes nothing.
    if (!oldText.empty() && !kq::SameText(oldText, newText)) {
      // A replacement shorter than the searched text shrinks the text, so
      // searching again from the start always ends (and catches the
      // occurrences a replacement makes, "aaab" giving "b" for ab -> b).
      // Otherwise the search goes on after the inserted text, or a
      // replacement that contains what it replaces would never end.
      const bool restart = newText.size() < oldText.size();
      size_t from = 0;
      for (;;) {
        int p = AnsiPos(oldText, std::string_view(result).substr(from));
        if (p <= 0) break;
        // AnsiPos counts from 1 within the part searched, so the offset is added back to get a
        // position in the whole text.
        size_t at = from + static_cast<size_t>(p - 1);
        result.replace(at, oldText.size(), newText);
        from = restart ? 0 : at + newText.size();
      }
    }
  } catch (...) {
    // A failure midway discards the partial replacements, though trimming still applies to the
    // original text.
    result = text;
  }
  return trim ? kq::Trim(result) : result;
}

// An exact text match: "localhost" and other loopback addresses give false.
bool IsLocalHostIP(const AnsiString& text) { return text == "127.0.0.1"; }

WideString PackListToStr(const AnsiString& prefix, const Variant& countedList) {
  try {
    const WideString sep(1, u'\x03');
    WideString result = kq::AnsiToWide(prefix) + sep;
    // Element 0 holds the count and the items follow from index 1. Prefix "P" with the list 2,
    // "a", "b" gives P, 2, a and b, each followed by U+0003, the last one included.
    Variant countValue = countedList[0];
    result += countValue.AsWideString() + sep;
    int count = countValue.AsInteger();
    for (int i = 1; i <= count; ++i) result += countedList[i].AsWideString() + sep;
    return result;
  } catch (...) {
    // A count that is no number, or one larger than the list, must not yield a half-built text, so
    // the result is empty.
    return {};
  }
}

AnsiString GetLocalButtonCaption(const AnsiString& name) {
  struct Caption {
    const char* name;
    const char* caption;
  };
  static constexpr Caption kCaptions[] = {
      {"Yes", "是(&Y)"},      {"No", "否(&N)"},        {"OK", "确定"},
      {"Cancel", "取消"},     {"Abort", "中断(&A)"},   {"Retry", "重试(&R)"},
      {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},     {"NoToAll", "全否(&o)"},
      {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
  };
  for (const Caption& c : kCaptions)
    if (name == c.name) return kq::GB(c.caption);
  // Names match case-sensitively, and one without an entry, "yes" for example, is returned as its
  // own caption.
  return name;
}

} // namespace kqr
