// Hints in the window view: the pause, the hint window below the mouse
// with the model's text and colours, the short pause from one hint to the
// next, and what cancels a hint.
#include <QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/qt/QtCanvas.h"
#include "platform/vcl/Hints.h"

namespace kq::qttest {
namespace {

class HintViewTest : public ViewTest {
protected:
  HintViewTest() {
    form.reset(Create<TSampleForm>(nullptr));
    form->SetShowHint(true);
    form->edName->SetHint("Name of the scheme|The long text");
    form->btnOk->SetHint("Submit");
    form->Show();
    Pump();
    window = Window(form.get());
  }
  ~HintViewTest() override { Application()->SetShowHint(true); }

  TOwned<TSampleForm> form;
  QWidget* window = nullptr;
};

TEST_F(HintViewTest, AfterThePauseTheHintShowsBelowTheMouse) {
  ASSERT_NE(window, nullptr);
  QTest::mouseMove(window, At(form->edName));
  EXPECT_EQ(View().PendingHintPause(), Application()->HintPause());
  EXPECT_EQ(View().HintWindow(), nullptr);
  // Moving inside the same control keeps the pause running.
  QTest::mouseMove(window, At(form->edName, 5, 5));
  EXPECT_EQ(View().PendingHintPause(), Application()->HintPause());

  View().ShowPendingHint();
  QWidget* hint = View().HintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(View().HintText(), "Name of the scheme");
  EXPECT_EQ(View().HintHideTimeout(), Application()->HintHidePause());
  const QPoint mouse = window->mapToGlobal(At(form->edName, 5, 5));
  EXPECT_EQ(hint->pos(), mouse + QPoint(0, 20));
  const TSize size = HintWindowSize("Name of the scheme");
  EXPECT_EQ(hint->size(), QSize(size.cx, size.cy));
  const QImage shot = Grab(hint);
  EXPECT_EQ(qt::FromQRgb(shot.pixel(0, 0)), ColorToRGB(clWindowFrame));
  EXPECT_EQ(qt::FromQRgb(shot.pixel(1, 1)), ColorToRGB(Application()->HintColor()));

  // On to the next hint: the short pause.
  QTest::mouseMove(window, At(form->btnOk));
  EXPECT_EQ(View().HintWindow(), nullptr);
  EXPECT_EQ(View().PendingHintPause(), Application()->HintShortPause());
  View().ShowPendingHint();
  EXPECT_EQ(View().HintText(), "Submit");

  // A press cancels it; so does a control without a hint anywhere up.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, At(form->btnOk));
  EXPECT_EQ(View().HintWindow(), nullptr);
  EXPECT_EQ(View().PendingHintPause(), -1);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, At(form->btnOk));
  QTest::mouseMove(window, At(form->chkActive));
  EXPECT_EQ(View().PendingHintPause(), -1);
}

TEST_F(HintViewTest, KeysAndHiddenFormsCancelAndHintsOffShowNone) {
  ASSERT_NE(window, nullptr);
  QTest::mouseMove(window, At(form->btnOk));
  View().ShowPendingHint();
  ASSERT_NE(View().HintWindow(), nullptr);
  QTest::keyClick(window, Qt::Key_Shift);
  EXPECT_EQ(View().HintWindow(), nullptr);

  QTest::mouseMove(window, At(form->edName));
  ASSERT_NE(View().PendingHintPause(), -1);
  form->Hide();
  EXPECT_EQ(View().PendingHintPause(), -1);
  View().ShowPendingHint();
  EXPECT_EQ(View().HintWindow(), nullptr);

  form->Show();
  Pump();
  Application()->SetShowHint(false);
  QTest::mouseMove(window, At(form->btnOk, 3, 3));
  EXPECT_EQ(View().PendingHintPause(), -1);
}

} // namespace
} // namespace kq::qttest
