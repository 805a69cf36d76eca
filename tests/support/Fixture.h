#pragma once
// One RAII fixture per test: a private folder tree, the platform settings
// pointed into it, and everything restored afterwards. Tests that use it
// run in parallel without sharing a folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Settings.h"

namespace kq::test {

class PlatformFixture {
public:
  PlatformFixture();
  ~PlatformFixture();
  PlatformFixture(const PlatformFixture&) = delete;
  PlatformFixture& operator=(const PlatformFixture&) = delete;

  // The test's own folder and its standard subfolders.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path exeDir() const { return root_ / "exe"; }
  std::filesystem::path tempRoot() const { return root_ / "tmproot"; }
  std::filesystem::path clientDir() const { return root_ / "client"; }
  std::filesystem::path serverDir() const { return root_ / "server"; }
  std::filesystem::path registryFile() const { return root_ / "registry.ini"; }
  // The private temporary folder GetTempPath makes under tempRoot().
  std::filesystem::path privateTempDir() const;

  PlatformSettings& settings() { return *scoped_; }
  void setCodePage(unsigned acp) { settings().ansiCodePage = acp; }
  // A fixed clock (TDateTime) for the rest of the test.
  void setClock(double now);
  // Writes the registry file: each entry "[KEY]\nname=value..." as given.
  void writeRegistry(const std::string& content) const;
  // Writes the platform's key [HKEY_LOCAL_MACHINE\Software\KQR\Corvane]
  // with ClientPath, ServerPath and, when not empty, ProfileType; the
  // no-argument form points at clientDir() and serverDir().
  void writeCorvaneRegistry() const;
  void writeCorvaneRegistry(const std::string& clientPath, const std::string& serverPath,
                            const std::string& profileType = {}) const;
  // Writes a file under the root (folders created), bytes as given.
  std::filesystem::path writeFile(const std::filesystem::path& relative,
                                  const std::string& bytes) const;
  // The opener calls recorded instead of spawning anything.
  const std::vector<OpenRequest>& opened() const { return opened_; }

private:
  std::filesystem::path root_;
  ScopedSettings scoped_;
  std::vector<OpenRequest> opened_;
};

} // namespace kq::test
