#pragma once
// What the language and conversion tests share: a platform folder with the
// fixture language packages, the client INI's code pages, and the folder
// of the outside libraries.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "tests/runtime/RuntimeTestSupport.h"
#include "tests/support/Fixture.h"

namespace kqr::test {

// The lines of every alert log of the name under the client folder.
inline std::vector<std::string> alertLines(const kq::test::PlatformFixture& fx, const std::string& logName) {
  std::vector<std::string> lines;
  const std::filesystem::path dir = fx.clientDir() / "Log";
  if (!std::filesystem::exists(dir)) return lines;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("Alert_" + logName + "_", 0) != 0) continue;
    std::istringstream in(readBytes(entry.path()));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
  }
  return lines;
}

// A platform with the registry key, the client and server INI files naming
// the code pages, and the fixture packages under both folders.
class LangEnvironment {
public:
  LangEnvironment() {
    fx.setClock(kq::EncodeDate(2024, 3, 5) + 0.5);
    fx.writeCorvaneRegistry();
    fx.settings().libraryPath = {KQ_OUTSIDE_DIR};
    const std::filesystem::path packages = std::filesystem::path(KQ_LANG_FIXTURES) / "MultiLanguage";
    for (const auto& base : {fx.clientDir(), fx.serverDir()})
      std::filesystem::copy(packages, base / "MultiLanguage", std::filesystem::copy_options::recursive);
    setCodePages(936, "936", "936");
  }

  // The system code page and the UI and database code pages of both INIs.
  void setCodePages(unsigned systemCodePage, const std::string& ui, const std::string& db) {
    fx.setCodePage(systemCodePage);
    const std::string ini = "[CodePage]\nUICodePage=" + ui + "\nDBCodePage=" + db + "\n";
    fx.writeFile("client/CorvaneC.ini", ini);
    fx.writeFile("server/CorvaneS.ini", ini);
  }

  // A platform path text of a folder of the fixture.
  static std::string pathText(const std::filesystem::path& p) { return p.string(); }

  kq::test::PlatformFixture fx;
};

// Bytes of a UTF-8 literal in a code page.
inline std::string cp(unsigned codePage, const char* utf8) { return kq::Utf8ToBytes(codePage, utf8); }

} // namespace kqr::test
