#pragma once
// What the system asks the operating system about the process and the
// machine, answered through the platform settings where they are set.
#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

// The login name (PlatformSettings::userName, else the effective user's
// account name); "" when it cannot be had.
KQ_API AnsiString GetUserName();

// The computer name as GetComputerName gives it: the first label of the
// host name (PlatformSettings::computerName, else the system's), ASCII
// upper case, at most 15 bytes; "" when it cannot be had.
KQ_API AnsiString GetComputerName();

struct OSVersionInfo {
  unsigned MajorVersion = 0;
  unsigned MinorVersion = 0;
  unsigned BuildNumber = 0;
};
// PlatformSettings::osVersion ("major.minor.build"), else the running
// kernel's release numbers.
KQ_API OSVersionInfo GetVersionEx();
// The three numbers in decimal, joined by ".".
KQ_API AnsiString OSVersionText();

// The command line (PlatformSettings::commandLine, else the process's own).
// ParamStr(0) is the program's file; an index out of range gives "".
KQ_API int ParamCount();
KQ_API AnsiString ParamStr(int index);

} // namespace kq
