// A shown model form is a window: title, size, place and frame from the
// form; the model's later changes reach it; hiding and freeing the form
// hide and remove it.
#include <QApplication>

#include "QtTestSupport.h"
#include "SampleForm.h"

namespace kq::qttest {
namespace {

using WindowTest = ViewTest;

// A form has no window until it is first shown, so the lookup gives null before Show. The expected
// size and place are the sample form's own starting values.
TEST_F(WindowTest, ShownFormIsAWindowWithTheFormsTitleSizeAndPlace) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  EXPECT_EQ(Window(form.get()), nullptr);
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->windowTitle(), QString("Sample"));
  EXPECT_EQ(w->size(), QSize(352, 230));
  EXPECT_EQ(w->pos(), QPoint(40, 30));

  // The model changes; the window follows.
  form->SetCaption("Renamed");
  // Only the width and the left edge are set, so the height of 230 and the top of 30 must survive:
  // 352x230 at (40, 30) becomes 300x230 at (70, 30).
  form->SetClientWidth(300);
  form->SetLeft(70);
  Pump();
  EXPECT_EQ(w->windowTitle(), QString("Renamed"));
  EXPECT_EQ(w->size(), QSize(300, 230));
  EXPECT_EQ(w->pos(), QPoint(70, 30));

  // Hiding keeps the widget, and showing again must bring back the same pointer rather than a
  // second window.
  form->Hide();
  Pump();
  EXPECT_FALSE(w->isVisible());
  form->Show();
  Pump();
  EXPECT_EQ(Window(form.get()), w);
  EXPECT_TRUE(w->isVisible());

  // The form's end may take the widget with it, so w is not touched from here on; the check goes
  // through the application's top-level widgets instead.
  form.reset();
  Pump();
  EXPECT_EQ(View().WindowOf(nullptr), nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->isVisible());
}

struct BorderCase {
  const char* name;
  TFormBorderStyle border;
  // True when the minimum and maximum size are equal, which is how Qt pins a window's size.
  bool fixedSize;
  Qt::WindowType type;
  bool frameless;
};

class WindowBorderTest : public ViewTest, public ::testing::WithParamInterface<BorderCase> {};

// The style and client size are set before Show, so the window is built from them. The client size
// must come out as 352x200 under every border, whatever the frame adds around it.
TEST_P(WindowBorderTest, BorderStyleDecidesTheFrame) {
  const BorderCase c = GetParam();
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->SetBorderStyle(c.border);
  form->SetClientWidth(352);
  form->SetClientHeight(200);
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size(), QSize(352, 200));
  EXPECT_EQ(w->minimumSize() == w->maximumSize(), c.fixedSize);
  EXPECT_EQ(w->windowType(), c.type);
  EXPECT_EQ(w->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless);
}

// The name of each case becomes the test's suffix, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Borders, WindowBorderTest,
                         ::testing::Values(BorderCase{"Sizeable", bsSizeable, false, Qt::Window, false},
                                           BorderCase{"Single", bsSingle, true, Qt::Window, false},
                                           BorderCase{"Dialog", bsDialog, true, Qt::Dialog, false},
                                           BorderCase{"ToolWindow", bsToolWindow, true, Qt::Tool, false},
                                           BorderCase{"None", bsNone, false, Qt::Window, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The log is cleared after Show so that it holds just the two close queries, one refused and one
// granted.
TEST_F(WindowTest, ClosingTheWindowAsksTheModel) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->allowClose = false;
  form->Show();
  Pump();
  form->log.clear();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  w->close();
  Pump();
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(w->isVisible());
  form->allowClose = true;
  w->close();
  Pump();
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(form->log, (std::vector<std::string>{"Form.CloseQuery no", "Form.CloseQuery yes"}));
}

TEST_F(WindowTest, AFormThatFreesItselfOnCloseTakesItsWindowAlong) {
  // A plain pointer, because the form frees itself; an owner would delete it a second time.
  auto* form = Create<TSampleForm>(nullptr);
  form->closeAction = caFree;
  form->Show();
  Pump();
  // Taken while the form lives, since the form can't be asked for it after the release.
  const HWND handle = form->Handle();
  QWidget* w = Window(form);
  ASSERT_NE(w, nullptr);
  w->close();
  // The release is a posted message: the Qt loop delivers it.
  EXPECT_EQ(FindControl(handle), form);
  Pump();
  EXPECT_EQ(FindControl(handle), nullptr);
  EXPECT_EQ(View().WindowOf(form), nullptr);
  EXPECT_FALSE(Application()->HasPendingMessages());
}

TEST_F(WindowTest, ResizingTheWindowResizesTheForm) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->SetBorderStyle(bsSizeable);
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  w->resize(400, 260);
  Pump();
  EXPECT_EQ(form->ClientWidth(), 400);
  EXPECT_EQ(form->ClientHeight(), 260);
}

// A plain TEST with its own platform, so that the click is posted before the installer exists. The
// form is never shown: its handle alone receives the message.
TEST(ViewArrivingTest, MessagesPostedBeforeTheViewAreDelivered) {
  kq::test::PlatformFixture platform;
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  ASSERT_TRUE(PostMessage(form->chkActive->Handle(), BM_CLICK));
  qt::ViewInstaller installer(qt::ViewOptions{"offscreen", {"kqplatform_qt_tests"}});
  ViewTest::Pump();
  EXPECT_FALSE(Application()->HasPendingMessages());
  EXPECT_TRUE(form->chkActive->Checked());
}

TEST_F(WindowTest, AViewArrivingLaterAdoptsTheShownForms) {
  TOwned<TSampleForm> shown(Create<TSampleForm>(nullptr));
  TOwned<TSampleForm> hidden(Create<TSampleForm>(nullptr));
  shown->Show();
  Pump();
  // A second view beside the fixture's own. It knows no form until it adopts them, and then takes
  // only the visible one.
  qt::TQtView later;
  EXPECT_EQ(later.WindowOf(shown.get()), nullptr);
  later.AdoptShownForms();
  QWidget* w = later.WindowOf(shown.get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QString("Sample"));
  EXPECT_EQ(later.WindowOf(hidden.get()), nullptr);
}

} // namespace
} // namespace kq::qttest
