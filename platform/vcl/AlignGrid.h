#pragma once
// The align grid of the grid library: a string grid whose cells, columns
// and rows can each have their own alignment, fonts (normal and fixed),
// hints and in-place editors (a plain edit, an edit with a button, a pick
// list, a check box).
//
// Fonts are made on first access as a copy of the grid's font, so asking
// for one gives the cell, column or row a font of its own. A cell is drawn
// in its own font, else its column's, else its row's (the fixed fonts for
// fixed cells), else the grid's; its alignment and editor are found the
// same way.
#include <map>
#include <utility>

#include "platform/base/Api.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

enum TCellEditStyle { ceEdit, ceEditButton, cePickList, ceCheckBox };
KQ_DECLARE_ENUM_TYPE(KQ_API, TCellEditStyle)

class KQ_API TCellEditor : public TPersistent {
  KQ_CLASS(TCellEditor, TPersistent)
public:
  TCellEditor();
  ~TCellEditor() override;
  TCellEditStyle Style() const { return style_; }
  void SetStyle(TCellEditStyle v) { style_ = v; }
  // The pick list's entries.
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  // The cell texts of a checked and an unchecked check box ("1", "0").
  const AnsiString& CheckedValue() const { return checked_; }
  void SetCheckedValue(const AnsiString& v) { checked_ = v; }
  const AnsiString& UncheckedValue() const { return unchecked_; }
  void SetUncheckedValue(const AnsiString& v) { unchecked_ = v; }
  void Assign(TPersistent* Source) override;

private:
  TCellEditStyle style_ = ceEdit;
  TOwned<TStringList> items_;
  AnsiString checked_ = "1";
  AnsiString unchecked_ = "0";
};

KQ_EVENT_TYPE(TShowHintCellEvent, TObject*, int, int, AnsiString&, bool&)

class KQ_API TStringAlignGrid : public TStringGrid {
  KQ_CLASS(TStringAlignGrid, TStringGrid)
public:
  explicit TStringAlignGrid(TComponent* AOwner);
  ~TStringAlignGrid() override;

  // The alignment of cells that have none of their own.
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TAlignment CellAlignment(int ACol, int ARow) const;
  void SetCellAlignment(int ACol, int ARow, TAlignment v);
  void SetColAlignment(int ACol, TAlignment v);
  void SetRowAlignment(int ARow, TAlignment v);

  TFont* CellFont(int ACol, int ARow);
  TFont* ColFont(int ACol);
  TFont* FixedColFont(int ACol);
  TFont* RowFont(int ARow);
  TFont* FixedRowFont(int ARow);
  bool HasCellFont(int ACol, int ARow) const;

  // The cell's own hint, or the grid's Hint when it has none.
  AnsiString CellHint(int ACol, int ARow) const;
  void SetCellHint(int ACol, int ARow, const AnsiString& v);
  bool HasCellHint(int ACol, int ARow) const;

  // Editors: made on first access; the Find forms answer nullptr for none.
  TCellEditor* CellEditor(int ACol, int ARow);
  TCellEditor* ColEditor(int ACol);
  TCellEditor* RowEditor(int ARow);
  TCellEditor* FindCellEditor(int ACol, int ARow) const;
  TCellEditor* FindColEditor(int ACol) const;
  TCellEditor* FindRowEditor(int ARow) const;
  // The editor in force for a cell (nullptr: a plain edit).
  TCellEditor* EditorOf(int ACol, int ARow) const;

  // A new empty row at ARow (the rows from there move down); removing a
  // row moves the rows below up. Cells, fonts, hints and editors move with
  // their rows.
  void InsertRow(int ARow);
  void RemoveRow(int ARow);

  // The hint for the cell at a point: its CellHint, which OnShowHintCell
  // may change or refuse. False when no hint shows.
  bool HintAt(int X, int Y, AnsiString& Hint);
  // CM_HINTSHOW: the hint of the cell under the mouse, kept while the
  // mouse stays in that cell.
  void WndProc(TMessage& Message) override;

  // The button of an edit-button or pick-list editor on the current cell
  // (client coordinates; empty when there is none).
  TRect EditButtonRect() const;
  // What the button does: OnEditButtonClick, or the pick list drops or
  // closes.
  void EditButtonClick();
  bool PickListDropped() const { return pickDropped_; }
  TRect PickListRect() const;
  int PickListItemAt(int X, int Y) const;
  int PickListHotIndex() const { return pickHot_; }
  // The entry becomes the cell's text; the list closes.
  void PickItem(int Index);
  void PaintPickList(TCanvas& Canvas);
  // A check-box cell changes to the other value.
  void ToggleCheck(int ACol, int ARow);

  TShowHintCellEvent OnShowHintCell;
  TNotifyEvent OnEditButtonClick;

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void Paint() override;
  unsigned DialogCode() const override;
  const TFont& CellDrawFont(int ACol, int ARow) const override;
  bool CanEditShow() const override;
  void HideEditor() override;
  void RowMoved(int FromIndex, int ToIndex) override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  using Cell = std::pair<int, int>;  // row, column
  TFont* FontIn(std::map<int, TOwned<TFont>>& map, int key);
  TCellEditor* EditorIn(std::map<int, TOwned<TCellEditor>>& map, int key);
  TAlignment alignment_ = taLeftJustify;
  std::map<Cell, TAlignment> cellAlign_;
  std::map<int, TAlignment> colAlign_;
  std::map<int, TAlignment> rowAlign_;
  std::map<Cell, TOwned<TFont>> cellFonts_;
  std::map<int, TOwned<TFont>> colFonts_;
  std::map<int, TOwned<TFont>> fixedColFonts_;
  std::map<int, TOwned<TFont>> rowFonts_;
  std::map<int, TOwned<TFont>> fixedRowFonts_;
  std::map<Cell, AnsiString> cellHints_;
  std::map<Cell, TOwned<TCellEditor>> cellEditors_;
  std::map<int, TOwned<TCellEditor>> colEditors_;
  std::map<int, TOwned<TCellEditor>> rowEditors_;
  bool pickDropped_ = false;
  int pickHot_ = -1;
};

} // namespace kq
