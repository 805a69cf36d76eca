// Grids: cells, the current cell and its refusal, editing in place,
// geometry and owner drawing; the align grid's per-cell fonts, hints and
// editors, and rows inserted and removed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Writes the grid's events down as text and, through two settings, also answers them: it can
// refuse a column and suppress hints. Cells are written as column, then row.
class TGridLog : public TComponent {
  KQ_CLASS(TGridLog, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> log;
  // -1 is no column, so nothing is refused until a test sets this.
  int refuseCol = -1;
  bool hideHint = false;
  static std::string At(int c, int r) { return std::to_string(c) + "," + std::to_string(r); }
  void Select(TObject*, int c, int r, bool& can) {
    // Logged before the refusal is decided, so attempts that fail are in the log too.
    log.push_back("select " + At(c, r));
    if (c == refuseCol) can = false;
  }
  // The value is the cell's whole new text and not just the key typed.
  void SetEdit(TObject*, int c, int r, const AnsiString& v) { log.push_back("set " + At(c, r) + " " + v); }
  void Draw(TObject*, int c, int r, const TRect&, TGridDrawState s) {
    log.push_back("draw " + At(c, r) + (s.Contains(gdFixed) ? " fixed" : "") + (s.Contains(gdFocused) ? " focused" : ""));
  }
  void EditButton(TObject*) { log.push_back("button"); }
  void HintCell(TObject*, int c, int r, AnsiString& hint, bool& can) {
    // Logged before the hint is replaced, so the entry shows what the grid itself proposed.
    log.push_back("hint " + At(c, r) + " " + hint);
    if (c == 0) hint = "first column";
    can = !hideHint;
  }
};
KQ_IMPLEMENT_CLASS(TGridLog)

class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 500, 400);
    form->Font()->SetHeight(-12);
    grid = new TStringAlignGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 300);
    log.reset(new TGridLog(nullptr));
    grid->OnSelectCell = TSelectCellEvent::Of<&TGridLog::Select>(log.get());
    grid->OnSetEditText = TSetEditEvent::Of<&TGridLog::SetEdit>(log.get());
    form->Show();
    grid->SetFocus();
    // Drops what the setup caused, so the expected lists begin with the test's own first action.
    log->log.clear();
  }
  void Key(Word k, TShiftState s = {}) { TUserDriver::PressKey(form.get(), k, s); }
  void ClickCell(int c, int r) {
    // Clicks 3 pixels inside the cell's corner. The cell has to be scrolled in: for a hidden one
    // the rectangle is empty, and the click would land near the grid's own corner.
    const TRect rc = grid->CellRect(c, r);
    grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(rc.Left + 3, rc.Top + 3));
    grid->Perform(WM_LBUTTONUP, 0, MakeLParam(rc.Left + 3, rc.Top + 3));
  }

  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TStringAlignGrid* grid = nullptr;
  TOwned<TGridLog> log;
};

TEST_F(GridTest, CellsStayWhenTheGridShrinksAndGrows) {
  grid->SetCells(3, 4, "kept");
  EXPECT_EQ(grid->Cells(3, 4), "kept");
  // With two rows left, cell 3,4 lies outside the grid, yet its text is kept and shows again when
  // the rows return.
  grid->SetRowCount(2);
  grid->SetRowCount(5);
  EXPECT_EQ(grid->Cells(3, 4), "kept");
  // Reading at a negative index gives an empty text and no exception.
  EXPECT_EQ(grid->Cells(-1, 0), "");
  grid->SetCells(9, 9, "beyond");
  EXPECT_EQ(grid->Cells(9, 9), "beyond");
}

TEST_F(GridTest, TheCurrentCellMovesOnlyWhereOnSelectCellAllows) {
  log->refuseCol = 2;
  Key(VK_RIGHT);  // to column 2: refused
  EXPECT_EQ(grid->Col(), 1);
  // Only the target is asked about, so going straight from column 1 to 3 passes over the refused
  // column 2.
  grid->SetCol(3);
  EXPECT_EQ(grid->Col(), 3);
  Key(VK_DOWN);
  EXPECT_EQ(grid->Row(), 2);
  // Goes to the first cell that is not fixed, with a single question although both column and row
  // change.
  Key(VK_HOME, {ssCtrl});
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(log->log, (std::vector<std::string>{"select 2,1", "select 3,1", "select 3,2", "select 1,1"}));
  // Indexes run from 0 to 4 here, so row 5 does not exist, and five fixed columns would leave no
  // column for the current cell.
  EXPECT_THROW(grid->SetRow(5), EInvalidGridOperation);
  EXPECT_THROW(grid->SetFixedCols(5), EInvalidGridOperation);
}

TEST_F(GridTest, TypingEditsTheCurrentCellInPlace) {
  grid->SetCells(1, 1, "old");
  Key(VK_RETURN);  // without goEditing no editor
  EXPECT_FALSE(grid->EditorMode());
  grid->SetOptions(grid->Options() + TGridOptions{goEditing});
  // The first key opens the editor and replaces the old text: the cell becomes "a" and then "ab",
  // not "olda". Each key is stored in the cell at once.
  TUserDriver::TypeText(form.get(), "ab");
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "ab");
  // Since typing has already changed the cell, Escape has to write the old text back, and that is
  // logged as "set 1,1 old".
  Key(VK_ESCAPE);  // back to what the cell held
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "old");
  // F2 opens the editor with the text kept and the caret at its end, so "er" makes "older". Enter
  // then only closes the editor and logs nothing more.
  Key(VK_F2);
  TUserDriver::TypeText(form.get(), "er");
  Key(VK_RETURN);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "older");
  EXPECT_EQ(log->log, (std::vector<std::string>{"set 1,1 a", "set 1,1 ab", "set 1,1 old", "set 1,1 olde",
                                                "set 1,1 older"}));
}

TEST_F(GridTest, CellsArePlacedFromTheFixedOnesAndTheScrolledIn) {
  // Border 2, cells 64 x 24 with a 1-pixel line.
  EXPECT_EQ(grid->CellRect(0, 0), Rect(2, 2, 66, 26));
  // Each column takes 64 + 1 pixels, so column 2 starts at 2 + 130 = 132. Row 1 starts at 2 + 24 +
  // 1 = 27.
  EXPECT_EQ(grid->CellRect(2, 1), Rect(2 + 2 * 65, 27, 2 + 2 * 65 + 64, 51));
  // x = 77 lies in column 1, which starts at 67; y = 57 lies in row 2, which starts at 52.
  EXPECT_EQ(grid->MouseCoord(2 + 65 + 10, 27 + 30), (TGridCoord{1, 2}));
  grid->SetRowCount(20);
  grid->SetTopRow(5);
  EXPECT_EQ(grid->CellRect(1, 2), TRect{});  // scrolled out
  // Row 5 now stands directly under the fixed row, in the place where row 1 was.
  EXPECT_EQ(grid->CellRect(1, 5), Rect(67, 27, 131, 51));
  grid->SetColWidths(0, 30);
  // With column 0 only 30 wide, column 1 starts at 2 + 31 = 33, so x = 40 falls into it; before,
  // that was column 0.
  EXPECT_EQ(grid->MouseCoord(40, 30), (TGridCoord{1, 5}));
  grid->SetRow(19);  // the current row is scrolled into view
  EXPECT_FALSE(IsRectEmpty(grid->CellRect(1, 19)));
}

TEST_F(GridTest, WithoutFixedRowsEveryRowShowsAndTheKeysReachIt) {
  auto* g = new TDrawGrid(form.get());
  g->SetParent(form.get());
  g->SetBounds(0, 310, 200, 60);
  g->SetColCount(3);
  g->SetRowCount(2);
  g->SetFixedCols(1);
  // Taking the fixed row away frees row 0, and both the top row and the current row move up to it.
  g->SetFixedRows(0);
  EXPECT_EQ(g->TopRow(), 0);
  EXPECT_EQ(g->Row(), 0);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->CellRect(1, 0), Rect(67, 2, 131, 26));
  EXPECT_FALSE(IsRectEmpty(g->CellRect(1, 1)));
  g->SetFocus();
  Key(VK_DOWN);
  EXPECT_EQ(g->Row(), 1);
  Key(VK_UP);
  EXPECT_EQ(g->Row(), 0);
  // Already in the first row: the key leaves the current cell where it is.
  Key(VK_UP);
  EXPECT_EQ(g->Row(), 0);
  // Fixed rows again: the grid starts below them.
  g->SetRowCount(4);
  // Rows 0 and 1 become fixed, so the top row and the current row are pushed down to 2. The row
  // count was raised first because two fixed rows need a free one below them.
  g->SetFixedRows(2);
  EXPECT_EQ(g->TopRow(), 2);
  EXPECT_EQ(g->Row(), 2);
  g->SetFixedCols(0);
  EXPECT_EQ(g->LeftCol(), 0);
  EXPECT_EQ(g->Col(), 0);
}

TEST_F(GridTest, WithoutDefaultDrawingOnDrawCellPaintsEachCell) {
  grid->SetColCount(2);
  grid->SetRowCount(2);
  grid->SetDefaultDrawing(false);
  // Of the four cells only 1,1 is not fixed, and it is the current cell of a focused grid. The
  // cells come row by row, left to right.
  grid->OnDrawCell = TDrawCellEvent::Of<&TGridLog::Draw>(log.get());
  TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
  PaintControl(*grid, *canvas);
  EXPECT_EQ(log->log, (std::vector<std::string>{"draw 0,0 fixed", "draw 1,0 fixed", "draw 0,1 fixed",
                                                "draw 1,1 focused"}));
}

TEST_F(GridTest, FontsAreMadeOnFirstAccessAndDrawTheirCells) {
  grid->Font()->SetName("Grid Font");
  EXPECT_FALSE(grid->HasCellFont(1, 1));
  // Asking for the font creates it with the grid's font as its start, while HasCellFont only
  // looks. Use the latter where no font should come into being.
  TFont* cell = grid->CellFont(1, 1);
  EXPECT_TRUE(grid->HasCellFont(1, 1));
  EXPECT_EQ(cell->Name(), "Grid Font");
  cell->SetName("Cell Font");
  grid->ColFont(2)->SetName("Col Font");
  grid->FixedColFont(2)->SetName("Fixed Col Font");
  grid->RowFont(2)->SetName("Row Font");
  // Later calls return the same object, so a pointer taken once goes on changing the cell's font.
  EXPECT_EQ(grid->CellFont(1, 1), cell);
  // Each text holds its own cell's position, so a drawn text tells which cell it belongs to. The
  // five cells cover a cell font, a column font, a fixed column font, a row font and none of
  // these.
  for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {2, 0}, {3, 2}, {3, 1}}) grid->SetCells(c, r, "t" + TGridLog::At(c, r));
  TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
  PaintControl(*grid, *canvas);
  std::map<std::string, std::string> fontOf;
  for (const TCanvasOp& op : canvas->Ops())
    if (op.Op == "TextRect" && !op.Text.empty()) fontOf[op.Text] = op.FontName;
  EXPECT_EQ(fontOf["t1,1"], "Cell Font");
  EXPECT_EQ(fontOf["t2,1"], "Col Font");
  EXPECT_EQ(fontOf["t2,0"], "Fixed Col Font");
  EXPECT_EQ(fontOf["t3,2"], "Row Font");
  EXPECT_EQ(fontOf["t3,1"], "Grid Font");
}

TEST_F(GridTest, CheckBoxCellsToggleBetweenTheirValues) {
  grid->SetOptions(grid->Options() + TGridOptions{goEditing});
  TCellEditor* check = grid->ColEditor(2);
  check->SetStyle(ceCheckBox);
  check->SetCheckedValue("Y");
  check->SetUncheckedValue("N");
  // The cell is empty at first, which is neither value; the toggle takes it to the checked one,
  // "Y".
  ClickCell(2, 1);  // moves there and toggles
  EXPECT_EQ(grid->Cells(2, 1), "Y");
  Key(VK_SPACE);
  EXPECT_EQ(grid->Cells(2, 1), "N");
  TUserDriver::TypeText(form.get(), "x");  // no text editor on a check box
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(2, 1), "N");
  EXPECT_EQ(log->log, (std::vector<std::string>{"select 2,1", "set 2,1 Y", "set 2,1 N"}));
}

TEST_F(GridTest, PickListsAndEditButtons) {
  grid->SetOptions(grid->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
  grid->ColEditor(1)->SetStyle(ceEditButton);
  TCellEditor* pick = grid->ColEditor(2);
  pick->SetStyle(cePickList);
  pick->Items()->SetCommaText("one,two");
  grid->OnEditButtonClick = TNotifyEvent::Of<&TGridLog::EditButton>(log.get());
  // Column 1 is current already, so no "select" is logged. The editor is open without a key
  // because of goAlwaysShowEditor.
  grid->SetCol(1);
  ASSERT_TRUE(grid->EditorMode());
  const TRect b = grid->EditButtonRect();
  EXPECT_EQ(b.Width(), 16);
  grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(b.Left + 2, b.Top + 2));
  // Ctrl+Enter does what a click on the button does, which gives the second "button" in the log.
  Key(VK_RETURN, {ssCtrl});
  grid->SetCol(2);
  Key(VK_DOWN, {ssAlt});
  ASSERT_TRUE(grid->PickListDropped());
  // Nothing is chosen in the list yet: the first Down goes to "one", the second to "two". The cell
  // changes only on Enter, hence a single "set" entry.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(grid->PickListDropped());
  EXPECT_EQ(grid->Cells(2, 1), "two");
  EXPECT_EQ(log->log, (std::vector<std::string>{"button", "button", "select 2,1", "set 2,1 two"}));
}

TEST_F(GridTest, RowsMoveWithTheirCellsHintsAndFonts) {
  grid->SetRowCount(3);
  grid->SetCells(1, 1, "a");
  grid->SetCells(1, 2, "b");
  grid->SetCellHint(1, 2, "hint b");
  grid->CellFont(1, 2)->SetName("B Font");
  // The rows are 0 to 2, so this text lies just outside, exactly where inserting a row will push
  // "b". It must not show through there.
  grid->SetCells(1, 3, "ghost");  // beyond RowCount
  grid->InsertRow(1);
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Cells(1, 1), "");
  EXPECT_EQ(grid->Cells(1, 2), "a");
  EXPECT_EQ(grid->Cells(1, 3), "b");
  EXPECT_EQ(grid->CellHint(1, 3), "hint b");
  EXPECT_EQ(grid->CellFont(1, 3)->Name(), "B Font");
  // Takes out "a"; "b" returns to row 2 together with its hint and font.
  grid->RemoveRow(2);
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->Cells(1, 2), "b");
  EXPECT_EQ(grid->CellHint(1, 2), "hint b");
  // Row 3 comes back into view and must be empty, showing neither the "b" that moved up nor
  // "ghost".
  grid->SetRowCount(4);
  EXPECT_EQ(grid->Cells(1, 3), "");  // what was removed does not come back
}

TEST_F(GridTest, HintsComeFromTheCellOrTheGridAndOnShowHintCell) {
  grid->SetHint("grid hint");
  grid->SetShowHint(true);
  grid->SetCellHint(1, 1, "cell hint");
  grid->OnShowHintCell = TShowHintCellEvent::Of<&TGridLog::HintCell>(log.get());
  AnsiString hint;
  const TRect c11 = grid->CellRect(1, 1);
  EXPECT_TRUE(grid->HintAt(c11.Left + 1, c11.Top + 1, hint));
  EXPECT_EQ(hint, "cell hint");
  const TRect c01 = grid->CellRect(0, 1);
  // This cell has no hint of its own, so the grid's is proposed and the handler puts "first
  // column" in its place.
  EXPECT_TRUE(grid->HintAt(c01.Left + 1, c01.Top + 1, hint));
  EXPECT_EQ(hint, "first column");
  log->hideHint = true;
  // The cell still has its hint, but the handler refuses it, and HintAt reports that as false.
  EXPECT_FALSE(grid->HintAt(c11.Left + 1, c11.Top + 1, hint));
  EXPECT_EQ(log->log, (std::vector<std::string>{"hint 1,1 cell hint", "hint 0,1 grid hint", "hint 1,1 cell hint"}));
}

} // namespace
} // namespace kq
