/*
 * Implements the standard controls, from labels and edits to combo and list boxes, drawing each on
 * a canvas from state it keeps itself. Key and mouse handlers change that state and call
 * Invalidate, and a later paint reads it back. Edits and combo boxes hold their text in a
 * TTextEditor, whose CodePage is refreshed from the font's charset before a key is handled.
 * Buttons send themselves CN_COMMAND, and the derived classes turn it into a click, a toggle or a
 * check. Combo and list boxes own a TItemStrings whose callbacks keep their indexes in step with
 * the lines.
 */
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/vcl/CtlPaint.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"

namespace kq {

using namespace ctl_detail;

KQ_IMPLEMENT_ENUM_TYPE(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
KQ_IMPLEMENT_ENUM_TYPE(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")
KQ_IMPLEMENT_ENUM_TYPE(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                       "csOwnerDrawVariable")
KQ_IMPLEMENT_ENUM_TYPE(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable")
KQ_IMPLEMENT_ENUM_TYPE(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")

const TTypeInfo* KqTypeInfo(TTextVLayout*) {
  // Registered as "TTextLayout", which differs from the C++ name. The function-local static is
  // built on the first call, so the returned pointer stays valid for the rest of the program.
  static const TTypeInfo info = MakeEnumType("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
  return &info;
}

// Type information with two values only, without taCenter. The check box and radio button pass it
// explicitly when they publish Alignment.
const TTypeInfo* TypeInfoLeftRight() {
  static const TTypeInfo info = MakeEnumType("TLeftRight", {"taLeftJustify", "taRightJustify"});
  return &info;
}

namespace {

unsigned FontCodePage(const TControl& c) { return CharsetToCodePage(c.Font()->Charset()); }

// Measures an empty string, so the font alone decides the height. Edits and memos use the result
// as the height of a text row, for the selection and for the caret.
int LineHeightOf(const TFont& f) { return TextMetrics().TextExtent(f, {}).cy; }

int TextWidthOf(const TFont& f, std::string_view s) { return TextMetrics().TextExtent(f, s).cx; }

} // namespace

// ---- TItemStrings -------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TItemStrings)

TItemStrings::TItemStrings() = default;
TItemStrings::~TItemStrings() = default;

// Accepts 0 to Count() - 1. Callers index items_ directly afterwards, so they depend on IndexError
// not returning.
void TItemStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

// Stays silent while an update is open. OnInserted, OnDeleting, OnCleared and OnReordered do not
// pass through here and fire even then, so an owner's indexes keep matching the lines during a
// long update.
void TItemStrings::Changed() {
  if (UpdateCount() == 0 && OnChanged) OnChanged();
}

AnsiString TItemStrings::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

// Replaces a line by deleting it and inserting the new one at the same index, so the owner sees
// both steps: a list box whose current item is this line ends up with none. The object is read
// first because Delete destroys the entry that holds it. A sorted list is not searched for a new
// place.
void TItemStrings::Put(int index, const AnsiString& s) {
  CheckIndex(index);
  TObject* o = items_[static_cast<size_t>(index)].object;
  Delete(index);
  InsertObject(index, s, o);
}

TObject* TItemStrings::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

// Fires no callback, since the text and the order of the lines stay as they were.
void TItemStrings::PutObject(int index, TObject* object) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].object = object;
}

int TItemStrings::Add(const AnsiString& s) { return AddObject(s, nullptr); }

// In a sorted list equal lines keep the order in which they were added: with a, c, c, adding c
// gives index 3. The scan stops at the first greater line, so it relies on the lines being in
// order already. The returned index is where the line went.
int TItemStrings::AddObject(const AnsiString& s, TObject* object) {
  int index = Count();
  if (sorted_) {
    // After the last line that does not sort after s.
    index = 0;
    while (index < Count() && CompareStrings(items_[static_cast<size_t>(index)].text, s) <= 0) ++index;
  }
  InsertObject(index, s, object);
  return index;
}

void TItemStrings::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

// An index equal to Count() appends. The line is already stored when OnInserted runs, so a
// callback sees the new Count(). An explicit index is obeyed even in a sorted list; only AddObject
// looks for the sorted place.
void TItemStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  if (index < 0 || index > Count()) IndexError(index);
  items_.insert(items_.begin() + index, Item{s, object});
  if (OnInserted) OnInserted(index);
  Changed();
}

void TItemStrings::Delete(int index) {
  CheckIndex(index);
  // Called before the erase, so the callback can still read the line that is about to go.
  if (OnDeleting) OnDeleting(index);
  items_.erase(items_.begin() + index);
  Changed();
}

// The owner gets one OnCleared instead of an OnDeleting for each line, so it has to reset its
// whole state there. Clearing an empty list reports nothing.
void TItemStrings::Clear() {
  if (items_.empty()) return;
  items_.clear();
  if (OnCleared) OnCleared();
  Changed();
}

// Both indexes are checked before anything moves, so a bad one leaves the list unchanged. The
// owner is told through OnReordered, not through a delete and an insert; a list box answers by
// dropping its selection marks.
void TItemStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  if (OnReordered) OnReordered();
  Changed();
}

// newIndex is the line's final place, counted after it has been taken out: Move(0, 2) on A, B, C
// deletes A, inserts it at 2 and gives B, C, A. Checking both indexes first keeps a bad newIndex
// from losing the line. Equal indexes return before the range check.
void TItemStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Item it = items_[static_cast<size_t>(curIndex)];
  Delete(curIndex);
  InsertObject(newIndex, it.text, it.object);
}

// Switching sorting on sorts what is there, and the stable sort keeps equal lines in their former
// order. Switching it off leaves the present order alone and reports nothing, as does sorting
// fewer than two lines.
void TItemStrings::SetSorted(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  if (!value || items_.size() < 2) return;
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
  if (OnReordered) OnReordered();
  Changed();
}

// ---- SelectFirst ------------------------------------------------------------------

void SelectFirst(TWinControl* Parent) {
  if (!Parent) return;
  // The first search accepts only tab stops; the second drops that condition. A group of radio
  // buttons needs the second one, because SetChecked takes the tab stop away from a button when it
  // is unchecked.
  TWinControl* c = Parent->FindNextControl(nullptr, true, true, false);
  if (!c) c = Parent->FindNextControl(nullptr, true, false, false);
  if (c) c->SetFocus();
}

// ---- TCustomLabel ---------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomLabel)

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(Left(), Top(), 65, 17);
}

// Goes through the setter so that the focus control is told to stop notifying this label before
// the label is gone.
TCustomLabel::~TCustomLabel() { SetFocusControl(nullptr); }

// Measuring and painting both take their flags from here, so the text breaks the same way in each.
// DT_NOPREFIX makes an ampersand show as itself when accelerators are off.
unsigned TCustomLabel::TextFlags() const {
  unsigned f = DT_LEFT;
  if (alignment_ == taRightJustify) f = DT_RIGHT;
  if (alignment_ == taCenter) f = DT_CENTER;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  return f;
}

void TCustomLabel::AdjustBounds() {
  // While loading, the caption and font may not be set yet; Loaded measures once they are.
  if (!autoSize_ || IsLoading() || HasState(csDestroying)) return;
  AnsiString text = Caption();
  // Empty text, or a lone ampersand taken as a prefix, has nothing to measure. The added space
  // gives the label the height of one line instead of letting it collapse.
  if (text.empty() || (showAccelChar_ && text == "&")) text += ' ';
  TRect r = Rect(0, 0, Width(), Height());
  Canvas()->SetFont(Font());
  Canvas()->DrawText(text, r, TextFlags() | DT_CALCRECT);
  int x = Left();
  // Keeps the right edge in place for right-justified text. With Left 100 and Width 65, a new
  // width of 40 moves Left to 125, and the edge stays at 165.
  if (alignment_ == taRightJustify) x += Width() - r.Right;
  SetBounds(x, Top(), r.Right, r.Bottom);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  AdjustBounds();
}

// The free notification pairs with Notification, which clears the pointer when the control is
// destroyed. The old control is released before the new one is registered, and null is allowed.
void TCustomLabel::SetFocusControl(TWinControl* v) {
  if (focusControl_ == v) return;
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextVLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::Loaded() {
  // The base call comes first, because AdjustBounds does nothing while the component still counts
  // as loading.
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Without this, the accelerator handling in WndProc would call into a destroyed control.
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGCHAR) {
    // The label cannot take the focus itself, so its accelerator sends the focus to the linked
    // control. Result 1 tells the sender that the key was used.
    if (focusControl_ && Enabled() && showAccelChar_ &&
        IsAccel(static_cast<char>(Message.WParam), Caption()) && focusControl_->CanFocus()) {
      focusControl_->SetFocus();
      Message.Result = 1;
    }
    return;
  }
  TGraphicControl::WndProc(Message);
  // Runs after the base class has handled the message, so the new caption or font is in effect
  // when the text is measured.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) AdjustBounds();
}

void TCustomLabel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  if (!transparent_) FillSolid(c, r, Color());
  // A clear brush keeps the text from painting its own background, so a transparent label leaves
  // what is behind it visible.
  c.Brush()->SetStyle(bsClear);
  const AnsiString text = Caption();
  const unsigned flags = TextFlags();
  // DrawText starts at the top, so the other layouts move the rectangle down by the spare height.
  // With a label 50 high and text 17 high, 33 is free: the text moves 33 down for tlBottom and 16
  // for tlCenter.
  if (layout_ != tlTop) {
    TRect calc = r;
    c.DrawText(text, calc, flags | DT_CALCRECT);
    const int free = r.Height() - calc.Height();
    r = OffsetRect(r, 0, layout_ == tlBottom ? free : free / 2);
  }
  // Disabled text looks engraved: a highlight copy one pixel down and right goes first, and the
  // shadow-coloured copy drawn below covers most of it.
  if (!EnabledInTree()) {
    c.Font()->SetColor(clBtnHighlight);
    TRect shadow = OffsetRect(r, 1, 1);
    c.DrawText(text, shadow, flags);
    c.Font()->SetColor(clBtnShadow);
  }
  c.DrawText(text, r, flags);
  c.Brush()->SetStyle(bsSolid);
}

// Only publishes members that TCustomLabel implements; the behaviour of a label is changed there,
// not here.
KQ_IMPLEMENT_CLASS(TLabel, [](TClassBuilder<TLabel>& c) {
  PublishStandard(c, {"Align"});
  c.Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment);
  c.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize);
  PublishStandard(c, {"Caption", "Color", "DragCursor", "DragKind", "DragMode", "Enabled"});
  c.Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  PublishStandard(c, {"Font"});
  c.Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout);
  PublishStandard(c, {"ParentColor", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar);
  PublishStandard(c, {"ShowHint"});
  c.Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent);
  PublishStandard(c, {"Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TLabel::~TLabel() = default;

// ---- TCustomGroupBox ------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomGroupBox)

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                   csReplicatable});
  SetBounds(Left(), Top(), 185, 105);
}

TCustomGroupBox::~TCustomGroupBox() = default;

// Leaves room for the caption line and the frame, which is one pixel wide or two in 3D. If the
// base class leaves a 185 by 105 box as it is and the text is 13 high, the 3D result is 2, 15,
// 183, 103.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Top += TextMetrics().TextExtent(*Font(), "0").cy;
  Rect = InflateRect(Rect, -1, -1);
  if (Ctl3D()) Rect = InflateRect(Rect, -1, -1);
}

void TCustomGroupBox::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGCHAR) {
    // The accelerator of a group moves the focus to a control inside it. When the key does not
    // match, the message goes on to the base class.
    if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
      SelectFirst(this);
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::WndProc(Message);
  // The caption's height is part of AdjustClientRect, so a new font moves the area in which the
  // children are aligned.
  if (Message.Msg == CM_FONTCHANGED || Message.Msg == CM_TEXTCHANGED) Realign();
}

void TCustomGroupBox::Paint() {
  TCanvas& c = *Canvas();
  const int h = c.TextHeight("0");
  FillSolid(c, ClientRect(), Color());
  // The top frame line runs through the middle of the caption: with a text height of 13 it starts
  // at 5.
  TRect r = Rect(0, h / 2 - 1, Width(), Height());
  // The 3D frame is two frames one pixel apart, the highlight one below and to the right. The
  // shadow one is drawn last, so it wins where they cross.
  if (Ctl3D()) {
    ++r.Left;
    ++r.Top;
    c.Brush()->SetColor(clBtnHighlight);
    c.FrameRect(r);
    r = OffsetRect(r, -1, -1);
    c.Brush()->SetColor(clBtnShadow);
  } else {
    c.Brush()->SetColor(clWindowFrame);
  }
  c.FrameRect(r);
  const AnsiString text = Caption();
  if (!text.empty()) {
    // The caption is measured first so that the second DrawText fills just its own box. The solid
    // brush in the group's colour is what breaks the frame line behind the text.
    TRect t = Rect(8, 0, 0, h);
    c.DrawText(text, t, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(bsSolid);
    if (!EnabledInTree()) c.Font()->SetColor(clGrayText);
    c.DrawText(text, t, DT_LEFT | DT_SINGLELINE);
  }
}

KQ_IMPLEMENT_CLASS(TGroupBox, [](TClassBuilder<TGroupBox>& c) {
  PublishStandard(c, {"Align", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled",
                      "Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
                      "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop",
                      "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TGroupBox::~TGroupBox() = default;

// ---- TCustomEdit ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomEdit)

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetBounds(Left(), Top(), 121, 25);
  SetTabStop(true);
  SetColor(clWindow);
  editor_.CodePage = FontCodePage(*this);
}

TCustomEdit::~TCustomEdit() = default;

// The case conversion comes before the comparison, so text that becomes equal only through
// CharCase counts as no change. A real change raises CM_TEXTCHANGED, which leads to TextChanged
// and OnChange, but modified_ stays as it was, since only UserChanged sets it.
void TCustomEdit::SetTextValue(const AnsiString& v) {
  editor_.CodePage = FontCodePage(*this);
  AnsiString nv = editor_.Cased(v);
  if (nv == editor_.Text()) return;
  editor_.SetText(nv);
  Perform(CM_TEXTCHANGED);
}

// Typing and assignments from code both arrive here, so OnChange fires for either.
void TCustomEdit::TextChanged() {
  TWinControl::TextChanged();
  Change();
}

void TCustomEdit::Change() { OnChange(this); }

void TCustomEdit::UserChanged() {
  // Set before the message so that an OnChange handler already sees the edit as modified.
  modified_ = true;
  Perform(CM_TEXTCHANGED);
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (editor_.CharCase == v) return;
  editor_.CharCase = v;
  // The window converts what it holds without telling anyone.
  AnsiString t = editor_.Cased(editor_.Text());
  if (t != editor_.Text()) editor_.SetText(t);
  Invalidate();
}

void TCustomEdit::SetPasswordChar(char v) {
  if (passwordChar_ == v) return;
  passwordChar_ = v;
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool v) {
  if (hideSelection_ == v) return;
  hideSelection_ = v;
  Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetSelStart(int v) {
  editor_.SetSelStart(v);
  Invalidate();
}

void TCustomEdit::SetSelLength(int v) {
  editor_.SetSelLength(v);
  Invalidate();
}

// Acts as an edit from code: it works on a read-only field and leaves modified_ alone. Replacing
// text that does not change anything sends no message.
void TCustomEdit::SetSelText(const AnsiString& v) {
  editor_.CodePage = FontCodePage(*this);
  if (editor_.ReplaceSelection(v)) Perform(CM_TEXTCHANGED);
}

void TCustomEdit::SelectAll() {
  editor_.SelectAll();
  Invalidate();
}

void TCustomEdit::DefaultKeyDown(Word Key, TShiftState Shift) {
  editor_.CodePage = FontCodePage(*this);
  // Delete is the one key here that changes text, so it is held apart from the caret keys. In a
  // read-only field it is swallowed without effect.
  if (Key == VK_DELETE) {
    if (!readOnly_ && editor_.DeleteForward()) UserChanged();
    return;
  }
  if (editor_.MoveKey(Key, Shift.Contains(ssShift))) Invalidate();
}

void TCustomEdit::DefaultChar(char Key) {
  editor_.CodePage = FontCodePage(*this);
  // 127 is what Ctrl+Backspace sends as a character; it must not be inserted as text.
  if (readOnly_ || Key == 127) return;
  if (editor_.TypeChar(Key)) UserChanged();
}

void TCustomEdit::DoEnter() {
  // A focus gained by a click skips this, since WndProc sets mouseFocusing_ around the press.
  // Selecting before the base call lets an OnEnter handler choose another selection.
  if (autoSelect_ && !mouseFocusing_) SelectAll();
  TWinControl::DoEnter();
}

// Inside the border plus a margin of one pixel. With a 3D border a client area of 121 by 25 gives
// 3, 3, 118, 22. Painting, scrolling and mouse hits all start from this rectangle and have to
// agree on it.
TRect TCustomEdit::TextRect() const {
  TRect r = ClientRect();
  if (borderStyle_ == bsSingle) r = InflateRect(r, Ctl3D() ? -2 : -1, Ctl3D() ? -2 : -1);
  return InflateRect(r, -1, -1);
}

// Puts one password character for each byte of the text, so the editor's caret and selection
// offsets can be used on the shown string unchanged.
AnsiString TCustomEdit::DisplayText() const {
  if (!passwordChar_) return editor_.Text();
  return AnsiString(editor_.Text().size(), passwordChar_);
}

// The scroll position is worked out from the caret each time and not stored. One pixel of the
// width is kept for the caret line: with 114 left and the caret at 150, the text shifts by 36,
// which puts the caret at the right edge.
int TCustomEdit::ScrollOffset() const {
  const AnsiString shown = DisplayText();
  const int caretX = TextWidthOf(*Font(), std::string_view(shown).substr(0, static_cast<size_t>(editor_.Caret())));
  const int room = TextRect().Width() - 1;
  return caretX > room ? caretX - room : 0;
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // Turns a client coordinate into one measured from the start of the text. With the text area
    // at 3 and a scroll of 36, a press at 50 is at 83. The offset is read before the caret moves,
    // because the caret decides it.
    const int p = editor_.PositionFromX(*Font(), X - TextRect().Left + ScrollOffset());
    // Shift keeps the anchor and moves just the caret, which extends the selection; a plain press
    // puts both in the same place.
    editor_.SetSelection(Shift.Contains(ssShift) ? editor_.Anchor() : p, p);
    Invalidate();
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
  // The focus test keeps a drag that began elsewhere, or a press that failed to focus the edit,
  // from changing the selection.
  if (Shift.Contains(ssLeft) && Focused()) {
    const int p = editor_.PositionFromX(*Font(), X - TextRect().Left + ScrollOffset());
    editor_.SetSelection(editor_.Anchor(), p);
    Invalidate();
  }
  TWinControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (TCanvas* c = PaintMessageCanvas(Message)) PaintWindow(*c);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click places the caret; it does not select everything.
      mouseFocusing_ = true;
      // The base class moves the focus during this call, which is when DoEnter reads
      // mouseFocusing_. Handlers may throw, so the flag is cleared on that path too; left set, it
      // would stop the next entry by keyboard from selecting the text.
      try {
        TWinControl::WndProc(Message);
      } catch (...) {
        mouseFocusing_ = false;
        throw;
      }
      mouseFocusing_ = false;
      return;
    case CM_FONTCHANGED:
      editor_.CodePage = FontCodePage(*this);
      break;
    default: break;
  }
  TWinControl::WndProc(Message);
}

void TCustomEdit::PaintWindow(TCanvas& c) {
  TRect r = ClientRect();
  FillSolid(c, r, Color());
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) {
      SunkenBorder(c, r);
    } else {
      c.Brush()->SetColor(clWindowFrame);
      c.FrameRect(r);
    }
  }
  const TRect tr = TextRect();
  const int off = ScrollOffset();
  const AnsiString shown = DisplayText();
  const bool focused = Focused();
  const int h = LineHeightOf(*Font());
  const int x0 = tr.Left - off;
  // The layers go on in order: the whole text, the selected part over it in its own colours, then
  // the caret. Each x position starts from x0, so they scroll together.
  c.Brush()->SetColor(Color());
  c.Brush()->SetStyle(bsSolid);
  c.Font()->SetColor(EnabledInTree() ? Font()->Color() : clGrayText);
  c.TextRect(tr, x0, tr.Top, shown);
  // HideSelection matters only without the focus. If it is off, an unfocused edit still shows its
  // selection, in the button face colour.
  if (editor_.SelLength() > 0 && (focused || !hideSelection_)) {
    const std::string_view sv(shown);
    const int x1 = x0 + TextWidthOf(*Font(), sv.substr(0, static_cast<size_t>(editor_.SelStart())));
    const std::string_view sel = sv.substr(static_cast<size_t>(editor_.SelStart()), static_cast<size_t>(editor_.SelLength()));
    // Clipping to the text area keeps a selection that is scrolled partly out of view from
    // painting over the border.
    const TRect sr = IntersectRect(Rect(x1, tr.Top, x1 + TextWidthOf(*Font(), sel), tr.Top + h), tr);
    c.Brush()->SetColor(focused ? clHighlight : clBtnFace);
    c.Font()->SetColor(focused ? clHighlightText : Font()->Color());
    c.TextRect(sr, x1, tr.Top, sel);
  }
  if (focused) {
    const int cx = x0 + TextWidthOf(*Font(), std::string_view(shown).substr(0, static_cast<size_t>(editor_.Caret())));
    c.Pen()->SetColor(clWindowText);
    c.MoveTo(cx, tr.Top);
    c.LineTo(cx, tr.Top + h);
  }
}

KQ_IMPLEMENT_CLASS(TEdit, [](TClassBuilder<TEdit>& c) {
  c.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect);
  c.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, TypeInfoBorderStyle());
  c.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection);
  c.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName);
  c.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint"});
  c.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar);
  PublishStandard(c, {"PopupMenu"});
  c.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Text", "Visible"});
  c.Property("OnChange", &TCustomEdit::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                      "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                      "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TEdit::~TEdit() = default;

// ---- TCustomMemo --------------------------------------------------------------------

namespace {

// A line's place in the text as byte offsets; length leaves out the CR LF that ends it.
struct LineSpan {
  int start;
  int length;
};

// Lines as the multi-line edit window keeps them: split at CR LF; a text
// ending in a line break has an empty last line.
std::vector<LineSpan> LineSpans(std::string_view t) {
  std::vector<LineSpan> out;
  int start = 0;
  const int n = static_cast<int>(t.size());
  // A lone CR or LF is ordinary text. For "ab", CR LF, CR LF, "c" the spans are 0/2, 4/0 and 6/1.
  // The last span is added after the loop even for empty text, so the result has at least one
  // entry, and callers rely on that.
  for (int i = 0; i + 1 < n; ++i) {
    if (t[static_cast<size_t>(i)] == '\r' && t[static_cast<size_t>(i) + 1] == '\n') {
      out.push_back({start, i - start});
      start = i + 2;
      ++i;
    }
  }
  out.push_back({start, n - start});
  return out;
}

} // namespace

namespace vcl_detail {

// The memo's Lines: reads and edits the memo's text in place, as the
// platform's memo lines do.
class TMemoStrings : public TStrings {
  // Keeps no lines of its own: each call splits the memo's current text again, and each edit
  // writes the whole text back through SetText. Edits through Lines therefore take the same path
  // as assigning Text.
  KQ_CLASS(TMemoStrings, TStrings)
public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  ~TMemoStrings() override;

  int Count() const override {
    auto spans = LineSpans(memo_->Text());
    int n = static_cast<int>(spans.size());
    // An empty last line is not counted, so "a" with a line break after it is one line and empty
    // text is none.
    if (spans.back().length == 0) --n;
    return n;
  }
  AnsiString Get(int index) const override {
    if (index < 0 || index >= Count()) IndexError(index);
    auto spans = LineSpans(memo_->Text());
    const LineSpan s = spans[static_cast<size_t>(index)];
    return memo_->Text().substr(static_cast<size_t>(s.start), static_cast<size_t>(s.length));
  }
  void Put(int index, const AnsiString& s) override {
    if (index < 0 || index >= Count()) IndexError(index);
    AnsiString t = memo_->Text();
    const LineSpan sp = LineSpans(t)[static_cast<size_t>(index)];
    // The replacement may itself contain line breaks, in which case the memo has more lines
    // afterwards.
    t.replace(static_cast<size_t>(sp.start), static_cast<size_t>(sp.length), s);
    memo_->SetText(t);
  }
  // Bad indexes are ignored without an error, unlike in Get and Put. Before an existing line the
  // new one brings its own break, so inserting "x" at 0 into an empty memo leaves "x" and a CR LF.
  void Insert(int index, const AnsiString& s) override {
    if (index < 0) return;
    AnsiString t = memo_->Text();
    auto spans = LineSpans(t);
    if (index < static_cast<int>(spans.size())) {
      t.insert(static_cast<size_t>(spans[static_cast<size_t>(index)].start), s + "\r\n");
    } else {
      // Here the index is past the last span. Only the place directly after it is accepted, and
      // the break goes in front: inserting "b" at 1 into "a" gives "a", CR LF, "b". If the last
      // span is empty, the index is beyond the end of the counted lines and is ignored.
      if (index - 1 >= static_cast<int>(spans.size())) return;
      const LineSpan prev = spans[static_cast<size_t>(index) - 1];
      if (prev.length == 0) return;
      t.insert(static_cast<size_t>(prev.start + prev.length), "\r\n" + s);
    }
    memo_->SetText(t);
  }
  void Delete(int index) override {
    AnsiString t = memo_->Text();
    auto spans = LineSpans(t);
    if (index < 0 || index >= static_cast<int>(spans.size())) return;
    const int start = spans[static_cast<size_t>(index)].start;
    const int end = index + 1 < static_cast<int>(spans.size()) ? spans[static_cast<size_t>(index) + 1].start
                                                               : start + spans[static_cast<size_t>(index)].length;
    t.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    memo_->SetText(t);
  }
  void Clear() override { memo_->SetText(""); }
  // The memo's own text: no line break after the last line unless the
  // text has one.
  AnsiString Text() const override { return memo_->Text(); }
  void SetText(std::string_view text) override { memo_->SetText(AnsiString(text)); }

private:
  // A plain back pointer. The memo creates this object and holds it in lines_, so the memo is the
  // one that must live longer.
  TCustomMemo* memo_;
};

KQ_IMPLEMENT_CLASS(TMemoStrings)
TMemoStrings::~TMemoStrings() = default;

} // namespace vcl_detail

KQ_IMPLEMENT_CLASS(TCustomMemo)

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(new vcl_detail::TMemoStrings(this)) {
  SetBounds(Left(), Top(), 185, 89);
  // Entering a memo leaves the caret and selection where they were, where an edit would select
  // everything.
  SetAutoSelect(false);
  SetControlStyle(ControlStyle() - TControlStyle{csFixedHeight});
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetLines(TStrings* v) { lines_->Assign(v); }

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  if (scrollBars_ == v) return;
  scrollBars_ = v;
  RecreateWnd();
}

// Counts an empty last line, which LineCount leaves out: for "a" and a line break, LineStart(1) is
// 3 while LineCount() is 1. The caret can stand on that line, so positions need it. An unknown
// line gives -1.
int TCustomMemo::LineStart(int line) const {
  auto spans = LineSpans(Text());
  if (line < 0 || line >= static_cast<int>(spans.size())) return -1;
  return spans[static_cast<size_t>(line)].start;
}

int TCustomMemo::LineCount() const { return lines_->Count(); }

// The last line that starts at or before the offset. An offset within a line break belongs to the
// line the break ends.
int TCustomMemo::LineOfOffset(int offset) const {
  auto spans = LineSpans(Text());
  int line = 0;
  for (size_t i = 0; i < spans.size(); ++i)
    if (spans[i].start <= offset) line = static_cast<int>(i);
  return line;
}

// X is a byte offset within the line, not a pixel or a character count; Y is the line, counting an
// empty last one.
TPoint TCustomMemo::CaretPos() const {
  const int caret = Editor().Caret();
  const int line = LineOfOffset(caret);
  return Point(caret - LineStart(line), line);
}

void TCustomMemo::SetCaretPos(TPoint p) {
  auto spans = LineSpans(Text());
  // The line is limited first because the range for the column depends on its length. There is at
  // least one span, so the upper limit cannot drop below 0.
  const int line = std::clamp(p.Y, 0, static_cast<int>(spans.size()) - 1);
  const LineSpan s = spans[static_cast<size_t>(line)];
  Editor().SetSelStart(s.start + std::clamp(p.X, 0, s.length));
  Invalidate();
}

// Tells the dialog handling which keys to leave to the memo. Without DLGC_WANTALLKEYS, Enter can
// go to the form's default button; without DLGC_WANTTAB, Tab moves the focus.
unsigned TCustomMemo::DialogCode() const {
  unsigned code = DLGC_WANTCHARS | DLGC_WANTARROWS;
  if (wantReturns_) code |= DLGC_WANTALLKEYS;
  if (wantTabs_) code |= DLGC_WANTTAB;
  return code;
}

void TCustomMemo::DefaultChar(char Key) {
  TTextEditor& e = Editor();
  e.CodePage = CharsetToCodePage(Font()->Charset());
  if (ReadOnly()) return;
  const std::string_view t = e.Text();
  const auto caret = static_cast<size_t>(e.Caret());
  switch (Key) {
    // Enter arrives as CR and is stored as the CR LF pair that LineSpans splits on. With
    // WantReturns off it is swallowed, and a separate LF is dropped below.
    case '\r':
      if (wantReturns_ && e.ReplaceSelection("\r\n")) UserChanged();
      return;
    case '\t':
      if (wantTabs_ && e.ReplaceSelection("\t")) UserChanged();
      return;
    case '\n': return;
    case 8:
      // A line break goes as one character.
      if (e.SelLength() == 0 && caret >= 2 && t.substr(caret - 2, 2) == "\r\n") {
        // Selecting the pair and replacing it with nothing removes both bytes in one edit. Taking
        // just one would leave a stray CR or LF that no longer counts as a line break.
        e.SetSelection(static_cast<int>(caret), static_cast<int>(caret) - 2);
        if (e.ReplaceSelection("")) UserChanged();
        return;
      }
      break;
    default: break;
  }
  TCustomEdit::DefaultChar(Key);
}

// Handles the keys for which lines matter: Delete, Left and Right at a line break, Home, End, Up
// and Down. The rest goes to the single-line handling of TCustomEdit, which knows nothing of CR
// LF.
void TCustomMemo::DefaultKeyDown(Word Key, TShiftState Shift) {
  TTextEditor& e = Editor();
  e.CodePage = CharsetToCodePage(Font()->Charset());
  const std::string_view t = e.Text();
  const int caret = e.Caret();
  const bool extend = Shift.Contains(ssShift);
  auto moveTo = [&](int to) {
    e.SetSelection(extend ? e.Anchor() : to, to);
    Invalidate();
  };
  auto spans = LineSpans(t);
  const int line = LineOfOffset(caret);
  const LineSpan cur = spans[static_cast<size_t>(line)];
  switch (Key) {
    case VK_DELETE:
      if (!ReadOnly() && e.SelLength() == 0 && static_cast<size_t>(caret) + 2 <= t.size() &&
          t.substr(static_cast<size_t>(caret), 2) == "\r\n") {
        e.SetSelection(caret, caret + 2);
        if (e.ReplaceSelection("")) UserChanged();
        return;
      }
      break;
    case VK_LEFT:
      // Left without Shift while text is selected goes to the base class, which sees a plain caret
      // key. Otherwise a break behind the caret is passed in one step, so the caret does not stop
      // between CR and LF.
      if ((extend || e.SelLength() == 0) && caret >= 2 && t.substr(static_cast<size_t>(caret) - 2, 2) == "\r\n") {
        moveTo(caret - 2);
        return;
      }
      break;
    case VK_RIGHT:
      if ((extend || e.SelLength() == 0) && static_cast<size_t>(caret) + 2 <= t.size() &&
          t.substr(static_cast<size_t>(caret), 2) == "\r\n") {
        moveTo(caret + 2);
        return;
      }
      break;
    case VK_HOME: moveTo(cur.start); return;
    case VK_END: moveTo(cur.start + cur.length); return;
    case VK_UP:
    case VK_DOWN: {
      // Beyond the first or last line the key does nothing and leaves the selection alone.
      const int target = line + (Key == VK_UP ? -1 : 1);
      if (target < 0 || target >= static_cast<int>(spans.size())) return;
      const LineSpan to = spans[static_cast<size_t>(target)];
      // The column is a byte offset, which may not suit the target line. The probe editor holds
      // just that line in the same code page, and the caret it reports is used instead of the raw
      // column, so its own limits on a position apply.
      TTextEditor probe;
      probe.CodePage = e.CodePage;
      probe.SetText(t.substr(static_cast<size_t>(to.start), static_cast<size_t>(to.length)));
      probe.SetSelStart(caret - cur.start);
      moveTo(to.start + probe.Caret());
      return;
    }
    default: break;
  }
  TCustomEdit::DefaultKeyDown(Key, Shift);
}

int TCustomMemo::OffsetAt(int x, int y) const {
  const TRect tr = TextRect();
  // At least 1, because it divides below.
  const int h = std::max(1, LineHeightOf(*Font()));
  auto spans = LineSpans(Text());
  const int line = std::clamp((y - tr.Top) / h, 0, static_cast<int>(spans.size()) - 1);
  const LineSpan s = spans[static_cast<size_t>(line)];
  TTextEditor probe;
  probe.CodePage = CharsetToCodePage(Font()->Charset());
  probe.SetText(std::string_view(Text()).substr(static_cast<size_t>(s.start), static_cast<size_t>(s.length)));
  return s.start + probe.PositionFromX(*Font(), x - tr.Left);
}

void TCustomMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const int p = OffsetAt(X, Y);
    Editor().SetSelection(Shift.Contains(ssShift) ? Editor().Anchor() : p, p);
    Invalidate();
  }
  // Skips TCustomEdit::MouseDown on purpose: that one treats the text as a single line and would
  // overwrite the position just set.
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomMemo::PaintWindow(TCanvas& c) {
  TRect r = ClientRect();
  FillSolid(c, r, Color());
  if (BorderStyle() == bsSingle) SunkenBorder(c, r);
  const TRect tr = TextRect();
  const int h = LineHeightOf(*Font());
  const AnsiString text = Text();
  const bool focused = Focused();
  const TTextEditor& e = Editor();
  const int selStart = e.SelStart();
  const int selEnd = selStart + e.SelLength();
  auto spans = LineSpans(text);
  // Rows have equal height, so line i starts at i * h, and the loop ends at the first row that
  // begins below the text area.
  for (size_t i = 0; i < spans.size(); ++i) {
    const int y = tr.Top + static_cast<int>(i) * h;
    if (y >= tr.Bottom) break;
    const LineSpan s = spans[i];
    const std::string_view line = std::string_view(text).substr(static_cast<size_t>(s.start), static_cast<size_t>(s.length));
    c.Brush()->SetColor(Color());
    c.Font()->SetColor(EnabledInTree() ? Font()->Color() : clGrayText);
    c.TextRect(Rect(tr.Left, y, tr.Right, std::min(y + h, tr.Bottom)), tr.Left, y, line);
    // Cuts the selection down to this line, as offsets within it. A selection from 2 to 9 over a
    // line that starts at 4 with length 3 gives 0 and 3, the whole line. When b is not greater
    // than a, the line has nothing selected.
    const int a = std::max(selStart, s.start) - s.start;
    const int b = std::min(selEnd, s.start + s.length) - s.start;
    if (b > a && (focused || !HideSelection())) {
      const int x1 = tr.Left + TextWidthOf(*Font(), line.substr(0, static_cast<size_t>(a)));
      const std::string_view part = line.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
      c.Brush()->SetColor(focused ? clHighlight : clBtnFace);
      c.Font()->SetColor(focused ? clHighlightText : Font()->Color());
      c.TextRect(IntersectRect(Rect(x1, y, x1 + TextWidthOf(*Font(), part), y + h), tr), x1, y, part);
    }
  }
  if (focused) {
    const TPoint cp = CaretPos();
    const LineSpan s = spans[static_cast<size_t>(cp.Y)];
    const int cx = tr.Left + TextWidthOf(*Font(), std::string_view(text).substr(static_cast<size_t>(s.start), static_cast<size_t>(cp.X)));
    const int cy = tr.Top + cp.Y * h;
    c.Pen()->SetColor(clWindowText);
    c.MoveTo(cx, cy);
    c.LineTo(cx, cy + h);
  }
}

KQ_IMPLEMENT_CLASS(TMemo, [](TClassBuilder<TMemo>& c) {
  PublishStandard(c, {"Align"});
  c.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, TypeInfoBorderStyle());
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection);
  c.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName);
  c.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
  c.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
  c.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  c.Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars);
  PublishStandard(c, {"ShowHint", "TabOrder", "TabStop", "Visible"});
  c.Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns);
  c.Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs);
  c.Property("OnChange", &TCustomEdit::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                      "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                      "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TMemo::~TMemo() = default;

// ---- TButtonControl -------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TButtonControl)

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  // csClickEvents is left out, so a mouse release does not make a click by itself. Clicks come
  // through CN_COMMAND, which also covers the keyboard.
  SetControlStyle({csSetCaption, csDoubleClicks});
}

TButtonControl::~TButtonControl() = default;

void TButtonControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = "BUTTON";
}

std::uint32_t TButtonControl::ButtonStyle() {
  // The style is filled in when the window is created, so the window has to exist before it is
  // read. Callers mask the result with 0x0F to get the button type.
  HandleNeeded();
  return WindowParams().Style;
}

void TButtonControl::Notify(unsigned Code) {
  // The code goes into the high word, as in WM_COMMAND; the derived classes shift it back down by
  // 16 to read it.
  Perform(CN_COMMAND, static_cast<std::intptr_t>(Code) << 16);
}

void TButtonControl::DefaultKeyDown(Word Key, TShiftState Shift) {
  // Pressing Space only arms the button; the click comes when the key is released. Alt+Space is
  // left alone because it opens the window menu.
  if (Key == VK_SPACE && !Shift.Contains(ssAlt)) {
    spaceDown_ = true;
    pushed_ = true;
    Invalidate();
  }
  TWinControl::DefaultKeyDown(Key, Shift);
}

// Losing the focus gives up a press that is under way, so a later release of the key or the mouse
// does not click.
void TButtonControl::DoExit() {
  spaceDown_ = mousePressed_ = pushed_ = false;
  TWinControl::DoExit();
}

void TButtonControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (TCanvas* c = PaintMessageCanvas(Message)) PaintButtonWindow(*c);
      return;
    // Sets the mark without any notification. The derived controls keep their own state and send
    // this to make the drawing follow it.
    case BM_SETCHECK:
      check_ = static_cast<int>(Message.WParam);
      Invalidate();
      return;
    case BM_GETCHECK: Message.Result = check_; return;
    case BM_SETSTATE:
      pushed_ = Message.WParam != 0;
      Invalidate();
      return;
    // The check state and the pushed bit share one result; 4 is BST_PUSHED.
    case BM_GETSTATE: Message.Result = check_ | (pushed_ ? 4 : 0); return;
    case BM_CLICK: Notify(BN_CLICKED); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // CM_ENTER can arrive during the base call. The flag tells it that the focus came from the
      // mouse, so a radio button waits for the release. It is cleared on an exception as well.
      mouseFocusing_ = true;
      try {
        TWinControl::WndProc(Message);
      } catch (...) {
        mouseFocusing_ = false;
        throw;
      }
      mouseFocusing_ = false;
      // A button that could not get the focus ignores the press.
      if (!Focused()) return;
      mousePressed_ = true;
      pushed_ = true;
      doubleClick_ = Message.Msg == WM_LBUTTONDBLCLK;
      Invalidate();
      return;
    }
    case WM_LBUTTONUP: {
      const bool was = mousePressed_;
      // Cleared before the notification, because a click handler may run for long, open a dialog
      // or throw, and the button must not stay down meanwhile.
      mousePressed_ = pushed_ = false;
      if (was) {
        Invalidate();
        // Releasing outside the button cancels the click. Only radio buttons report a double click
        // as such; for the others the second press is another click.
        if (PtInRect(ClientRect(), Point(LParamX(Message.LParam), LParamY(Message.LParam)))) {
          const std::uint32_t type = ButtonStyle() & 0x0Fu;
          const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
          Notify(doubleClick_ && radio ? BN_DOUBLECLICKED : BN_CLICKED);
        }
      }
      TWinControl::WndProc(Message);
      return;
    }
    case WM_KEYUP:
      TWinControl::WndProc(Message);
      if (spaceDown_ && Message.WParam == VK_SPACE) {
        spaceDown_ = pushed_ = false;
        Invalidate();
        Notify(BN_CLICKED);
      }
      return;
    case CM_ENTER: {
      // A radio button reached by the keyboard checks itself.
      const std::uint32_t type = ButtonStyle() & 0x0Fu;
      // Only when the focus came without the mouse. For a click the check follows on release, so a
      // press that is dragged off leaves the choice as it was.
      if (!mouseFocusing_ && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) && check_ != BST_CHECKED)
        Notify(BN_CLICKED);
      break;
    }
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  TWinControl::WndProc(Message);
}

void TButtonControl::PaintButtonWindow(TCanvas& c) {
  const std::uint32_t style = ButtonStyle();
  const std::uint32_t type = style & 0x0Fu;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  const TRect r = ClientRect();
  const bool enabled = EnabledInTree();
  const AnsiString caption = Caption();
  const TColor textColor = enabled ? Font()->Color() : clGrayText;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW) {
    TRect f = r;
    // A default button gets a dark outline, and its face shrinks by one pixel on each side to make
    // room.
    if (DrawAsDefault() || type == BS_DEFPUSHBUTTON) {
      c.Brush()->SetColor(cl3DDkShadow);
      c.FrameRect(f);
      f = InflateRect(f, -1, -1);
    }
    // A pushed face moves its caption one pixel down and right; the focus rectangle does not move
    // with it.
    const bool down = pushed_ || check_ == BST_CHECKED;
    ButtonFace(c, f, down);
    TextIn(c, down ? OffsetRect(f, 1, 1) : f, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE, textColor);
    if (Focused()) c.DrawFocusRect(InflateRect(r, -4, -4));
    return;
  }
  FillSolid(c, r, Color());
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  // The glyph is 13 pixels square with 4 pixels between it and the text. At a width of 97 with the
  // text on the left, the glyph starts at 84 and the text ends at 80.
  const int gx = leftText ? r.Width() - 13 : 0;
  const int gy = (r.Height() - 13) / 2;
  if (radio) {
    RadioGlyph(c, gx, gy, check_ == BST_CHECKED, enabled);
  } else {
    CheckBoxGlyph(c, gx, gy, check_, enabled);
  }
  TRect t = leftText ? Rect(0, 0, r.Width() - 13 - 4, r.Height()) : Rect(13 + 4, 0, r.Width(), r.Height());
  TextIn(c, t, caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE, textColor);
  // The focus rectangle surrounds the caption, not the whole control, so the text is measured and
  // centred again with a margin of one pixel.
  if (Focused()) {
    TRect calc = t;
    c.DrawText(caption, calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    const int top = (r.Height() - calc.Height()) / 2;
    c.DrawFocusRect(Rect(t.Left - 1, top - 1, t.Left + calc.Width() + 1, top + calc.Height() + 1));
  }
}

// ---- TButton --------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TButton, [](TClassBuilder<TButton>& c) {
  c.Property("Cancel", &TButton::Cancel, &TButton::SetCancel);
  PublishStandard(c, {"Caption"});
  c.Property("Default", &TButton::Default, &TButton::SetDefault);
  PublishStandard(c, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, TypeInfoModalResult());
  PublishStandard(c, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                      "OnClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
                      "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnStartDock", "OnStartDrag"});
})

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
}

TButton::~TButton() = default;

void TButton::SetDefault(bool v) {
  if (default_ == v) return;
  default_ = v;
  Invalidate();
}

// Decides which button Enter presses. A focused button takes it for itself, so a default button
// gives way to another TButton but not to an edit or a list. With nothing focused, or no form, the
// default button counts.
bool TButton::IsActive() const {
  TCustomForm* form = GetParentForm(this);
  if (!form) return default_;
  TWinControl* active = form->ActiveControl();
  if (active == this) return true;
  return default_ && !dynamic_cast<TButton*>(active);
}

void TButton::Click() {
  // The form's result is set before OnClick runs, so the handler has the last word and can change
  // it.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  Params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if ((static_cast<unsigned>(Message.WParam) >> 16) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY: {
      const Word key = static_cast<Word>(Message.WParam);
      // Enter and Escape count only without Shift, Ctrl or Alt. When the button cannot take the
      // focus, the key goes on to the base class.
      if (((key == VK_RETURN && IsActive()) || (key == VK_ESCAPE && cancel_)) &&
          KeyDataToShiftState(Message.LParam).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      // A button is clicked by its accelerator without taking the focus, unlike the check box.
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TButtonControl::WndProc(Message);
}

// ---- TCustomCheckBox ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomCheckBox)

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(Left(), Top(), 97, 17);
  SetTabStop(true);
}

TCustomCheckBox::~TCustomCheckBox() = default;

void TCustomCheckBox::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  // The side of the text is a window style that CreateParams sets, so the window has to be made
  // again.
  RecreateWnd();
}

// Click runs for changes from code as well as from the user, unless clicks are disabled. The state
// is stored first, so a handler reads the new value. Without a window there is nothing to tell
// yet; CreateWnd passes the state on later.
void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  if (HandleAllocated()) Perform(BM_SETCHECK, static_cast<std::intptr_t>(v));
  Invalidate();
  if (!ClicksDisabled()) Click();
}

// With AllowGrayed the order is unchecked, grayed, checked, unchecked. Without it a grayed box,
// which code can still set, goes to checked.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  // This style does not change its mark by itself when clicked, so Toggle remains the only step
  // from a click to a new state.
  Params.Style |= BS_3STATE;
  if (alignment_ == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // A new window starts unmarked, also after RecreateWnd, so the stored state is sent to it again.
  Perform(BM_SETCHECK, static_cast<std::intptr_t>(state_));
}

void TCustomCheckBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if ((static_cast<unsigned>(Message.WParam) >> 16) == BN_CLICKED) Toggle();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        // The focus goes first and the toggle depends on it: if the focus cannot move here, the
        // box keeps its state.
        SetFocus();
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TButtonControl::WndProc(Message);
}

KQ_IMPLEMENT_CLASS(TCheckBox, [](TClassBuilder<TCheckBox>& c) {
  c.Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment, TypeInfoLeftRight());
  c.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed);
  PublishStandard(c, {"Caption"});
  c.Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "ParentColor",
                      "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState);
  PublishStandard(c, {"TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver", "OnEndDock",
                      "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TCheckBox::~TCheckBox() = default;

// ---- TRadioButton ---------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TRadioButton, [](TClassBuilder<TRadioButton>& c) {
  c.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, TypeInfoLeftRight());
  PublishStandard(c, {"Caption"});
  c.Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "ParentColor",
                      "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
                      "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock",
                      "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
})

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(Left(), Top(), 113, 17); }

TRadioButton::~TRadioButton() = default;

void TRadioButton::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  RecreateWnd();
}

void TRadioButton::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  // The tab stop follows the check, so Tab reaches the checked button of a group.
  SetTabStop(v);
  if (HandleAllocated()) Perform(BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED);
  Invalidate();
  // Unchecking ends here: it touches no siblings and makes no click. This also ends the recursion
  // from the loop below.
  if (!v) return;
  // Radio buttons with the same parent form one group; other controls among them are skipped by
  // the cast.
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      auto* sibling = dynamic_cast<TRadioButton*>(p->Controls(i));
      if (sibling && sibling != this) sibling->SetChecked(false);
    }
  }
  // Comes last, so a handler finds the other buttons already unchecked. Checking a button that is
  // checked already returns at the top and makes no click.
  if (!ClicksDisabled()) Click();
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  Params.Style |= BS_RADIOBUTTON;
  if (alignment_ == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  Perform(BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND: {
      const unsigned code = static_cast<unsigned>(Message.WParam) >> 16;
      // The window style does not check itself, so this is what a press or Space leads to.
      if (code == BN_CLICKED) SetChecked(true);
      if (code == BN_DOUBLECLICKED) DblClick();
      return;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        // Moving the focus is enough: TButtonControl answers CM_ENTER with a click notification,
        // which checks the button.
        SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TButtonControl::WndProc(Message);
}

// ---- TCustomComboBox --------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomComboBox)

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(new TItemStrings()) {
  SetControlStyle({csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight});
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  // The callbacks hold this, so the destructor takes them off again before the members go.
  items_->OnInserted = [this](int i) { ItemInserted(i); };
  items_->OnDeleting = [this](int i) { ItemDeleting(i); };
  items_->OnCleared = [this] { ItemsCleared(); };
  items_->OnChanged = [this] { Invalidate(); };
  editor_.CodePage = FontCodePage(*this);
}

TCustomComboBox::~TCustomComboBox() {
  // The list is a member and is destroyed after this body. With the callbacks gone, nothing it
  // does then can reach a combo box that is half taken down.
  items_->OnInserted = nullptr;
  items_->OnDeleting = nullptr;
  items_->OnCleared = nullptr;
  items_->OnChanged = nullptr;
}

void TCustomComboBox::ItemInserted(int index) {
  if (itemIndex_ >= index) ++itemIndex_;
  if (hotIndex_ >= index) ++hotIndex_;
}

// A deleted current item leaves none selected and does not pass to its neighbour; lines after it
// move up by one.
void TCustomComboBox::ItemDeleting(int index) {
  if (itemIndex_ == index) {
    itemIndex_ = -1;
  } else if (itemIndex_ > index) {
    --itemIndex_;
  }
  if (hotIndex_ == index) {
    hotIndex_ = -1;
  } else if (hotIndex_ > index) {
    --hotIndex_;
  }
}

void TCustomComboBox::ItemsCleared() {
  itemIndex_ = -1;
  hotIndex_ = -1;
  dropTop_ = 0;
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (style_ == v) return;
  const bool hadEdit = HasEdit();
  style_ = v;
  // Only a switch between styles with and without a field resets the text. It becomes the current
  // item's, or empty, so nothing typed earlier comes back.
  if (hadEdit != HasEdit()) editor_.SetText(itemIndex_ >= 0 ? items_->Get(itemIndex_) : AnsiString());
  RecreateWnd();
  Invalidate();
}

void TCustomComboBox::SetItems(TStrings* v) { items_->Assign(v); }

// For use from code: neither Click nor Change runs, in contrast to SelectByUser. An index out of
// range means no selection, and the field is then emptied.
void TCustomComboBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  if (HasEdit()) editor_.SetText(v >= 0 ? items_->Get(v) : AnsiString());
  SetHot(v);
  Invalidate();
}

void TCustomComboBox::SetSorted(bool v) {
  items_->SetSorted(v);
  RecreateWnd();
}

void TCustomComboBox::SetItemHeight(int v) {
  // Values of 0 or less are ignored, because the list geometry divides by the height.
  if (v > 0) itemHeight_ = v;
}

void TCustomComboBox::SetSelStart(int v) {
  editor_.SetSelStart(v);
  Invalidate();
}

void TCustomComboBox::SetSelLength(int v) {
  editor_.SetSelLength(v);
  Invalidate();
}

void TCustomComboBox::SelectAll() {
  editor_.SelectAll();
  Invalidate();
}

AnsiString TCustomComboBox::GetText() const {
  if (HasEdit()) return editor_.Text();
  return itemIndex_ >= 0 ? items_->Get(itemIndex_) : AnsiString();
}

void TCustomComboBox::SetTextValue(const AnsiString& v) {
  // Without a field, text can only pick an item that has it. Text that is not in the list is
  // ignored and the current item stays.
  if (!HasEdit()) {
    const int i = items_->IndexOf(v);
    if (i >= 0 && i != itemIndex_) {
      itemIndex_ = i;
      SetHot(i);
      Invalidate();
    }
    return;
  }
  editor_.CodePage = FontCodePage(*this);
  const AnsiString nv = editor_.Cased(v);
  if (nv == editor_.Text()) return;
  editor_.SetText(nv);
  // The current item stays only while the field shows its text.
  if (itemIndex_ >= 0 && items_->Get(itemIndex_) != nv) itemIndex_ = -1;
  Perform(CM_TEXTCHANGED);
}

void TCustomComboBox::Change() { OnChange(this); }
void TCustomComboBox::DropDown() { OnDropDown(this); }

// Moves the highlight and scrolls just far enough to show it. With 20 items, 8 rows and the top at
// 0, item 10 sets the top to 3, so rows 3 to 10 show. An index of -1 removes the highlight and
// leaves the scroll position.
void TCustomComboBox::SetHot(int index) {
  hotIndex_ = index;
  const int rows = std::max(1, std::min(items_->Count(), dropDownCount_));
  if (index < 0) return;
  if (index < dropTop_) dropTop_ = index;
  if (index >= dropTop_ + rows) dropTop_ = index - rows + 1;
}

void TCustomComboBox::SelectByUser(int Index) {
  if (Index < 0 || Index >= items_->Count()) return;
  const AnsiString item = items_->Get(Index);
  // Picking the current item again does nothing, except when the field's text differs from it;
  // then the text is put back.
  if (Index == itemIndex_ && (!HasEdit() || editor_.Text() == item)) return;
  itemIndex_ = Index;
  SetHot(Index);
  if (HasEdit()) {
    editor_.SetText(item);
    editor_.SelectAll();
  }
  Invalidate();
  // The index and the field are up to date before the handlers run, Click first and then OnChange.
  Click();
  Change();
}

void TCustomComboBox::EditChanged() {
  // Typing away from the current item's text unselects it. The check comes before Change so that
  // the handler sees the right ItemIndex.
  if (itemIndex_ >= 0 && items_->Get(itemIndex_) != editor_.Text()) itemIndex_ = -1;
  Invalidate();
  Change();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  if (droppedDown_ == v) return;
  if (v) {
    // OnDropDown runs before the list counts as open, so a handler can still fill it. The
    // highlight is taken from itemIndex_ only afterwards.
    DropDown();
    droppedDown_ = true;
    SetHot(itemIndex_);
  } else {
    droppedDown_ = false;
  }
  Invalidate();
}

TRect TCustomComboBox::ButtonRect() const {
  if (style_ == csSimple) return TRect{};
  // 16 wide and 2 in from the edges: at 145 by 21 it is 127, 2, 143, 19. A csSimple box has no
  // button and gets an empty rectangle, which no click can hit.
  return Rect(Width() - 2 - 16, 2, Width() - 2, Height() - 2);
}

// In client coordinates, directly below the control. The extra 2 is for the top and bottom frame
// lines, and an empty list still opens one row high.
TRect TCustomComboBox::DropDownRect() const {
  const int rows = std::max(1, std::min(items_->Count(), dropDownCount_));
  return Rect(0, Height(), Width(), Height() + rows * itemHeight_ + 2);
}

int TCustomComboBox::DropDownItemAt(int X, int Y) const {
  const TRect r = DropDownRect();
  if (!PtInRect(r, Point(X, Y)) || Y < r.Top + 1) return -1;
  // The 1 is the top frame line. With rows 16 high and the list scrolled to 3, a point 20 below
  // the top gives 3 + 19 / 16, which is item 4. Empty space after the last item gives -1.
  const int i = dropTop_ + (Y - r.Top - 1) / itemHeight_;
  return i < items_->Count() ? i : -1;
}

void TCustomComboBox::PickDropDownItem(int Index) {
  // Closed first, so the handlers that SelectByUser calls find the list shut.
  SetDroppedDown(false);
  SelectByUser(Index);
}

unsigned TCustomComboBox::DialogCode() const {
  unsigned code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While the list is open, Enter and Escape have to reach the combo box and close it instead of
  // pressing a button of the form.
  if (droppedDown_) code |= DLGC_WANTALLKEYS;
  return code;
}

void TCustomComboBox::DefaultKeyDown(Word Key, TShiftState Shift) {
  editor_.CodePage = FontCodePage(*this);
  const bool alt = Shift.Contains(ssAlt);
  if (Key == VK_F4 || (alt && (Key == VK_DOWN || Key == VK_UP))) {
    SetDroppedDown(!droppedDown_);
    return;
  }
  if (droppedDown_ && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    SetDroppedDown(false);
    return;
  }
  const int n = items_->Count();
  if (Key == VK_UP || Key == VK_DOWN) {
    if (n == 0) return;
    // With nothing selected, Up and Down both pick the first item.
    int next = itemIndex_ < 0 ? 0 : itemIndex_ + (Key == VK_UP ? -1 : 1);
    SelectByUser(std::clamp(next, 0, n - 1));
    return;
  }
  if (!HasEdit()) {
    if (n == 0) return;
    if (Key == VK_HOME) SelectByUser(0);
    if (Key == VK_END) SelectByUser(n - 1);
    // A page is one less than DropDownCount, so one row stays in common: from item 10 with a count
    // of 8, Page Up goes to 3 and Page Down to 17.
    if (Key == VK_PRIOR) SelectByUser(std::max(0, itemIndex_ - dropDownCount_ + 1));
    if (Key == VK_NEXT) SelectByUser(std::min(n - 1, std::max(0, itemIndex_) + dropDownCount_ - 1));
    return;
  }
  if (Key == VK_DELETE) {
    if (editor_.DeleteForward()) EditChanged();
    return;
  }
  if (editor_.MoveKey(Key, Shift.Contains(ssShift))) Invalidate();
}

void TCustomComboBox::DefaultChar(char Key) {
  editor_.CodePage = FontCodePage(*this);
  if (HasEdit()) {
    if (Key == 127) return;
    if (editor_.TypeChar(Key)) EditChanged();
    return;
  }
  const auto b = static_cast<unsigned char>(Key);
  const int n = items_->Count();
  if (b < 32 || n == 0) return;
  auto upper = [](unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 32) : ch; };
  // Looks for the next item that starts with the typed character, beginning after the current one
  // and wrapping around: with 5 items and item 3 current the order is 4, 0, 1, 2, 3. Repeated
  // presses thus step through the matches. Only a to z are compared without regard to case.
  for (int k = 1; k <= n; ++k) {
    const int i = (std::max(itemIndex_, -1) + k) % n;
    const AnsiString s = items_->Get(i);
    if (!s.empty() && upper(static_cast<unsigned char>(s[0])) == upper(b)) {
      SelectByUser(i);
      return;
    }
  }
}

void TCustomComboBox::DoExit() {
  SetDroppedDown(false);
  TWinControl::DoExit();
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // Without a field the whole control opens and closes the list; with one, only the button does,
    // and a press elsewhere places the caret.
    if (!HasEdit() || PtInRect(ButtonRect(), Point(X, Y))) {
      SetDroppedDown(!droppedDown_);
    } else {
      const int p = editor_.PositionFromX(*Font(), X - 4);
      editor_.SetSelection(Shift.Contains(ssShift) ? editor_.Anchor() : p, p);
      Invalidate();
    }
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomComboBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (TCanvas* c = PaintMessageCanvas(Message)) PaintWindow(*c);
      return;
    case CM_FONTCHANGED: editor_.CodePage = FontCodePage(*this); break;
    default: break;
  }
  TWinControl::WndProc(Message);
}

void TCustomComboBox::PaintWindow(TCanvas& c) {
  TRect r = ClientRect();
  FillSolid(c, r, Color());
  SunkenBorder(c, r);
  const TRect button = ButtonRect();
  const TRect tr = Rect(r.Left + 1, r.Top + 1, (style_ == csSimple ? r.Right : button.Left) - 1, r.Bottom - 1);
  const bool focused = Focused();
  const bool enabled = EnabledInTree();
  const int h = LineHeightOf(*Font());
  const int ty = tr.Top + (tr.Height() - h) / 2;
  const AnsiString text = Text();
  if (!HasEdit()) {
    // The closed control shows the focus by highlighting its text. While the list is open the
    // highlight belongs to the row in PaintDropDown.
    const bool highlight = focused && !droppedDown_;
    c.Brush()->SetColor(highlight ? clHighlight : Color());
    c.Font()->SetColor(!enabled ? clGrayText : highlight ? clHighlightText : Font()->Color());
    c.TextRect(tr, tr.Left + 1, ty, text);
    if (highlight) c.DrawFocusRect(tr);
  } else {
    c.Brush()->SetColor(Color());
    c.Font()->SetColor(enabled ? Font()->Color() : clGrayText);
    c.TextRect(tr, tr.Left + 1, ty, text);
    if (focused && editor_.SelLength() > 0) {
      const std::string_view sv(text);
      const int x1 = tr.Left + 1 + TextWidthOf(*Font(), sv.substr(0, static_cast<size_t>(editor_.SelStart())));
      const std::string_view sel = sv.substr(static_cast<size_t>(editor_.SelStart()), static_cast<size_t>(editor_.SelLength()));
      c.Brush()->SetColor(clHighlight);
      c.Font()->SetColor(clHighlightText);
      c.TextRect(IntersectRect(Rect(x1, ty, x1 + TextWidthOf(*Font(), sel), ty + h), tr), x1, ty, sel);
    }
    if (focused) {
      const int cx = tr.Left + 1 + editor_.XOfPosition(*Font(), editor_.Caret());
      c.Pen()->SetColor(clWindowText);
      c.MoveTo(cx, ty);
      c.LineTo(cx, ty + h);
    }
  }
  if (style_ != csSimple) {
    ButtonFace(c, button, droppedDown_);
    DownArrow(c, button, enabled ? clBtnText : clGrayText);
  }
}

void TCustomComboBox::PaintDropDown(TCanvas& c) {
  const TRect r = DropDownRect();
  FillSolid(c, r, Color());
  c.Brush()->SetColor(clWindowFrame);
  c.FrameRect(r);
  // Undoes the sum in DropDownRect to get the number of rows. An empty list has one row there but
  // no item to draw, so the loop ends at once.
  const int rows = (r.Height() - 2) / itemHeight_;
  for (int k = 0; k < rows; ++k) {
    const int i = dropTop_ + k;
    if (i >= items_->Count()) break;
    const TRect ir = Rect(r.Left + 1, r.Top + 1 + k * itemHeight_, r.Right - 1, r.Top + 1 + (k + 1) * itemHeight_);
    const bool hot = i == hotIndex_;
    c.Brush()->SetColor(hot ? clHighlight : Color());
    c.Font()->SetColor(hot ? clHighlightText : Font()->Color());
    c.TextRect(ir, ir.Left + 2, ir.Top + (itemHeight_ - LineHeightOf(*Font())) / 2, items_->Get(i));
  }
}

KQ_IMPLEMENT_CLASS(TComboBox, [](TClassBuilder<TComboBox>& c) {
  c.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle);
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode"});
  c.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount);
  PublishStandard(c, {"Enabled", "Font"});
  c.Property("ImeName", &TCustomComboBox::ImeName, &TCustomComboBox::SetImeName);
  c.Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight);
  c.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted);
  PublishStandard(c, {"TabOrder", "TabStop", "Text", "Visible"});
  c.Property("OnChange", &TCustomComboBox::OnChange);
  PublishStandard(c, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver"});
  c.Property("OnDropDown", &TCustomComboBox::OnDropDown);
  PublishStandard(c, {"OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                      "OnStartDock", "OnStartDrag"});
  c.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
})
TComboBox::~TComboBox() = default;

// ---- TCustomListBox ---------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomListBox)

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner), items_(new TItemStrings()) {
  SetControlStyle({csSetCaption, csDoubleClicks});
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  // selected_ holds one flag for each line, so an insert adds a flag at the same place. The
  // current item and the anchor shift to stay on their lines.
  items_->OnInserted = [this](int i) {
    selected_.insert(selected_.begin() + i, false);
    if (itemIndex_ >= i) ++itemIndex_;
    if (anchor_ >= i) ++anchor_;
  };
  items_->OnDeleting = [this](int i) {
    if (static_cast<size_t>(i) < selected_.size()) selected_.erase(selected_.begin() + i);
    if (itemIndex_ == i) itemIndex_ = -1;
    else if (itemIndex_ > i) --itemIndex_;
    // An anchor on the deleted line moves to the line before it, or to -1 when it was the first;
    // with -1, a Shift selection starts afresh.
    if (anchor_ >= i) --anchor_;
  };
  items_->OnCleared = [this] {
    selected_.clear();
    itemIndex_ = anchor_ = -1;
    topIndex_ = 0;
  };
  // The flags go by position and cannot follow lines that changed places, so they are cleared.
  items_->OnReordered = [this] { std::fill(selected_.begin(), selected_.end(), false); };
  items_->OnChanged = [this] { Invalidate(); };
}

TCustomListBox::~TCustomListBox() {
  items_->OnInserted = nullptr;
  items_->OnDeleting = nullptr;
  items_->OnCleared = nullptr;
  items_->OnReordered = nullptr;
  items_->OnChanged = nullptr;
}

void TCustomListBox::SetItems(TStrings* v) { items_->Assign(v); }

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // With single selection the flags mirror the current item. With multiple selection just the
  // current item moves and the marks stay. No Click is made either way.
  if (!multiSelect_) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (v >= 0) selected_[static_cast<size_t>(v)] = true;
  }
  if (v >= 0) EnsureVisible(v);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (multiSelect_ == v) return;
  multiSelect_ = v;
  // Of several marks only the one on the current item survives, which restores the rule that
  // single selection has at most one.
  if (!v) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (itemIndex_ >= 0) selected_[static_cast<size_t>(itemIndex_)] = true;
  }
  RecreateWnd();
}

bool TCustomListBox::Selected(int Index) const {
  if (Index < 0 || Index >= items_->Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return selected_[static_cast<size_t>(Index)];
}

void TCustomListBox::SetSelected(int Index, bool v) {
  (void)Selected(Index);
  // With single selection the flag and ItemIndex are one thing, so the call goes through
  // SetItemIndex. Clearing a line that is not current has no effect.
  if (!multiSelect_) {
    if (v) {
      SetItemIndex(Index);
    } else if (itemIndex_ == Index) {
      SetItemIndex(-1);
    }
    return;
  }
  selected_[static_cast<size_t>(Index)] = v;
  Invalidate();
}

int TCustomListBox::SelCount() const {
  // With single selection there is no count; -1 tells the caller so.
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SetItemHeight(int v) {
  if (v > 0) itemHeight_ = v;
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (style_ == v) return;
  style_ = v;
  RecreateWnd();
}

void TCustomListBox::SetTopIndex(int v) {
  // The inner limit keeps the upper bound at 0 for an empty list.
  topIndex_ = std::clamp(v, 0, std::max(0, items_->Count() - 1));
  Invalidate();
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
}

int TCustomListBox::VisibleRows() const {
  // The border takes 2 pixels at the top and at the bottom. Only whole rows count: a height of 97
  // with rows of 16 gives 93 / 16, which is 5. At least one is returned, so scrolling has
  // something to work with.
  const int inner = Height() - (borderStyle_ == bsSingle ? 4 : 0);
  return std::max(1, inner / itemHeight_);
}

// Scrolls as little as needed: with the top at 0 and 5 rows, item 7 moves the top to 3. An item
// already in view leaves it alone.
void TCustomListBox::EnsureVisible(int Index) {
  if (Index < topIndex_) topIndex_ = Index;
  if (Index >= topIndex_ + VisibleRows()) topIndex_ = Index - VisibleRows() + 1;
}

TRect TCustomListBox::ItemRect(int Index) const {
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  // Relative to the top item, so lines above it lie outside the control. With a border, rows of 16
  // and the top at 3, item 5 covers 34 to 50.
  const int top = b + (Index - topIndex_) * itemHeight_;
  return Rect(b, top, Width() - b, top + itemHeight_);
}

int TCustomListBox::ItemAtPos(TPoint p, bool Existing) const {
  const int b = borderStyle_ == bsSingle ? 2 : 0;
  if (p.Y < b || p.X < b || p.X >= Width() - b) return -1;
  const int i = topIndex_ + (p.Y - b) / itemHeight_;
  if (i < items_->Count()) return i;
  // Below the last line the answer depends on Existing: -1, or Count() as the place where a new
  // line would go.
  return Existing ? -1 : items_->Count();
}

void TCustomListBox::UserSelect(int Index, TShiftState Shift, bool toggle) {
  if (Index < 0 || Index >= items_->Count()) return;
  if (!multiSelect_) {
    SetItemIndex(Index);
  } else {
    // Toggling flips one line and leaves the other marks alone; the line becomes the anchor for
    // the next range.
    if (toggle) {
      selected_[static_cast<size_t>(Index)] = !selected_[static_cast<size_t>(Index)];
      anchor_ = Index;
    } else if (Shift.Contains(ssShift) && extendedSelect_ && anchor_ >= 0) {
      // A range replaces the earlier marks and leaves the anchor where it is, so further Shift
      // selections grow or shrink from the same line.
      std::fill(selected_.begin(), selected_.end(), false);
      for (int i = std::min(anchor_, Index); i <= std::max(anchor_, Index); ++i) selected_[static_cast<size_t>(i)] = true;
    } else {
      std::fill(selected_.begin(), selected_.end(), false);
      selected_[static_cast<size_t>(Index)] = true;
      anchor_ = Index;
    }
    itemIndex_ = Index;
    EnsureVisible(Index);
    Invalidate();
  }
  // Runs last, when the flags and the index are final. Selecting the same line again with the
  // mouse also clicks.
  Click();
}

void TCustomListBox::DefaultKeyDown(Word Key, TShiftState Shift) {
  const int n = items_->Count();
  if (n == 0) return;
  int to = -1;
  switch (Key) {
    case VK_UP: to = std::max(0, itemIndex_ - 1); break;
    case VK_DOWN: to = std::min(n - 1, itemIndex_ + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = std::max(0, itemIndex_ - VisibleRows() + 1); break;
    case VK_NEXT: to = std::min(n - 1, std::max(0, itemIndex_) + VisibleRows() - 1); break;
    case VK_SPACE:
      if (multiSelect_ && itemIndex_ >= 0) UserSelect(itemIndex_, Shift, true);
      return;
    default: return;
  }
  // A key that cannot move the selection, such as Up on the first line, makes no click.
  if (to != itemIndex_) UserSelect(to, Shift, false);
}

void TCustomListBox::DefaultChar(char Key) {
  const auto b = static_cast<unsigned char>(Key);
  const int n = items_->Count();
  // Space is left out here because DefaultKeyDown uses it to toggle a line.
  if (b <= 32 || n == 0) return;
  auto upper = [](unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 32) : ch; };
  for (int k = 1; k <= n; ++k) {
    // Starts after the current line and wraps around, and tests the current line last, so repeated
    // presses step through the lines with that first letter.
    const int i = (std::max(itemIndex_, -1) + k) % n;
    const AnsiString s = items_->Get(i);
    if (!s.empty() && upper(static_cast<unsigned char>(s[0])) == upper(b)) {
      UserSelect(i, {}, false);
      return;
    }
  }
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const int i = ItemAtPos(Point(X, Y));
    // Ctrl toggles only with multiple selection; otherwise it is a plain press. UserSelect rejects
    // an index past the last line, so a press in the empty space changes nothing.
    if (i >= 0) UserSelect(i, Shift, multiSelect_ && Shift.Contains(ssCtrl));
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    if (TCanvas* c = PaintMessageCanvas(Message)) PaintWindow(*c);
    return;
  }
  TWinControl::WndProc(Message);
}

void TCustomListBox::PaintWindow(TCanvas& c) {
  TRect r = ClientRect();
  FillSolid(c, r, Color());
  if (borderStyle_ == bsSingle) SunkenBorder(c, r);
  const bool focused = Focused();
  const int h = LineHeightOf(*Font());
  for (int i = topIndex_; i < items_->Count(); ++i) {
    // The last row may be cut off by the lower edge and is still drawn in part. The first row with
    // nothing left in view ends the loop.
    const TRect ir = IntersectRect(ItemRect(i), r);
    if (IsRectEmpty(ir)) break;
    const bool sel = selected_[static_cast<size_t>(i)];
    c.Brush()->SetColor(sel ? clHighlight : Color());
    c.Font()->SetColor(!EnabledInTree() ? clGrayText : sel ? clHighlightText : Font()->Color());
    c.TextRect(ir, ir.Left + 2, ir.Top + (itemHeight_ - h) / 2, items_->Get(i));
    // The current line is marked apart from the selection, since with multiple selection it can be
    // a line that is not selected.
    if (focused && i == itemIndex_) c.DrawFocusRect(ir);
  }
}

KQ_IMPLEMENT_CLASS(TListBox, [](TClassBuilder<TListBox>& c) {
  PublishStandard(c, {"Align"});
  c.Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle, TypeInfoBorderStyle());
  PublishStandard(c, {"Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled"});
  c.Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect);
  PublishStandard(c, {"Font"});
  c.Property("ImeName", &TCustomListBox::ImeName, &TCustomListBox::SetImeName);
  c.Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
  c.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
  c.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
  c.Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted);
  c.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle);
  PublishStandard(c, {"TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver",
                      "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
})
TListBox::~TListBox() = default;

} // namespace kq
