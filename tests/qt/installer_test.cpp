// The installer puts the view, its modal driver and the real text metrics
// in place for its lifetime and everything back afterwards; it makes the
// QApplication only when there is none.
#include <QApplication>
#include <QFontMetrics>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/ViewInstaller.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"
#include <gtest/gtest.h>

namespace kq::qttest {
namespace {

qt::ViewOptions Offscreen() { return qt::ViewOptions{"offscreen", {"kqplatform_qt_tests"}}; }

TEST(ViewInstallerTest, RealMetricsWhileInstalledTheFixedOnesAfter) {
  kq::test::PlatformFixture platform;
  TFont font;
  font.SetHeight(-12);
  const std::string text = "Wide text";
  // The fixed metrics count 6 per character here: the 9 characters of "Wide text" make 54, and the
  // height is the font's 12.
  const TSize fixed{9 * 6, 12};
  ASSERT_EQ(TextMetrics().TextExtent(font, text), fixed);
  {
    // The installer lives only in this block, so the checks after the brace see what its
    // destructor has put back.
    qt::ViewInstaller installer(Offscreen());
    EXPECT_TRUE(installer.OwnsApplication());
    EXPECT_EQ(installer.PlatformName(), "offscreen");
    const QFontMetrics fm(qt::ToQFont(font));
    const TSize real = TextMetrics().TextExtent(font, text);
    EXPECT_EQ(real, (TSize{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()}));
    EXPECT_NE(real, fixed);
    // A double-byte character measures as the glyph it is.
    font.SetCharset(GB2312_CHARSET);
    // The two bytes are one character in GB2312, so the width must be that of one glyph and not of
    // two characters.
    EXPECT_EQ(TextMetrics().TextExtent(font, "\xD6\xD0").cx, fm.horizontalAdvance(QString::fromUtf8("中")));
    // The font goes back to its first charset so that the measurement after the block differs only
    // in the metrics used.
    font.SetCharset(DEFAULT_CHARSET);
  }
  EXPECT_EQ(TextMetrics().TextExtent(font, text), fixed);
  // The installer made the application, so it is gone together with the installer.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(ViewInstallerTest, PutsBackTheDriverAndObserverBeforeIt) {
  kq::test::PlatformFixture platform;
  // Constructing the script makes it the modal driver, which is why the last checks expect it
  // back.
  TScriptedModalDriver script;
  TModelObserver* observerBefore = Application()->Observer();
  {
    qt::ViewInstaller installer(Offscreen());
    EXPECT_NE(Application()->ModalDriver(), &script);
    EXPECT_NE(Application()->Observer(), observerBefore);
  }
  EXPECT_EQ(Application()->ModalDriver(), &script);
  EXPECT_EQ(Application()->Observer(), observerBefore);
}

TEST(ViewInstallerTest, AnApplicationThatIsThereStays) {
  kq::test::PlatformFixture platform;
  int argc = 3;
  char arg0[] = "kqplatform_qt_tests", arg1[] = "-platform", arg2[] = "offscreen";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  // QApplication keeps references to argc and argv, so both are declared before it and outlive it.
  QApplication app(argc, argv);
  {
    qt::ViewInstaller installer(Offscreen());
    EXPECT_FALSE(installer.OwnsApplication());
  }
  EXPECT_EQ(QCoreApplication::instance(), &app);
}

} // namespace
} // namespace kq::qttest
