#pragma once
// The platform settings: everything the platform stand-in would otherwise
// ask the operating system for. Read from the environment once at start-up;
// tests change them through this API (never through setenv).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"

namespace kq {

// What the opener seam is asked to open (ShellExecute's verb and target).
struct OpenRequest {
  std::string verb;       // "open", "properties"
  std::string target;     // an http(s) address or an existing file
  std::string parameters;
};
using Opener = std::function<bool(const OpenRequest&)>;

struct KQ_API PlatformSettings {
  unsigned ansiCodePage = 936;          // KQR_ACP: 936, 950, 1252 or 437
  std::string registryFile;             // KQR_REGISTRY
  std::string tempRoot;                 // KQR_TEMP_ROOT: parent of the private temp folder
  std::string executableDir;            // "" = the real executable's folder
  std::string currentDir;               // "" = the process's current folder
  std::vector<std::string> libraryPath; // KQR_LIBRARY_PATH, ':'-separated
  std::string userName;                 // KQR_USER, else the login name
  std::string computerName;             // KQR_COMPUTER, else the host name
  std::string osVersion;                // "major.minor.build"; "" = the running kernel's
  std::vector<std::string> commandLine; // argv as the platform's ParamStr sees it
  std::string serverDataDir;            // KQR_SERVER_DATA: in-process server's store
  std::string comRegistryFile;          // KQR_COM_REGISTRY: ProgID -> library and factory
  std::function<double()> clock;        // KQR_NOW: a fixed clock; empty = the system clock (TDateTime)
  std::string localeDateSeparator = "/"; // KQR_DATE_SEPARATOR: the user locale's date separator
  Opener opener;                        // KQR_OPENER_LOG: log instead; empty = spawn the desktop opener
  // What one archive may unpack to (KQDownLoad): its files' bytes together
  // and its entries.
  unsigned long long unpackMaxBytes = 4ull << 30;  // KQR_UNPACK_MAX_BYTES: 4 GiB
  unsigned long long unpackMaxEntries = 100000;    // KQR_UNPACK_MAX_ENTRIES

  // The settings as the environment gives them.
  static PlatformSettings fromEnvironment();
};

// KQR_NOW's form "YYYY-MM-DDThh:nn:ss" as a TDateTime; false for any other
// text or a date or time that does not exist.
KQ_API bool ParseFixedTime(std::string_view text, double& now);
// The one process-wide settings object.
KQ_API PlatformSettings& platformSettings();

// Replaces the settings for the lifetime of the object (tests, hosts).
class KQ_API ScopedSettings {
public:
  ScopedSettings();
  explicit ScopedSettings(PlatformSettings replacement);
  ~ScopedSettings();
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;
  PlatformSettings& operator*() { return platformSettings(); }
  PlatformSettings* operator->() { return &platformSettings(); }

private:
  PlatformSettings saved_;
};

} // namespace kq
