/*
 * Builds the host configuration from defaults and an optional ini file, and holds the name checks
 * and text rules that turn configured names into file paths and SQL. Load starts from Defaults,
 * whose share paths follow from where this library lies, and then lets keys of the file replace
 * values. DatabaseFile and ExpandTablePrefix are used later, when a database is opened or a
 * statement runs.
 */
#include "host/objects/HostConfig.h"

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/base/IniFile.h"
#include "platform/base/Module.h"
#include "platform/base/Settings.h"

namespace kq::host {
namespace fs = std::filesystem;

namespace {

// Any object of this library: its address tells which file we were loaded from.
const int moduleAnchor = 0;

bool IsNameByte(char c, bool dotAllowed) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         (dotAllowed && c == '.');
}

// An empty text passes, so IsSafeDatabaseName tests for that itself, while an empty table prefix
// is allowed.
bool AllNameBytes(std::string_view text, bool dotAllowed) {
  for (char c : text)
    if (!IsNameByte(c, dotAllowed)) return false;
  return true;
}

// A configured path: as written when absolute, else beside the file.
std::string Resolve(const fs::path& base, const std::string& value) {
  // Joined to the base an empty value would name the folder itself, but an empty HelpDir or Script
  // must stay empty to mean none.
  if (value.empty()) return value;
  fs::path p(value);
  return p.is_absolute() ? p.string() : (base / p).lexically_normal().string();
}

} // namespace

std::string ShareDir() {
  // A library at /opt/app/lib/libhost.so gives /opt/app/share/kqhost/.
  fs::path library(GetModuleFileName(&moduleAnchor));
  return (library.parent_path().parent_path() / "share" / "kqhost").string() + "/";
}

bool IsSafeDatabaseName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && AllNameBytes(name, false);
}

bool IsSafeTablePrefix(std::string_view prefix) {
  return prefix.size() <= 64 && AllNameBytes(prefix, true);
}

// The check lets no dot or slash through, so the path stays inside dataDir.
std::string DatabaseFile(const HostConfig& config, std::string_view name) {
  if (!IsSafeDatabaseName(name))
    throw EOleError("invalid database name \"" + std::string(name) + "\"");
  return (fs::path(config.dataDir) / (std::string(name) + ".sqlite")).string();
}

std::string ExpandTablePrefix(std::string_view statement, std::string_view prefix) {
  std::string out;
  out.reserve(statement.size());
  // Pairs are taken from the left: with the prefix "db." the text "$$ADMMB" becomes "db.ADMMB",
  // "$$$" becomes "db.$" and a single "$" stays.
  for (std::size_t i = 0; i < statement.size(); ++i) {
    if (statement[i] == '$' && i + 1 < statement.size() && statement[i + 1] == '$') {
      out += prefix;
      ++i;
    } else {
      out += statement[i];
    }
  }
  return out;
}

HostConfig HostConfig::Defaults() {
  HostConfig c;
  c.dataDir = platformSettings().serverDataDir;
  std::string share = ShareDir();
  c.catalogueFile = share + "catalogue.ini";
  c.demoDir = share + "demo";
  return c;
}

HostConfig HostConfig::Load(const std::string& iniFile) {
  HostConfig c = Defaults();
  if (!fs::exists(iniFile)) return c;
  TIniFile ini(iniFile);
  fs::path base = fs::absolute(fs::path(iniFile)).parent_path();
  constexpr std::string_view s = "Host";
  // A key that is present but empty clears the default; only a missing key keeps it.
  auto path = [&](std::string_view key, const std::string& fallback) {
    return ini.ValueExists(s, key) ? Resolve(base, ini.ReadString(s, key, "")) : fallback;
  };
  c.dataDir = path("DataDir", c.dataDir);
  c.catalogueFile = path("Catalogue", c.catalogueFile);
  c.demoDir = path("DemoDir", c.demoDir);
  c.helpDir = path("HelpDir", c.helpDir);
  c.scriptFile = path("Script", c.scriptFile);
  c.tablePrefix = ini.ReadString(s, "TablePrefix", "");
  if (!IsSafeTablePrefix(c.tablePrefix))
    throw Exception("host configuration " + iniFile + ": TablePrefix \"" + c.tablePrefix +
                    "\" is not a plain name");
  c.versionType = ini.ReadInteger(s, "VersionType", c.versionType);
  c.productId = ini.ReadInteger(s, "ProductID", c.productId);
  c.user = ini.ReadString(s, "User", "");
  c.company = ini.ReadString(s, "Company", "");
  c.database = ini.ReadString(s, "Database", "");
  // Zero, a negative number and a missing key all keep the fallback, so a limit cannot be switched
  // off here.
  auto limit = [&](std::string_view key, long long fallback) {
    long long v = ini.ReadInteger(s, key, -1);
    return v > 0 ? v : fallback;
  };
  c.sqlMaxRows = limit("SqlMaxRows", c.sqlMaxRows);
  c.sqlMaxResultBytes = limit("SqlMaxResultBytes", c.sqlMaxResultBytes);
  c.sqlTimeLimitMs = static_cast<int>(limit("SqlTimeLimitMs", c.sqlTimeLimitMs));
  return c;
}

} // namespace kq::host
