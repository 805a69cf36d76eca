#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "tests/support/Fixture.h"

namespace kq {

TEST(Settings, ScopedSettingsRestoreTheProcessSettings) {
  unsigned before = platformSettings().ansiCodePage;
  {
    ScopedSettings scoped;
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

TEST(Exceptions, ClassNamesAndInheritance) {
  EOleSysError e("invalid class string", -2147221005L);
  EXPECT_STREQ(e.ClassName(), "EOleSysError");
  EXPECT_TRUE(e.InheritsFrom("EOleError"));
  EXPECT_TRUE(e.InheritsFrom("Exception"));
  EXPECT_FALSE(e.InheritsFrom("EAbort"));
  auto copy = CaptureException(std::make_exception_ptr(e));
  EXPECT_STREQ(copy->ClassName(), "EOleSysError");
  EXPECT_EQ(copy->Message(), "invalid class string");
  EXPECT_THROW(copy->Raise(), EOleError);
}

TEST(Exceptions, ForeignExceptionsAreCapturedAsPlainException) {
  auto copy = CaptureException(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_STREQ(copy->ClassName(), "Exception");
  EXPECT_EQ(copy->Message(), "boom");
}

} // namespace kq
