// Field lists, date texts and the schedule arithmetic: the input's parts
// as texts and counts.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "runtime/LibStrs.h"

namespace {

// Reads up to four bytes as a big-endian number: "AB" gives 0x4142 = 16706, four 0xFF bytes give
// -1 and an empty text gives 0. The sum is unsigned so that the shifts cannot overflow a signed
// int.
int Count(std::string_view text) {
  std::uint32_t n = 0;
  for (char c : text.substr(0, 4)) n = (n << 8) | static_cast<unsigned char>(c);
  return static_cast<int>(n);
}

} // namespace

// The input is six parts separated by NUL: three texts, then three counts. Missing parts arrive as
// empty texts and zero counts, so short inputs still run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kq::Variant;
  std::string_view rest = kq::fuzz::Text(data, size);
  const kq::AnsiString a(kq::fuzz::Take(rest));
  const kq::AnsiString b(kq::fuzz::Take(rest));
  const kq::AnsiString c(kq::fuzz::Take(rest));
  const int n = Count(kq::fuzz::Take(rest));
  const int m = Count(kq::fuzz::Take(rest));
  const int k = Count(kq::fuzz::Take(rest));
  try {
    kqr::GetDelimitedField(a, b, n);
    kqr::CountDelimitedFields(a, b);
    // A copy, because the calls below need a whole.
    kq::AnsiString cut = a;
    kqr::CutFirstToken(cut, b);
    kqr::ReplaceAllStr(a, b, c, n % 2 == 0);
    for (int type = 0; type <= 5; ++type) {
      auto t = static_cast<kqr::TDateType>(type);
      double d = kqr::StrToDateByType(a, t, b);
      kqr::FormatDateByType(t, b, d);
      kqr::FormatYearMonthByType(t, b, d);
    }
    kqr::YMDStrToDate(a);
    kqr::IsValidYMDStr(a);
    for (const char* unit : {"D", "M", "Y"}) kqr::DateAddStr(Variant(a), unit, n);
    // The four schedules differ in shape: a text, a pair of counts, and two nested arrays that
    // start with 0 or 1.
    kqr::CalcNextRunDate(a, kq::VarArrayOf({Variant(0), Variant(b)}));
    kqr::CalcNextRunDate(a, kq::VarArrayOf({Variant(1), kq::VarArrayOf({Variant(n), Variant(m)})}));
    kqr::CalcNextRunDate(a, kq::VarArrayOf({Variant(2), kq::VarArrayOf({Variant(0), Variant(n), Variant(m)})}));
    kqr::CalcNextRunDate(
        a, kq::VarArrayOf({Variant(2), kq::VarArrayOf({Variant(1), Variant(n), Variant(k), Variant(m)})}));
  } catch (const kq::Exception&) {
  }
  for (const char* unit : {"0", "1"})
    for (const char* mode : {"0", "1", "2"}) {
      // The try sits inside the loops so that one refused combination does not keep the others
      // from running.
      try {
        kqr::CalcRelativeDate(a, b, unit, mode, c);
      } catch (const kq::Exception&) {
        // EConvertError for counts that are no numbers.
      }
    }
  try {
    kqr::WeekBoundaryDate(a, b, c);
  } catch (const kq::Exception&) {
  }
  return 0;
}
