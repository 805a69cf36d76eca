#pragma once
// Grids: the draw grid and the string grid. The grid keeps the current
// cell (Col, Row), the selection and the in-place editor's text; moving the
// current cell, from code or by the user, asks SelectCell (OnSelectCell may
// refuse) and then tells OnClick, as the platform's grids do.
//
// Cells are ColWidths wide and RowHeights high with GridLineWidth between
// them; the fixed rows and columns stay in place, the others scroll from
// TopRow and LeftCol.
#include <map>
#include <utility>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TextEditor.h"

namespace kq {

KQ_EXCEPTION_CLASS(EInvalidGridOperation, Exception)

enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TGridOption)
KQ_DECLARE_SET_TYPE(KQ_API, TGridOptions)

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TGridDrawStateItem)
KQ_DECLARE_SET_TYPE(KQ_API, TGridDrawState)

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

KQ_EVENT_TYPE(TSelectCellEvent, TObject*, int, int, bool&)
KQ_EVENT_TYPE(TDrawCellEvent, TObject*, int, int, const TRect&, TGridDrawState)
KQ_EVENT_TYPE(TGetEditEvent, TObject*, int, int, AnsiString&)
KQ_EVENT_TYPE(TSetEditEvent, TObject*, int, int, const AnsiString&)

class KQ_API TCustomGrid : public TCustomControl {
  KQ_CLASS(TCustomGrid, TCustomControl)
public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  int ColCount() const { return colCount_; }
  void SetColCount(int v);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int v);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int v);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int v);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int v);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int v);
  int ColWidths(int Index) const;
  void SetColWidths(int Index, int v);
  int RowHeights(int Index) const;
  void SetRowHeights(int Index, int v);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int v);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions v);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor v);
  // Cells are filled and, in a string grid, their texts drawn before
  // OnDrawCell; without it OnDrawCell draws everything.
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);

  // The current cell. Raises EInvalidGridOperation outside the grid.
  int Col() const { return current_.X; }
  void SetCol(int v);
  int Row() const { return current_.Y; }
  void SetRow(int v);
  TGridRect Selection() const;
  void SetSelection(TGridRect v);
  int TopRow() const { return topLeft_.Y; }
  void SetTopRow(int v);
  int LeftCol() const { return topLeft_.X; }
  void SetLeftCol(int v);
  int VisibleColCount() const;
  int VisibleRowCount() const;

  // The in-place editor over the current cell.
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool v);
  const TTextEditor& InplaceEditor() const { return editor_; }

  // The cell's rectangle in client coordinates; empty when it is not in
  // view.
  TRect CellRect(int ACol, int ARow) const;
  // The cell at a point; -1, -1 outside the cells.
  TGridCoord MouseCoord(int X, int Y) const;
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

  void WndProc(TMessage& Message) override;

protected:
  // May the current cell move to (ACol, ARow)?
  virtual bool SelectCell(int ACol, int ARow);
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual AnsiString GetEditText(int ACol, int ARow);
  virtual void SetEditText(int ACol, int ARow, const AnsiString& Value);
  virtual bool CanEditShow() const;
  virtual void ShowEditor();
  // Ends editing; the text stays in the cell.
  virtual void HideEditor();
  // The editor text changed (typing): the cell takes it.
  virtual void EditorChanged();
  // After ColCount or RowCount changed.
  virtual void SizeChanged(int OldColCount, int OldRowCount);
  // Moves a row (its data) from one position to another.
  virtual void RowMoved(int FromIndex, int ToIndex);
  // Rows: removes ARow (the rows below move up).
  void DeleteRow(int ARow);
  void MoveRow(int FromIndex, int ToIndex);
  // Moves the current cell; MoveAnchor starts a new selection.
  void FocusCell(int ACol, int ARow, bool MoveAnchor);
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
  void Paint() override;
  unsigned DialogCode() const override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  bool TakesFocusOnPress() const override { return true; }
  void DoEnter() override;
  void DoExit() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The font a cell is drawn in (the grid's unless a descendant has more).
  virtual const TFont& CellDrawFont(int ACol, int ARow) const;
  TTextEditor& Editor() { return editor_; }
  // The text the editor had when it opened.
  const AnsiString& EditorOriginal() const { return editorOriginal_; }

private:
  void ClampInView(TGridCoord c);
  void StartAtFixedCorner();
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  int gridLineWidth_ = 1;
  TGridOptions options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  TScrollStyle scrollBars_ = ssBoth;
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridCoord topLeft_{1, 1};
  bool editorMode_ = false;
  TTextEditor editor_;
  AnsiString editorOriginal_;
};

class KQ_API TCustomDrawGrid : public TCustomGrid {
  KQ_CLASS(TCustomDrawGrid, TCustomGrid)
public:
  using TCustomGrid::TCustomGrid;
  ~TCustomDrawGrid() override;

  TSelectCellEvent OnSelectCell;
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;

protected:
  bool SelectCell(int ACol, int ARow) override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  AnsiString GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
};

class KQ_API TDrawGrid : public TCustomDrawGrid {
  KQ_CLASS(TDrawGrid, TCustomDrawGrid)
public:
  using TCustomDrawGrid::TCustomDrawGrid;
  ~TDrawGrid() override;
};

class KQ_API TStringGrid : public TDrawGrid {
  KQ_CLASS(TStringGrid, TDrawGrid)
public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;

  // Any cell may hold a text, also outside ColCount and RowCount (it shows
  // when the grid grows again); a negative coordinate reads "".
  AnsiString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const AnsiString& v);
  TObject* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* v);

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  AnsiString GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
  void RowMoved(int FromIndex, int ToIndex) override;

private:
  using CellKey = std::pair<int, int>;  // row, column
  std::map<CellKey, AnsiString> cells_;
  std::map<CellKey, TObject*> objects_;
};

} // namespace kq
