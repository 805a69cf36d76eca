/*
 * Writes exception reports to a daily alert log and converts database passwords to and from their
 * stored hexadecimal form. Report lines go through WriteAlertLog, which finds its folder with
 * GetPlatformDir and appends through the layout shared with LibStrs. Encoding and decoding both
 * take the key from runtimeConfig() at each call, so a password reads back correctly only under
 * the key it was stored with. A failed decode is reported through the same log and answered with a
 * marker text.
 */
#include "runtime/strings_dates/TalmorayU.h"

#include <string_view>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Format.h"
#include "platform/base/Module.h"
#include "runtime/strings_dates/CorvaneKey.h"
#include "runtime/strings_dates/LibStrs.h"
#include "runtime/strings_dates/RuntimeConfig.h"

namespace kqr {

// An exception from either lookup is swallowed and leads to the fixed folder, as two empty answers
// do.
AnsiString GetPlatformDir() {
  try {
    AnsiString dir = corvane::ClientOrServerPath();
    if (dir.empty()) dir = kq::GetTempPath();
    if (!dir.empty()) return dir;
  } catch (...) {
  }
  return "C:\\Temp";
}

bool WriteAlertLog(const AnsiString& text) {
  try {
    AnsiString base = GetPlatformDir();
    if (base.empty()) base = kq::ExecutableDir();
    const double now = kq::Now();
    return AppendAlertLine(base, "Talmoray", "D", now, "[" + kq::DateTimeToStr(now) + "] " + text);
  } catch (...) {
    return false;
  }
}

namespace {

// Each line is written on its own and failures are dropped, so one lost line does not stop the
// rest of the report.
void writeLine(const AnsiString& line) noexcept {
  try {
    WriteAlertLog(line);
  } catch (...) {
  }
}

// With n = 1 and code 5 the line begins "EWin32Error Error 01: Code: 5, Message: ".
AnsiString detailLine(const char* className, int n, long long code, const AnsiString& message) {
  return kq::Format("%s Error %.2d: Code: %d, Message: %s", {className, n, code, message});
}

} // namespace

void LogException(const kq::Exception* error, const AnsiString& location,
                  const AnsiString& programmerMessage) {
  try {
    const AnsiString dashes(34, '-');
    writeLine(dashes + (kq::Trim(location).empty() ? AnsiString() : " on " + location + " ") + dashes);
    if (error) {
      writeLine(kq::GB("讯息信息:"));
      int count = 0;
      // A database error carries a list of errors, each with its own line and code; the types
      // tested after it give a single one.
      if (auto db = dynamic_cast<const kq::EDBEngineError*>(error)) {
        count = db->ErrorCount();
        for (int i = 0; i < count; ++i)
          writeLine(detailLine("EDBEngineError", i + 1, db->Errors(i).errorCode, db->Errors(i).message));
      } else if (auto win = dynamic_cast<const kq::EWin32Error*>(error)) {
        count = 1;
        writeLine(detailLine("EWin32Error", 1, win->ErrorCode(), win->Message()));
      } else if (auto io = dynamic_cast<const kq::EInOutError*>(error)) {
        count = 1;
        writeLine(detailLine("EInOutError", 1, io->ErrorCode(), io->Message()));
      } else {
        // Any other type has no code to show, so its class name stands in, with the message after
        // a line break in the same entry.
        count = 1;
        writeLine(kq::Format("Exception is %s\r\nMessage %.2d: ", {error->ClassName(), 1}) +
                  error->Message());
      }
      writeLine(kq::Format("ErrorMessage Count: %d", {count}));
    }
    if (!kq::Trim(programmerMessage).empty()) writeLine("Programer Message: " + programmerMessage);
  } catch (...) {
  }
}

Variant IIF(bool condition, const Variant& a, const Variant& b) { return IfVar(condition, a, b); }

// ---- stored passwords ----------------------------------------------------
// Each byte is shifted by its position and mixed with the key byte of that
// position: reversible by anyone with the key, so it only keeps a password
// from being read at a glance.

namespace {

// The text the empty password is stored as (scrambled like any other).
constexpr std::string_view kEmptyPasswordMarker = "<KQR:SA-EMPTY>";

// The key repeats over longer texts. An empty key gives 0, which leaves the byte unchanged in the
// exclusive-or and avoids a division by zero.
unsigned char keyByte(const std::string& key, size_t i) {
  return key.empty() ? 0 : static_cast<unsigned char>(key[i % key.size()]);
}

AnsiString scramble(std::string_view clear) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string& key = runtimeConfig().scrambleKey;
  AnsiString out;
  out.reserve(clear.size() * 2);
  for (size_t i = 0; i < clear.size(); ++i) {
    // The position is added first, modulo 256, and the key byte mixed in after; unscramble must
    // undo these in reverse. At position 1, "b" (0x62) becomes 0x63, and a key byte of 0x10 makes
    // it 0x73, stored as "73".
    unsigned char b = static_cast<unsigned char>(
        (static_cast<unsigned char>(clear[i]) + i) & 0xFF);
    b = static_cast<unsigned char>(b ^ keyByte(key, i));
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

AnsiString unscramble(std::string_view stored) {
  const std::string& key = runtimeConfig().scrambleKey;
  AnsiString clear;
  for (size_t i = 0; i + 1 < stored.size(); i += 2) {
    int hi = hexDigit(stored[i]), lo = hexDigit(stored[i + 1]);
    // The message names the position only: the stored form stays out of logs.
    if (hi < 0 || lo < 0)
      throw kq::EConvertError(kq::Format("Invalid hexadecimal pair at position %d", {i + 1}));
    // The position of the character, not of its hex digit; it must match the i used in scramble.
    const size_t n = i / 2;
    unsigned char b = static_cast<unsigned char>((hi << 4) | lo);
    b = static_cast<unsigned char>(b ^ keyByte(key, n));
    // The mask wraps a negative difference: 0x02 at position 5 gives 0xFD.
    clear += static_cast<char>((b - n) & 0xFF);
  }
  return clear;
}

} // namespace

AnsiString EncodeSQLSa(const AnsiString& clear) {
  try {
    // The marker gives an empty password a non-empty stored form, so it differs from having
    // nothing stored, and from the "" answered on failure.
    return scramble(clear.empty() ? kEmptyPasswordMarker : std::string_view(clear));
  } catch (...) {
    return {};
  }
}

AnsiString DecodeSQLSa(const AnsiString& scrambled) {
  if (scrambled.empty()) return {};
  try {
    AnsiString clear = unscramble(scrambled);
    return clear == kEmptyPasswordMarker ? AnsiString() : clear;
  } catch (const kq::Exception& e) {
    // The location is written scrambled, so the log does not show the routine's name in clear.
    // EncodeSQLSa catches its own errors and cannot raise out of this handler.
    LogException(&e, EncodeSQLSa("DecodeSQLSa"), kq::GB("解析 Sa 时发生错误!"));
  } catch (...) {
    // LogException takes only kq exceptions, so any other kind is reported through this
    // substitute.
    kq::EConvertError e("Invalid stored password");
    LogException(&e, EncodeSQLSa("DecodeSQLSa"), kq::GB("解析 Sa 时发生错误!"));
  }
  // Callers must compare with the marker; an empty answer would look like a valid empty password.
  return kSaErrorMarker;
}

} // namespace kqr
