/*
 * Turns date values, which count days from 1899-12-30 with the time of day as the fraction, into
 * calendar parts and text, and back again. Reading a value goes through split, which rounds to the
 * millisecond, and for most callers through decode; building one goes through TryEncodeDate and
 * TryEncodeTime. The Try functions report failure with false, while their plain counterparts throw
 * EConvertError. Separators, names and formats live in one process-wide object behind a mutex, and
 * formatting and parsing work on a copy taken at the start, so a change made meanwhile cannot mix
 * two settings in one result. The current time comes from the platform settings' clock when one is
 * set, and the default year and century in parsing follow it.
 */
#include "platform/base/DateTime.h"

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"

namespace kq {
namespace {

constexpr int kMinDay = -693593; // 0001-01-01
constexpr int kMaxDay = 2958465; // 9999-12-31

// Days between 1899-12-30 and the civil date (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d) {
  // The year is taken to start in March, so January and February belong to the year before and a
  // leap day comes last, where it shifts no other month.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
  // for May.
  const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // For 1899-12-30 the era is 4, yoe 299 and doy 304, so doe is 109511; the return line then gives
  // 584388 + 109511 - 719468 + 25569 = 0.
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569; // 1970-01-01 is day 25569
}

// The inverse of daysFromCivil, with the same years from March and eras of 400 years, or 146097
// days.
void civilFromDays(long long day, int& y, int& m, int& d) {
  const long long z = day - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The leap days passed so far are taken out before dividing by 365; otherwise the last days of a
  // year would slip into the next.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month 0 is March. With doy 304, mp is 9 and the day is 304 - 275 + 1 = 30, which is 30
  // December.
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// A value split as the platform splits it: rounded to the millisecond, the
// day truncated towards zero and the time of day from the remainder's size.
struct Split {
  bool valid = false; // the day lies in 0001-01-01..9999-12-31
  long long day = 0;
  int msOfDay = 0;
};

// For -1.25 this gives day -1 and 21600000 ms, that is 06:00 on 1899-12-29. The size test is
// written as a negation so that NaN fails it too and comes back not valid.
Split split(TDateTime value) {
  Split s;
  // Beyond this the product below would not fit; such a value is no date.
  if (!(std::fabs(value) < 1e11)) return s;
  // Rounding comes before the split, so a time within half a millisecond of midnight carries into
  // the next day instead of showing 23:59:59.999 with the old date.
  const long long ms = std::llround(value * MSecsPerDay);
  s.day = ms / MSecsPerDay;
  const long long rest = ms % MSecsPerDay;
  s.msOfDay = static_cast<int>(rest < 0 ? -rest : rest);
  s.valid = s.day >= kMinDay && s.day <= kMaxDay;
  return s;
}

struct Parts {
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  int weekday = -1; // 0 Sunday .. 6 Saturday; -1 outside the date range
};

// When the day is out of range the date parts stay 0 and the weekday -1, which nameAt turns into
// empty names.
Parts decode(TDateTime value) {
  Parts p;
  Split s = split(value);
  if (s.valid) {
    civilFromDays(s.day, p.year, p.month, p.day);
    // Day 0 (1899-12-30) was a Saturday.
    p.weekday = static_cast<int>(((s.day % 7) + 13) % 7);
  }
  p.hour = s.msOfDay / 3600000;
  p.min = s.msOfDay / 60000 % 60;
  p.sec = s.msOfDay / 1000 % 60;
  p.msec = s.msOfDay % 1000;
  return p;
}

// The digits are a minimum width: 7 with two digits gives 07, while 123 with one digit stays 123.
void appendNumber(AnsiString& out, int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  out += buf;
}

// Compared as unsigned, so that bytes from 0x80 up, which may belong to a double-byte character,
// are not taken for blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <size_t N>
const AnsiString& nameAt(const std::array<AnsiString, N>& names, int index) {
  // The result is a reference, so the empty name needs storage that outlives the call.
  static const AnsiString none;
  return index >= 0 && static_cast<size_t>(index) < N ? names[static_cast<size_t>(index)] : none;
}

bool startsWithText(std::string_view format, size_t i, std::string_view word) {
  // The subtraction is unsigned: i must not be past the end of the format. The word must be given
  // in upper case.
  if (format.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (upper(format[i + k]) != word[k]) return false;
  return true;
}

// The length of the am/pm token at i ("AM/PM", "A/P", "AMPM"), 0 for none.
size_t ampmLength(std::string_view format, size_t i) {
  if (startsWithText(format, i, "AM/PM")) return 5;
  if (startsWithText(format, i, "A/P")) return 3;
  if (startsWithText(format, i, "AMPM")) return 4;
  return 0;
}

// Whether the h ending before `from` runs on the 12-hour clock: the next
// 'a' outside quotes, before any other h, starts an am/pm token.
bool twelveHourAhead(std::string_view format, size_t from, unsigned codePage) {
  char quote = 0;
  for (size_t i = from; i < format.size(); ++i) {
    const char c = format[i];
    // The second byte of a double-byte character can equal an ASCII letter such as A or H, so it
    // is skipped unread.
    if (IsLeadByte(codePage, static_cast<unsigned char>(c))) {
      ++i;
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (upper(c) == 'A') {
      return ampmLength(format, i) > 0;
    } else if (upper(c) == 'H') {
      // Another hour token comes first, and an am/pm token after it belongs to that one.
      return false;
    }
  }
  return false;
}

// Appends the formatted value to out. The depth is 0 for the caller's format and 1 inside an
// expanded one, where expand does nothing.
void formatInto(AnsiString& out, std::string_view format, const Parts& p,
                const TFormatSettings& settings, int depth) {
  const unsigned codePage = GetACP();
  bool afterHour = false;
  bool twelveHour = false;
  size_t i = 0;
  // A 'c' or 'ddddd' inside the formats they expand to would never end.
  auto expand = [&](std::string_view inner) {
    if (depth == 0) formatInto(out, inner, p, settings, depth + 1);
  };
  while (i < format.size()) {
    const char c = format[i];
    const char token = upper(c);
    if (IsLeadByte(codePage, static_cast<unsigned char>(c)) && i + 1 < format.size()) {
      out.append(format.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      size_t close = format.find(c, i + 1);
      // A quote that is not closed takes the rest of the format as literal text.
      if (close == std::string_view::npos) close = format.size();
      out.append(format.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (token == 'Y' || token == 'M' || token == 'D' || token == 'H' || token == 'N' ||
        token == 'S' || token == 'Z') {
      size_t run = 1;
      while (i + run < format.size() && upper(format[i + run]) == token) ++run;
      i += run;
      // Longer runs still pad to two digits; the year and the milliseconds choose their own widths
      // below.
      const int width = run == 1 ? 1 : 2;
      switch (token) {
      case 'Y':
        // One or two letters give the year within its century, 2024 as 24; three or more give four
        // digits.
        if (run <= 2) appendNumber(out, p.year % 100, 2);
        else appendNumber(out, p.year, 4);
        break;
      case 'M':
        // Right after an hour, m means minutes: hh:mm at 09:05 gives 09:05, not the month.
        if (afterHour || run <= 2) appendNumber(out, afterHour ? p.min : p.month, width);
        else if (run == 3) out += nameAt(settings.ShortMonthNames, p.month - 1);
        else out += nameAt(settings.LongMonthNames, p.month - 1);
        break;
      case 'D':
        if (run <= 2) appendNumber(out, p.day, width);
        else if (run == 3) out += nameAt(settings.ShortDayNames, p.weekday);
        else if (run == 4) out += nameAt(settings.LongDayNames, p.weekday);
        else expand(settings.ShortDateFormat);
        break;
      case 'H': {
        // Once found, the 12-hour clock holds for the later hours of this format as well.
        if (!twelveHour) twelveHour = twelveHourAhead(format, i, codePage);
        int hour = p.hour;
        // Midnight shows as 12, noon stays 12 and 13 becomes 1.
        if (twelveHour) hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        appendNumber(out, hour, width);
        break;
      }
      case 'N': appendNumber(out, p.min, width); break;
      case 'S': appendNumber(out, p.sec, width); break;
      case 'Z': appendNumber(out, p.msec, run == 1 ? 1 : 3); break;
      default: break;
      }
      // Any other number token ends the hour context, so in h:n m the m is the month.
      afterHour = token == 'H';
      continue;
    }
    if (token == 'A') {
      const size_t length = ampmLength(format, i);
      const bool pm = p.hour >= 12;
      // The letters are copied from the format itself, so their case is kept: am/pm gives pm,
      // AM/PM gives PM.
      if (length == 5) out.append(format.substr(pm ? i + 3 : i, 2));       // am/pm
      else if (length == 3) out += format[pm ? i + 2 : i];                 // a/p
      else if (length == 4) out += pm ? settings.TimePMString : settings.TimeAMString;
      else out += c;
      if (length > 0) twelveHour = true;
      i += length > 0 ? length : 1;
      afterHour = false;
      continue;
    }
    ++i;
    if (token == 'C') {
      expand(settings.ShortDateFormat);
      // Midnight shows the date alone. Milliseconds do not count, so a time of less than one
      // second is left out too.
      if (p.hour != 0 || p.min != 0 || p.sec != 0) {
        if (depth == 0) out += ' ';
        expand(settings.LongTimeFormat);
      }
      afterHour = false;
    } else if (c == '/') {
      out += settings.DateSeparator;
    } else if (c == ':') {
      out += settings.TimeSeparator;
    } else {
      // A space ends the hour context but a colon does not, which is what lets hh:mm read as
      // minutes.
      if (c == ' ') afterHour = false;
      out += c;
    }
  }
}

// Digits only, blanks before them allowed; the count of digits is kept so a
// two-digit year can be told from a four-digit one.
bool scanNumber(std::string_view text, size_t& pos, int& value, int& digits) {
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  value = 0;
  digits = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Nine digits are the most that surely fit an int; a tenth makes the scan fail instead of
    // overflowing.
    if (digits == 9) return false;
    value = value * 10 + (text[pos] - '0');
    ++digits;
    ++pos;
  }
  return digits > 0;
}

enum class DateOrder { MDY, DMY, YMD };

// The first d, y or m outside quotes decides: yyyy-mm-dd is YMD, d/m/yyyy is DMY. A format with
// none of them counts as MDY.
DateOrder dateOrder(std::string_view format) {
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = upper(format[i]);
    if (format[i] == '"' || format[i] == '\'') {
      size_t close = format.find(format[i], i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == 'D') {
      return DateOrder::DMY;
    } else if (c == 'Y') {
      return DateOrder::YMD;
    } else if (c == 'M') {
      return DateOrder::MDY;
    }
  }
  return DateOrder::MDY;
}

} // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month that does not exist has 0 days, so TryEncodeDate needs no month check of its own: no
  // day passes.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure the date keeps the value it had.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month)) return false;
  date = static_cast<TDateTime>(daysFromCivil(year, month, day));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date))
    throw EConvertError("Invalid argument to date encode");
  return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= 60 || sec < 0 || sec >= 60 ||
      msec < 0 || msec >= 1000)
    return false;
  // A share of the day: 06:00 is 21600000 / 86400000 = 0.25.
  time = (((hour * 60 + min) * 60 + sec) * 1000 + msec) / static_cast<double>(MSecsPerDay);
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime time = 0;
  if (!TryEncodeTime(hour, min, sec, msec, time))
    throw EConvertError("Invalid argument to time encode");
  return time;
}

// Does not throw: a value outside years 1 to 9999 gives 0 for all three parts.
void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  Parts p = decode(date);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  Parts p = decode(time);
  hour = p.hour;
  min = p.min;
  sec = p.sec;
  msec = p.msec;
}

// Runs from 1 for Sunday to 7 for Saturday, and is 0 outside the date range. The remainder keeps
// the sign of the day, so 13 is added to make it positive: day -1 gives 12 % 7 + 1 = 6, a Friday.
int DayOfWeek(TDateTime date) {
  Split s = split(date);
  if (!s.valid) return 0;
  // Day 0 (1899-12-30) was a Saturday.
  return static_cast<int>(((s.day % 7) + 13) % 7) + 1;
}

// Keeps the time of day and shortens the day to the length of the target month.
TDateTime IncMonth(TDateTime date, int months) {
  Split s = split(date);
  if (!s.valid) throw EConvertError("Invalid argument to date encode");
  int y = 0, m = 0, d = 0;
  civilFromDays(s.day, y, m, d);
  // Months are counted in one row from year 0. One month after 2024-01-31 is 24289, which gives
  // year 2024 and month 2, and the day becomes 29.
  const long long index = static_cast<long long>(y) * 12 + (m - 1) + months;
  // Division rounds towards zero, so negative counts are shifted to round down; the month then
  // stays within 1 to 12.
  const long long ny = index >= 0 ? index / 12 : (index - 11) / 12;
  const int nm = static_cast<int>(index - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw EConvertError("Invalid argument to date encode");
  const int year = static_cast<int>(ny);
  const int day = d > DaysInAMonth(year, nm) ? DaysInAMonth(year, nm) : d;
  const TDateTime result = EncodeDate(year, nm, day);
  const double time = s.msOfDay / static_cast<double>(MSecsPerDay);
  // Before day 0 the time of day counts away from zero, as split reads it: day -1 at 06:00 is
  // -1.25.
  return result < 0 ? result - time : result + time;
}

TDateTime Now() {
  // A clock in the settings replaces the system time here, and so for everything that asks Now.
  const auto& clock = platformSettings().clock;
  if (clock) return clock();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  TDateTime date = 0;
  TDateTime time = 0;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
  // A leap second shows as the 59th.
  TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                static_cast<int>(ts.tv_nsec / 1000000), time);
  return date + time;
}

TDateTime Date() {
  Split s = split(Now());
  // The time is dropped through split, so the result is a whole number.
  return static_cast<TDateTime>(s.day);
}

TDateTime Time() {
  Split s = split(Now());
  return s.msOfDay / static_cast<double>(MSecsPerDay);
}

// Returns a copy, so the caller reads it without the lock. Separate getter calls may see different
// settings when another thread changes them in between; one snapshot cannot.
TFormatSettings ProcessFormatSettings::Snapshot() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void ProcessFormatSettings::Assign(const TFormatSettings& settings) {
  std::lock_guard lock(mutex_);
  values_ = settings;
}

char ProcessFormatSettings::DateSeparator() const {
  std::lock_guard lock(mutex_);
  return values_.DateSeparator;
}

char ProcessFormatSettings::TimeSeparator() const {
  std::lock_guard lock(mutex_);
  return values_.TimeSeparator;
}

char ProcessFormatSettings::DecimalSeparator() const {
  std::lock_guard lock(mutex_);
  return values_.DecimalSeparator;
}

// Returned by value, because a reference would be read after the lock is gone.
AnsiString ProcessFormatSettings::ShortDateFormat() const {
  std::lock_guard lock(mutex_);
  return values_.ShortDateFormat;
}

AnsiString ProcessFormatSettings::LongTimeFormat() const {
  std::lock_guard lock(mutex_);
  return values_.LongTimeFormat;
}

void ProcessFormatSettings::SetDateSeparator(char separator) {
  std::lock_guard lock(mutex_);
  values_.DateSeparator = separator;
}

void ProcessFormatSettings::SetTimeSeparator(char separator) {
  std::lock_guard lock(mutex_);
  values_.TimeSeparator = separator;
}

void ProcessFormatSettings::SetDecimalSeparator(char separator) {
  std::lock_guard lock(mutex_);
  values_.DecimalSeparator = separator;
}

void ProcessFormatSettings::SetShortDateFormat(std::string_view format) {
  std::lock_guard lock(mutex_);
  values_.ShortDateFormat.assign(format);
}

void ProcessFormatSettings::SetLongTimeFormat(std::string_view format) {
  std::lock_guard lock(mutex_);
  values_.LongTimeFormat.assign(format);
}

ProcessFormatSettings& processFormatSettings() {
  static ProcessFormatSettings settings;
  return settings;
}

// Saves the settings without changing them; whatever is set during the scope is undone at its end.
ScopedFormatSettings::ScopedFormatSettings() : saved_(processFormatSettings().Snapshot()) {}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& replacement)
    : saved_(processFormatSettings().Snapshot()) {
  processFormatSettings().Assign(replacement);
}

// Puts back the whole set for the entire process, including changes other threads made meanwhile.
// Nested scopes have to end in reverse order.
ScopedFormatSettings::~ScopedFormatSettings() { processFormatSettings().Assign(saved_); }

AnsiString LocaleDateSeparator() {
  const AnsiString& separator = platformSettings().localeDateSeparator;
  return separator.empty() ? AnsiString("/") : separator;
}

AnsiString FormatDateTime(std::string_view format, TDateTime value,
                          const TFormatSettings& settings) {
  AnsiString out;
  // The value is decoded once, so every token shows parts of the same rounded time.
  formatInto(out, format.empty() ? std::string_view("c") : format, decode(value), settings, 0);
  return out;
}

AnsiString FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, processFormatSettings().Snapshot());
}

AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

AnsiString DateToStr(TDateTime value) {
  // One snapshot supplies both the format and the separators and names used with it.
  const TFormatSettings settings = processFormatSettings().Snapshot();
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

AnsiString TimeToStr(TDateTime value) {
  const TFormatSettings settings = processFormatSettings().Snapshot();
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

// Reads two or three numbers in the order the short date format sets. The date is written only on
// success.
bool TryStrToDate(std::string_view text, TDateTime& date) {
  const TFormatSettings settings = processFormatSettings().Snapshot();
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // A separator may have blanks before it, as a number may.
  auto separator = [&](size_t& at) {
    // Works on a copy of the position, so a failed match leaves the caller's position where it
    // was.
    size_t k = at;
    while (k < text.size() && isBlank(text[k])) ++k;
    if (k >= text.size() || text[k] != settings.DateSeparator) return false;
    at = k + 1;
    return true;
  };
  int n[3] = {};
  int digits[3] = {};
  size_t pos = 0;
  if (!scanNumber(text, pos, n[0], digits[0]) || !separator(pos) ||
      !scanNumber(text, pos, n[1], digits[1]))
    return false;
  const bool threeParts = separator(pos);
  if (threeParts && !scanNumber(text, pos, n[2], digits[2])) return false;
  // One separator may close the date, as the platform's own output may end.
  if (threeParts) separator(pos);
  // Anything left over, such as a time of day, makes the text no date.
  if (pos != text.size()) return false;
  const DateOrder order = dateOrder(settings.ShortDateFormat);
  int y = 0, m = 0, d = 0, yearDigits = 0;
  // With two numbers the current year is filled in; only the DMY order puts the day first. The
  // four digits noted below keep that year out of the century choice.
  if (!threeParts) {
    int cm = 0, cd = 0;
    DecodeDate(Now(), y, cm, cd);
    yearDigits = 4;
    if (order == DateOrder::DMY) d = n[0], m = n[1];
    else m = n[0], d = n[1];
  } else {
    switch (order) {
    case DateOrder::YMD: y = n[0], m = n[1], d = n[2], yearDigits = digits[0]; break;
    case DateOrder::DMY: d = n[0], m = n[1], y = n[2], yearDigits = digits[2]; break;
    case DateOrder::MDY: m = n[0], d = n[1], y = n[2], yearDigits = digits[2]; break;
    }
  }
  // Judged by the digits typed, not the value, so 0005 stays year 5. A short year falls in the
  // hundred years from 50 years ago: in 2024 the base is 1974, so 80 becomes 1980, while 30 gives
  // 1930, too early, and moves to 2030.
  if (yearDigits <= 2) {
    int currentYear = 0, cm = 0, cd = 0;
    DecodeDate(Now(), currentYear, cm, cd);
    const int base = currentYear - 50;
    y += base / 100 * 100;
    if (y < base) y += 100;
  }
  // Days that do not exist, such as 30 February, are turned down here.
  return TryEncodeDate(y, m, d, date);
}

TDateTime StrToDate(std::string_view text) {
  TDateTime date = 0;
  if (!TryStrToDate(text, date))
    throw EConvertError("'" + AnsiString(text) + "' is not a valid date");
  return date;
}

} // namespace kq
