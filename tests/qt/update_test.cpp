// Update paints the window at once: a caller that blocks the thread next
// (a report opening) still leaves the window showing what the model holds.
// The pixels are read from the window's own backing store, which only a
// paint changes (a grab would paint afresh).
#include <QGuiApplication>
#include <QScreen>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/qt/QtCanvas.h"

namespace kq::qttest {
namespace {

using UpdateTest = ViewTest;

QImage Shown(QWidget* w) {
  return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int InkIn(const QImage& image, const QRect& r, TColor background) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qt::FromQRgb(image.pixel(x, y)) != ColorToRGB(background)) ++n;
  return n;
}

QRect RectOf(const TControl* c) { return QRect(At(c, 0, 0), QSize(c->Width(), c->Height())); }

TEST_F(UpdateTest, AChangeShowsAtOnceAfterUpdate) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  const QRect label = RectOf(form->lblName);
  const int before = InkIn(Shown(w), label, clBtnFace);
  ASSERT_GT(before, 0);

  form->lblName->SetCaption("");
  EXPECT_EQ(InkIn(Shown(w), label, clBtnFace), before) << "nothing paints before the loop runs";
  form->Update();
  EXPECT_EQ(InkIn(Shown(w), label, clBtnFace), 0);
}

} // namespace
} // namespace kq::qttest
