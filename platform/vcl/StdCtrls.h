#pragma once
// The standard controls: label, group box, edit, memo, button, check box,
// radio button, combo box and list box. Each keeps what the user changes
// (text, selection, caret, checked state, current item, dropped-down list)
// and fires on a value set from code only what the platform's control
// fires: an edit's Text fires OnChange, a check box's State and Checked and
// a radio button's Checked (when it becomes checked) fire OnClick; a combo
// box's ItemIndex and Text and a list box's ItemIndex fire nothing.
//
// The buttons, check boxes and radio buttons stand on TButtonControl, which
// plays the platform's BUTTON window: it draws by its window style bits
// (push button, check box, radio button, text on the left), keeps the check
// state BM_SETCHECK gives it, and tells the control BN_CLICKED (through
// CN_COMMAND) when the user clicks it or presses the space bar, and a radio
// button that is not checked when it gets the focus other than by the
// mouse. What that means (toggling, checking) is the control's business.
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/TextEditor.h"

namespace kq {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
KQ_DECLARE_ENUM_TYPE(KQ_API, TAlignment)
// TLeftRight is TAlignment without taCenter.
using TLeftRight = TAlignment;
KQ_API const TTypeInfo* TypeInfoLeftRight();

// The vertical placement of a label's text; published as "TTextLayout".
enum TTextVLayout { tlTop, tlCenter, tlBottom };
KQ_DECLARE_ENUM_TYPE(KQ_API, TTextVLayout)
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
KQ_DECLARE_ENUM_TYPE(KQ_API, TCheckBoxState)
// csDropDownList and the two owner-drawn styles show no edit field.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
KQ_DECLARE_ENUM_TYPE(KQ_API, TComboBoxStyle)
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
KQ_DECLARE_ENUM_TYPE(KQ_API, TListBoxStyle)
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
KQ_DECLARE_ENUM_TYPE(KQ_API, TScrollStyle)

// The item list of a control (combo box, list box, tab set): a TStrings
// that tells its control where lines come and go, so the control can keep
// its current item. Put replaces a line as the platform's lists do, by
// deleting it and inserting the new one (the current item, when it was
// that line, is lost). Sorted lists put added lines in place (case-blind),
// inserted ones where they are asked to go.
class KQ_API TItemStrings : public TStrings {
  KQ_CLASS(TItemStrings, TStrings)
public:
  TItemStrings();
  ~TItemStrings() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  int Add(const AnsiString& s) override;
  int AddObject(const AnsiString& s, TObject* object) override;
  void Insert(int index, const AnsiString& s) override;
  void InsertObject(int index, const AnsiString& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;

  bool Sorted() const { return sorted_; }
  // Sorting an unsorted list reorders it (OnReordered).
  void SetSorted(bool value);

  // The control's hooks: after a line was inserted at index, before the
  // line at index goes, after the list was emptied, after lines moved.
  std::function<void(int)> OnInserted;
  std::function<void(int)> OnDeleting;
  std::function<void()> OnCleared;
  std::function<void()> OnReordered;
  // After every change (repaint, sizes).
  std::function<void()> OnChanged;

private:
  struct Item {
    AnsiString text;
    TObject* object = nullptr;
  };
  void CheckIndex(int index) const;
  void Changed();
  std::vector<Item> items_;
  bool sorted_ = false;
};

class KQ_API TCustomLabel : public TGraphicControl {
  KQ_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* AOwner);
  ~TCustomLabel() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // An auto-sized label takes the size of its caption (a space when the
  // caption is empty) whenever the caption, the font or a text setting
  // changes; right-justified ones keep their right edge.
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v);
  // The control the label's accelerator focuses.
  TWinControl* FocusControl() const { return focusControl_; }
  virtual void SetFocusControl(TWinControl* v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TTextVLayout Layout() const { return layout_; }
  void SetLayout(TTextVLayout v);

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;
  // Recomputes the size when AutoSize is on (not while loading).
  void AdjustBounds();
  // DrawText flags of the label's settings.
  unsigned TextFlags() const;

private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TWinControl* focusControl_ = nullptr;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  TTextVLayout layout_ = tlTop;
};

class KQ_API TLabel : public TCustomLabel {
  KQ_CLASS(TLabel, TCustomLabel)
public:
  using TCustomLabel::TCustomLabel;
  ~TLabel() override;
};

class KQ_API TCustomGroupBox : public TCustomControl {
  KQ_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  ~TCustomGroupBox() override;
  // Aligned children stay below the caption and inside the frame.
  void AdjustClientRect(TRect& Rect) const override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;
};

class KQ_API TGroupBox : public TCustomGroupBox {
  KQ_CLASS(TGroupBox, TCustomGroupBox)
public:
  using TCustomGroupBox::TCustomGroupBox;
  ~TGroupBox() override;
};

// Focuses the first control of Parent in tab order that can take the
// focus (a tab stop first); nothing when there is none.
KQ_API void SelectFirst(TWinControl* Parent);

class KQ_API TCustomEdit : public TWinControl {
  KQ_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  // Bytes the user may type; 0 is no limit. Text set from code is not cut.
  int MaxLength() const { return editor_.MaxLength; }
  void SetMaxLength(int v) { editor_.MaxLength = v < 0 ? 0 : v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // Applies to what is typed and to text set from code (ASCII letters).
  TEditCharCase CharCase() const { return editor_.CharCase; }
  void SetCharCase(TEditCharCase v);
  // Shown instead of each character; #0 shows the text.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char v);
  // Everything is selected when the focus arrives other than by a click.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  // Kept for the input-method setting; nothing here uses it.
  const AnsiString& ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& v) { imeName_ = v; }
  // Set by every change the user makes; code clears it.
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  int SelStart() const { return editor_.SelStart(); }
  void SetSelStart(int v);
  int SelLength() const { return editor_.SelLength(); }
  void SetSelLength(int v);
  AnsiString SelText() const { return editor_.SelText(); }
  // Replaces the selection (fires OnChange when the text changes).
  void SetSelText(const AnsiString& v);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  void Clear() { SetText(""); }
  // Where the caret stands (byte offset).
  int CaretPosition() const { return editor_.Caret(); }

  void WndProc(TMessage& Message) override;

  TNotifyEvent OnChange;

protected:
  // After every change of the text (from code or by the user): OnChange.
  virtual void Change();
  AnsiString GetText() const override { return editor_.Text(); }
  void SetTextValue(const AnsiString& v) override;
  void TextChanged() override;
  unsigned DialogCode() const override { return DLGC_WANTCHARS | DLGC_WANTARROWS; }
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  bool TakesFocusOnPress() const override { return true; }
  void DoEnter() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  // Draws the edit box (border, text, selection, caret).
  virtual void PaintWindow(TCanvas& Canvas);
  // The text as shown (password characters); same byte offsets.
  AnsiString DisplayText() const;
  // The rectangle the text runs in, and how far it is scrolled.
  TRect TextRect() const;
  int ScrollOffset() const;

  // The editing state, for descendants that handle keys themselves.
  TTextEditor& Editor() { return editor_; }
  const TTextEditor& Editor() const { return editor_; }
  // After the user changed editor's text: Modified, repaint, OnChange.
  void UserChanged();

private:
  TTextEditor editor_;
  bool readOnly_ = false;
  char passwordChar_ = 0;
  bool autoSelect_ = true;
  bool hideSelection_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  AnsiString imeName_;
  bool modified_ = false;
  bool mouseFocusing_ = false;
};

class KQ_API TEdit : public TCustomEdit {
  KQ_CLASS(TEdit, TCustomEdit)
public:
  using TCustomEdit::TCustomEdit;
  ~TEdit() override;
};

class KQ_API TCustomMemo : public TCustomEdit {
  KQ_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  // The text as lines (CR LF separated); changing them fires OnChange.
  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* v);
  // Enter inserts a line break (else it goes to the form's default button).
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  // The caret as column (byte offset in its line) and line, from 0.
  TPoint CaretPos() const;
  void SetCaretPos(TPoint p);

  // The byte offset where line starts (-1 beyond the last line), the
  // number of lines (a trailing line break starts no line of its own) and
  // the line of an offset.
  int LineStart(int line) const;
  int LineCount() const;
  int LineOfOffset(int offset) const;

protected:
  unsigned DialogCode() const override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  void PaintWindow(TCanvas& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  int OffsetAt(int x, int y) const;
  TOwned<TStrings> lines_;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  TScrollStyle scrollBars_ = ssNone;
};

class KQ_API TMemo : public TCustomMemo {
  KQ_CLASS(TMemo, TCustomMemo)
public:
  using TCustomMemo::TCustomMemo;
  ~TMemo() override;
};

class KQ_API TButtonControl : public TWinControl {
  KQ_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* AOwner);
  ~TButtonControl() override;

  // While set, checking a check box or radio button fires no OnClick.
  bool ClicksDisabled() const { return clicksDisabled_; }
  void SetClicksDisabled(bool v) { clicksDisabled_ = v; }
  // Checked is read and written through these two.
  bool Checked() const { return GetChecked(); }
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool) {}
  // A mouse press on the button is moving the focus to it (the exit
  // handlers of the control left run meanwhile).
  bool MouseFocusing() const { return mouseFocusing_; }

  void WndProc(TMessage& Message) override;

protected:
  bool TakesFocusOnPress() const override { return true; }
  void CreateParams(TCreateParams& Params) override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DoExit() override;
  // The BUTTON window's check state (BST_...) and whether it shows pushed.
  int WindowCheck() const { return check_; }
  bool WindowPushed() const { return pushed_; }
  // The window style bits in force (after the window exists).
  std::uint32_t ButtonStyle();
  // Draws the BUTTON window by its style.
  void PaintButtonWindow(TCanvas& Canvas);
  // The push button is drawn as the default button (a dark frame).
  virtual bool DrawAsDefault() const { return false; }
  // Tells the control a notification of its window (BN_...).
  void Notify(unsigned Code);

private:
  bool clicksDisabled_ = false;
  int check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool mousePressed_ = false;
  bool mouseFocusing_ = false;
  bool doubleClick_ = false;
  bool spaceDown_ = false;
};

class KQ_API TButton : public TButtonControl {
  KQ_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* AOwner);
  ~TButton() override;

  // Enter clicks the default button unless another button has the focus.
  bool Default() const { return default_; }
  void SetDefault(bool v);
  // Esc clicks a cancel button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Given to the form when clicked (a modal form then closes).
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  // The button Enter would click now: focused, or the default button while
  // no other button has the focus.
  bool IsActive() const;

  void Click() override;
  void WndProc(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  bool DrawAsDefault() const override { return IsActive(); }

private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

class KQ_API TCustomCheckBox : public TButtonControl {
  KQ_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* AOwner);
  ~TCustomCheckBox() override;

  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TCheckBoxState State() const { return state_; }
  // A change fires OnClick unless clicks are disabled.
  void SetState(TCheckBoxState v);

  bool GetChecked() const override { return state_ == cbChecked; }
  void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
  void WndProc(TMessage& Message) override;

protected:
  // unchecked -> grayed (AllowGrayed) or checked -> unchecked; grayed -> checked.
  virtual void Toggle();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

private:
  TLeftRight alignment_ = taRightJustify;
  bool allowGrayed_ = false;
  TCheckBoxState state_ = cbUnchecked;
};

class KQ_API TCheckBox : public TCustomCheckBox {
  KQ_CLASS(TCheckBox, TCustomCheckBox)
public:
  using TCustomCheckBox::TCustomCheckBox;
  ~TCheckBox() override;
};

class KQ_API TRadioButton : public TButtonControl {
  KQ_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* AOwner);
  ~TRadioButton() override;

  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);

  bool GetChecked() const override { return checked_; }
  // Checking unchecks the radio buttons beside it and fires OnClick
  // (unless clicks are disabled); unchecking fires nothing.
  void SetChecked(bool v) override;
  void WndProc(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

private:
  TLeftRight alignment_ = taRightJustify;
  bool checked_ = false;
};

class KQ_API TCustomComboBox : public TWinControl {
  KQ_CLASS(TCustomComboBox, TWinControl)
public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  virtual void SetStyle(TComboBoxStyle v);
  // True for the styles with an edit field (csDropDown, csSimple).
  bool HasEdit() const { return style_ == csDropDown || style_ == csSimple; }
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v);
  // -1 for none. Setting it fires nothing; the edit field shows the item.
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int v);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int MaxLength() const { return editor_.MaxLength; }
  void SetMaxLength(int v) { editor_.MaxLength = v < 0 ? 0 : v; }
  TEditCharCase CharCase() const { return editor_.CharCase; }
  void SetCharCase(TEditCharCase v) { editor_.CharCase = v; }
  const AnsiString& ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& v) { imeName_ = v; }

  // The edit field's selection (styles with an edit field).
  int SelStart() const { return editor_.SelStart(); }
  void SetSelStart(int v);
  int SelLength() const { return editor_.SelLength(); }
  void SetSelLength(int v);
  AnsiString SelText() const { return editor_.SelText(); }
  void SelectAll();

  // The dropped-down list. Dropping it fires OnDropDown; it closes when
  // the user picks an item, presses Enter, Esc or F4, or the focus leaves.
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool v);
  // The item the dropped list marks.
  int DropDownHotIndex() const { return hotIndex_; }
  // Where the dropped list stands, in client coordinates (below the box).
  TRect DropDownRect() const;
  // The item of the dropped list at a point of DropDownRect; -1 for none.
  int DropDownItemAt(int X, int Y) const;
  // The user picks an item of the dropped list: it becomes the current
  // item (OnClick, OnChange) and the list closes.
  void PickDropDownItem(int Index);
  // Draws the dropped list (the view shows it above everything else).
  void PaintDropDown(TCanvas& Canvas);
  // The rectangle of the drop-down button (client coordinates).
  TRect ButtonRect() const;

  void WndProc(TMessage& Message) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

protected:
  // The user changed the text or the current item: OnChange.
  virtual void Change();
  virtual void DropDown();
  // The user made Index the current item: OnClick, then OnChange.
  void SelectByUser(int Index);
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& v) override;
  unsigned DialogCode() const override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  bool TakesFocusOnPress() const override { return true; }
  void DoExit() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void PaintWindow(TCanvas& Canvas);
  const TTextEditor& Editor() const { return editor_; }

private:
  void ItemInserted(int index);
  void ItemDeleting(int index);
  void ItemsCleared();
  // After the user typed in the edit field.
  void EditChanged();
  void SetHot(int index);
  TComboBoxStyle style_ = csDropDown;
  TOwned<TItemStrings> items_;
  int itemIndex_ = -1;
  TTextEditor editor_;
  bool droppedDown_ = false;
  int hotIndex_ = -1;
  int dropTop_ = 0;
  int dropDownCount_ = 8;
  int itemHeight_ = 16;
  AnsiString imeName_;
};

class KQ_API TComboBox : public TCustomComboBox {
  KQ_CLASS(TComboBox, TCustomComboBox)
public:
  using TCustomComboBox::TCustomComboBox;
  ~TComboBox() override;
};

class KQ_API TCustomListBox : public TWinControl {
  KQ_CLASS(TCustomListBox, TWinControl)
public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v);
  // The focused item; setting it selects it alone (fires nothing).
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v) { extendedSelect_ = v; }
  // Raises EListError outside the list.
  bool Selected(int Index) const;
  void SetSelected(int Index, bool v);
  int SelCount() const;
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v) { items_->SetSorted(v); }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  const AnsiString& ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& v) { imeName_ = v; }
  // The item at a point of the client area; -1 for none.
  int ItemAtPos(TPoint p, bool Existing = true) const;
  TRect ItemRect(int Index) const;
  void Clear() { items_->Clear(); }

  void WndProc(TMessage& Message) override;

protected:
  unsigned DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(char Key) override;
  bool TakesFocusOnPress() const override { return true; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void PaintWindow(TCanvas& Canvas);

private:
  // The user moved to Index (Shift extends, Ctrl toggles): OnClick.
  void UserSelect(int Index, TShiftState Shift, bool toggle);
  void EnsureVisible(int Index);
  int VisibleRows() const;
  TOwned<TItemStrings> items_;
  std::vector<bool> selected_;
  int itemIndex_ = -1;
  int anchor_ = -1;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  int itemHeight_ = 16;
  TListBoxStyle style_ = lbStandard;
  int topIndex_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  AnsiString imeName_;
};

class KQ_API TListBox : public TCustomListBox {
  KQ_CLASS(TListBox, TCustomListBox)
public:
  using TCustomListBox::TCustomListBox;
  ~TListBox() override;
};

} // namespace kq
