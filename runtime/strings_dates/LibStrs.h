#pragma once
// LibStrs: the plain routines every other unit builds its texts on: field
// lists, typed dates, "YYYYMMDD" date texts, date shifting, schedule dates,
// the alert log and the code-page widening of variant trees.
//
// None of them keeps state or shows anything, and none lets a conversion
// error escape (CalcRelativeDate and WeekBoundaryDate excepted, whose
// callers catch it): they answer the empty text, 0, false or the default.
// Texts are 8-bit strings in the ANSI code page unless a WideString is named.
#include <cstdint>
#include <functional>

#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "runtime/Generation.h"

namespace kqr {

using kq::AnsiString;
using kq::Variant;
using kq::WideString;

// The separator of the system's own field lists.
inline constexpr char kFieldSep = '\x03';

// The order of the parts of a typed date and of a year-month.
enum TDateType : std::uint8_t {
  dt_NoneCare = 0,
  dt_YYYYMMDD = 1,
  dt_MMDDYYYY = 2,
  dt_DDMMYYYY = 3,
  dt_YYMMDD = 4,   // years counted from 1911
  dt_YYYMMDD = 5,  // years counted from 1911
};

// ---- field lists ---------------------------------------------------------

// Field n (from 1) of the list; "" for n < 1, past the last field, or on "".
// A separator never matches the trail byte of a double-byte character.
AnsiString GetDelimitedField(const AnsiString& text, const AnsiString& sep, int n);
// 0 for "", else the number of separators plus one.
int CountDelimitedFields(const AnsiString& text, const AnsiString& sep);
// The part before the first separator; text keeps what follows it. Without
// a separator the whole text is the token and text becomes empty.
AnsiString CutFirstToken(AnsiString& text, const AnsiString& sep);

// ---- typed dates and date texts -----------------------------------------

// The date (0 = no date, giving "") in the type's order, the parts joined
// by the first character of sep.
AnsiString FormatDateByType(TDateType type, const AnsiString& sep, double date);
AnsiString FormatYearMonthByType(TDateType type, const AnsiString& sep, double date);
// Parses a typed date cut at the whole separator; 0 on failure. A day past
// the month's end rolls into the following months.
double StrToDateByType(const AnsiString& text, TDateType type, const AnsiString& sep);
// "YYYYMMDD" to a date; 0 unless eight digits forming an existing date.
double YMDStrToDate(const AnsiString& text);
// "" is valid; otherwise eight digits forming an existing date (the current
// generation also requires "17530101" to "99991231").
bool IsValidYMDStr(const AnsiString& text);
// Shifts a date text or date value by n days ("D"), months ("M") or years
// ("Y"), unit case-blind; the day is lowered to the month's end. "" on
// failure or when the year leaves 1 to 9999.
AnsiString DateAddStr(const Variant& date, const AnsiString& unit, int n);
// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);

// ---- small helpers -------------------------------------------------------

Variant IfVar(bool condition, const Variant& a, const Variant& b);
bool VarIsEmptyOrNull(const Variant& v);
// Replaces every occurrence of oldText (case-sensitive); nothing when the
// two texts are equal ignoring case or oldText is empty. Blanks (bytes
// 0..32) are trimmed from both ends when trim is set.
AnsiString ReplaceAllStr(const AnsiString& text, const AnsiString& oldText,
                         const AnsiString& newText, bool trim);
// Exactly "127.0.0.1".
bool IsLocalHostIP(const AnsiString& text);
// prefix, #3, the count, #3, then each item followed by #3; "" when the
// list is not a counted list of texts.
WideString PackListToStr(const AnsiString& prefix, const Variant& countedList);
// The Chinese caption (GB bytes) of a standard dialog button name; any
// other name comes back unchanged.
AnsiString GetLocalButtonCaption(const AnsiString& name);

#if KQ_GEN >= 9
// The private per-user temporary folder ("" when it cannot be had).
AnsiString GetLongTempPath();
// A decimal number with '.' and an optional exponent, else the default.
double StrToFloatDefVal(const AnsiString& text, double fallback);
#endif

// ---- schedule and relative dates ----------------------------------------

// The first run date a cycle pattern [kind, data] gives from a start date
// text; "" when none.
AnsiString CalcNextRunDate(const AnsiString& start, const Variant& pattern);
// args = [1: option values, 2: schedule (unused), 3: element 4 of the
// request]; the option values with the entries' date rules applied to
// baseDate, or the empty text when any entry cannot be applied.
Variant ApplyRelativeDates(const Variant& args, const AnsiString& baseDate);
// One date rule applied to "YYYYMMDD" (or a year-month "YYYYMM"). Raises
// EConvertError when n1 or n2 is not a whole number.
AnsiString CalcRelativeDate(const AnsiString& base, const AnsiString& n1,
                            const AnsiString& unit, const AnsiString& mode,
                            const AnsiString& n2);
// The Sunday (mode "1") or Saturday of the week n1 weeks from the date.
// Raises EConvertError when n1 is not a whole number.
AnsiString WeekBoundaryDate(const AnsiString& date, const AnsiString& n1,
                            const AnsiString& mode);

// ---- alert log -----------------------------------------------------------

// Appends "[YYYY/MM/DD hh:nn:ss:zzz] message" to the alert log of the
// name under the platform client folder; period "M" monthly, "Y" yearly,
// anything else daily. False (never an exception) when it cannot.
bool WriteLog(const AnsiString& logName, const AnsiString& message,
              const AnsiString& period);
// Registry ClientPath, else ServerPath, as stored; "" when neither.
AnsiString GetCorvaneClientPath();

// The alert-log layout every writer follows: base + "\Log\Alert_" + name +
// "_" + the date stamp of the period (+ ".log" when the name has no dot).
AnsiString AlertLogFileName(const AnsiString& baseDir, const AnsiString& logName,
                            const AnsiString& period, double today);
// Creates base + "\Log" when missing and appends the line to the log file;
// false (never an exception) when any step fails.
bool AppendAlertLine(const AnsiString& baseDir, const AnsiString& logName,
                     const AnsiString& period, double now, const AnsiString& line);

// ---- code-page widening and narrowing ------------------------------------

// Reads the bytes as the code page (the ANSI code page when that gives
// nothing); cut at the first NUL.
WideString AnsiToWideCP(const AnsiString& text, unsigned codePage);
// Encodes in the code page (the ANSI code page when that gives nothing);
// cut at the first NUL.
AnsiString WideToAnsiCP(const WideString& text, unsigned codePage);

// The per-string step of a tree walk: the text of a string element in, the
// element's new value out. A parameter so a failure halfway through a tree
// can be seen to leave the whole tree unconverted.
using StringStep = std::function<Variant(const WideString&, unsigned codePage)>;

// Every string of the tree re-read as bytes of the code page; on failure
// the unconverted copy (and one "libstrs" log line).
Variant VarAnsiToWideCP(const Variant& v, unsigned codePage);
Variant VarAnsiToWideCP(const Variant& v, unsigned codePage, const StringStep& step);
// Every string of the tree encoded in the code page; on failure the
// unconverted copy (and one "libstrs" log line).
Variant VarWideToAnsiCP(const Variant& v, unsigned codePage);
Variant VarWideToAnsiCP(const Variant& v, unsigned codePage, const StringStep& step);
// The array steps of the two walks (raise on failure).
Variant VarAnsiToWideArray(const Variant& array, unsigned codePage);
Variant VarWideToAnsiArray(const Variant& array, unsigned codePage);

} // namespace kqr
