// Hints: which control's hint shows over a point and with what text, where
// it stays, and the hint window's size and drawing.
#include <gtest/gtest.h>

#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// form (ShowHint)
//   pnl (Hint "panel|the panel's long text")
//     edOwn "edit", edBare (none), edOff (ShowHint off) "off", lbl "label",
//     btnOff (disabled) "disabled"
//   pnlQuiet (ShowHint off) { edQuiet "quiet" }
class HintTest : public ::testing::Test {
protected:
  // The controls sit clear of one another, so the centre of each one lies over that control and
  // its containers only. Tests that add a control of their own have to keep it clear of these too.
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 400, 300);
    form->SetShowHint(true);
    pnl = Add<TPanel>(form.get(), 0, 0, 300, 150, "panel|the panel's long text");
    edOwn = Add<TEdit>(pnl, 10, 10, 100, 21, "edit");
    edBare = Add<TEdit>(pnl, 10, 40, 100, 21, "");
    edOff = Add<TEdit>(pnl, 10, 70, 100, 21, "off");
    edOff->SetShowHint(false);
    lbl = Add<TLabel>(pnl, 150, 10, 60, 13, "label");
    btnOff = Add<TButton>(pnl, 150, 40, 75, 25, "disabled");
    btnOff->SetEnabled(false);
    pnlQuiet = Add<TPanel>(form.get(), 0, 160, 300, 60, "");
    pnlQuiet->SetShowHint(false);
    edQuiet = Add<TEdit>(pnlQuiet, 10, 10, 100, 21, "quiet");
    form->Show();
  }
  void TearDown() override { Application()->SetShowHint(true); }

  template <class T>
  T* Add(TWinControl* parent, int x, int y, int w, int h, const char* hint) {
    // The form is the owner of every control, whatever its parent, so the fixture keeps plain
    // pointers and frees only the form.
    auto* c = new T(form.get());
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    c->SetHint(hint);
    return c;
  }
  // Over the control's centre.
  bool Over(const TControl* c, THintInfo& info) {
    // HintAt takes a point in the form's client area, so the centre goes through screen
    // coordinates, which works at any nesting depth. For lbl the centre (30, 6) plus its place
    // (150, 10) in a panel at the origin gives (180, 16).
    const TPoint p = form->ScreenToClient(c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2)));
    return HintAt(*form, p.X, p.Y, info);
  }

  // Declared before the form because members are destroyed in reverse order: the platform must
  // still be up while the form goes down.
  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TPanel *pnl, *pnlQuiet;
  TEdit *edOwn, *edBare, *edOff, *edQuiet;
  TLabel* lbl;
  TButton* btnOff;
};

TEST_F(HintTest, TheHintControlAndItsTextComeFromTheParentsAsNeeded) {
  struct Case {
    const char* name;
    TControl* under;
    TControl* hintControl;  // nullptr: no hint shows
    const char* text;
  };
  // An empty hint and ShowHint off climb differently. edBare stays the hint control and only
  // borrows the text, while edOff is passed over and pnl itself becomes the hint control. Above
  // edQuiet only the form has ShowHint on, and it was given no text. Panel texts are cut at the
  // bar.
  const Case cases[] = {
      {"own hint", edOwn, edOwn, "edit"},
      {"the parent's text", edBare, edBare, "panel"},
      {"ShowHint off: the parent shows its own", edOff, pnl, "panel"},
      {"a label", lbl, lbl, "label"},
      {"a disabled button", btnOff, btnOff, "disabled"},
      {"no hint up the chain", edQuiet, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintInfo info;
    const bool shown = Over(c.under, info);
    EXPECT_EQ(shown, c.hintControl != nullptr);
    if (!shown) continue;
    EXPECT_EQ(info.HintControl, c.hintControl);
    EXPECT_EQ(info.HintStr, c.text);
    // The rectangle is in the hint control's own client coordinates, so over edOff it is the whole
    // panel's and not the edit's.
    EXPECT_EQ(info.CursorRect, c.hintControl->ClientRect());
    EXPECT_EQ(info.HintColor, Application()->HintColor());
    EXPECT_EQ(info.HideTimeout, Application()->HintHidePause());
  }
  EXPECT_EQ(GetShortHint("a|b|c"), "a");
  EXPECT_EQ(GetShortHint("plain"), "plain");
}

TEST_F(HintTest, NoHintsWhileTheApplicationHasThemOff) {
  THintInfo info;
  Application()->SetShowHint(false);
  EXPECT_FALSE(Over(edOwn, info));
  Application()->SetShowHint(true);
  EXPECT_TRUE(Over(edOwn, info));
  form->SetShowHint(false);  // the form's own setting reaches its controls
  EXPECT_FALSE(Over(edOwn, info));
}

TEST_F(HintTest, AnAlignGridHintsPerCellAndMayRefuse) {
  auto* grid = Add<TStringAlignGrid>(form.get(), 0, 230, 330, 60, "grid");
  // Only cell (1, 1) gets a text of its own; cell (2, 1) below has none and falls back to the
  // grid's "grid".
  grid->SetCellHint(1, 1, "cell");
  THintInfo info;
  const TRect cell = grid->CellRect(1, 1);
  const TPoint at = form->ScreenToClient(grid->ClientToScreen(Point(cell.Left + 2, cell.Top + 2)));
  ASSERT_TRUE(HintAt(*form, at.X, at.Y, info));
  EXPECT_EQ(info.HintControl, grid);
  EXPECT_EQ(info.HintStr, "cell");
  EXPECT_EQ(info.CursorRect, cell);  // another cell is another hint
  const TRect other = grid->CellRect(2, 1);
  const TPoint at2 = form->ScreenToClient(grid->ClientToScreen(Point(other.Left + 2, other.Top + 2)));
  ASSERT_TRUE(HintAt(*form, at2.X, at2.Y, info));
  EXPECT_EQ(info.HintStr, "grid");
  // The same point showed "cell" above, so a cell's own text does not override the grid's
  // ShowHint.
  grid->SetShowHint(false);
  EXPECT_FALSE(HintAt(*form, at.X, at.Y, info));
}

TEST_F(HintTest, TheHintWindowFramesItsTextOnTheHintColour) {
  TRecordingCanvas measure;
  // The expected size holds only if the text is measured in the font the hint window uses.
  measure.SetFont(Screen()->HintFont());
  const TSize text = measure.TextExtent("Save");
  const TSize size = HintWindowSize("Save");
  // Three pixels on either side of the text, which agrees with the text starting at pixel 3 below.
  EXPECT_EQ(size.cx, text.cx + 6);
  EXPECT_EQ(size.cy, text.cy + 6);
  TBitmap shot;
  shot.SetSize(size.cx, size.cy);
  PaintHintWindow(*shot.Canvas(), "Save", clInfoBk);
  EXPECT_EQ(shot.PixelColor(0, 0), ColorToRGB(clWindowFrame));
  EXPECT_EQ(shot.PixelColor(size.cx - 1, size.cy - 1), ColorToRGB(clWindowFrame));
  EXPECT_EQ(shot.PixelColor(1, 1), ColorToRGB(clInfoBk));
  // Row cy - 1 is the frame, so this is the last row inside it, one column left of where the text
  // begins.
  EXPECT_EQ(shot.PixelColor(2, size.cy - 2), ColorToRGB(clInfoBk));
  // The text starts 3 pixels in (the raster canvas draws it as blocks).
  EXPECT_EQ(shot.PixelColor(3, 3 + text.cy / 2), ColorToRGB(Screen()->HintFont()->Color()));
}

} // namespace
} // namespace kq
