/*
 * Extends the string grid with settings for alignment, fonts, hints and in-place editors, kept in
 * sparse maps. Alignment, fonts and editors are looked up for the cell, then its column, then its
 * row; alignment and fonts end at the grid-wide value. Cell keys are (row, column) pairs, although
 * the methods take the column first. When a row moves, RowMoved re-keys the maps so that settings
 * follow it. The editor found for the selected cell steers painting, keys and mouse, while
 * pickDropped_ and pickHot_ hold the state of its pick list.
 */
#include "platform/vcl/AlignGrid.h"

#include <algorithm>

#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Hints.h"

namespace kq {

using namespace ctl_detail;

KQ_IMPLEMENT_ENUM_TYPE(TCellEditStyle, "ceEdit", "ceEditButton", "cePickList", "ceCheckBox")

namespace {

constexpr int kButtonWidth = 16;
constexpr int kPickRows = 8;

int LineHeightOf(const TFont& f) { return TextMetrics().TextExtent(f, {}).cy; }

// The row a row index goes to when FromIndex moves to ToIndex.
int MovedRow(int r, int FromIndex, int ToIndex) {
  // Moving 1 to 3 maps 1 to 3, 2 to 1 and 3 to 2; moving 3 to 1 maps 3 to 1, 1 to 2 and 2 to 3.
  // Rows outside that span keep their index.
  if (r == FromIndex) return ToIndex;
  if (FromIndex < ToIndex && r > FromIndex && r <= ToIndex) return r - 1;
  if (FromIndex > ToIndex && r >= ToIndex && r < FromIndex) return r + 1;
  return r;
}

// Map keys can't be changed in place, so the entries move into a new map. MovedRow gives no two
// rows the same target, so emplace never meets a taken key and no entry is lost.
template <class V>
void MoveRowKeys(std::map<int, V>& map, int FromIndex, int ToIndex) {
  std::map<int, V> out;
  for (auto& [k, v] : map) out.emplace(MovedRow(k, FromIndex, ToIndex), std::move(v));
  map.swap(out);
}

// As MoveRowKeys, for (row, column) keys: the row part changes and the column part stays.
template <class V>
void MoveCellKeys(std::map<std::pair<int, int>, V>& map, int FromIndex, int ToIndex) {
  std::map<std::pair<int, int>, V> out;
  for (auto& [k, v] : map) out.emplace(std::make_pair(MovedRow(k.first, FromIndex, ToIndex), k.second), std::move(v));
  map.swap(out);
}

} // namespace

// ---- TCellEditor ----------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCellEditor, [](TClassBuilder<TCellEditor>& c) {
  c.Property("CheckedValue", &TCellEditor::CheckedValue, &TCellEditor::SetCheckedValue);
  c.Property("Items", &TCellEditor::Items, &TCellEditor::SetItems);
  c.Property("Style", &TCellEditor::Style, &TCellEditor::SetStyle);
  c.Property("UncheckedValue", &TCellEditor::UncheckedValue, &TCellEditor::SetUncheckedValue);
})

TCellEditor::TCellEditor() : items_(new TStringList()) {}
TCellEditor::~TCellEditor() = default;

// Copies the strings of the source's list into this editor's own list, so the two editors don't
// share one. A source of another class is left to the base class.
void TCellEditor::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCellEditor*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  style_ = src->style_;
  items_->Assign(src->items_.get());
  checked_ = src->checked_;
  unchecked_ = src->unchecked_;
}

// ---- TStringAlignGrid -----------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TStringAlignGrid, [](TClassBuilder<TStringAlignGrid>& c) {
  c.Property("Alignment", &TStringAlignGrid::Alignment, &TStringAlignGrid::SetAlignment);
  PublishStandard(c, {"Align"});
  c.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle, TypeInfoBorderStyle());
  PublishStandard(c, {"Color"});
  c.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount);
  PublishStandard(c, {"Ctl3D"});
  c.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth);
  c.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight);
  c.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing);
  PublishStandard(c, {"Enabled"});
  c.Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor, TypeInfoColor());
  c.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols);
  c.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount);
  c.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows);
  PublishStandard(c, {"Font"});
  c.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth);
  c.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick"});
  c.Property("OnDrawCell", &TCustomDrawGrid::OnDrawCell);
  c.Property("OnEditButtonClick", &TStringAlignGrid::OnEditButtonClick);
  PublishStandard(c, {"OnEnter", "OnExit"});
  c.Property("OnGetEditText", &TCustomDrawGrid::OnGetEditText);
  PublishStandard(c, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
  c.Property("OnSelectCell", &TCustomDrawGrid::OnSelectCell);
  c.Property("OnSetEditText", &TCustomDrawGrid::OnSetEditText);
  c.Property("OnShowHintCell", &TStringAlignGrid::OnShowHintCell);
})

TStringAlignGrid::TStringAlignGrid(TComponent* AOwner) : TStringGrid(AOwner) {}
TStringAlignGrid::~TStringAlignGrid() = default;

void TStringAlignGrid::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}

// The most specific setting wins: a column's alignment beats the row's, and the grid's own value
// applies when none of the three maps has an entry.
TAlignment TStringAlignGrid::CellAlignment(int ACol, int ARow) const {
  if (auto it = cellAlign_.find({ARow, ACol}); it != cellAlign_.end()) return it->second;
  if (auto it = colAlign_.find(ACol); it != colAlign_.end()) return it->second;
  if (auto it = rowAlign_.find(ARow); it != rowAlign_.end()) return it->second;
  return alignment_;
}

void TStringAlignGrid::SetCellAlignment(int ACol, int ARow, TAlignment v) {
  cellAlign_[{ARow, ACol}] = v;
  Invalidate();
}

void TStringAlignGrid::SetColAlignment(int ACol, TAlignment v) {
  colAlign_[ACol] = v;
  Invalidate();
}

void TStringAlignGrid::SetRowAlignment(int ARow, TAlignment v) {
  rowAlign_[ARow] = v;
  Invalidate();
}

// Makes the font on first request as a copy of the grid's font. From then on the entry counts as
// an override in CellDrawFont, even if the caller only reads it, and later changes to the grid's
// font don't reach it.
TFont* TStringAlignGrid::FontIn(std::map<int, TOwned<TFont>>& map, int key) {
  auto& slot = map[key];
  if (!slot) {
    slot.reset(new TFont());
    slot->Assign(Font());
  }
  return slot.get();
}

// Creates on demand like FontIn, so a call makes HasCellFont true for this cell. Use CellDrawFont
// to look a font up without adding an entry.
TFont* TStringAlignGrid::CellFont(int ACol, int ARow) {
  auto& slot = cellFonts_[{ARow, ACol}];
  if (!slot) {
    slot.reset(new TFont());
    slot->Assign(Font());
  }
  return slot.get();
}

TFont* TStringAlignGrid::ColFont(int ACol) { return FontIn(colFonts_, ACol); }
TFont* TStringAlignGrid::FixedColFont(int ACol) { return FontIn(fixedColFonts_, ACol); }
TFont* TStringAlignGrid::RowFont(int ARow) { return FontIn(rowFonts_, ARow); }
TFont* TStringAlignGrid::FixedRowFont(int ARow) { return FontIn(fixedRowFonts_, ARow); }

bool TStringAlignGrid::HasCellFont(int ACol, int ARow) const { return cellFonts_.count({ARow, ACol}) != 0; }

// Finds the font without creating one. A cell in a fixed column or a fixed row uses the fixed maps
// and never the ordinary ones: with FixedRows 1, cell (3, 0) looks in fixedColFonts_ for 3, then
// in fixedRowFonts_ for 0. A font set for the cell itself comes before either kind.
const TFont& TStringAlignGrid::CellDrawFont(int ACol, int ARow) const {
  if (auto it = cellFonts_.find({ARow, ACol}); it != cellFonts_.end()) return *it->second;
  const bool fixed = ACol < FixedCols() || ARow < FixedRows();
  const auto& cols = fixed ? fixedColFonts_ : colFonts_;
  const auto& rows = fixed ? fixedRowFonts_ : rowFonts_;
  if (auto it = cols.find(ACol); it != cols.end()) return *it->second;
  if (auto it = rows.find(ARow); it != rows.end()) return *it->second;
  return *Font();
}

// A stored empty hint still counts as an entry, so it hides the grid's Hint for that cell instead
// of falling back to it.
AnsiString TStringAlignGrid::CellHint(int ACol, int ARow) const {
  auto it = cellHints_.find({ARow, ACol});
  return it != cellHints_.end() ? it->second : Hint();
}

void TStringAlignGrid::SetCellHint(int ACol, int ARow, const AnsiString& v) { cellHints_[{ARow, ACol}] = v; }

bool TStringAlignGrid::HasCellHint(int ACol, int ARow) const { return cellHints_.count({ARow, ACol}) != 0; }

// Adds a default editor when the key has none, and that editor then takes part in EditorOf. The
// Find methods look without adding.
TCellEditor* TStringAlignGrid::EditorIn(std::map<int, TOwned<TCellEditor>>& map, int key) {
  auto& slot = map[key];
  if (!slot) slot.reset(new TCellEditor());
  return slot.get();
}

TCellEditor* TStringAlignGrid::CellEditor(int ACol, int ARow) {
  auto& slot = cellEditors_[{ARow, ACol}];
  if (!slot) slot.reset(new TCellEditor());
  return slot.get();
}

TCellEditor* TStringAlignGrid::ColEditor(int ACol) { return EditorIn(colEditors_, ACol); }
TCellEditor* TStringAlignGrid::RowEditor(int ARow) { return EditorIn(rowEditors_, ARow); }

TCellEditor* TStringAlignGrid::FindCellEditor(int ACol, int ARow) const {
  auto it = cellEditors_.find({ARow, ACol});
  return it == cellEditors_.end() ? nullptr : it->second.get();
}

TCellEditor* TStringAlignGrid::FindColEditor(int ACol) const {
  auto it = colEditors_.find(ACol);
  return it == colEditors_.end() ? nullptr : it->second.get();
}

TCellEditor* TStringAlignGrid::FindRowEditor(int ARow) const {
  auto it = rowEditors_.find(ARow);
  return it == rowEditors_.end() ? nullptr : it->second.get();
}

// Returns nullptr when neither the cell, its column nor its row has an editor; callers treat that
// as a plain text cell.
TCellEditor* TStringAlignGrid::EditorOf(int ACol, int ARow) const {
  if (TCellEditor* e = FindCellEditor(ACol, ARow)) return e;
  if (TCellEditor* e = FindColEditor(ACol)) return e;
  return FindRowEditor(ARow);
}

// Each map keyed by row must be re-keyed here, or its settings stay at the old index while the
// texts move. Column maps aren't affected. A new map with row keys needs a line here too.
void TStringAlignGrid::RowMoved(int FromIndex, int ToIndex) {
  TStringGrid::RowMoved(FromIndex, ToIndex);
  MoveCellKeys(cellAlign_, FromIndex, ToIndex);
  MoveCellKeys(cellFonts_, FromIndex, ToIndex);
  MoveCellKeys(cellHints_, FromIndex, ToIndex);
  MoveCellKeys(cellEditors_, FromIndex, ToIndex);
  MoveRowKeys(rowAlign_, FromIndex, ToIndex);
  MoveRowKeys(rowFonts_, FromIndex, ToIndex);
  MoveRowKeys(fixedRowFonts_, FromIndex, ToIndex);
  MoveRowKeys(rowEditors_, FromIndex, ToIndex);
}

// Adds the row at the end and moves it into place, so the re-keying in RowMoved shifts the
// settings below it. With 5 rows and ARow 2, the new row 5 moves to 2, and rows 2 to 4 become 3 to
// 5. An index out of range is clamped: a negative one inserts at the top, one past the end
// appends.
void TStringAlignGrid::InsertRow(int ARow) {
  ARow = std::clamp(ARow, 0, RowCount());
  SetRowCount(RowCount() + 1);
  const int last = RowCount() - 1;
  // The row that comes in is empty, whatever the grid kept beyond its end.
  for (int c = 0; c < ColCount(); ++c) SetCells(c, last, "");
  // Settings for single cells may have been stored under this index before the row existed, so
  // they are dropped along with the old text.
  std::erase_if(cellHints_, [last](const auto& e) { return e.first.first == last; });
  std::erase_if(cellFonts_, [last](const auto& e) { return e.first.first == last; });
  std::erase_if(cellEditors_, [last](const auto& e) { return e.first.first == last; });
  std::erase_if(cellAlign_, [last](const auto& e) { return e.first.first == last; });
  MoveRow(last, ARow);
}

void TStringAlignGrid::RemoveRow(int ARow) {
  if (ARow < 0 || ARow >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
  // The editor belongs to the selected cell, so it closes before the rows under it shift.
  if (EditorMode()) HideEditor();
  const int last = RowCount() - 1;
  // Moving the row to the end first closes the gap: the rows after it go up by one with their
  // settings, and only the last index is left to clear.
  MoveRow(ARow, last);
  for (int c = 0; c < ColCount(); ++c) SetCells(c, last, "");
  std::erase_if(cellHints_, [last](const auto& e) { return e.first.first == last; });
  std::erase_if(cellFonts_, [last](const auto& e) { return e.first.first == last; });
  std::erase_if(cellEditors_, [last](const auto& e) { return e.first.first == last; });
  std::erase_if(cellAlign_, [last](const auto& e) { return e.first.first == last; });
  // The grid keeps at least one row; removing the only one just empties it.
  if (RowCount() > 1) SetRowCount(RowCount() - 1);
}

// The handler gets the stored hint and ShowHint as starting values, and the result is decided from
// both variables after it has run. An empty text shows no hint even when canShow is true. Points
// outside the cells return false before the handler is called.
bool TStringAlignGrid::HintAt(int X, int Y, AnsiString& HintText) {
  const TGridCoord c = MouseCoord(X, Y);
  if (c.X < 0) return false;
  HintText = CellHint(c.X, c.Y);
  bool canShow = ShowHint();
  OnShowHintCell(this, c.X, c.Y, HintText, canShow);
  return canShow && !HintText.empty();
}

void TStringAlignGrid::WndProc(TMessage& Message) {
  if (Message.Msg == CM_HINTSHOW) {
    if (auto* info = dynamic_cast<THintInfo*>(Message.Object)) {
      AnsiString text;
      const TGridCoord c = MouseCoord(info->CursorPos.X, info->CursorPos.Y);
      if (!HintAt(info->CursorPos.X, info->CursorPos.Y, text)) {
        // A non-zero result tells the sender not to show a hint.
        Message.Result = 1;
        return;
      }
      info->HintStr = GetShortHint(text);
      // The hint is tied to this one cell, so moving into the next cell asks for a hint again.
      // HintAt has already ruled out a negative coordinate here.
      info->CursorRect = CellRect(c.X, c.Y);
      return;
    }
  }
  TStringGrid::WndProc(Message);
}

// A check-box cell never opens the text editor; its value changes through ToggleCheck. Cells
// without an editor object follow the base class alone.
bool TStringAlignGrid::CanEditShow() const {
  if (!TStringGrid::CanEditShow()) return false;
  const TCellEditor* e = EditorOf(Col(), Row());
  return !e || e->Style() != ceCheckBox;
}

void TStringAlignGrid::HideEditor() {
  // The pick list hangs on the in-place editor, so it closes along with it.
  pickDropped_ = false;
  TStringGrid::HideEditor();
}

// The button takes the rightmost 16 pixels of the edited cell: a cell from 100 to 180 gives 164 to
// 180. In a cell narrower than that it covers the whole width. The result is empty when there is
// no button, which Paint and MouseDown rely on.
TRect TStringAlignGrid::EditButtonRect() const {
  if (!EditorMode()) return TRect{};
  const TCellEditor* e = EditorOf(Col(), Row());
  if (!e || (e->Style() != ceEditButton && e->Style() != cePickList)) return TRect{};
  const TRect r = CellRect(Col(), Row());
  if (IsRectEmpty(r)) return r;
  return Rect(std::max(r.Left, r.Right - kButtonWidth), r.Top, r.Right, r.Bottom);
}

void TStringAlignGrid::EditButtonClick() {
  const TCellEditor* e = EditorOf(Col(), Row());
  if (!EditorMode() || !e) return;
  if (e->Style() == ceEditButton) {
    OnEditButtonClick(this);
  } else if (e->Style() == cePickList) {
    pickDropped_ = !pickDropped_;
    // The highlight starts at the item equal to the edited text, or at -1 when there is none. From
    // -1 both Up and Down go to item 0, and PickItem ignores -1.
    pickHot_ = e->Items()->IndexOf(InplaceEditor().Text());
    Invalidate();
  }
}

// The list opens right below the cell at the cell's width, with one to 8 rows. With a line height
// of 13, each row is 15 pixels, so 20 items give 8 * 15 + 2 = 122 pixels; an empty list still
// shows one blank row.
TRect TStringAlignGrid::PickListRect() const {
  const TCellEditor* e = EditorOf(Col(), Row());
  if (!pickDropped_ || !e) return TRect{};
  const TRect r = CellRect(Col(), Row());
  const int rows = std::max(1, std::min(e->Items()->Count(), kPickRows));
  return Rect(r.Left, r.Bottom, r.Right, r.Bottom + rows * (LineHeightOf(CellDrawFont(Col(), Row())) + 2) + 2);
}

int TStringAlignGrid::PickListItemAt(int X, int Y) const {
  const TCellEditor* e = EditorOf(Col(), Row());
  const TRect r = PickListRect();
  if (!e || !PtInRect(r, Point(X, Y)) || Y < r.Top + 1) return -1;
  // Must use the same row height and 1-pixel top border as PaintPickList. With 15-pixel rows, a
  // point 20 pixels below the top gives (20 - 1) / 15 = 1, the second item.
  const int i = (Y - r.Top - 1) / (LineHeightOf(CellDrawFont(Col(), Row())) + 2);
  return i < e->Items()->Count() ? i : -1;
}

// Closes the list, puts the item into the in-place editor and calls EditorChanged, as the text was
// set by code and not typed. An index outside the list does nothing and leaves the list open.
void TStringAlignGrid::PickItem(int Index) {
  const TCellEditor* e = EditorOf(Col(), Row());
  if (!e || Index < 0 || Index >= e->Items()->Count()) return;
  pickDropped_ = false;
  Editor().SetText(e->Items()->Get(Index));
  EditorChanged();
}

void TStringAlignGrid::PaintPickList(TCanvas& c) {
  const TCellEditor* e = EditorOf(Col(), Row());
  const TRect r = PickListRect();
  if (!e || IsRectEmpty(r)) return;
  c.SetFont(const_cast<TFont*>(&CellDrawFont(Col(), Row())));
  FillSolid(c, r, clWindow);
  c.Brush()->SetColor(clWindowFrame);
  c.FrameRect(r);
  const int h = LineHeightOf(*c.Font()) + 2;
  for (int i = 0; i < e->Items()->Count() && i < kPickRows; ++i) {
    const TRect ir = Rect(r.Left + 1, r.Top + 1 + i * h, r.Right - 1, r.Top + 1 + (i + 1) * h);
    const bool hot = i == pickHot_;
    c.Brush()->SetColor(hot ? clHighlight : clWindow);
    c.Font()->SetColor(hot ? clHighlightText : clWindowText);
    c.TextRect(ir, ir.Left + 2, ir.Top + 1, e->Items()->Get(i));
  }
}

void TStringAlignGrid::ToggleCheck(int ACol, int ARow) {
  const TCellEditor* e = EditorOf(ACol, ARow);
  if (!e || e->Style() != ceCheckBox) return;
  // Any text other than CheckedValue counts as unchecked, so the first toggle of an empty or
  // foreign value gives CheckedValue. The new value goes through SetEditText, like an edit by the
  // user, and not straight to SetCells.
  const AnsiString next = Cells(ACol, ARow) == e->CheckedValue() ? e->UncheckedValue() : e->CheckedValue();
  SetEditText(ACol, ARow, next);
}

// While the list is open the grid claims all keys; otherwise a dialog could take Enter and Escape
// for its default and cancel buttons before DefaultKeyDown sees them.
unsigned TStringAlignGrid::DialogCode() const {
  return TStringGrid::DialogCode() | (pickDropped_ ? DLGC_WANTALLKEYS : 0u);
}

void TStringAlignGrid::DefaultKeyDown(Word Key, TShiftState Shift) {
  const TCellEditor* e = EditorOf(Col(), Row());
  // An open list takes every key, including those it has no use for, so the selection can't move
  // away underneath it. Enter picks the highlighted item; Escape and F4 close the list and leave
  // the text as it is.
  if (pickDropped_ && e) {
    const int n = e->Items()->Count();
    switch (Key) {
      case VK_UP: pickHot_ = std::max(0, pickHot_ - 1); break;
      case VK_DOWN: pickHot_ = std::min(n - 1, pickHot_ + 1); break;
      case VK_RETURN: PickItem(pickHot_); break;
      case VK_ESCAPE:
      case VK_F4: pickDropped_ = false; break;
      default: break;
    }
    Invalidate();
    return;
  }
  // Keyboard ways to the cell button: Ctrl+Enter for the edit button, F4 or Alt+Down for the pick
  // list.
  if (EditorMode() && e) {
    if (e->Style() == ceEditButton && Key == VK_RETURN && Shift.Contains(ssCtrl)) {
      EditButtonClick();
      return;
    }
    if (e->Style() == cePickList && (Key == VK_F4 || (Key == VK_DOWN && Shift.Contains(ssAlt)))) {
      EditButtonClick();
      return;
    }
  }
  // Column and row editors also match the fixed cells they cross, so these are ruled out here
  // before Space may toggle.
  const bool dataCell = Col() >= FixedCols() && Row() >= FixedRows();
  if (e && e->Style() == ceCheckBox && Key == VK_SPACE && dataCell && Options().Contains(goEditing)) {
    ToggleCheck(Col(), Row());
    return;
  }
  TStringGrid::DefaultKeyDown(Key, Shift);
}

void TStringAlignGrid::DefaultChar(char Key) {
  const TCellEditor* e = EditorOf(Col(), Row());
  // Typed characters are dropped in a check-box cell; Space has already done its work in
  // DefaultKeyDown.
  if (e && e->Style() == ceCheckBox) return;
  TStringGrid::DefaultChar(Key);
}

void TStringAlignGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (pickDropped_) {
      const int i = PickListItemAt(X, Y);
      if (i >= 0) {
        PickItem(i);
        // Calls TCustomControl directly, because TStringGrid::MouseDown would treat the press as
        // one on the cell beneath the list.
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
      }
      pickDropped_ = false;
      Invalidate();
    }
    if (PtInRect(EditButtonRect(), Point(X, Y))) {
      EditButtonClick();
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  TStringGrid::MouseDown(Button, Shift, X, Y);
  // The base class runs first since it may move the selection. The box toggles only if the pressed
  // cell is then the selected one, so a refused selection changes nothing. The second press of a
  // double-click is skipped, so a double-click toggles once.
  if (Button == mbLeft && !Shift.Contains(ssDouble) && Options().Contains(goEditing)) {
    const TGridCoord c = MouseCoord(X, Y);
    const TCellEditor* e = c.X >= 0 ? EditorOf(c.X, c.Y) : nullptr;
    if (e && e->Style() == ceCheckBox && c.X == Col() && c.Y == Row() && c.X >= FixedCols() && c.Y >= FixedRows())
      ToggleCheck(c.X, c.Y);
  }
}

void TStringAlignGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (DefaultDrawing()) {
    TCanvas& c = *Canvas();
    const TCellEditor* e = EditorOf(ACol, ARow);
    if (e && e->Style() == ceCheckBox && !AState.Contains(gdFixed)) {
      // Centres a box of 13 pixels: in a cell from 0 to 63 it starts at (63 - 13) / 2 = 25.
      CheckBoxGlyph(c, (ARect.Left + ARect.Right - 13) / 2, (ARect.Top + ARect.Bottom - 13) / 2,
                    Cells(ACol, ARow) == e->CheckedValue() ? 1 : 0, EnabledInTree());
    } else {
      const AnsiString text = Cells(ACol, ARow);
      const int w = c.TextWidth(text);
      int x = ARect.Left + 2;
      // For a cell from 0 to 100 and a text 40 wide, x is 2 at the left, 58 at the right and 30 in
      // the centre. A text wider than the cell gets an x left of it, and TextRect clips it to the
      // cell.
      switch (CellAlignment(ACol, ARow)) {
        case taRightJustify: x = ARect.Right - 2 - w; break;
        case taCenter: x = (ARect.Left + ARect.Right - w) / 2; break;
        default: break;
      }
      c.TextRect(ARect, x, ARect.Top + 2, text);
    }
  }
  // Goes past TStringGrid::DrawCell, which would draw the text a second time without the
  // alignment. The call is made even when DefaultDrawing is off.
  TCustomDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TStringAlignGrid::Paint() {
  // The cells must be painted first, or the edited cell would cover its button.
  TStringGrid::Paint();
  const TRect b = EditButtonRect();
  if (IsRectEmpty(b)) return;
  TCanvas& c = *Canvas();
  ButtonFace(c, b, pickDropped_);
  const TCellEditor* e = EditorOf(Col(), Row());
  if (e && e->Style() == cePickList) {
    DownArrow(c, b, clBtnText);
  } else {
    TextIn(c, b, "...", DT_CENTER | DT_VCENTER | DT_SINGLELINE, clBtnText);
  }
}

} // namespace kq
