// Routines only the current generation has.
#include "platform/base/FileSystem.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {

AnsiString GetLongTempPath() {
  try {
    return kq::GetTempPath();
  } catch (...) {
    return {};
  }
}

double StrToFloatDefVal(const AnsiString& text, double fallback) {
  double value = 0;
  return kq::TryStrToFloat(text, value) ? value : fallback;
}

} // namespace kqr
