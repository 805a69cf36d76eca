/*
 * Converts loosely typed Variants into plain values and checks a whole job request before it is
 * stored. The Read functions accept several Variant types each and report failure by returning
 * false; Checker wraps them with limits and a worded reason. CheckRequest walks the request from
 * the outer array inwards, testing bounds before it indexes, and fills the JobRecord on the way.
 * It stops at the first failure, so after false the record may be partly filled and must not be
 * used.
 */
#include "appserver/server/RequestCheck.h"

#include <cmath>

#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Strings.h"

namespace kq::mortek {
namespace {

// Generous bounds on what one field may hold; a request is data, and a
// field far beyond what a form can produce is refused, not stored.
constexpr std::size_t kMaxCodeBytes = 32;
constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxNameBytes = 255;
// Also caps the work of the caption and value loop in CheckRequest.
constexpr int kMaxOptions = 4096;
constexpr int kFirstEnvCount = 12;  // the generation-options level's environment
constexpr int kLastEnvCount = 14;   // the report level's

// Both bounds must match exactly: an array 1..3 is not accepted where 0..2 is expected, although
// both hold three elements.
bool IsOneDim(const Variant& v, int low, int high) {
  return VarArrayDimCount(v) == 1 && VarArrayLowBound(v, 1) == low && VarArrayHighBound(v, 1) == high;
}

// Needed beside ReadText, which also turns numbers, dates and Booleans into text.
bool IsString(const Variant& v) { return v.Type() == varOleStr || v.Type() == varString; }

// Carries the code page and the caller's reason through the checks. It holds reason by reference,
// so it must not outlive that string.
struct Checker {
  unsigned cp;
  std::string& reason;

  // Returns false so that a caller can record the reason and leave in one statement.
  bool Fail(std::string text) {
    reason = std::move(text);
    return false;
  }

  // Empty and null are settled first, because ReadText refuses them: an optional field then
  // becomes "", a required one fails. Blank text counts as empty for a required field, but out is
  // not trimmed. The length is in bytes of the code page, so 17 two-byte characters make 34 and
  // exceed a limit of 32.
  bool Text(const Variant& v, const char* what, std::size_t maxBytes, bool required, std::string& out) {
    if (v.IsEmpty() || v.IsNull()) {
      out.clear();
      if (!required) return true;
      return Fail(std::string(what) + " is missing");
    }
    if (!ReadText(v, cp, out)) return Fail(std::string(what) + " is not a text");
    if (required && Trim(out).empty()) return Fail(std::string(what) + " is empty");
    if (out.size() > maxBytes) return Fail(std::string(what) + " is longer than " + std::to_string(maxBytes) + " bytes");
    return true;
  }

  bool Integer(const Variant& v, const char* what, long long low, long long high, long long& out) {
    // out is written before the range test, so it may hold a value outside the range when this
    // returns false.
    if (!ReadInteger(v, out)) return Fail(std::string(what) + " is not a whole number");
    if (out < low || out > high)
      return Fail(std::string(what) + " must lie between " + std::to_string(low) + " and " + std::to_string(high));
    return true;
  }

  bool When(const Variant& v, const char* what, double& out) {
    if (!ReadDateTime(v, out)) return Fail(std::string(what) + " is not a date and time");
    return true;
  }
};

} // namespace

bool ReadInteger(const Variant& v, long long& out) {
  switch (v.Type()) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
      out = v.AsInt64();
      return true;
    case varSingle:
    case varDouble: {
      double d = v.AsDouble();
      // The limit lies just below 2^53, up to which a double holds every whole number exactly, and
      // it keeps the cast below in range. 3.0 gives 3, while 3.5, NaN and infinities are refused.
      if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return false;
      out = static_cast<long long>(d);
      return true;
    }
    case varOleStr:
    case varString: {
      std::string text = Trim(v.Type() == varString ? v.AsAnsiString() : WideToUtf8(v.AsWideString()));
      // Decimal only: a notify list such as "x1" is no alarm mode.
      const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
      // The sign is skipped only for the digit test; the conversion gets the full text, so "-5"
      // gives -5. Digits too many for 64 bits fail in TryStrToInt64.
      return IsDigits(std::string_view(text).substr(sign)) && TryStrToInt64(text, out);
    }
    default:
      return false;
  }
}

// Accepts a date, a number taken as a day count, or a text holding such a number; a written date
// like "2023-01-05" is refused. out may already be changed when the result is false.
bool ReadDateTime(const Variant& v, double& out) {
  switch (v.Type()) {
    case varDate:
    case varDouble:
    case varSingle:
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
      out = v.AsDouble();
      break;
    case varOleStr:
    case varString: {
      std::string text = v.Type() == varString ? v.AsAnsiString() : WideToUtf8(v.AsWideString());
      // The wire's texts use '.', whatever the process settings say.
      if (!TryStrToFloat(Trim(text), out, TFormatSettings{})) return false;
      break;
    }
    default:
      return false;
  }
  // Day 0 is 30 December 1899, so the range runs from 1 January 0001 up to, but not including, 1
  // January 10000. 2958465.5, noon on the last day, still passes.
  return std::isfinite(out) && out >= -693593.0 && out < 2958466.0;
}

// 8-bit strings pass through as they are, and codePage matters only for wide ones. Empty, null,
// arrays and objects return false and leave out unchanged.
bool ReadText(const Variant& v, unsigned codePage, std::string& out) {
  switch (v.Type()) {
    case varString:
      out = v.AsAnsiString();
      return true;
    case varOleStr:
      out = WideToMultiByte(codePage, v.AsWideString());
      return true;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varBoolean:
      out = v.AsAnsiString();
      return true;
    default:
      return false;
  }
}

// Letters, digits and underscore only, so the name can hold neither a dot nor a path separator
// when OpenStore builds a file name from it. The ranges are spelled out so that the locale has no
// influence.
bool IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool CheckRequest(const Variant& request, unsigned codePage, JobRecord& job, std::string& reason) {
  Checker c{codePage, reason};
  // Tested before any element is looked at, so deeply nested input is turned away first.
  if (wire::NestingDepth(request) > wire::kMaxDepth) return c.Fail("the request nests deeper than 32 arrays");
  // The bounds alone tell the two kinds apart: 0..2 is a single job, 0..4 a periodic one with
  // schedule and date fields.
  bool periodic = IsOneDim(request, 0, 4);
  if (!periodic && !IsOneDim(request, 0, 2))
    return c.Fail("the request is not an array with elements 0 to 2 or 0 to 4");

  // Element 0: the environment.
  Variant env = request[0];
  if (VarArrayDimCount(env) != 1 || VarArrayLowBound(env, 1) != 1)
    return c.Fail("the environment (element 0) is not an array counting from 1");
  int envHigh = VarArrayHighBound(env, 1);
  // Guarantees that elements 1 to 12 exist for the reads below; 13 and 14 are read only when the
  // bound reaches them.
  if (envHigh < kFirstEnvCount || envHigh > kLastEnvCount)
    return c.Fail("the environment has " + std::to_string(envHigh) + " elements; 12 to 14 are taken");
  long long envCount = 0, optionCount = 0, genMode = 0;
  if (!c.Integer(env[2], "environment element 2 (its count)", 1, kLastEnvCount, envCount)) return false;
  // The array states its own size: with bounds 1..13, element 2 must be 13.
  if (envCount != envHigh)
    return c.Fail("environment element 2 says " + std::to_string(envCount) + " elements, the array has " +
                  std::to_string(envHigh));
  if (!c.Integer(env[3], "environment element 3 (the option count)", 1, kMaxOptions, optionCount)) return false;
  if (!c.Text(env[1], "environment element 1 (the program code)", kMaxCodeBytes, true, job.program)) return false;
  if (!c.Text(env[4], "environment element 4 (the company)", kMaxIdBytes, true, job.company)) return false;
  if (!c.Text(env[5], "environment element 5 (the user)", kMaxIdBytes, true, job.user)) return false;
  if (!c.Text(env[6], "environment element 6 (the database)", kMaxIdBytes, true, job.database)) return false;
  // The text check limits only length and blanks, while this name later selects the store's file.
  if (!IsSafeName(job.database)) return c.Fail("environment element 6 is not a database name");
  if (!c.When(env[7], "environment element 7 (the build time)", job.built)) return false;
  if (!c.Text(env[8], "environment element 8 (the report server)", kMaxNameBytes, true, job.serverObject))
    return false;
  if (!c.Text(env[9], "environment element 9 (the program kind)", kMaxCodeBytes, true, job.programKind))
    return false;
  if (!c.Integer(env[10], "environment element 10 (the generation mode)", 0, 2, genMode)) return false;
  job.genMode = static_cast<int>(genMode);
  if (!c.When(env[11], "environment element 11 (the run time)", job.runTime)) return false;

  // Element 12: a notify list (a text, "" for none), or the older build's
  // alarm mode 1 to 4 (a number, or a text that holds one).
  Variant notify = env[12];
  long long alarm = 0;
  job.alarmMode = 0;
  job.notify.clear();
  // The number is tried first, so the text "3" is alarm mode 3, and "7" is refused rather than
  // taken for a notify list.
  if (ReadInteger(notify, alarm)) {
    if (alarm < 1 || alarm > 4) return c.Fail("environment element 12 (the alarm mode) must lie between 1 and 4");
    job.alarmMode = static_cast<int>(alarm);
  } else if (IsString(notify)) {
    // The result can be ignored, since ReadText accepts both types that IsString lets through.
    ReadText(notify, codePage, job.notify);
  } else {
    return c.Fail("environment element 12 is neither a notify list nor an alarm mode");
  }
  if (envHigh >= 13) {
    long long flags = 0;
    // Only the range is checked; the flags are not copied into the job and live on in the encoded
    // request.
    if (!c.Integer(env[13], "environment element 13 (the output flags)", 0, 0xFFFF, flags)) return false;
  }
  if (envHigh >= 14) {
    std::string variant;
    if (!c.Text(env[14], "environment element 14 (the report variant)", kMaxCodeBytes, false, variant)) return false;
  }

  // Elements 1 and 2: captions [text, control name] and values, 1 to the option count.
  Variant captions = request[1];
  Variant values = request[2];
  int count = static_cast<int>(optionCount);
  // Ties the stated option count to the real bounds before the loop indexes by it: a count of 3
  // needs captions and values 1..3.
  if (!IsOneDim(captions, 1, count))
    return c.Fail("the captions (element 1) are not an array of 1 to " + std::to_string(count));
  if (!IsOneDim(values, 1, count))
    return c.Fail("the values (element 2) are not an array of 1 to " + std::to_string(count));
  for (int i = 1; i <= count; ++i) {
    Variant caption = captions[i];
    std::string text;
    // text is scratch space; the test is only that both halves can be read as text.
    if (!IsOneDim(caption, 0, 1) || !ReadText(caption[0], codePage, text) || !ReadText(caption[1], codePage, text))
      return c.Fail("caption " + std::to_string(i) + " is not a pair [caption, control name]");
    Variant value = values[i];
    // Any other type passes, arrays included, as values are not interpreted here.
    if (value.IsEmpty() || value.IsNull() || value.IsDispatch()) return c.Fail("value " + std::to_string(i) + " is missing");
  }

  // Elements 3 and 4 of a periodic job: the schedule ["Y", time, pattern,
  // range] and the variable date fields [count, entry, ...].
  job.periodic = periodic;
  if (periodic) {
    if (job.genMode != 2) return c.Fail("a periodic job must have generation mode 2");
    Variant schedule = request[3];
    std::string flag;
    if (!IsOneDim(schedule, 0, 3) || !ReadText(schedule[0], codePage, flag) || flag != "Y")
      return c.Fail("the schedule (element 3) is not an array [\"Y\", time, pattern, range]");
    // Only the dimension is checked; the contents of pattern and range are not inspected.
    if (VarArrayDimCount(schedule[2]) != 1 || VarArrayDimCount(schedule[3]) != 1)
      return c.Fail("the schedule's pattern or range is not an array");
    Variant fields = request[4];
    long long n = 0;
    // The count must equal the high bound: [2, a, b] has bounds 0..2 and passes, and [0] stands
    // for no fields. The dimension and low bound are tested before element 0 is read.
    if (VarArrayDimCount(fields) != 1 || VarArrayLowBound(fields, 1) != 0 || !ReadInteger(fields[0], n) ||
        n != VarArrayHighBound(fields, 1))
      return c.Fail("the variable date fields (element 4) are not an array [count, entry, ...]");
  }
  job.optionCount = count;
  return true;
}

} // namespace kq::mortek
