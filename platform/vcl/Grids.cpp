/*
 * Implements a scrolling grid with fixed leading rows and columns, a current cell, a selection and
 * an in-place editor, then adds event-driven and string-storing versions. Keys and clicks end in
 * FocusCell, which asks SelectCell, moves the current cell, scrolls it into view and calls Click.
 * The selection is not stored: it is computed from anchor_ and current_. Painting and hit testing
 * share AxisStart, so both see the same layout. The editor works on current_, reading through
 * GetEditText when it opens and writing through SetEditText at each edit, so closing it saves
 * nothing.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/CtlPaint.h"

namespace kq {

using namespace ctl_detail;

EInvalidGridOperation::~EInvalidGridOperation() = default;
// Answers for the ancestors' names too, by passing an unmatched name up to Exception.
bool EInvalidGridOperation::IsClass(const char* c) const {
  return std::strcmp(c, "EInvalidGridOperation") == 0 || Exception::IsClass(c);
}

KQ_IMPLEMENT_ENUM_TYPE(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                       "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing",
                       "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking")
KQ_IMPLEMENT_SET_TYPE(TGridOptions)
KQ_IMPLEMENT_ENUM_TYPE(TGridDrawStateItem, "gdSelected", "gdFocused", "gdFixed")
KQ_IMPLEMENT_SET_TYPE(TGridDrawState)

namespace {
[[noreturn]] void IndexOutOfRange() { throw EInvalidGridOperation("Grid index out of range"); }
// Measuring an empty text yields just the line height of the font.
int LineHeightOf(const TFont& f) { return TextMetrics().TextExtent(f, {}).cy; }
} // namespace

// ---- TCustomGrid ---------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomGrid)

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
  // The two size vectors hold one entry for each column and row. ColWidths and RowHeights check an
  // index against the counts and not the vectors, so count and vector must change together.
  colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
  rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
  SetBounds(Left(), Top(), 320, 120);
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomGrid::~TCustomGrid() = default;

// At least one column always remains, and at least one of them scrolls: setting 2 columns on a
// grid with 2 fixed ones leaves 1 fixed. Columns added at the end get the default width, and
// existing widths survive.
void TCustomGrid::SetColCount(int v) {
  if (v < 1) v = 1;
  if (v == colCount_) return;
  if (v <= fixedCols_) fixedCols_ = v - 1;
  const int old = colCount_;
  colCount_ = v;
  colWidths_.resize(static_cast<size_t>(v), defaultColWidth_);
  // Growing changes nothing here; shrinking pulls the current cell, the anchor and the scroll
  // position back to the new last column.
  auto clampX = [v](TGridCoord& c) { c.X = std::min(c.X, v - 1); };
  clampX(current_);
  clampX(anchor_);
  clampX(topLeft_);
  if (editorMode_ && current_.X < fixedCols_) HideEditor();
  // Called after the new count is in place, with the previous counts as arguments; an override
  // reads the new ones from the grid.
  SizeChanged(old, rowCount_);
  Invalidate();
}

void TCustomGrid::SetRowCount(int v) {
  if (v < 1) v = 1;
  if (v == rowCount_) return;
  if (v <= fixedRows_) fixedRows_ = v - 1;
  const int old = rowCount_;
  rowCount_ = v;
  rowHeights_.resize(static_cast<size_t>(v), defaultRowHeight_);
  // The row counterpart of clampX: with 10 rows cut to 4, a current row of 7 becomes 3.
  auto clampY = [v](TGridCoord& c) { c.Y = std::min(c.Y, v - 1); };
  clampY(current_);
  clampY(anchor_);
  clampY(topLeft_);
  SizeChanged(colCount_, old);
  Invalidate();
}

// Both checks come before any change, so a rejected value leaves the grid as it was. An accepted
// one resets the scroll position and the selection, even if it equals the old value.
void TCustomGrid::SetFixedCols(int v) {
  if (v < 0) IndexOutOfRange();
  if (v >= colCount_) throw EInvalidGridOperation("Fixed column count must be less than column count");
  fixedCols_ = v;
  StartAtFixedCorner();
}

void TCustomGrid::SetFixedRows(int v) {
  if (v < 0) IndexOutOfRange();
  if (v >= rowCount_) throw EInvalidGridOperation("Fixed row count must be less than row count");
  fixedRows_ = v;
  StartAtFixedCorner();
}

void TCustomGrid::StartAtFixedCorner() {
  // Fewer fixed cells uncover rows and columns before the old first ones:
  // the grid starts again at the first scrolling cell, as it did when made.
  HideEditor();
  topLeft_ = {fixedCols_, fixedRows_};
  current_ = topLeft_;
  anchor_ = current_;
  // In row-select mode current_ sits in the first scrolling column and the anchor in the last one,
  // so the pair spans the row.
  if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
  Invalidate();
}

// Overwrites every width set for a single column, so individual widths must be set after the
// default.
void TCustomGrid::SetDefaultColWidth(int v) {
  defaultColWidth_ = std::max(0, v);
  std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int v) {
  defaultRowHeight_ = std::max(0, v);
  std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
  Invalidate();
}

// An index outside the grid reads as the default width, whereas SetColWidths throws for it.
int TCustomGrid::ColWidths(int Index) const {
  if (Index < 0 || Index >= colCount_) return defaultColWidth_;
  return colWidths_[static_cast<size_t>(Index)];
}

void TCustomGrid::SetColWidths(int Index, int v) {
  if (Index < 0 || Index >= colCount_) IndexOutOfRange();
  // The floor is -1 and not 0 because the grid line adds to each column: with a line width of 1, a
  // column of -1 takes 0 pixels, so its line disappears as well. Such a column is skipped in
  // painting and cannot be hit by the mouse.
  colWidths_[static_cast<size_t>(Index)] = std::max(-1, v);
  Invalidate();
}

int TCustomGrid::RowHeights(int Index) const {
  if (Index < 0 || Index >= rowCount_) return defaultRowHeight_;
  return rowHeights_[static_cast<size_t>(Index)];
}

void TCustomGrid::SetRowHeights(int Index, int v) {
  if (Index < 0 || Index >= rowCount_) IndexOutOfRange();
  rowHeights_[static_cast<size_t>(Index)] = std::max(-1, v);
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int v) {
  gridLineWidth_ = std::max(0, v);
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions v) {
  if (options_ == v) return;
  options_ = v;
  if (!v.Contains(goEditing)) HideEditor();
  // Brings both ends of the selection into the row-select form at once, without waiting for the
  // next move.
  if (v.Contains(goRowSelect)) {
    current_.X = fixedCols_;
    anchor_.X = colCount_ - 1;
  }
  if (v.Contains(goEditing) && v.Contains(goAlwaysShowEditor) && Focused()) ShowEditor();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor v) {
  fixedColor_ = v;
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool v) {
  defaultDrawing_ = v;
  Invalidate();
}

void TCustomGrid::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  // Unlike most setters here this one rebuilds the window instead of just repainting it.
  RecreateWnd();
}

void TCustomGrid::SetScrollBars(TScrollStyle v) {
  if (scrollBars_ == v) return;
  scrollBars_ = v;
  RecreateWnd();
}

// Anchor and current cell may lie in either order, hence the minimum and maximum: anchor (3,5) and
// current (1,2) give columns 1 to 3 and rows 2 to 5. Without goRangeSelect the anchor is ignored.
TGridRect TCustomGrid::Selection() const {
  if (options_.Contains(goRowSelect))
    return {fixedCols_, std::min(anchor_.Y, current_.Y), colCount_ - 1, std::max(anchor_.Y, current_.Y)};
  if (!options_.Contains(goRangeSelect)) return {current_.X, current_.Y, current_.X, current_.Y};
  return {std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
          std::max(anchor_.Y, current_.Y)};
}

// The right bottom corner becomes the current cell. SelectCell is not asked, nothing scrolls and
// Click does not run, and both corners must be cells of the grid.
void TCustomGrid::SetSelection(TGridRect v) {
  anchor_ = {v.Left, v.Top};
  current_ = {v.Right, v.Bottom};
  Invalidate();
}

void TCustomGrid::SetTopRow(int v) {
  // The lower bound keeps fixed rows out of the scrolling part, since they are drawn anyway.
  topLeft_.Y = std::clamp(v, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
  Invalidate();
}

void TCustomGrid::SetLeftCol(int v) {
  topLeft_.X = std::clamp(v, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  Invalidate();
}

// Counts the columns that fit completely, line included, from the first scrolled-in one. With 316
// pixels inside the border, one fixed column and all columns 64 wide plus a line of 1, 316 - 65 =
// 251 remain, room for 3; a fourth would need 260.
int TCustomGrid::VisibleColCount() const {
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  int avail = Width() - 2 * b;
  for (int i = 0; i < fixedCols_; ++i) avail -= ColWidths(i) + gridLineWidth_;
  int n = 0;
  for (int i = topLeft_.X; i < colCount_; ++i) {
    avail -= ColWidths(i) + gridLineWidth_;
    if (avail < 0) break;
    ++n;
  }
  // At least 1 even when the column is wider than the grid, so ClampInView can bring its target to
  // the front and call it visible.
  return std::max(n, colCount_ > fixedCols_ ? 1 : 0);
}

int TCustomGrid::VisibleRowCount() const {
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  int avail = Height() - 2 * b;
  for (int i = 0; i < fixedRows_; ++i) avail -= RowHeights(i) + gridLineWidth_;
  int n = 0;
  for (int i = topLeft_.Y; i < rowCount_; ++i) {
    avail -= RowHeights(i) + gridLineWidth_;
    if (avail < 0) break;
    ++n;
  }
  return std::max(n, rowCount_ > fixedRows_ ? 1 : 0);
}

// Fixed cells never cause scrolling. Towards the start the cell becomes the first one; towards the
// end the grid advances one step at a time and counts again, because widths differ and each step
// changes how many fit. The second loop condition stops it once the cell itself is first.
void TCustomGrid::ClampInView(TGridCoord c) {
  if (c.X >= fixedCols_) {
    if (c.X < topLeft_.X) topLeft_.X = c.X;
    while (c.X >= topLeft_.X + VisibleColCount() && topLeft_.X < c.X) ++topLeft_.X;
  }
  if (c.Y >= fixedRows_) {
    if (c.Y < topLeft_.Y) topLeft_.Y = c.Y;
    while (c.Y >= topLeft_.Y + VisibleRowCount() && topLeft_.Y < c.Y) ++topLeft_.Y;
  }
}

// The range check throws before SelectCell is asked, and a refusal leaves position, editor and
// scrolling untouched. MoveAnchor false keeps the old anchor and so extends the selection, but
// only with goRangeSelect.
void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) IndexOutOfRange();
  if (!SelectCell(ACol, ARow)) return;
  current_ = {ACol, ARow};
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  if (MoveAnchor || !options_.Contains(goRangeSelect)) {
    anchor_ = current_;
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
  }
  // Done after SelectCell has seen the column really asked for; from then on the row is
  // represented by its first scrolling column.
  if (options_.Contains(goRowSelect)) current_.X = fixedCols_;
  if (Show) ClampInView(current_);
  Invalidate();
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  if (options_.Contains(goAlwaysShowEditor) && Focused()) {
    // ShowEditor does nothing while the mode is on, so it is cleared first; otherwise the editor
    // would keep the text of the previous cell. Click then follows even if SelectCell refused the
    // move.
    editorMode_ = false;
    ShowEditor();
  }
  Click();
}

void TCustomGrid::SetCol(int v) {
  if (v != current_.X) FocusCell(v, current_.Y, true);
}

void TCustomGrid::SetRow(int v) {
  if (v != current_.Y) FocusCell(current_.X, v, true);
}

namespace {

// Where cell index lies along one axis: the fixed cells, then the ones from
// the first scrolled-in index while they start before limit. -1 when it is
// not in view.
template <class Size>
int AxisStart(int index, int fixed, int first, int count, Size size, int lineWidth, int origin, int limit) {
  // With origin 2, one fixed cell, first 3, sizes 64 and lines of 1, index 0 starts at 2, index 3
  // at 67 and index 4 at 132, while 1 and 2 are scrolled out and give -1.
  int at = origin;
  for (int i = 0; i < fixed; ++i) {
    if (i == index) return at;
    at += size(i) + lineWidth;
  }
  if (index < first) return -1;
  for (int i = first; i < count && at < limit; ++i) {
    if (i == index) return at;
    at += size(i) + lineWidth;
  }
  return -1;
}

} // namespace

// The rectangle leaves out the grid lines right and below, and it may reach past the client area
// for a partly visible cell, so Paint intersects it. A cell that is out of range or scrolled out
// gives an empty rectangle.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) return TRect{};
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  const int x = AxisStart(ACol, fixedCols_, topLeft_.X, colCount_, [this](int i) { return ColWidths(i); },
                          gridLineWidth_, b, Width() - b);
  const int y = AxisStart(ARow, fixedRows_, topLeft_.Y, rowCount_, [this](int i) { return RowHeights(i); },
                          gridLineWidth_, b, Height() - b);
  if (x < 0 || y < 0) return TRect{};
  return Rect(x, y, x + ColWidths(ACol), y + RowHeights(ARow));
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  TGridCoord out{-1, -1};
  for (int c = 0; c < colCount_ && out.X < 0; ++c) {
    const int x = AxisStart(c, fixedCols_, topLeft_.X, colCount_, [this](int i) { return ColWidths(i); },
                            gridLineWidth_, b, Width() - b);
    if (x >= 0 && X >= x && X < x + ColWidths(c) + gridLineWidth_) out.X = c;
  }
  for (int r = 0; r < rowCount_ && out.Y < 0; ++r) {
    const int y = AxisStart(r, fixedRows_, topLeft_.Y, rowCount_, [this](int i) { return RowHeights(i); },
                            gridLineWidth_, b, Height() - b);
    if (y >= 0 && Y >= y && Y < y + RowHeights(r) + gridLineWidth_) out.Y = r;
  }
  // A point that misses on one axis is reported as a miss on both, so callers never see half a
  // cell.
  if (out.X < 0 || out.Y < 0) return {-1, -1};
  return out;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  const TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

bool TCustomGrid::SelectCell(int, int) { return true; }
void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}
AnsiString TCustomGrid::GetEditText(int, int) { return {}; }
void TCustomGrid::SetEditText(int, int, const AnsiString&) {}
void TCustomGrid::SizeChanged(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

// ToIndex is the position the row has afterwards: heights 10, 20, 30, 40 moved from 0 to 2 become
// 20, 30, 10, 40. RowMoved lets a derived class carry its data along; the current cell keeps its
// position, not its content.
void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= rowCount_ || ToIndex >= rowCount_) IndexOutOfRange();
  const int h = rowHeights_[static_cast<size_t>(FromIndex)];
  rowHeights_.erase(rowHeights_.begin() + FromIndex);
  rowHeights_.insert(rowHeights_.begin() + ToIndex, h);
  RowMoved(FromIndex, ToIndex);
  Invalidate();
}

// Moving the row to the end first shifts the later rows up with their heights and data, so that
// the smaller count cuts off this row. MoveRow also checks the index.
void TCustomGrid::DeleteRow(int ARow) {
  MoveRow(ARow, rowCount_ - 1);
  SetRowCount(rowCount_ - 1);
}

// Row selection rules out editing, and so do fixed cells and a disabled control or parent.
bool TCustomGrid::CanEditShow() const {
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
         current_.Y >= fixedRows_ && EnabledInTree();
}

void TCustomGrid::ShowEditor() {
  if (editorMode_ || !CanEditShow()) return;
  editorMode_ = true;
  editor_.CodePage = CharsetToCodePage(Font()->Charset());
  // Kept so that Escape can put the text back. Everything is selected afterwards, so that typing
  // can replace it.
  editorOriginal_ = GetEditText(current_.X, current_.Y);
  editor_.SetText(editorOriginal_);
  editor_.SelectAll();
  Invalidate();
}

// Drops no input, since EditorChanged has already passed on each edit.
void TCustomGrid::HideEditor() {
  if (!editorMode_) return;
  editorMode_ = false;
  Invalidate();
}

void TCustomGrid::SetEditorMode(bool v) {
  if (v) {
    ShowEditor();
  } else {
    HideEditor();
  }
}

void TCustomGrid::EditorChanged() {
  SetEditText(current_.X, current_.Y, editor_.Text());
  Invalidate();
}

// Arrow keys are claimed in every mode; Tab and characters only when an option gives them a use,
// so that otherwise a dialog can still move the focus with Tab.
unsigned TCustomGrid::DialogCode() const {
  unsigned code = DLGC_WANTARROWS;
  if (options_.Contains(goRowSelect)) return code;
  if (options_.Contains(goTabs)) code |= DLGC_WANTTAB;
  if (options_.Contains(goEditing)) code |= DLGC_WANTCHARS;
  return code;
}

void TCustomGrid::DefaultKeyDown(Word Key, TShiftState Shift) {
  if (editorMode_) {
    editor_.CodePage = CharsetToCodePage(Font()->Charset());
    switch (Key) {
      case VK_ESCAPE:
        // The old text goes back through EditorChanged, so the stored cell and its handlers see
        // the undo like any other edit.
        editor_.SetText(editorOriginal_);
        EditorChanged();
        HideEditor();
        return;
      case VK_DELETE:
        if (editor_.DeleteForward()) EditorChanged();
        return;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_HOME:
      case VK_END:
        editor_.MoveKey(Key, Shift.Contains(ssShift));
        Invalidate();
        return;
      // Up, down, page and Tab keys fall through to the grid, so they leave the cell even while it
      // is edited.
      default: break;
    }
  }
  if (Key == VK_F2) {
    ShowEditor();
    // F2 puts the selection start after the last byte, to continue the text, whereas Return leaves
    // it all selected for replacing.
    if (editorMode_) editor_.SetSelStart(static_cast<int>(editor_.Text().size()));
    return;
  }
  // Tab is excluded because Shift only reverses its direction there.
  const bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect) && Key != VK_TAB;
  TGridCoord to = current_;
  const bool rowSelect = options_.Contains(goRowSelect);
  switch (Key) {
    case VK_UP: --to.Y; break;
    case VK_DOWN: ++to.Y; break;
    case VK_LEFT:
      if (rowSelect) return;
      --to.X;
      break;
    case VK_RIGHT:
      if (rowSelect) return;
      ++to.X;
      break;
    case VK_PRIOR: to.Y -= VisibleRowCount(); break;
    case VK_NEXT: to.Y += VisibleRowCount(); break;
    case VK_HOME:
      if (Shift.Contains(ssCtrl)) to.Y = fixedRows_;
      to.X = fixedCols_;
      break;
    case VK_END:
      if (Shift.Contains(ssCtrl)) to.Y = rowCount_ - 1;
      to.X = colCount_ - 1;
      break;
    case VK_TAB:
      if (!options_.Contains(goTabs)) return;
      // Tab wraps at the ends. With 4 columns and 3 rows, one of each fixed, Tab from (3,2) goes
      // to (1,1), and Shift+Tab from (1,1) goes back to (3,2).
      if (Shift.Contains(ssShift)) {
        if (--to.X < fixedCols_) {
          to.X = colCount_ - 1;
          if (--to.Y < fixedRows_) to.Y = rowCount_ - 1;
        }
      } else if (++to.X >= colCount_) {
        to.X = fixedCols_;
        if (++to.Y >= rowCount_) to.Y = fixedRows_;
      }
      break;
    default: return;
  }
  // Page and arrow steps may have overshot, and the clamp also keeps keys out of the fixed cells.
  // At an edge the target then equals the current cell, and neither SelectCell nor Click runs.
  to.X = std::clamp(to.X, fixedCols_, colCount_ - 1);
  to.Y = std::clamp(to.Y, fixedRows_, rowCount_ - 1);
  if (to != current_) FocusCell(to.X, to.Y, !extend);
}

void TCustomGrid::DefaultChar(char Key) {
  if (Key == '\r') {
    if (!options_.Contains(goAlwaysShowEditor)) {
      if (editorMode_) {
        HideEditor();
      } else {
        ShowEditor();
      }
    }
    return;
  }
  editor_.CodePage = CharsetToCodePage(Font()->Charset());
  if (!editorMode_) {
    // Bytes from 128 up, as in double-byte text, would be negative where char is signed and fail
    // the test against 32. Control characters do not open the editor.
    const auto b = static_cast<unsigned char>(Key);
    if (b < 32 || !CanEditShow()) return;
    ShowEditor();
    // ShowEditor calls GetEditText, where a handler can close the editor again, so the mode is
    // checked once more.
    if (!editorMode_) return;
    // The first typed character replaces the cell's text, but editorOriginal_ still has the old
    // one, so Escape restores it.
    editor_.SetText("");
  }
  if (editor_.TypeChar(Key)) EditorChanged();
}

void TCustomGrid::DoEnter() {
  TCustomControl::DoEnter();
  if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  // With goAlwaysShowEditor the editor stays open without focus, and Paint then leaves out the
  // caret.
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const TGridCoord c = MouseCoord(X, Y);
    // A miss gives -1, which is below any fixed count, so it is filtered out together with the
    // fixed cells.
    if (c.X >= fixedCols_ && c.Y >= fixedRows_) {
      if (Shift.Contains(ssDouble)) {
        // The first click of the pair has already moved the focus, so this opens the editor only
        // if that move was accepted.
        if (c == current_) ShowEditor();
      } else {
        FocusCell(c.X, c.Y, !(Shift.Contains(ssShift) && options_.Contains(goRangeSelect)));
      }
    }
  }
  // The base class comes last, so whatever it triggers already sees the new current cell.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

const TFont& TCustomGrid::CellDrawFont(int, int) const { return *Font(); }

void TCustomGrid::WndProc(TMessage& Message) { TCustomControl::WndProc(Message); }

// Draws background and border, then each visible cell with its lines, and the editor last so that
// it covers its cell.
void TCustomGrid::Paint() {
  TCanvas& c = *Canvas();
  TRect client = ClientRect();
  FillSolid(c, client, Color());
  if (borderStyle_ == bsSingle) SunkenBorder(c, client);
  const TGridRect sel = Selection();
  const bool focused = Focused();
  for (int row = 0; row < rowCount_; ++row) {
    for (int col = 0; col < colCount_; ++col) {
      const TRect r = IntersectRect(CellRect(col, row), client);
      if (IsRectEmpty(r)) continue;
      TGridDrawState state;
      const bool fixed = col < fixedCols_ || row < fixedRows_;
      const bool isCurrent = col == current_.X && row == current_.Y;
      if (fixed) state.Include(gdFixed);
      if (isCurrent && focused) state.Include(gdFocused);
      const bool inSel = col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
      // The current cell keeps the normal colours inside a selection, to stand out, unless
      // goDrawFocusSelected or row selection asks for the highlight.
      if (!fixed && inSel && (!isCurrent || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect)))
        state.Include(gdSelected);
      // Font and brush are set anew for each cell because DrawCell may have changed them. The
      // highlight text colour has to follow, or the cell font's own colour would replace it.
      c.SetFont(const_cast<TFont*>(&CellDrawFont(col, row)));
      const TColor fill = fixed ? fixedColor_ : state.Contains(gdSelected) ? clHighlight : Color();
      c.Brush()->SetColor(fill);
      c.Brush()->SetStyle(bsSolid);
      if (state.Contains(gdSelected)) c.Font()->SetColor(clHighlightText);
      if (defaultDrawing_) c.FillRect(r);
      DrawCell(col, row, r, state);
      if (defaultDrawing_ && fixed && Ctl3D()) {
        TRect e = r;
        Frame3D(c, e, clBtnHighlight, clBtnShadow);
      }
      // Drawn after DrawCell so that the cell's content cannot cover it.
      if (isCurrent && focused && !editorMode_ && !fixed && !options_.Contains(goRowSelect)) c.DrawFocusRect(r);
      // Lines right and below the cell.
      const bool vert = options_.Contains(fixed ? goFixedVertLine : goVertLine);
      const bool horz = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
      c.Pen()->SetColor(fixed ? cl3DDkShadow : clBtnFace);
      for (int k = 0; k < gridLineWidth_; ++k) {
        if (vert) {
          c.MoveTo(r.Right + k, r.Top);
          // Both lines run on by the line width so that they meet in the corner below right of the
          // cell.
          c.LineTo(r.Right + k, r.Bottom + gridLineWidth_);
        }
        if (horz) {
          c.MoveTo(r.Left, r.Bottom + k);
          c.LineTo(r.Right + gridLineWidth_, r.Bottom + k);
        }
      }
    }
  }
  if (editorMode_) {
    const TRect er = IntersectRect(CellRect(current_.X, current_.Y), client);
    if (!IsRectEmpty(er)) {
      c.SetFont(const_cast<TFont*>(&CellDrawFont(current_.X, current_.Y)));
      FillSolid(c, er, clWindow);
      const int h = LineHeightOf(*c.Font());
      const int tx = er.Left + 2;
      // Centres the line: a cell 24 high with a line of 11 starts the text (24 - 11) / 2 = 6
      // pixels down.
      const int ty = er.Top + (er.Height() - h) / 2;
      c.Brush()->SetColor(clWindow);
      c.Font()->SetColor(clWindowText);
      c.TextRect(er, tx, ty, editor_.Text());
      if (editor_.SelLength() > 0) {
        const std::string_view t = editor_.Text();
        // The selected part is drawn a second time over the plain text, starting where its first
        // byte falls, and clipped to the cell so that long text does not spill into the
        // neighbours.
        const int x1 = tx + editor_.XOfPosition(*c.Font(), editor_.SelStart());
        const std::string_view s = t.substr(static_cast<size_t>(editor_.SelStart()), static_cast<size_t>(editor_.SelLength()));
        c.Brush()->SetColor(clHighlight);
        c.Font()->SetColor(clHighlightText);
        c.TextRect(IntersectRect(Rect(x1, ty, x1 + TextMetrics().TextExtent(*c.Font(), s).cx, ty + h), er), x1, ty, s);
      }
      if (focused) {
        const int cx = tx + editor_.XOfPosition(*c.Font(), editor_.Caret());
        c.Pen()->SetColor(clWindowText);
        c.MoveTo(cx, ty);
        c.LineTo(cx, ty + h);
      }
    }
  }
}

// ---- TCustomDrawGrid ---------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomDrawGrid)
TCustomDrawGrid::~TCustomDrawGrid() = default;

bool TCustomDrawGrid::SelectCell(int ACol, int ARow) {
  // Selection is allowed unless a handler sets this to false.
  bool can = true;
  OnSelectCell(this, ACol, ARow, can);
  return can;
}

void TCustomDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  OnDrawCell(this, ACol, ARow, ARect, AState);
}

AnsiString TCustomDrawGrid::GetEditText(int ACol, int ARow) {
  AnsiString v;
  OnGetEditText(this, ACol, ARow, v);
  return v;
}

void TCustomDrawGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
  OnSetEditText(this, ACol, ARow, Value);
}

// Shared by both grid classes. ColCount is registered before FixedCols and RowCount before
// FixedRows: SetFixedCols rejects a number not below the present column count, so applying 6 fixed
// of 8 columns in the other order could throw.
template <class C>
void PublishGrid(TClassBuilder<C>& c) {
  PublishStandard(c, {"Align"});
  c.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle, TypeInfoBorderStyle());
  PublishStandard(c, {"Color"});
  c.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount);
  PublishStandard(c, {"Ctl3D"});
  c.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth);
  c.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight);
  c.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing);
  PublishStandard(c, {"DragCursor", "DragKind", "DragMode", "Enabled"});
  c.Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor, TypeInfoColor());
  c.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols);
  c.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount);
  c.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows);
  PublishStandard(c, {"Font"});
  c.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth);
  c.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver"});
  c.Property("OnDrawCell", &TCustomDrawGrid::OnDrawCell);
  PublishStandard(c, {"OnEndDock", "OnEndDrag", "OnEnter", "OnExit"});
  c.Property("OnGetEditText", &TCustomDrawGrid::OnGetEditText);
  PublishStandard(c, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
  c.Property("OnSelectCell", &TCustomDrawGrid::OnSelectCell);
  c.Property("OnSetEditText", &TCustomDrawGrid::OnSetEditText);
  PublishStandard(c, {"OnStartDock", "OnStartDrag"});
}

KQ_IMPLEMENT_CLASS(TDrawGrid, [](TClassBuilder<TDrawGrid>& c) { PublishGrid(c); })
TDrawGrid::~TDrawGrid() = default;

// ---- TStringGrid --------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TStringGrid, [](TClassBuilder<TStringGrid>& c) { PublishGrid(c); })

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}
TStringGrid::~TStringGrid() = default;

AnsiString TStringGrid::Cells(int ACol, int ARow) const {
  // Keys are row first, then column. A cell without an entry reads as an empty string.
  auto it = cells_.find({ARow, ACol});
  return it == cells_.end() ? AnsiString() : it->second;
}

// Negative indexes are ignored, but there is no upper bound, so texts outside the present counts
// are kept. Empty texts are removed, which keeps the map to filled cells.
void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& v) {
  if (ACol < 0 || ARow < 0) return;
  if (v.empty()) {
    cells_.erase({ARow, ACol});
  } else {
    cells_[{ARow, ACol}] = v;
  }
  // An open editor on this cell has to follow, or its next edit would write the old text back.
  // Equal text is left alone, since setting it again could disturb caret and selection.
  if (EditorMode() && ACol == Col() && ARow == Row() && InplaceEditor().Text() != v) Editor().SetText(v);
  Invalidate();
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
  auto it = objects_.find({ARow, ACol});
  return it == objects_.end() ? nullptr : it->second;
}

// Stores only the pointer: replacing or removing an entry does not delete the object, so its owner
// must clear the entry before freeing it.
void TStringGrid::SetObjects(int ACol, int ARow, TObject* v) {
  if (ACol < 0 || ARow < 0) return;
  if (v) {
    objects_[{ARow, ACol}] = v;
  } else {
    objects_.erase({ARow, ACol});
  }
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // The text comes before the event, so an OnDrawCell handler can paint over it. The 2 pixel
  // offset matches the editor's, which keeps text from jumping sideways when editing starts.
  if (DefaultDrawing()) Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

AnsiString TStringGrid::GetEditText(int ACol, int ARow) {
  AnsiString v = Cells(ACol, ARow);
  // The handler starts from the stored text and may change what the editor shows, without changing
  // the cell.
  OnGetEditText(this, ACol, ARow, v);
  return v;
}

void TStringGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
  // Writes the map directly instead of calling SetCells, which would also look at the editor this
  // text came from. The event below fires even when the text is unchanged.
  if (Value != Cells(ACol, ARow)) {
    if (Value.empty()) {
      cells_.erase({ARow, ACol});
    } else {
      cells_[{ARow, ACol}] = Value;
    }
    Invalidate();
  }
  TDrawGrid::SetEditText(ACol, ARow, Value);
}

// Renumbers the stored rows to match MoveRow. From 1 to 3, row 1 becomes 3, 2 becomes 1 and 3
// becomes 2; from 3 to 1, row 3 becomes 1, 1 becomes 2 and 2 becomes 3. Other rows keep their
// number.
void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
  auto move = [&](auto& map) {
    using M = std::remove_reference_t<decltype(map)>;
    // A second map is filled because keys cannot be changed in place, and a renumbered row could
    // overwrite one not yet moved.
    M out;
    for (auto& [key, value] : map) {
      int r = key.first;
      if (r == FromIndex) {
        r = ToIndex;
      } else if (FromIndex < ToIndex && r > FromIndex && r <= ToIndex) {
        --r;
      } else if (FromIndex > ToIndex && r >= ToIndex && r < FromIndex) {
        ++r;
      }
      out[{r, key.second}] = value;
    }
    map.swap(out);
  };
  move(cells_);
  move(objects_);
}

} // namespace kq
