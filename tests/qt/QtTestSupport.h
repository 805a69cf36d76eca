#pragma once
// What the view's tests share: the platform fixture, the view installed on
// Qt's offscreen platform (a QApplication of the test's own), and helpers
// to pump Qt's events and find where a control is in its window.
#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/QtView.h"
#include "platform/qt/ViewInstaller.h"
#include "tests/support/Fixture.h"

namespace kq::qttest {

// The control's centre, or a point inside it, in its form window's pixels.
inline QPoint At(const TControl* c, int dx = -1, int dy = -1) {
  const TCustomForm* f = GetParentForm(c);
  const TPoint p =
      f->ScreenToClient(c->ClientToScreen(Point(dx < 0 ? c->Width() / 2 : dx, dy < 0 ? c->Height() / 2 : dy)));
  return {p.X, p.Y};
}

class ViewTest : public ::testing::Test {
protected:
  kq::test::PlatformFixture platform;
  qt::ViewInstaller installer{qt::ViewOptions{"offscreen", {"kqplatform_qt_tests"}}};

  qt::TQtView& View() { return installer.View(); }
  QWidget* Window(const TCustomForm* f) { return View().WindowOf(f); }

public:
  // Delivers what Qt has queued (posted events, repaints, posted model
  // messages), also what that delivery queues in turn.
  static void Pump() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  static QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // PNGs for people to look at go into the tests' build folder.
  static std::filesystem::path ShotPath(const std::string& name) {
    return std::filesystem::path(KQ_QT_SHOT_DIR) / name;
  }
};

} // namespace kq::qttest
