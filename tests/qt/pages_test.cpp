// The page control and the list view of the sample form, worked through
// Qt events and checked on the window's pixels (a few, never whole images).
#include <QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/qt/QtCanvas.h"

namespace kq::qttest {
namespace {

class PagesTest : public ViewTest {
protected:
  void SetUp() override {
    form.reset(Create<TSampleForm>(nullptr));
    form->Show();
    Pump();
    window = Window(form.get());
    ASSERT_NE(window, nullptr);
    form->log.clear();
  }
  // The pixel of the window at a point of a control's client area.
  TColor PixelOf(const TControl* c, int x, int y) { return qt::FromQRgb(Grab(window).pixel(At(c, x, y))); }

  TOwned<TSampleForm> form;
  QWidget* window = nullptr;
};

TEST_F(PagesTest, AClickOnATabTurnsThePage) {
  TPageControl* pages = form->pgMain;
  const TRect general = pages->TabRect(0);
  const TRect jobs = pages->TabRect(1);
  // The active tab stands out: its face reaches two pixels higher, its
  // top edge in the highlight colour.
  EXPECT_EQ(PixelOf(pages, general.Left + 6, general.Top - 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelOf(pages, jobs.Left + 6, jobs.Top - 2), ColorToRGB(clBtnFace));

  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(pages, (jobs.Left + jobs.Right) / 2, (jobs.Top + jobs.Bottom) / 2));
  Pump();
  EXPECT_EQ(pages->ActivePage(), form->tsJobs);
  EXPECT_EQ(form->log, (std::vector<std::string>{"edName.Exit", "pgMain.Change Jobs"}));
  EXPECT_EQ(PixelOf(pages, jobs.Left + 6, jobs.Top - 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelOf(pages, general.Left + 6, general.Top - 2), ColorToRGB(clBtnFace));
  // The list view shows now, white where no row is; the edit is gone.
  EXPECT_TRUE(form->lvJobs->Showing());
  EXPECT_FALSE(form->edName->Showing());
  const TRect below = form->lvJobs->ItemRect(2);
  EXPECT_EQ(PixelOf(form->lvJobs, 10, below.Bottom + 10), ColorToRGB(clWindow));
}

TEST_F(PagesTest, AListViewRowIsChosenByMouseAndKeys) {
  form->pgMain->SetActivePage(form->tsJobs);
  Pump();
  TListView* list = form->lvJobs;
  const TRect second = list->ItemRect(1);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(list, second.Left + 100, second.Top + 2));
  Pump();
  ASSERT_NE(list->Selected(), nullptr);
  EXPECT_EQ(list->Selected()->Caption(), "1002");
  EXPECT_TRUE(list->Focused());
  // The chosen row is drawn in the highlight colour, across the row.
  EXPECT_EQ(PixelOf(list, second.Left + 200, second.Top + 1), ColorToRGB(clHighlight));
  const TRect third = list->ItemRect(2);
  EXPECT_EQ(PixelOf(list, third.Left + 200, third.Top + 1), ColorToRGB(clWindow));

  QTest::keyClick(window, Qt::Key_Down);
  Pump();
  EXPECT_EQ(list->Selected()->Caption(), "1003");
  EXPECT_EQ(PixelOf(list, third.Left + 200, third.Top + 1), ColorToRGB(clHighlight));
}

TEST_F(PagesTest, ACaptionIsEditedInPlace) {
  form->pgMain->SetActivePage(form->tsJobs);
  Pump();
  TListView* list = form->lvJobs;
  const TRect first = list->ItemRect(0);
  const QPoint caption = At(list, first.Left + 8, first.Top + 3);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, caption);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, caption);
  ASSERT_TRUE(list->IsEditing());
  QTest::keyClick(window, Qt::Key_End);
  QTest::keyClicks(window, "7");
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_FALSE(list->IsEditing());
  EXPECT_EQ(list->Items()->Item(0)->Caption(), "10017");
}

} // namespace
} // namespace kq::qttest
