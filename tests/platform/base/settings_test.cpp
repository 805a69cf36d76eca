/*
 * Checks the process-wide settings, the parser for a fixed time, and the capture of exceptions.
 * The settings tests rely on scope: a ScopedSettings or a PlatformFixture changes what
 * platformSettings() returns while it lives, and the newest one is in force. Captured exceptions
 * are followed from an exception_ptr to a copy that can be inspected and raised again.
 */
#include <gtest/gtest.h>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "tests/support/Fixture.h"

namespace kq {

TEST(Settings, ScopedSettingsRestoreTheProcessSettings) {
  unsigned before = platformSettings().ansiCodePage;
  {
    ScopedSettings scoped;
    // The value is chosen to differ from the current one; otherwise the check inside the block
    // could not notice a change.
    scoped->ansiCodePage = before == 950 ? 936 : 950;
    EXPECT_NE(platformSettings().ansiCodePage, before);
  }
  EXPECT_EQ(platformSettings().ansiCodePage, before);
}

TEST(Settings, FixtureGivesEachTestItsOwnFolder) {
  test::PlatformFixture a;
  test::PlatformFixture b;
  EXPECT_NE(a.root(), b.root());
  EXPECT_TRUE(std::filesystem::is_directory(b.clientDir()));
  EXPECT_EQ(platformSettings().registryFile, b.registryFile().string());
}

TEST(Settings, FixedTimeReadsOnlyTheExactForm) {
  double now = 0;
  ASSERT_TRUE(ParseFixedTime("2024-01-02T08:30:15", now));
  EXPECT_DOUBLE_EQ(now, EncodeDate(2024, 1, 2) + EncodeTime(8, 30, 15, 0));
  // Days count from 1899-12-30, so this date is -1. The time of day, 6/24 = 0.25, is taken away
  // from a negative date instead of added: -1 - 0.25 = -1.25.
  ASSERT_TRUE(ParseFixedTime("1899-12-29T06:00:00", now));
  EXPECT_DOUBLE_EQ(now, -1.25);
  // Besides wrong shapes, the list holds well-formed texts with impossible values, such as 30
  // February and hour 24. The last one has the right length but a sign where a digit belongs.
  const char* refused[] = {"",
                           "2024-01-02",
                           "2024-01-02 08:30:15",
                           "2024-1-02T08:30:15",
                           "2024-02-30T08:30:15",
                           "2024-01-02T24:00:00",
                           "2024-01-02T08:60:00",
                           "2024-01-02T08:30:15Z",
                           "2024-01-02T08:30:1x",
                           "+024-01-02T08:30:15"};
  for (const char* text : refused) EXPECT_FALSE(ParseFixedTime(text, now)) << text;
}

TEST(Exceptions, ClassNamesAndInheritance) {
  EOleSysError e("invalid class string", -2147221005L);
  EXPECT_STREQ(e.ClassName(), "EOleSysError");
  EXPECT_TRUE(e.InheritsFrom("EOleError"));
  EXPECT_TRUE(e.InheritsFrom("Exception"));
  EXPECT_FALSE(e.InheritsFrom("EAbort"));
  auto copy = CaptureException(std::make_exception_ptr(e));
  EXPECT_STREQ(copy->ClassName(), "EOleSysError");
  EXPECT_EQ(copy->Message(), "invalid class string");
  // EXPECT_THROW also accepts derived classes, so the raised EOleSysError passes as an EOleError.
  EXPECT_THROW(copy->Raise(), EOleError);
}

// An exception from outside the Exception family loses its class and keeps its what() text.
TEST(Exceptions, ForeignExceptionsAreCapturedAsPlainException) {
  auto copy = CaptureException(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_STREQ(copy->ClassName(), "Exception");
  EXPECT_EQ(copy->Message(), "boom");
}

} // namespace kq
