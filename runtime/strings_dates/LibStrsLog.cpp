// The alert log of the LibStrs unit and the layout every alert log follows.
#include "platform/base/DateTime.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "runtime/strings_dates/CorvaneKey.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {

AnsiString GetCorvaneClientPath() {
  try {
    return corvane::ClientOrServerPath();
  } catch (...) {
    return {};
  }
}

AnsiString AlertLogFileName(const AnsiString& baseDir, const AnsiString& logName,
                            const AnsiString& period, double today) {
  // Only an exact "M" or "Y" changes the stamp; any other period, lower case included, is daily.
  // On 5 March 2024 the name "libstrs" with "D" gives "Alert_libstrs_20240305.log", with "M"
  // "Alert_libstrs_202403.log".
  const char* stamp = period == "M" ? "yyyymm" : period == "Y" ? "yyyy" : "yyyymmdd";
  AnsiString file = baseDir + "\\Log\\Alert_" + logName + "_" + kq::FormatDateTime(stamp, today);
  // The test looks at the log name alone, so "a.txt" gives "Alert_a.txt_20240305" with nothing
  // added.
  if (logName.find('.') == AnsiString::npos) file += ".log";
  return file;
}

bool AppendAlertLine(const AnsiString& baseDir, const AnsiString& logName, const AnsiString& period,
                     double now, const AnsiString& line) {
  try {
    const AnsiString folder = baseDir + "\\Log";
    if (!kq::DirectoryExists(folder) && !kq::ForceDirectories(folder)) return false;
    return kq::AppendTextLine(AlertLogFileName(baseDir, logName, period, now), line);
  } catch (...) {
    return false;
  }
}

bool WriteLog(const AnsiString& logName, const AnsiString& message, const AnsiString& period) {
  try {
    AnsiString base = GetCorvaneClientPath();
    if (base.empty()) base = kq::ExecutableDir();
    // One clock reading serves both the file name and the line's stamp, so a line written around
    // midnight lands in the file of the day it shows.
    const double now = kq::Now();
    return AppendAlertLine(base, logName, period, now,
                           "[" + kq::FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", now) + "] " + message);
  } catch (...) {
    return false;
  }
}

} // namespace kqr
