/*
 * Answers questions about the user, the machine, the system version and the command line. Each
 * answer comes from platformSettings() when the matching setting is non-empty, otherwise from the
 * operating system. Nothing is cached here, so a changed setting shows on the next call. Failed
 * system calls give empty text, zero version numbers or no arguments rather than an exception.
 */
#include "platform/base/SystemInfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "platform/base/Settings.h"

namespace kq {
namespace {

// NetBIOS names: 15 bytes.
constexpr size_t kMaxComputerName = 15;

// In /proc/self/cmdline a NUL ends each argument, so "prog\0-x\0\0" gives "prog", "-x" and an
// empty third argument. After the last NUL, start equals the size and the loop ends without adding
// a spurious entry.
std::vector<std::string> commandLine() {
  const auto& set = platformSettings().commandLine;
  if (!set.empty()) return set;
  std::vector<std::string> args;
  std::string bytes;
  if (!ReadFileBytes("/proc/self/cmdline", bytes)) return args;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nul = bytes.find('\0', start);
    if (nul == std::string::npos) nul = bytes.size();
    args.push_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  return args;
}

// The leading decimal digits of each "."-separated part: "6.1.0-18-amd64"
// gives 6, 1 and 0.
OSVersionInfo parseVersion(std::string_view text) {
  unsigned numbers[3] = {0, 0, 0};
  size_t part = 0;
  size_t i = 0;
  while (part < 3 && i < text.size()) {
    unsigned long long n = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      n = n * 10 + static_cast<unsigned>(text[i] - '0');
      // Clamping at every digit keeps n * 10 within 64 bits however long the digit run is.
      if (n > UINT_MAX) n = UINT_MAX;
      digits = true;
      ++i;
    }
    // A part without digits ends the parse and leaves the rest 0: "6.x" gives 6, 0, 0.
    if (!digits) break;
    numbers[part++] = static_cast<unsigned>(n);
    if (i >= text.size() || text[i] != '.') break;
    ++i;
  }
  return {numbers[0], numbers[1], numbers[2]};
}

} // namespace

AnsiString GetUserName() {
  const std::string& set = platformSettings().userName;
  if (!set.empty()) return set;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 for "no fixed limit", hence the fallback size. The strings of entry
  // point into this buffer, so it must live until the name is copied out.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing account is reported as success with a null found, so both are tested.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return {};
  return found->pw_name ? AnsiString(found->pw_name) : AnsiString();
}

AnsiString GetComputerName() {
  std::string name = platformSettings().computerName;
  if (name.empty()) {
    char host[256] = {};
    // One byte is held back from the zeroed buffer because a truncated host name may come without
    // its NUL.
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    name = host;
  }
  // Without a dot, find gives npos and substr keeps the whole name. "workstation-berlin.lan" ends
  // up as "WORKSTATION-BER".
  name = name.substr(0, name.find('.'));
  if (name.size() > kMaxComputerName) name.resize(kMaxComputerName);
  return UpperCase(name);
}

OSVersionInfo GetVersionEx() {
  const std::string& set = platformSettings().osVersion;
  if (!set.empty()) return parseVersion(set);
  utsname u{};
  if (::uname(&u) != 0) return {};
  return parseVersion(u.release);
}

AnsiString OSVersionText() {
  OSVersionInfo v = GetVersionEx();
  return std::to_string(v.MajorVersion) + "." + std::to_string(v.MinorVersion) + "." +
         std::to_string(v.BuildNumber);
}

int ParamCount() {
  auto args = commandLine();
  // The program itself is entry 0 and is not counted; an empty list gives 0, not -1.
  return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

AnsiString ParamStr(int index) {
  if (index < 0) return {};
  // Unless the settings supply a command line, the program's path comes from the module, since
  // argv[0] is whatever the launching process passed.
  if (index == 0 && platformSettings().commandLine.empty()) return GetModuleFileName(nullptr);
  auto args = commandLine();
  return static_cast<size_t>(index) < args.size() ? args[static_cast<size_t>(index)] : AnsiString();
}

} // namespace kq
