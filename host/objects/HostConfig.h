#pragma once
// The host's own configuration: where the company databases lie, what "$$"
// stands for in the statements, what the host object reports, and the
// session of the stand-alone mode. It comes from a file the host names
// (section [Host]), never from what a caller sends.
//
//   [Host]
//   DataDir=/var/lib/kqr          ; folder of the <database>.sqlite files
//   TablePrefix=                  ; "$$" expands to this ([A-Za-z0-9_.]*)
//   VersionType=9
//   ProductID=1
//   Catalogue=catalogue.ini       ; the validator and lookup catalogue
//   DemoDir=demo                  ; the demo SQL files
//   HelpDir=help                  ; <HelpDir>/<prefix>/<help id>.html
//   Script=run.script             ; a host script: batch mode
//   User=DEMO
//   Company=DEMO01
//   Database=DEMO01
//   SqlMaxRows=100000             ; SimpleSQL: rows of one answer
//   SqlMaxResultBytes=67108864    ;   bytes of one answer's values
//   SqlTimeLimitMs=10000          ;   time one statement may run
//
// Relative folders and files are taken from the configuration file's folder.
#include <string>
#include <string_view>

#include "host/objects/HostApi.h"

namespace kq::host {

struct KQHOST_API HostConfig {
  std::string dataDir;        // default: the server's data folder (PlatformSettings::serverDataDir)
  std::string tablePrefix;    // default ""
  int versionType = 9;
  int productId = 1;
  std::string catalogueFile;  // default: ShareDir() + "catalogue.ini"
  std::string demoDir;        // default: ShareDir() + "demo"
  std::string helpDir;        // default "": no help is opened
  std::string scriptFile;     // default "": interactive
  std::string user;
  std::string company;
  std::string database;
  // What one statement may cost; beyond it the statement is refused.
  long long sqlMaxRows = 100000;
  long long sqlMaxResultBytes = 64ll << 20;
  int sqlTimeLimitMs = 10000;

  static HostConfig Defaults();
  // A missing file gives the defaults; a table prefix outside the safe
  // pattern raises.
  static HostConfig Load(const std::string& iniFile);
};

// The folder of the data files shipped with the library
// (<library folder>/../share/kqhost/), ending with "/".
KQHOST_API std::string ShareDir();

// The name pattern a database name must match before it names a file:
// [A-Za-z0-9_]{1,64}, as the application server checks it.
KQHOST_API bool IsSafeDatabaseName(std::string_view name);
// [A-Za-z0-9_.]{0,64}
KQHOST_API bool IsSafeTablePrefix(std::string_view prefix);
// <dataDir>/<name>.sqlite; raises EOleError for an unsafe name.
KQHOST_API std::string DatabaseFile(const HostConfig& config, std::string_view name);
// Every "$$" of the statement replaced by the prefix.
KQHOST_API std::string ExpandTablePrefix(std::string_view statement, std::string_view prefix);

} // namespace kq::host
