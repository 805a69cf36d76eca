/*
 * Builds a fresh folder tree for a test, points the platform settings into it, and deletes the
 * tree when the fixture is destroyed. The root is made first, because the other folders and the
 * paths in the settings derive from it. The registry writers all end in writeFile, so each call
 * replaces the whole registry file instead of adding to it.
 */
#include "tests/support/Fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kq::test {
namespace fs = std::filesystem;

namespace {
fs::path makeUniqueRoot() {
  // The process id separates parallel processes and the atomic counter separates fixtures within
  // one; process 812 starts with "kqr-test-812-0-XXXXXX".
  static std::atomic<int> counter{0};
  const char* base = std::getenv("TMPDIR");
  fs::path parent = base && *base ? fs::path(base) : fs::temp_directory_path();
  std::string pattern =
      (parent / ("kqr-test-" + std::to_string(getpid()) + "-" +
                 std::to_string(counter++) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in pattern's own buffer, so pattern names the real folder afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a test folder");
  return fs::path(pattern);
}
} // namespace

PlatformFixture::PlatformFixture() : root_(makeUniqueRoot()) {
  for (const auto& dir : {exeDir(), tempRoot(), clientDir(), serverDir()})
    fs::create_directories(dir);
  PlatformSettings& s = settings();
  s.ansiCodePage = 936;
  s.registryFile = registryFile().string();
  s.comRegistryFile = (root_ / "com-registry.ini").string();
  s.tempRoot = tempRoot().string();
  s.executableDir = exeDir().string();
  s.currentDir = root_.string();
  s.userName = "tester";
  s.computerName = "KQRTESTPC";
  s.osVersion = "6.1.0";
  s.libraryPath.clear();
  s.commandLine = {(exeDir() / "kqtest").string()};
  s.serverDataDir = (root_ / "serverdata").string();
  s.clock = {};
  // The lambda keeps this and appends to opened_, so it must not be called once the fixture is
  // gone. Returning true reports success to the caller.
  s.opener = [this](const OpenRequest& r) {
    opened_.push_back(r);
    return true;
  };
}

PlatformFixture::~PlatformFixture() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void PlatformFixture::setClock(double now) {
  settings().clock = [now] { return now; };
}

void PlatformFixture::writeRegistry(const std::string& content) const {
  writeFile("registry.ini", content);
}

fs::path PlatformFixture::privateTempDir() const {
  // Only composes the path from the effective user id; the folder is not created here.
  return tempRoot() / ("kqr-" + std::to_string(geteuid()));
}

void PlatformFixture::writeCorvaneRegistry() const {
  writeCorvaneRegistry(clientDir().string(), serverDir().string());
}

void PlatformFixture::writeCorvaneRegistry(const std::string& clientPath,
                                           const std::string& serverPath,
                                           const std::string& profileType) const {
  std::string content = "[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\r\n"
                        "ClientPath=" + clientPath + "\r\n"
                        "ServerPath=" + serverPath + "\r\n";
  if (!profileType.empty()) content += "ProfileType=" + profileType + "\r\n";
  writeRegistry(content);
}

fs::path PlatformFixture::writeFile(const fs::path& relative, const std::string& bytes) const {
  // The argument must be relative, since joining an absolute path would discard root_.
  fs::path p = root_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}

} // namespace kq::test
