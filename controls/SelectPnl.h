#pragma once
// The input controls' chief header, and TSelectPanel: the condition input
// of the options forms. In one group box the user gives a condition as a
// range (start and end, each with a lookup button), as a list of rows
// (with lookup, delete and clear buttons) or, in the user-choice style,
// picks one of the two with a check box. The framework reads the style,
// the two range texts and the rows.
#include <vector>

#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/KqRadioButton.h"
#include "controls/KqRadioGroup.h"
#include "controls/KqSpin.h"
#include "controls/DBLabel.h"
#include "controls/LookupMsg.h"
#include "controls/ZelCheckBox.h"
#include "controls/ZelListView.h"
#include "controls/ZelMaskEdit.h"
#if KQ_GEN >= 9
#include "controls/KqBtnDBEdit.h"
#include "controls/KqDBEdit.h"
#include "controls/KqEdit.h"
#endif
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/LibStrs.h"

namespace kqr {

// The names are written into saved schemes: spelled as they are.
enum TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
KQ_DECLARE_ENUM_TYPE(, TSelectStyle)
enum TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
KQ_DECLARE_ENUM_TYPE(, TValueType)
enum TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };
KQ_DECLARE_ENUM_TYPE(, TCheckDuplicate)
// The runtime's date order, as the panel publishes it.
KQ_DECLARE_ENUM_TYPE(, TDateType)

class TSelectPanel;

KQ_EVENT_TYPE(TOpenWinClickEvent, TSelectPanel* /*SenderParent*/, kq::TWinControl* /*Sender*/)
KQ_EVENT_TYPE(TDeleteClickEvent, kq::TObject* /*Sender*/, bool& /*Accept*/)
KQ_EVENT_TYPE(TStyleChangingEvent, kq::TObject* /*Sender*/, TSelectStyle /*NowStyle*/,
              TSelectStyle& /*NewStyle*/, bool& /*Accept*/)
KQ_EVENT_TYPE(TStyleChangeEvent, kq::TObject* /*Sender*/, TSelectStyle /*OldStyle*/, TSelectStyle /*NewStyle*/)
KQ_EVENT_TYPE(TListViewSelectItemEvent, kq::TObject* /*Sender*/, kq::TListItem* /*xItem*/, int /*xIndex*/,
              bool /*xIsSelect*/)
KQ_EVENT_TYPE(TListViewDataChangeEvent, kq::TObject* /*Sender*/, kq::TListItem* /*Item*/,
              kq::TItemChange /*Change*/)
KQ_EVENT_TYPE(TListViewDataChangingEvent, kq::TObject* /*Sender*/, kq::TListItem* /*Item*/,
              kq::TItemChange /*Change*/, bool& /*AllowChange*/)

class TSelectPanel : public kq::TGroupBox {
  KQ_CLASS(TSelectPanel, kq::TGroupBox)
public:
  // The owner is the form that receives the panel's lookup requests.
  explicit TSelectPanel(kq::TComponent* AOwner);
  ~TSelectPanel() override;

  // The parts (owned by the panel).
  TZelCheckBox* chkType = nullptr;
  kq::TPanel* pnlRange = nullptr;
  kq::TLabel* lblBegin = nullptr;
  TZelMaskEdit* edBegin = nullptr;
  TF2Button* btnBegin = nullptr;
  kq::TLabel* lblFinal = nullptr;
  TZelMaskEdit* edFinal = nullptr;
  TF2Button* btnFinal = nullptr;
  kq::TPanel* pnlList = nullptr;
  TF2Button* btnList = nullptr;
  TGSpeedButton* btnDelete = nullptr;
  TGSpeedButton* btnClear = nullptr;
  TZelListView* ListBox = nullptr;

  // Which parts show. OnStyleChanging may refuse or redirect the change;
  // between the range style and the others the size swaps with
  // OtherWidth x OtherHeight (not while loading, nor with UseVertical);
  // OnStyleChange still sees the old Style.
  TSelectStyle Style() const { return style_; }
  void SetStyle(TSelectStyle v);
  // In sp_UserChoice: the range (True) or the list; ignored in the other
  // styles.
  bool UserChoice() const { return userChoice_; }
  void SetUserChoice(bool v);
  TValueType ValueType() const { return valueType_; }
  void SetValueType(TValueType v) { valueType_ = v; }
  TDateType DateType() const { return dateType_; }
  void SetDateType(TDateType v) { dateType_ = v; }
  const kq::AnsiString& DateSign() const { return dateSign_; }
  void SetDateSign(const kq::AnsiString& v) { dateSign_ = v; }
  bool AutoChangeDateSite() const { return autoChangeDateSite_; }
  void SetAutoChangeDateSite(bool v) { autoChangeDateSite_ = v; }
  bool UseDiscard() const { return useDiscard_; }
  void SetUseDiscard(bool v) { useDiscard_ = v; }
  const kq::AnsiString& Discard() const { return discard_; }
  void SetDiscard(const kq::AnsiString& v) { discard_ = v; }
  // Both range edits take it; edBegin keeps its text without OnChange.
  const kq::AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const kq::AnsiString& v);
  const kq::AnsiString& HintWord() const { return hintWord_; }
  void SetHintWord(const kq::AnsiString& v);
  // Line 0 labels the horizontal range, line 1 the vertical one.
  kq::TStrings* BeginWords() const { return beginWords_.get(); }
  void SetBeginWords(kq::TStrings* v) { SetWords(beginWords_.get(), lblBegin, v); }
  kq::TStrings* FinalWords() const { return finalWords_.get(); }
  void SetFinalWords(kq::TStrings* v) { SetWords(finalWords_.get(), lblFinal, v); }
  // The hints of chkType, edBegin, btnBegin, edFinal, btnFinal, ListBox,
  // btnList, btnDelete and btnClear, line by line.
  kq::TStrings* ChildHints() const { return childHints_.get(); }
  void SetChildHints(kq::TStrings* v);
  bool CanOpenWin() const { return canOpenWin_; }
  void SetCanOpenWin(bool v);
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  bool UseVertical() const { return useVertical_; }
  void SetUseVertical(bool v);
  int OtherWidth() const { return otherWidth_; }
  void SetOtherWidth(int v) { otherWidth_ = v; }
  int OtherHeight() const { return otherHeight_; }
  void SetOtherHeight(int v) { otherHeight_ = v; }

  // The list's settings.
  kq::TListItems* Items() const { return ListBox->Items(); }
  void SetItems(kq::TListItems* v) { ListBox->SetItems(v); }
  kq::TListColumns* Columns() const { return ListBox->Columns(); }
  void SetColumns(kq::TListColumns* v) { ListBox->SetColumns(v); }
  // The panel's own list, refilled on every read (not to be kept);
  // writing makes one column per line.
  kq::TStrings* ColumnCaptions() const;
  void SetColumnCaptions(kq::TStrings* v);
  bool ColumnsAutoSize() const { return ListBox->ColumnsAutoSize(); }
  void SetColumnsAutoSize(bool v) { ListBox->SetColumnsAutoSize(v); }
  bool ShowColumnHeader() const { return ListBox->ShowColumnHeaders(); }
  void SetShowColumnHeader(bool v) { ListBox->SetShowColumnHeaders(v); }
  bool HideSelection() const { return ListBox->HideSelection(); }
  void SetHideSelection(bool v) { ListBox->SetHideSelection(v); }
  bool SortListBox() const { return sortListBox_; }
  void SetSortListBox(bool v);
  // Anything but cd_None turns SortListBox on.
  TCheckDuplicate CheckDuplicate() const { return checkDuplicate_; }
  void SetCheckDuplicate(TCheckDuplicate v);

  // Set while the form checks the panel as a date field: typed dates are
  // put in order only when both ends are valid dates, so the check finds
  // a wrong end in the edit it was typed into.
  bool OrderValidDatesOnly() const { return orderValidDatesOnly_; }
  void SetOrderValidDatesOnly(bool v) { orderValidDatesOnly_ = v; }

  // The text edBegin shows when empty under EditMask.
  const kq::AnsiString& BlankText() const { return blankText_; }
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAscending_; }
  bool ChildrenEnabled() const { return childrenEnabled_; }

  // Style is sp_Range, or sp_UserChoice with chkType checked.
  bool IsRangeMode() const;
  // Neighbouring rows with equal captions (by CheckDuplicate): the lower
  // one goes.
  void RemoveDuplicateRows();
  // The list: the panel first, then ListBox.
  void SetFocus() override;
  // Every part inside follows, to any depth.
  void SetEnabled(bool v) override;
  void WndProc(kq::TMessage& Message) override;

  TOpenWinClickEvent OnOpenWinClick;
  kq::TNotifyEvent OnClearClick;
  TDeleteClickEvent OnDeleteClick;
  kq::TNotifyEvent OnTypeClick;
  TStyleChangingEvent OnStyleChanging;
  TStyleChangeEvent OnStyleChange;
  // The panel's own: fired by the panel when the focus leaves it, after
  // the range ends are put in order; the keys of its parts.
  kq::TNotifyEvent OnExit;
  TListViewSelectItemEvent OnItemSelect;
  TListViewDataChangeEvent OnItemChange;
  TListViewDataChangingEvent OnItemChanging;
  kq::TKeyEvent OnKeyDown;
  kq::TKeyEvent OnKeyUp;
  kq::TKeyPressEvent OnKeyPress;

protected:
  // Puts the range ends in order, then the panel's own OnExit.
  void DoExit() override;

private:
  bool Designing() const { return HasState(kq::csDesigning); }
  void CreateParts();
  void ConnectEvents();
  void SetWords(kq::TStrings* stored, kq::TLabel* label, kq::TStrings* v);
  // Line n of a word list; a one-line list gives its line.
  static kq::AnsiString Line(const kq::TStrings* words, int n);

  void ShowParts(TSelectStyle s);
  void SwapSize();
  void ReArrange();
  void ArrangeParts();
  void SizeTypeBox();
  void LayoutRange();
  void LayoutDiscrete();
  void LayoutUserChoice();
  void PlaceRangePart();
  void PlaceListPart();
  void PlaceUserChoiceParts();
  void ArrangeRangeVertical();
  void ArrangeRangeHorizontal();
  void ArrangeListPart();
  void ApplyChildHints(kq::TObject* Sender);
  void WordsChanged(kq::TObject* Sender);
  void EnableChildren(kq::TWinControl* container);
  void OrderRangeEnds();
  void OrderDates(const kq::AnsiString& s, const kq::AnsiString& e);
  // The range ends may be exchanged (blank and discarded ends stay).
  bool MayExchange(const kq::AnsiString& s, const kq::AnsiString& e) const;

  // Handlers of the parts.
  void TypeClick(kq::TObject* Sender);
  void OpenLookup(kq::TObject* Sender);
  void DeleteClick(kq::TObject* Sender);
  void ClearClick(kq::TObject* Sender);
  void ChildClick(kq::TObject* Sender);
  void ChildDblClick(kq::TObject* Sender);
  void ChildMouseDown(kq::TObject* Sender, kq::TMouseButton Button, kq::TShiftState Shift, int X, int Y);
  void ChildMouseUp(kq::TObject* Sender, kq::TMouseButton Button, kq::TShiftState Shift, int X, int Y);
  void ChildMouseMove(kq::TObject* Sender, kq::TShiftState Shift, int X, int Y);
  void ChildDragDrop(kq::TObject* Sender, kq::TObject* Source, int X, int Y);
  void ChildDragOver(kq::TObject* Sender, kq::TObject* Source, int X, int Y, kq::TDragState State, bool& Accept);
  void ChildEndDrag(kq::TObject* Sender, kq::TObject* Target, int X, int Y);
  void ChildEndDock(kq::TObject* Sender, kq::TObject* Target, int X, int Y);
  void ChildStartDrag(kq::TObject* Sender, kq::TDragObject*& DragObject);
  void ChildStartDock(kq::TObject* Sender, kq::TDragObject*& DragObject);
  void ChildKeyDown(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void ChildKeyUp(kq::TObject* Sender, kq::Word& Key, kq::TShiftState Shift);
  void ChildKeyPress(kq::TObject* Sender, char& Key);
  void ListSelectItem(kq::TObject* Sender, kq::TListItem* Item, bool Selected);
  void ListChange(kq::TObject* Sender, kq::TListItem* Item, kq::TItemChange Change);
  void ListChanging(kq::TObject* Sender, kq::TListItem* Item, kq::TItemChange Change, bool& AllowChange);
  void ListColumnClick(kq::TObject* Sender, kq::TListColumn* Column);
  void ListCompare(kq::TObject* Sender, kq::TListItem* Item1, kq::TListItem* Item2, int Data, int& Compare);
  // The sender a click or mouse event of a part carries to the panel.
  kq::TObject* ForwardSender(kq::TObject* Sender) const;
  // A part's point in the panel's client coordinates.
  kq::TPoint ToPanel(kq::TObject* Sender, int X, int Y) const;

  TSelectStyle style_ = sp_Range;
  bool userChoice_ = true;
  TValueType valueType_ = vt_String;
  TDateType dateType_ = dt_NoneCare;
  kq::AnsiString dateSign_ = "/";
  bool autoChangeDateSite_ = true;
  bool orderValidDatesOnly_ = false;
  bool useDiscard_ = false;
  kq::AnsiString discard_;
  kq::AnsiString editMask_;
  kq::AnsiString hintWord_;
  kq::TOwned<kq::TStringList> beginWords_;
  kq::TOwned<kq::TStringList> finalWords_;
  kq::TOwned<kq::TStringList> childHints_;
  kq::TOwned<kq::TStringList> columnCaptions_;
  bool canOpenWin_ = true;
  int glyphIndex_ = 8;
  bool useVertical_ = false;
  int otherWidth_ = 200;
  int otherHeight_ = 105;
  bool sortListBox_ = false;
  TCheckDuplicate checkDuplicate_ = cd_None;
  kq::AnsiString blankText_;
  int sortColumn_ = 0;
  bool sortAscending_ = true;
  bool childrenEnabled_ = true;
};

} // namespace kqr
