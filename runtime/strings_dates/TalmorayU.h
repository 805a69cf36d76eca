#pragma once
// TalmorayU: the exception report and its alert log, the platform folder,
// and the scrambler of the database passwords the server INI stores.
#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"

namespace kqr {

using kq::AnsiString;
using kq::Variant;

// Appends "[<default date-time text>] text" to the daily "Talmoray" alert
// log under GetPlatformDir. False (never an exception) when it cannot.
bool WriteAlertLog(const AnsiString& text);
// Registry ClientPath, else ServerPath, else the temporary folder, else
// "C:\Temp" (the private temporary folder here); never empty.
AnsiString GetPlatformDir();
// Writes the banner (with the location when there is one), the detail lines
// of the exception when there is one, and the programmer's message when
// there is one, each line on its own.
void LogException(const kq::Exception* error, const AnsiString& location,
                  const AnsiString& programmerMessage);
Variant IIF(bool condition, const Variant& a, const Variant& b);

// The stored form of a database password: two lower-case hex digits per
// character, position-dependent, keyed by runtimeConfig().scrambleKey.
// This is obfuscation, not protection. The empty password has a stored
// form of its own.
AnsiString EncodeSQLSa(const AnsiString& clear);
// The clear password of a stored form ("" for ""; a last odd digit is
// ignored). A pair that is not hexadecimal gives kSaErrorMarker and an
// exception report in the alert log (which never shows the stored form).
AnsiString DecodeSQLSa(const AnsiString& scrambled);

// What DecodeSQLSa answers for a stored form it cannot read.
inline constexpr const char* kSaErrorMarker = "<KQR:SA-UNREADABLE>";

} // namespace kqr
