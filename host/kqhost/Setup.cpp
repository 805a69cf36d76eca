/*
 * Probes what a run depends on, step by step, and answers with the text of the first failure or an
 * empty string. MissingSetup first asks MissingClientSetup, which goes from the registry file to
 * the key and on to the INI, each step using what the one before it found. Only when that comes
 * back empty are the data folder and the database file tested.
 */
#include "Setup.h"

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Registry.h"
#include "platform/base/Settings.h"
#include "platform/base/SystemInfo.h"

namespace kqhost {
namespace {

namespace fs = std::filesystem;

// The platform's key and client INI as the plug-ins read them.
constexpr const char* kPlatformKey = "Software\\KQR\\Corvane";
constexpr const char* kClientIni = "CorvaneC.ini";
constexpr const char* kMakesIt = " (scripts/hosted-env.sh makes the set-up)";

// A file name in the folder, with the separator the folder is written with.
std::string InFolder(const std::string& folder, const std::string& name) {
  // The backslash is the default; "/" is used only when the folder has a "/" and no backslash. So
  // "/srv/c" gives "/srv/c/CorvaneC.ini", while "C:\c" and a plain "c" are joined with a
  // backslash.
  const char sep = folder.find('\\') == std::string::npos && folder.find('/') != std::string::npos ? '/' : '\\';
  // The empty test must come first, since back() on an empty string is undefined.
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + sep + name;
}

std::string MissingClientSetup() {
  const std::string& registryFile = kq::platformSettings().registryFile;
  std::error_code ec;
  // With an error_code the test does not throw, so a path that cannot be examined is reported as
  // missing too.
  if (registryFile.empty() || !fs::is_regular_file(registryFile, ec))
    return "missing set-up: no registry file " + (registryFile.empty() ? "(KQR_REGISTRY)" : registryFile) +
           kMakesIt;
  kq::TRegistry reg;
  reg.SetRootKey(kq::HKEY_LOCAL_MACHINE);
  const std::string key = std::string("[HKEY_LOCAL_MACHINE\\") + kPlatformKey + "]";
  if (!reg.OpenKeyReadOnly(kPlatformKey))
    return "missing set-up: the registry file " + registryFile + " has no key " + key + kMakesIt;
  const std::string folder = reg.ReadString("ClientPath");
  // Empty and "0" both mean no profile. With any other value the INI under Profile and the user's
  // name is enough; if it is absent, the folder's own INI is still tried.
  const std::string profileType = reg.ReadString("ProfileType");
  if (folder.empty())
    return "missing set-up: the key " + key + " of " + registryFile + " names no ClientPath" + kMakesIt;
  // A profile's own INI stands before the folder's.
  if (!profileType.empty() && profileType != "0" &&
      kq::FileExists(InFolder(InFolder(InFolder(folder, "Profile"), kq::GetUserName()), kClientIni)))
    return {};
  const std::string ini = InFolder(folder, kClientIni);
  if (!kq::FileExists(ini)) return "missing set-up: no client INI " + ini + kMakesIt;
  return {};
}

} // namespace

std::string MissingSetup(const kq::host::HostConfig& config, const std::string& database) {
  std::string missing = MissingClientSetup();
  if (!missing.empty()) return missing;
  std::error_code ec;
  if (config.dataDir.empty())
    return std::string("missing set-up: no data folder (DataDir of the host configuration, else KQR_SERVER_DATA)") +
           kMakesIt;
  if (!fs::is_directory(config.dataDir, ec)) return "missing set-up: no data folder " + config.dataDir + kMakesIt;
  std::string file;
  // A kq::Exception raised while the file name is worked out becomes an ordinary answer, so the
  // caller handles it like a missing file.
  try {
    file = kq::host::DatabaseFile(config, database);
  } catch (const kq::Exception& e) {
    return "no company database: " + e.Message();
  }
  if (!fs::is_regular_file(file, ec)) return "no company database " + file + " (database \"" + database + "\")";
  return {};
}

} // namespace kqhost
