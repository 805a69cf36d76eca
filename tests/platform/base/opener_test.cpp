/*
 * Checks that ShellOpen hands a request to the opener held in the settings and returns that
 * opener's answer. The tests swap this opener: the fixture's own one records requests,
 * LoggingOpener writes them to a file, and an empty one brings in the desktop opener. Each is
 * installed before the ShellOpen calls it is meant to answer.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/base/Opener.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

TEST(Opener, TheSettingTakesTheRequest) {
  test::PlatformFixture fx;
  OpenRequest request{"open", "https://example.com/help?id=3", ""};
  EXPECT_TRUE(ShellOpen(request));
  ASSERT_EQ(fx.opened().size(), 1u);
  EXPECT_EQ(fx.opened()[0].verb, "open");
  EXPECT_EQ(fx.opened()[0].target, "https://example.com/help?id=3");
  // Whatever the seam answers is the answer; the seam judges every request.
  fx.settings().opener = [](const OpenRequest& r) { return r.verb == "properties"; };
  EXPECT_TRUE(ShellOpen({"properties", "C:\\Corvane\\QOPR52C.dll", ""}));
  EXPECT_FALSE(ShellOpen({"open", "https://example.com", ""}));
}

// A logged line is verb, space, target and newline. An empty verb is written as "open", and the
// third field of the request is left out, so "ignored" does not show up.
TEST(Opener, TheLoggingOpenerAppendsVerbAndTargetAndStartsNothing) {
  test::PlatformFixture fx;
  std::string log = (fx.root() / "opened.log").string();
  fx.settings().opener = LoggingOpener(log);
  EXPECT_TRUE(ShellOpen({"open", "https://example.com/help?id=3", ""}));
  EXPECT_TRUE(ShellOpen({"properties", "C:\\Corvane\\QOPR52C.dll", "ignored"}));
  EXPECT_TRUE(ShellOpen({"", "/no/such/file.html", ""}));
  // The log is read while the opener is still installed, so each request must have reached the
  // file by the time ShellOpen returns.
  std::ifstream in(log, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "open https://example.com/help?id=3\n"
            "properties C:\\Corvane\\QOPR52C.dll\n"
            "open /no/such/file.html\n");
  // A log that cannot be written is a refusal, not a silent success.
  fx.settings().opener = LoggingOpener((fx.root() / "missing" / "opened.log").string());
  EXPECT_FALSE(ShellOpen({"open", "https://example.com", ""}));
}

TEST(Opener, TheDesktopOpenerRefusesAnythingButAddressesAndExistingFiles) {
  test::PlatformFixture fx;
  fx.settings().opener = {};
  std::string folder = fx.clientDir().string();
  // The file exists, so the "properties" row is refused for its verb and not for a missing target.
  std::string file = fx.writeFile("client/readme.txt", "x").string();
  // Each of these is refused before anything is started.
  const OpenRequest refused[] = {
      {"open", "ftp://example.com/file", ""},
      {"open", "file:///etc/passwd", ""},
      {"open", "javascript:alert(1)", ""},
      {"open", "mailto:someone@example.com", ""},
      {"open", "xdg-open; rm -rf /", ""},
      {"open", folder + "\\missing.txt", ""},
      {"open", "D:\\docs\\readme.txt", ""},
      {"open", folder, ""},
      {"properties", file, ""},
      {"print", "https://example.com", ""},
      {"open", "", ""},
  };
  // Add only requests that must be refused: an accepted one would start a program on the machine
  // running the tests.
  for (const auto& r : refused) EXPECT_FALSE(ShellOpen(r)) << r.verb << " " << r.target;
}

} // namespace
} // namespace kq
