// Schedule dates: the first run of a cycle pattern and the date rules of
// the variable date fields. Weeks run from Sunday to Saturday.
#include <climits>
#include <string_view>

#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "runtime/strings_dates/DateBits.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {

namespace {

// Far enough past either end of the date range for any shift to leave it.
constexpr long long kMaxDayShift = 4'000'000;

// Raises what CalcNextRunDate and ApplyRelativeDates catch and turn into the empty text. Being
// noreturn, it may stand where a value would otherwise have to be returned.
[[noreturn]] void fail(const char* what) { throw kq::EConvertError(what); }

// Turns the 0 of an unreadable date into an exception, so the callers can calculate with the
// result unchecked.
double dateOf(const AnsiString& text) {
  double d = YMDStrToDate(text);
  if (d == 0) fail("invalid date text");
  return d;
}

// The date text of a day number, "" outside the date range.
AnsiString ymdOrEmpty(double date) {
  int y = 0, m = 0, d = 0;
  return dates::Decode(date, y, m, d) ? dates::YMD(date) : AnsiString();
}

// The limit is tested before the cast to int, so a large count gives "" instead of being cut to a
// wrong small one.
AnsiString shiftDays(const AnsiString& text, long long days) {
  if (days > kMaxDayShift || days < -kMaxDayShift) return {};
  return DateAddStr(Variant(text), "D", static_cast<int>(days));
}

// A count from a pattern moved by one: "" when it leaves int, so no sum
// of counts ever overflows.
bool shifted(int count, int by, int& out) {
  long long v = static_cast<long long>(count) + by;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

AnsiString twoDigits(int value) { return kq::Format("%.2d", {value}); }

// Only the first six digits count: "20240215" gives "20240229".
AnsiString lastDayText(const AnsiString& ymd) {
  int y = kq::StrToInt(ymd.substr(0, 4));
  int m = kq::StrToInt(ymd.substr(4, 2));
  return ymd.substr(0, 6) + twoDigits(DaysInMonth(y, m));
}

// Occurrence k (0 first .. 3 fourth, 4 last) of weekday w (0 Sunday) in the
// month that lies `months` after the month of start.
double weekdayOfMonth(const AnsiString& start, int months, int k, int w) {
  AnsiString month = DateAddStr(Variant(start), "M", months);
  if (month.empty()) fail("month out of range");
  double first = dateOf(month.substr(0, 6) + "01");
  // Patterns count weekdays from 0 (Sunday), dates::WeekDay from 1, hence the one added.
  const long long weekday = static_cast<long long>(w) + 1;
  if (k >= 0 && k <= 3) {
    // If the month starts on a Wednesday (4) and Monday (2) is wanted, d is -2 and becomes 5, so
    // the first Monday is the 6th; k = 2 adds 14 days and gives the 20th.
    long long d = weekday - dates::WeekDay(first);
    return first + static_cast<double>(d < 0 ? d + 7 : d) + 7 * k;
  }
  if (k == 4) {
    double last = dateOf(lastDayText(month));
    // The same count backwards from the month's end: a last day on Wednesday (4) with Friday (6)
    // wanted gives -2, made 5, so the answer lies five days before the end.
    long long e = dates::WeekDay(last) - weekday;
    return last - static_cast<double>(e < 0 ? e + 7 : e);
  }
  fail("occurrence out of range");
}

AnsiString nextRun(const AnsiString& start, const Variant& pattern) {
  if (start.empty() || !IsValidYMDStr(start)) return {};
  const double s = dateOf(start);
  const int kind = pattern[0].AsInteger();
  const Variant data = pattern[1];
  if (kind == 0) return start;
  // Weekly: n counts weeks and x is the wanted weekday. From a Wednesday (4) with n = 1, Friday
  // (6) is still ahead and gives the Friday of the same week; Monday (2) has passed, so a week is
  // added first and the Monday five days later results. The start's own weekday counts as ahead.
  if (kind == 1) {
    const long long n = data[0].AsInteger();
    const long long x = static_cast<long long>(data[1].AsInteger()) + 1;
    const int b = dates::WeekDay(s);
    double t = s + static_cast<double>(x >= b ? (n - 1) * 7 : n * 7);
    return ymdOrEmpty(t + static_cast<double>(x - dates::WeekDay(t)));
  }
  if (kind != 2) return {};
  const int variant = data[0].AsInteger();
  if (variant == 0) {
    int n = data[1].AsInteger();
    int day = data[2].AsInteger();
    int sy = 0, sm = 0, sd = 0;
    dates::Decode(s, sy, sm, sd);
    int months = n;
    // A day not yet past in the start month uses that month as the first of the n. From "20240110"
    // with n = 1, day 15 gives "20240115" and day 5 gives "20240205".
    if (day >= sd && !shifted(n, -1, months)) return {};
    AnsiString t = DateAddStr(Variant(start), "M", months);
    if (t.empty()) return {};
    AnsiString result = t.substr(0, 6) + twoDigits(day);
    // Only the year and month of t are used. A day the month lacks falls back to its last one: day
    // 31 in April gives the 30th.
    return IsValidYMDStr(result) ? result : lastDayText(t);
  }
  if (variant == 1) {
    int n = data[1].AsInteger();
    int k = data[2].AsInteger();
    int w = data[3].AsInteger();
    int before = 0;
    if (!shifted(n, -1, before)) return {};
    AnsiString result = ymdOrEmpty(weekdayOfMonth(start, before, k, w));
    // The first try is n - 1 months on; if it falls before the start, month n is taken. From
    // "20240315" with n = 1, the first Monday of March is the 4th, so the answer is "20240401".
    // Comparing texts works because "YYYYMMDD" sorts by date.
    if (result < start) result = ymdOrEmpty(weekdayOfMonth(start, n, k, w));
    return result;
  }
  return {};
}

// One rule of an entry: all zero keeps the base text itself.
AnsiString applyRule(const AnsiString& base, const AnsiString& n1, const AnsiString& unit,
                     const AnsiString& mode, const AnsiString& n2) {
  // The base is returned without being parsed, whatever the unit says.
  if (n1 == "0" && mode == "0" && n2 == "0") return base;
  return CalcRelativeDate(base, n1, unit, mode, n2);
}

} // namespace

AnsiString CalcNextRunDate(const AnsiString& start, const Variant& pattern) {
  try {
    return nextRun(start, pattern);
  } catch (...) {
    return {};
  }
}

Variant ApplyRelativeDates(const Variant& args, const AnsiString& baseDate) {
  try {
    Variant values = args[1];
    const Variant entries = args[3];
    const AnsiString sep(1, kFieldSep);
    const int count = entries[0].AsInteger();
    for (int i = 1; i <= count; ++i) {
      const AnsiString entry = entries[i].AsAnsiString();
      auto field = [&](int n) { return GetDelimitedField(entry, sep, n); };
      // Field 1 tells the two entry layouts apart: "0" is a range with two rules, anything else a
      // single value with one.
      if (field(1) != "0") {
        // Without "D" the base is cut to "YYYYMM", and that length alone makes CalcRelativeDate
        // work in whole months.
        AnsiString base = field(8) == "D" ? baseDate : kq::Copy(baseDate, 1, 6);
        int index = kq::StrToInt(field(9));
        Variant value = values[index];
        if (field(3) == "Y") value = Variant(applyRule(base, field(4), field(5), field(6), field(7)));
        values.PutElement({index}, value);
      } else {
        AnsiString base = field(13) == "D" ? baseDate : kq::Copy(baseDate, 1, 6);
        int index = kq::StrToInt(field(14));
        Variant value = values[index];
        // A range value holds its two ends in elements 1 and 2. Each has its own "Y" flag, in
        // fields 3 and 8, and an end without it keeps its value.
        if (!value.IsArray()) fail("a range value is not an array");
        if (field(3) == "Y")
          value.PutElement({1}, Variant(applyRule(base, field(4), field(5), field(6), field(7))));
        if (field(8) == "Y")
          value.PutElement({2}, Variant(applyRule(base, field(9), field(10), field(11), field(12))));
        values.PutElement({index}, value);
      }
    }
    return values;
  } catch (...) {
    // One bad entry discards the entire result, so a caller never gets a mix of shifted and
    // unshifted values.
    return Variant(AnsiString());
  }
}

AnsiString CalcRelativeDate(const AnsiString& base, const AnsiString& n1, const AnsiString& unit,
                            const AnsiString& mode, const AnsiString& n2) {
  // A year-month moves by whole months whatever the unit says.
  if (base.size() <= 6)
    return kq::Copy(DateAddStr(Variant(base + "01"), "M", kq::StrToInt(n1)), 1, 6);
  // Unit "0" counts n1 in weeks, any other unit in months. With mode "0", n2 adds days: n1 = 2 and
  // n2 = 3 shift by 17 days.
  if (unit == "0") {
    if (mode == "0") {
      long long weeks = kq::StrToInt(n1);
      return shiftDays(base, weeks * 7 + kq::StrToInt(n2));
    }
    return WeekBoundaryDate(base, n1, mode);
  }
  // The month shift comes first and the mode then works on its result. "20240131" moved by 1 is
  // "20240229"; mode "1" makes it "20240201", mode "2" the month's last day, and an unknown mode
  // leaves it as it is.
  const AnsiString shifted = DateAddStr(Variant(base), "M", kq::StrToInt(n1));
  if (mode == "0") return shiftDays(shifted, kq::StrToInt(n2));
  if (shifted.empty()) return {};
  if (mode == "1") return shifted.substr(0, 6) + "01";
  if (mode == "2") return lastDayText(shifted);
  return shifted;
}

AnsiString WeekBoundaryDate(const AnsiString& date, const AnsiString& n1, const AnsiString& mode) {
  // Parsed before the date is looked at, so a bad count raises even when the date is invalid.
  long long weeks = kq::StrToInt(n1);
  double x = YMDStrToDate(date);
  if (x == 0 || weeks * 7 > kMaxDayShift || weeks * 7 < -kMaxDayShift) return {};
  double t = x + static_cast<double>(weeks * 7);
  int wd = dates::WeekDay(t);
  if (wd == 0) return {};
  // With wd 1 for Sunday, a Wednesday (4) goes back three days to Sunday or forward three to
  // Saturday.
  return ymdOrEmpty(mode == "1" ? t + 1 - wd : t + 7 - wd);
}

} // namespace kqr
