/*
 * Builds the settings from environment variables and keeps them in one process-wide object that a
 * scope can replace and restore. The first call of platformSettings() reads the environment; later
 * changes to the variables do not reach that object by themselves. It carries no lock, so a change
 * must not overlap with reads on other threads.
 */
#include "platform/base/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/base/DateTime.h"
#include "platform/base/Opener.h"

namespace kq {
namespace {

// The fallback serves only a variable that is not set. One set to empty text comes back empty,
// which is why some callers test for that again.
std::string env(const char* name, std::string fallback = {}) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::move(fallback);
}

std::vector<std::string> splitPath(const std::string& text) {
  std::vector<std::string> parts;
  std::string_view rest(text);
  while (!rest.empty()) {
    auto colon = rest.find(':');
    auto part = rest.substr(0, colon);
    // Empty parts are dropped: "/a::/b:" gives "/a" and "/b".
    if (!part.empty()) parts.emplace_back(part);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return parts;
}

std::string defaultRegistryFile() {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = env("HOME");
    if (home.empty()) return "/etc/kqr/registry.ini";
    config = home + "/.config";
  }
  return config + "/kqr/registry.ini";
}

// Beside the registry file.
std::string defaultComRegistryFile() {
  std::string path = defaultRegistryFile();
  // Each default path contains a slash, so rfind finds one: "/etc/kqr/registry.ini" becomes
  // "/etc/kqr/com-registry.ini". The default is derived without KQR_REGISTRY, so setting that
  // variable does not move this file.
  return path.replace(path.rfind('/') + 1, std::string::npos, "com-registry.ini");
}

// Exactly `digits` decimal digits at text[at].
bool ReadDigits(std::string_view text, std::size_t at, std::size_t digits, int& value) {
  if (at + digits > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// A positive whole number, else the fallback.
unsigned long long envCount(const char* name, unsigned long long fallback) {
  std::string text = env(name);
  // Any number of 19 digits fits in 64 bits, so strtoull cannot overflow.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return fallback;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  return v == 0 ? fallback : v;
}

} // namespace

bool ParseFixedTime(std::string_view text, double& now) {
  // YYYY-MM-DDThh:nn:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day) ||
      !ReadDigits(text, 11, 2, hour) || !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second))
    return false;
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
  // In a negative TDateTime the fraction still counts forward from midnight, so the time is
  // subtracted: day -2 at 06:00 is -2.25, whereas adding would give -1.75.
  now = date < 0 ? date - time : date + time;
  return true;
}

PlatformSettings PlatformSettings::fromEnvironment() {
  PlatformSettings s;
  std::string acp = env("KQR_ACP");
  // Any other text keeps the default code page, and stoul sees only these four numbers.
  if (acp == "936" || acp == "950" || acp == "1252" || acp == "437")
    s.ansiCodePage = static_cast<unsigned>(std::stoul(acp));
  // Set but empty, KQR_REGISTRY leaves no registry file, and TRegistry then opens no key.
  s.registryFile = env("KQR_REGISTRY", defaultRegistryFile());
  s.tempRoot = env("KQR_TEMP_ROOT");
  s.libraryPath = splitPath(env("KQR_LIBRARY_PATH"));
  s.userName = env("KQR_USER");
  s.computerName = env("KQR_COMPUTER");
  s.serverDataDir = env("KQR_SERVER_DATA");
  s.comRegistryFile = env("KQR_COM_REGISTRY", defaultComRegistryFile());
  s.localeDateSeparator = env("KQR_DATE_SEPARATOR", "/");
  if (s.localeDateSeparator.empty()) s.localeDateSeparator = "/";
  if (const char* fixed = std::getenv("KQR_NOW")) {
    double now = 0;
    if (ParseFixedTime(fixed, now))
      s.clock = [now] { return now; };
    else
      // A run meant to be repeatable should not pass for one.
      std::fprintf(stderr, "KQR_NOW \"%s\" is not YYYY-MM-DDThh:nn:ss; the system clock runs\n", fixed);
  }
  if (std::string log = env("KQR_OPENER_LOG"); !log.empty()) s.opener = LoggingOpener(std::move(log));
  s.unpackMaxBytes = envCount("KQR_UNPACK_MAX_BYTES", s.unpackMaxBytes);
  s.unpackMaxEntries = envCount("KQR_UNPACK_MAX_ENTRIES", s.unpackMaxEntries);
  return s;
}

PlatformSettings& platformSettings() {
  static PlatformSettings settings = PlatformSettings::fromEnvironment();
  return settings;
}

// Leaves the current settings in force; whatever is changed through the object is undone when it
// ends.
ScopedSettings::ScopedSettings() : saved_(platformSettings()) {}

ScopedSettings::ScopedSettings(PlatformSettings replacement) : saved_(platformSettings()) {
  platformSettings() = std::move(replacement);
}

// Nested scopes must end in reverse order, as each puts back the settings it found.
ScopedSettings::~ScopedSettings() { platformSettings() = std::move(saved_); }

} // namespace kq
