// The page control that draws its own tabs.
#include "ControlsTestSupport.h"
#include "controls/ExtPage.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/TypInfo.h"

namespace kqr::test {
namespace {

using namespace kq;

// Checks how the page control draws its tabs by painting it on a recording canvas and reading the
// operations back. The fixture adds three sheets; a test sets visibility, the active page or a
// handler, then calls Paint(), which sorts fills and texts into lists in drawing order, so entry 0
// belongs to the first tab drawn. Tab numbers count visible sheets only, so they can differ from
// positions in sheets.
class ExtPageTest : public ControlsTest {
protected:
  ExtPageTest() {
    pages = Make<TExtPageControl>();
    pages->SetBounds(0, 0, 400, 300);
    for (const char* caption : {"Alpha", "Bravo", "Charlie"}) {
      TTabSheet* s = Create<TTabSheet>(form);
      s->SetPageControl(pages);
      s->SetCaption(caption);
      sheets.push_back(s);
    }
  }

  // The texts the tabs were drawn with, and their fills, in order.
  struct Drawn {
    std::vector<std::string> texts;
    std::vector<TCanvasOp> fills;
    std::vector<TCanvasOp> textOps;
  };
  Drawn Paint() {
    TRecordingCanvas canvas;
    PaintControl(*pages, canvas);
    Drawn d;
    for (const TCanvasOp& op : canvas.Ops()) {
      // Only fills in the two caption colours count as tab fills; any other background painting
      // would shift the indexes the tests rely on.
      if (op.Op == "FillRect" && (op.BrushColor == clActiveCaption || op.BrushColor == clInactiveCaption))
        d.fills.push_back(op);
      if (op.Op == "DrawText") {
        d.texts.push_back(op.Text);
        d.textOps.push_back(op);
      }
    }
    return d;
  }

  TExtPageControl* pages;
  std::vector<TTabSheet*> sheets;
};

TEST_F(ExtPageTest, AsksForOwnerDrawnTabs) {
  // With this style Windows leaves the drawing of the tabs to the program; without it the control
  // would not be asked to draw them.
  EXPECT_NE(pages->WindowParams().Style & TCS_OWNERDRAWFIXED, 0u);
}

TEST_F(ExtPageTest, ActiveAndInactiveTabs) {
  // Hiding Bravo makes Charlie tab 1, so TabRect(1) is where sheets[2] is drawn.
  sheets[1]->SetTabVisible(false);
  pages->SetActivePage(sheets[0]);
  Drawn d = Paint();
  ASSERT_EQ(d.texts, (std::vector<std::string>{"Alpha", "Charlie"}));
  ASSERT_EQ(d.fills.size(), 2u);
  const TRect t0 = pages->TabRect(0), t1 = pages->TabRect(1);
  // Active: shrunk by 2 on every side, bold, the active caption's colours.
  EXPECT_EQ(d.fills[0].Rect, InflateRect(t0, -2, -2));
  EXPECT_EQ(d.fills[0].Rect.Width(), t0.Width() - 4);
  EXPECT_EQ(d.fills[0].BrushColor, clActiveCaption);
  EXPECT_EQ(d.textOps[0].Rect, InflateRect(t0, -2, -2));
  EXPECT_TRUE(d.textOps[0].FontStyle.Contains(fsBold));
  EXPECT_EQ(d.textOps[0].FontColor, clCaptionText);
  EXPECT_EQ(d.textOps[0].Flags, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // Inactive: filled whole, the text 2 lower.
  EXPECT_EQ(d.fills[1].Rect, t1);
  EXPECT_EQ(d.fills[1].BrushColor, clInactiveCaption);
  EXPECT_EQ(d.textOps[1].Rect, Rect(t1.Left, t1.Top + 2, t1.Right, t1.Bottom));
  // Bold set for the active tab must not carry over to the next one on the same canvas.
  EXPECT_FALSE(d.textOps[1].FontStyle.Contains(fsBold));
  EXPECT_EQ(d.textOps[1].FontColor, clInactiveCaptionText);

  // Now the inactive tab comes first, which shows that the styling follows the active page and not
  // the drawing order.
  pages->SetActivePage(sheets[2]);
  d = Paint();
  EXPECT_EQ(d.fills[0].BrushColor, clInactiveCaption);
  EXPECT_EQ(d.fills[1].BrushColor, clActiveCaption);
  EXPECT_TRUE(d.textOps[1].FontStyle.Contains(fsBold));
}

TEST_F(ExtPageTest, TabsSkipHiddenPages) {
  struct Row {
    std::vector<bool> visible;
    std::vector<std::string> texts;
  };
  for (const Row& r : {Row{{true, false, true}, {"Alpha", "Charlie"}}, Row{{false, true, true}, {"Bravo", "Charlie"}},
                       Row{{true, true, false}, {"Alpha", "Bravo"}}, Row{{false, false, true}, {"Charlie"}},
                       Row{{true, true, true}, {"Alpha", "Bravo", "Charlie"}}}) {
    // All three flags are set for each row, so no row depends on the one before. With Alpha
    // hidden, tab 0 must take its text from sheets[1].
    for (size_t i = 0; i < 3; ++i) sheets[i]->SetTabVisible(r.visible[i]);
    EXPECT_EQ(Paint().texts, r.texts);
  }
}

TEST_F(ExtPageTest, OnDrawTabReplacesTheDrawing) {
  struct Handlers : TObject {
    std::vector<std::string> calls;
    TExtPageControl* pages = nullptr;
    void Draw(TCustomTabControl* c, int index, const TRect& r, bool active) {
      // Records index, state and whether control and rectangle match, so one string comparison
      // covers all four arguments.
      calls.push_back(std::to_string(index) + (active ? " active" : " inactive") +
                      (c == pages && r == pages->TabRect(index) ? " ok" : " wrong"));
    }
  } h;
  h.pages = pages;
  pages->OnDrawTab = TDrawTabEvent::Of<&Handlers::Draw>(&h);
  pages->SetActivePage(sheets[1]);
  Drawn d = Paint();
  EXPECT_EQ(h.calls, (std::vector<std::string>{"0 inactive ok", "1 active ok", "2 inactive ok"}));
  // A handler takes over completely: no default fill or text is left under its drawing.
  EXPECT_TRUE(d.fills.empty());
  EXPECT_TRUE(d.texts.empty());
  EXPECT_TRUE(IsPublishedProp(pages, "OnDrawTab"));
}

} // namespace
} // namespace kqr::test
