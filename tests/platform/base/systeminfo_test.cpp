/*
 * Checks the system queries against values planted in the fixture's settings. A test writes a
 * setting, calls the query and compares the answer, and one fixture serves a whole table, so a
 * changed setting has to take effect on the next call. With a setting cleared, the query falls
 * back to the real machine or process, where the tests can check just limits or the process's own
 * data.
 */
#include <gtest/gtest.h>

#include "platform/base/Module.h"
#include "platform/base/SystemInfo.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

TEST(SystemInfo, ComputerNameAsThePlatformGivesIt) {
  test::PlatformFixture fx;
  struct Row {
    const char* host;
    const char* name;
  };
  // The name is cut at the first dot, cut to 15 characters and upper-cased:
  // "averyveryverylonghostname" ends after "LO".
  const Row rows[] = {
      {"KQRTESTPC", "KQRTESTPC"},
      {"kqr-test-pc", "KQR-TEST-PC"},
      {"build7.example.org", "BUILD7"},
      {"averyveryverylonghostname", "AVERYVERYVERYLO"},
  };
  for (const auto& row : rows) {
    fx.settings().computerName = row.host;
    EXPECT_EQ(GetComputerName(), row.name) << row.host;
  }
  fx.settings().computerName.clear();
  AnsiString system = GetComputerName();
  EXPECT_LE(system.size(), 15u);
  EXPECT_EQ(system, UpperCase(system));
}

TEST(SystemInfo, UserName) {
  test::PlatformFixture fx;
  EXPECT_EQ(GetUserName(), "tester");
  fx.settings().userName.clear();
  EXPECT_FALSE(GetUserName().empty());
}

TEST(SystemInfo, VersionNumbers) {
  test::PlatformFixture fx;
  struct Row {
    const char* setting;
    unsigned major, minor, build;
    const char* text;
  };
  // A missing build counts as 0, and a suffix or fourth number is dropped: "6.1.0-18-amd64" gives
  // 6, 1, 0 and the text "6.1.0".
  const Row rows[] = {
      {"4.90.73010104", 4, 90, 73010104, "4.90.73010104"},
      {"6.1.0-18-amd64", 6, 1, 0, "6.1.0"},
      {"5.1", 5, 1, 0, "5.1.0"},
      {"10.0.19045.3803", 10, 0, 19045, "10.0.19045"},
  };
  for (const auto& row : rows) {
    fx.settings().osVersion = row.setting;
    OSVersionInfo v = GetVersionEx();
    EXPECT_EQ(v.MajorVersion, row.major) << row.setting;
    EXPECT_EQ(v.MinorVersion, row.minor) << row.setting;
    EXPECT_EQ(v.BuildNumber, row.build) << row.setting;
    EXPECT_EQ(OSVersionText(), row.text) << row.setting;
  }
  fx.settings().osVersion.clear();
  EXPECT_GT(GetVersionEx().MajorVersion, 0u);
}

TEST(SystemInfo, CommandLine) {
  test::PlatformFixture fx;
  struct Row {
    std::vector<std::string> args;
    int count;
    const char* last;
  };
  const Row rows[] = {
      {{"/opt/kqr/kqhost", "QOPR52C.so", "t"}, 2, "t"},
      {{"/opt/kqr/kqhost"}, 0, "/opt/kqr/kqhost"},  // no arguments: its own name
  };
  for (const auto& row : rows) {
    fx.settings().commandLine = row.args;
    EXPECT_EQ(ParamCount(), row.count);
    EXPECT_EQ(ParamStr(ParamCount()), row.last);
    EXPECT_EQ(ParamStr(0), row.args[0]);
    // An index outside the list gives an empty text instead of raising.
    EXPECT_EQ(ParamStr(row.count + 1), "");
    EXPECT_EQ(ParamStr(-1), "");
  }
  // Without the setting: the process's own command line.
  fx.settings().commandLine.clear();
  const std::vector<std::string> argv = ::testing::internal::GetArgvs();
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(ParamCount(), static_cast<int>(argv.size()) - 1);
  for (size_t i = 1; i < argv.size(); ++i) EXPECT_EQ(ParamStr(static_cast<int>(i)), argv[i]);
  // Index 0 is compared with the module's file name, not argv[0], so the loop above starts at 1.
  EXPECT_EQ(ParamStr(0), GetModuleFileName(nullptr));
}

} // namespace
} // namespace kq
