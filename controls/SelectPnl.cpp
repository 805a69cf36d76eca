/*
 * Lets the user enter a selection as a range, with a begin and a final edit, or as a list of
 * separate values. The two inner panels share one rectangle; the style and, under sp_UserChoice,
 * the type box decide which is in front. Size and font messages lead through ArrangeParts to the
 * layout of the current style. The parts' events are caught here and fired again as the panel's
 * own. On leaving, OrderRangeEnds may exchange the two ends before OnExit fires. The constructor
 * must create the parts before it connects or arranges them.
 */
#include "controls/SelectPnl.h"

#include <algorithm>
#include <array>

#include "controls/SelectValues.h"
#include "platform/base/CodePage.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_ENUM_TYPE(TSelectStyle, "sp_Range", "sp_Discrete", "sp_UserChoice")
KQ_IMPLEMENT_ENUM_TYPE(TValueType, "vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask")
KQ_IMPLEMENT_ENUM_TYPE(TCheckDuplicate, "cd_None", "cd_CheckCase", "cd_CaseInsensitive")
KQ_IMPLEMENT_ENUM_TYPE(TDateType, "dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY", "dt_YYMMDD",
                       "dt_YYYMMDD")

KQ_IMPLEMENT_CLASS(TSelectPanel, [](TClassBuilder<TSelectPanel>& c) {
  using P = TSelectPanel;
  c.Property("Style", &P::Style, &P::SetStyle);
  // Ignored unless the style is already sp_UserChoice, so Style has to be set before it.
  c.Property("UserChoice", &P::UserChoice, &P::SetUserChoice);
  c.Property("ValueType", &P::ValueType, &P::SetValueType);
  c.Property("DateType", &P::DateType, &P::SetDateType);
  c.Property("DateSign", &P::DateSign, &P::SetDateSign);
  c.Property("AutoChangeDateSite", &P::AutoChangeDateSite, &P::SetAutoChangeDateSite);
  c.Property("UseDiscard", &P::UseDiscard, &P::SetUseDiscard);
  c.Property("Discard", &P::Discard, &P::SetDiscard);
  c.Property("EditMask", &P::EditMask, &P::SetEditMask);
  c.Property("HintWord", &P::HintWord, &P::SetHintWord);
  c.Property("BeginWords", &P::BeginWords, &P::SetBeginWords);
  c.Property("FinalWords", &P::FinalWords, &P::SetFinalWords);
  c.Property("ChildHints", &P::ChildHints, &P::SetChildHints);
  c.Property("CanOpenWin", &P::CanOpenWin, &P::SetCanOpenWin);
  c.Property("GlyphIndex", &P::GlyphIndex, &P::SetGlyphIndex);
  c.Property("UseVertical", &P::UseVertical, &P::SetUseVertical);
  c.Property("OtherWidth", &P::OtherWidth, &P::SetOtherWidth);
  c.Property("OtherHeight", &P::OtherHeight, &P::SetOtherHeight);
  c.Property("Items", &P::Items, &P::SetItems);
  c.Property("Columns", &P::Columns, &P::SetColumns);
  c.Property("ColumnCaptions", &P::ColumnCaptions, &P::SetColumnCaptions);
  c.Property("ColumnsAutoSize", &P::ColumnsAutoSize, &P::SetColumnsAutoSize);
  c.Property("ShowColumnHeader", &P::ShowColumnHeader, &P::SetShowColumnHeader);
  c.Property("HideSelection", &P::HideSelection, &P::SetHideSelection);
  c.Property("SortListBox", &P::SortListBox, &P::SetSortListBox);
  // A value other than cd_None also switches SortListBox on.
  c.Property("CheckDuplicate", &P::CheckDuplicate, &P::SetCheckDuplicate);
  c.Property("OnOpenWinClick", &P::OnOpenWinClick);
  c.Property("OnClearClick", &P::OnClearClick);
  c.Property("OnDeleteClick", &P::OnDeleteClick);
  c.Property("OnTypeClick", &P::OnTypeClick);
  c.Property("OnStyleChanging", &P::OnStyleChanging);
  c.Property("OnStyleChange", &P::OnStyleChange);
  c.Property("OnExit", &P::OnExit);
  c.Property("OnItemSelect", &P::OnItemSelect);
  c.Property("OnItemChange", &P::OnItemChange);
  c.Property("OnItemChanging", &P::OnItemChanging);
  c.Property("OnKeyDown", &P::OnKeyDown);
  c.Property("OnKeyUp", &P::OnKeyUp);
  c.Property("OnKeyPress", &P::OnKeyPress);
})

namespace {

// Reduced to -1, 0 or 1, which ListCompare can turn round by negating.
int CompareNoCase(const AnsiString& a, const AnsiString& b) {
  const int c = AnsiUpperCase(a).compare(AnsiUpperCase(b));
  return (c > 0) - (c < 0);
}

// Column k of a row: the caption, then the sub-items.
AnsiString ColumnText(const TListItem* row, int k) {
  if (k == 0) return row->Caption();
  // Column 3 reads sub-item 2. A row with too few sub-items yields an empty text, which compares
  // below a filled one.
  return k - 1 < row->SubItems()->Count() ? row->SubItems()->Get(k - 1) : AnsiString();
}

} // namespace

// ---- construction ----------------------------------------------------------------

TSelectPanel::TSelectPanel(TComponent* AOwner)
    : TGroupBox(AOwner), beginWords_(new TStringList()), finalWords_(new TStringList()),
      childHints_(new TStringList()), columnCaptions_(new TStringList()) {
  hintWord_ = GB("区间选择");
  // Two equal lines: the first is the wording for edits side by side, the second for stacked
  // edits.
  for (int i = 0; i < 2; ++i) {
    beginWords_->Add(GB("起"));
    finalWords_->Add(GB("止"));
  }
  // The order has to match the parts array in ApplyChildHints.
  for (const char* hint : {"用户自定输入方式", "区间选择-起始信息", "区间选择-起始信息开窗", "区间选择-截止信息",
                           "区间选择-截止信息开窗", "多选-己选择的信息", "多选-信息开窗", "多选-删除一笔信息",
                           "多选-删除己选信息"})
    childHints_->Add(GB(hint));
  // Runs before ConnectEvents, so the first captions and states set here reach no handler.
  CreateParts();
  ConnectEvents();
  // Connected only now: a panel whose hints are never changed shows none.
  childHints_->OnChange = TNotifyEvent::Of<&TSelectPanel::ApplyChildHints>(this);
  beginWords_->OnChange = TNotifyEvent::Of<&TSelectPanel::WordsChanged>(this);
  finalWords_->OnChange = TNotifyEvent::Of<&TSelectPanel::WordsChanged>(this);
  // The first size arranges the parts.
  SetBounds(Left(), Top(), 353, 45);
}

TSelectPanel::~TSelectPanel() {
  // The lists outlive this body as members; cut off here, they cannot call back into a panel being
  // destroyed.
  childHints_->OnChange.Clear();
  beginWords_->OnChange.Clear();
  finalWords_->OnChange.Clear();
}

void TSelectPanel::CreateParts() {
  chkType = Create<TZelCheckBox>(this);
  chkType->SetParent(this);
  chkType->SetBounds(16, 17, chkType->Width(), chkType->Height());
  chkType->SetCaption(hintWord_);
  chkType->SetParentFont(true);
  // The type box and the range edits leave ShowHint to follow the panel
  // (setting it would cut them loose), so their hints show wherever the
  // panel's would.
  chkType->SetChecked(Designing());

  auto makeInner = [this] {
    TPanel* p = Create<TPanel>(this);
    p->SetParent(this);
    p->SetAlign(alNone);
    p->SetBevelInner(bvNone);
    p->SetBevelOuter(bvNone);
    p->SetCaption(" ");
    return p;
  };
  auto makeLabel = [this](TWinControl* parent, const AnsiString& caption) {
    TLabel* l = Create<TLabel>(this);
    l->SetParent(parent);
    l->SetAutoSize(true);
    l->SetParentFont(true);
    l->SetCaption(caption);
    return l;
  };
  auto makeEdit = [this](TWinControl* parent, int height) {
    TZelMaskEdit* e = Create<TZelMaskEdit>(this);
    e->SetParent(parent);
    e->SetHeight(height);
    e->SetParentFont(true);
    e->SetEditMask("");
    e->SetText("");
    return e;
  };
  // The sizes set here are read back by the arranging methods, which keep them and move the
  // buttons.
  auto makeButton = [this](TGSpeedButton* b, TWinControl* parent, int glyph, int images) {
    b->SetParent(parent);
    b->SetFlat(true);
    b->SetGlyphIndex(glyph);
    b->SetHeight(23);
    b->SetWidth(23);
    b->SetNumGlyphs(images);
    b->SetParentFont(true);
    b->SetShowHint(true);
  };
  auto makeLookup = [&](TWinControl* parent, bool autoAlign) {
    TF2Button* b = Create<TF2Button>(this);
    b->SetAutoAlign(autoAlign);
    makeButton(b, parent, glyphIndex_, 1);
    return b;
  };

  pnlRange = makeInner();
  // Starts with the stacked wording; the arranging methods put in the line that fits the layout.
  lblBegin = makeLabel(pnlRange, Line(beginWords_.get(), 1));
  edBegin = makeEdit(pnlRange, 24);
  btnBegin = makeLookup(pnlRange, true);
  lblFinal = makeLabel(pnlRange, Line(finalWords_.get(), 1));
  edFinal = makeEdit(pnlRange, edBegin->Height());
  btnFinal = makeLookup(pnlRange, true);

  pnlList = makeInner();
  btnList = makeLookup(pnlList, false);
  btnDelete = Create<TGSpeedButton>(this);
  makeButton(btnDelete, pnlList, 47, 1);
  btnClear = Create<TGSpeedButton>(this);
  makeButton(btnClear, pnlList, 4, 2);
  // Created last: ArrangeParts takes a null ListBox to mean that the parts are not complete.
  ListBox = Create<TZelListView>(this);
  ListBox->SetParent(pnlList);
  ListBox->SetHeight(pnlList->Height());
  ListBox->SetCursor(crHandPoint);
  ListBox->SetMultiSelect(true);
  ListBox->SetRowSelect(true);
  ListBox->SetShowColumnHeaders(false);
  ListBox->SetSortType(stNone);
  // Columns show in report view alone.
  ListBox->SetViewStyle(vsReport);
  ListBox->SetReadOnly(true);
  ListBox->SetHideSelection(false);
  ListBox->SetParentFont(true);
  ListBox->SetShowHint(true);
}

// Connects the parts in groups: the edits and the list get clicks, mouse, drag and keys, the inner
// panels and labels the same without keys, and the buttons a click handler of their own plus the
// mouse. The type box has its own click handler too, since its click changes the layout.
void TSelectPanel::ConnectEvents() {
  using P = TSelectPanel;
  auto mouse = [this](TControl* c) {
    c->OnMouseDown = TMouseEvent::Of<&P::ChildMouseDown>(this);
    c->OnMouseUp = TMouseEvent::Of<&P::ChildMouseUp>(this);
    c->OnMouseMove = TMouseMoveEvent::Of<&P::ChildMouseMove>(this);
  };
  auto drag = [this](TControl* c) {
    c->OnDragDrop = TDragDropEvent::Of<&P::ChildDragDrop>(this);
    c->OnDragOver = TDragOverEvent::Of<&P::ChildDragOver>(this);
    c->OnEndDrag = TEndDragEvent::Of<&P::ChildEndDrag>(this);
    c->OnStartDrag = TStartDragEvent::Of<&P::ChildStartDrag>(this);
    c->OnEndDock = TEndDragEvent::Of<&P::ChildEndDock>(this);
    c->OnStartDock = TStartDragEvent::Of<&P::ChildStartDock>(this);
  };
  auto keys = [this](TWinControl* c) {
    c->OnKeyDown = TKeyEvent::Of<&P::ChildKeyDown>(this);
    c->OnKeyUp = TKeyEvent::Of<&P::ChildKeyUp>(this);
    c->OnKeyPress = TKeyPressEvent::Of<&P::ChildKeyPress>(this);
  };
  auto clicks = [this](TControl* c) {
    c->OnClick = TNotifyEvent::Of<&P::ChildClick>(this);
    c->OnDblClick = TNotifyEvent::Of<&P::ChildDblClick>(this);
  };

  chkType->OnClick = TNotifyEvent::Of<&P::TypeClick>(this);
  chkType->OnDblClick = TNotifyEvent::Of<&P::ChildDblClick>(this);
  mouse(chkType);
  drag(chkType);
  keys(chkType);
  for (TWinControl* c : std::initializer_list<TWinControl*>{edBegin, edFinal, ListBox}) {
    clicks(c);
    mouse(c);
    drag(c);
    keys(c);
  }
  for (TControl* c : std::initializer_list<TControl*>{pnlRange, pnlList, lblBegin, lblFinal}) {
    clicks(c);
    mouse(c);
    drag(c);
  }
  // One handler serves the three lookup buttons and tells them apart by Sender.
  for (TF2Button* b : {btnBegin, btnFinal, btnList}) {
    b->OnClick = TNotifyEvent::Of<&P::OpenLookup>(this);
    mouse(b);
  }
  btnDelete->OnClick = TNotifyEvent::Of<&P::DeleteClick>(this);
  mouse(btnDelete);
  btnClear->OnClick = TNotifyEvent::Of<&P::ClearClick>(this);
  mouse(btnClear);

  ListBox->OnColumnClick = TLVColumnClickEvent::Of<&P::ListColumnClick>(this);
  // Called by the list's sort for pairs of rows; it reads the column and direction that
  // ListColumnClick sets.
  ListBox->OnCompare = TLVCompareEvent::Of<&P::ListCompare>(this);
  ListBox->OnSelectItem = TLVSelectItemEvent::Of<&P::ListSelectItem>(this);
  ListBox->OnChange = TLVChangeEvent::Of<&P::ListChange>(this);
  ListBox->OnChanging = TLVChangingEvent::Of<&P::ListChanging>(this);
}

// ---- style and size --------------------------------------------------------------

bool TSelectPanel::IsRangeMode() const {
  // Under sp_UserChoice a checked type box means the range and an unchecked one the list.
  return style_ == sp_Range || (style_ == sp_UserChoice && chkType->Checked());
}

void TSelectPanel::SetStyle(TSelectStyle v) {
  TSelectStyle newStyle = v;
  bool accept = true;
  // The handler can refuse the change through accept; nothing has been touched by then.
  if (!Designing()) OnStyleChanging(this, style_, newStyle, accept);
  if (!accept) return;
  // This may arrange the parts by the old style_, as may the resize below, so the switch further
  // down arranges them once more for the new style.
  ShowParts(newStyle);
  // The size changes when the range style is entered or left. Going from sp_Discrete to
  // sp_UserChoice keeps it, and so does a vertical range, which already uses the other size.
  if (style_ != newStyle && (style_ == sp_Range || newStyle == sp_Range) && !useVertical_ && !IsLoading())
    SwapSize();
  switch (newStyle) {
    case sp_Range: LayoutRange(); break;
    case sp_Discrete: LayoutDiscrete(); break;
    case sp_UserChoice: LayoutUserChoice(); break;
  }
  if (!Designing()) OnStyleChange(this, style_, newStyle);
  // Stored last: OnStyleChange still reads the old style.
  style_ = newStyle;
}

void TSelectPanel::ShowParts(TSelectStyle s) {
  // In the designer this method leaves the visibility as it is.
  if (Designing()) return;
  chkType->SetVisible(s == sp_UserChoice);
  // The box counts only while it shows, which the line above has just decided.
  const bool range = s == sp_Range || (chkType->Visible() && chkType->Checked());
  pnlRange->SetVisible(range);
  pnlList->SetVisible(!range);
  if (!ComponentState().Empty()) ReArrange();
}

void TSelectPanel::SwapSize() {
  // While the parent is being read, the size comes from the form description and must not be
  // exchanged.
  if (Parent() && Parent()->HasState(csReading)) return;
  const int w = Width(), h = Height();
  const int ow = otherWidth_, oh = otherHeight_;
  // The size being left becomes the other size, so a second swap restores it: 353 by 45 with other
  // size 200 by 120 turns into 200 by 120 and remembers 353 by 45.
  otherWidth_ = w;
  otherHeight_ = h;
  SetBounds(Left(), Top(), ow, oh);
}

void TSelectPanel::SetUseVertical(bool v) {
  // Orientation is a matter of the plain range style; in the other styles the call does nothing.
  if (v == useVertical_ || style_ != sp_Range) return;
  useVertical_ = v;
  if (!IsLoading()) SwapSize();
  ArrangeParts();
}

void TSelectPanel::TypeClick(TObject*) {
  if (style_ != sp_UserChoice) return;
  // Stored first, because PlaceUserChoiceParts reads it to choose the front panel.
  userChoice_ = chkType->Checked();
  PlaceUserChoiceParts();
  ShowParts(style_);
  if (!Designing()) OnTypeClick(this);
}

void TSelectPanel::SetUserChoice(bool v) {
  if (style_ != sp_UserChoice) return;
  chkType->SetChecked(v);
  // Called directly so that the parts fall in line even if the box already had this value.
  TypeClick(chkType);
}

// ---- arrangement -----------------------------------------------------------------

AnsiString TSelectPanel::Line(const TStrings* words, int n) {
  // A missing line falls back to the last one, so a single line serves both layouts; an empty list
  // gives an empty text.
  if (words->Count() == 0) return AnsiString();
  return words->Get(std::min(n, words->Count() - 1));
}

void TSelectPanel::ReArrange() {
  if (HasState(csDestroying)) return;
  // The window has to exist before it is sent the size message, which WndProc answers with
  // ArrangeParts.
  HandleNeeded();
  Perform(WM_SIZE, 0, 0);
}

void TSelectPanel::WndProc(TMessage& Message) {
  TGroupBox::WndProc(Message);
  // After the inherited handling, so the parts are measured with the new size or font.
  if (Message.Msg == WM_SIZE || Message.Msg == CM_FONTCHANGED) ArrangeParts();
}

void TSelectPanel::ArrangeParts() {
  // Size messages can arrive before the parts exist or while they are being destroyed.
  if (!ListBox || HasState(csDestroying)) return;
  SizeTypeBox();
  switch (style_) {
    case sp_Range: LayoutRange(); break;
    case sp_Discrete: LayoutDiscrete(); break;
    case sp_UserChoice: LayoutUserChoice(); break;
  }
}

void TSelectPanel::SizeTypeBox() {
  const AnsiString text = chkType->Caption();
  TCanvas* k = chkType->Canvas();
  // A caption 60 wide and 13 high makes the box 84 by 15; the extra width leaves room beside the
  // text.
  chkType->SetBounds(chkType->Left(), chkType->Top(), k->TextWidth(text) + 24, k->TextHeight(text) + 2);
}

void TSelectPanel::LayoutRange() {
  chkType->SetVisible(false);
  PlaceRangePart();
  if (useVertical_)
    ArrangeRangeVertical();
  else
    ArrangeRangeHorizontal();
}

void TSelectPanel::LayoutDiscrete() {
  chkType->SetVisible(false);
  PlaceListPart();
  ArrangeListPart();
}

void TSelectPanel::LayoutUserChoice() {
  chkType->SetVisible(true);
  // Comes before the two Arrange calls, which work from the sizes of the inner panels.
  PlaceUserChoiceParts();
  // The user-choice style always stacks the range.
  ArrangeRangeVertical();
  ArrangeListPart();
}

void TSelectPanel::PlaceRangePart() {
  const int h = Canvas()->TextHeight(Caption());
  const int b = pnlRange->BevelWidth();
  chkType->SendToBack();
  pnlRange->BringToFront();
  pnlList->SendToBack();
  const int top = h + 3;
  // Keeps the height of the group box's caption free at the top: with a caption 13 high and bevel
  // 1, a panel of 353 by 45 gives the part left 2, top 16, 348 wide and 26 high.
  pnlRange->SetBounds(2, top, Width() - 2 - b - 2, Height() - top - b - 2);
  // The part behind gets the same rectangle, so both panels fill the same space.
  pnlList->SetBoundsRect(pnlRange->BoundsRect());
}

void TSelectPanel::PlaceListPart() {
  const int h = Canvas()->TextHeight(Caption());
  const int b = pnlList->BevelWidth();
  chkType->SendToBack();
  pnlList->BringToFront();
  pnlRange->SendToBack();
  const int top = h + 3;
  // The same sums as in PlaceRangePart, with the list in front.
  pnlList->SetBounds(2, top, Width() - 2 - b - 2, Height() - top - b - 2);
  pnlRange->SetBoundsRect(pnlList->BoundsRect());
}

void TSelectPanel::PlaceUserChoiceParts() {
  chkType->BringToFront();
  // The type box stands just below the group box's caption: a caption 13 high puts it at 14.
  chkType->SetBounds(16, Canvas()->TextHeight(Caption()) + 1, chkType->Width(), chkType->Height());
  TPanel* front = userChoice_ ? pnlRange : pnlList;
  TPanel* back = userChoice_ ? pnlList : pnlRange;
  front->BringToFront();
  back->SendToBack();
  // The front part begins below the type box: text height 13, box at 14 and 2 spare pixels give
  // 29.
  const int top = chkType->Canvas()->TextHeight(chkType->Caption()) + chkType->Top() + 2;
  front->SetBounds(2, top, Width() - 2 - 2, Height() - top - 2);
  back->SetBoundsRect(front->BoundsRect());
}

void TSelectPanel::ArrangeRangeVertical() {
  const int pw = pnlRange->Width(), ph = pnlRange->Height();
  // Set before measuring, since the label sizes itself to its caption and the edit starts where it
  // ends.
  lblBegin->SetCaption(Line(beginWords_.get(), 1));
  // The height left by the two edits is split into three gaps: 100 high with edits of 24 gives
  // gaps of 17, so the rows stand at 17 and 58.
  const int a = (ph - edBegin->Height() - edFinal->Height()) / 3;
  lblBegin->SetBounds(2, a, lblBegin->Width(), lblBegin->Height());
  const int editLeft = lblBegin->Left() + lblBegin->Width() + 2;
  int editWidth = pw - lblBegin->Left() - lblBegin->Width() - 2;
  // In a part 200 wide with a label of 20, the edit starts at 24 and is 176 wide; a lookup button
  // of 23 cuts that to 151 and stands at 176.
  if (canOpenWin_) editWidth -= btnBegin->Width() + 2;
  edBegin->SetBounds(editLeft, lblBegin->Top(), editWidth, edBegin->Height());
  if (canOpenWin_)
    btnBegin->SetBounds(edBegin->Left() + edBegin->Width() + 1, lblBegin->Top(), btnBegin->Width(), btnBegin->Height());
  lblFinal->SetCaption(Line(finalWords_.get(), 1));
  lblFinal->SetBounds(lblBegin->Left(), lblBegin->Top() + a + edBegin->Height(), lblFinal->Width(), lblFinal->Height());
  // Takes the left edge and width of the first edit so the two line up, whatever the width of the
  // second label.
  edFinal->SetBounds(edBegin->Left(), lblFinal->Top(), edBegin->Width(), edFinal->Height());
  if (canOpenWin_) btnFinal->SetBounds(btnBegin->Left(), lblFinal->Top(), btnFinal->Width(), btnFinal->Height());
}

void TSelectPanel::ArrangeRangeHorizontal() {
  const int pw = pnlRange->Width(), ph = pnlRange->Height();
  lblBegin->SetCaption(Line(beginWords_.get(), 0));
  // Centred by the edit's height; the label's top then serves as the top of the whole row.
  lblBegin->SetBounds(2, (ph - edBegin->Height()) / 2, lblBegin->Width(), lblBegin->Height());
  const int top = lblBegin->Top();
  // lblFinal is measured with its caption of before.
  int rest = pw - lblBegin->Left() - lblBegin->Width() - 2 - lblFinal->Width() - 2;
  if (canOpenWin_) rest -= btnBegin->Width() + 2 + btnFinal->Width() + 2;
  // The two edits share what labels, buttons and gaps leave. With 348 pixels, labels of 20 and
  // buttons of 23, rest is 302 - 50 = 252, and the edits are 125 wide.
  edBegin->SetBounds(lblBegin->Left() + lblBegin->Width() + 1, top, rest / 2 - 1, edBegin->Height());
  if (canOpenWin_) btnBegin->SetBounds(edBegin->Left() + edBegin->Width() + 2, top, btnBegin->Width(), btnBegin->Height());
  lblFinal->SetCaption(Line(finalWords_.get(), 0));
  // The second label follows the first button or, without lookup buttons, the first edit.
  const int finalLeft =
      canOpenWin_ ? btnBegin->Left() + btnBegin->Width() + 2 : edBegin->Left() + edBegin->Width() + 4;
  lblFinal->SetBounds(finalLeft, top, lblFinal->Width(), lblFinal->Height());
  edFinal->SetBounds(lblFinal->Left() + lblFinal->Width() + 2, top, edBegin->Width(), edFinal->Height());
  if (canOpenWin_) btnFinal->SetBounds(edFinal->Left() + edFinal->Width() + 2, top, btnFinal->Width(), btnFinal->Height());
}

void TSelectPanel::ArrangeListPart() {
  const int lw = pnlList->Width(), lh = pnlList->Height();
  // Leaves a strip for the buttons at the right: with 200 pixels, the list at left 0 and buttons
  // of 23, the list is 174 wide and the buttons stand at 176.
  ListBox->SetBounds(ListBox->Left(), 0, lw - ListBox->Left() - 2 - btnList->Width() - 1, lh);
  btnList->SetBounds(ListBox->Width() + 2, ListBox->Top(), btnList->Width(), btnList->Height());
  // The three buttons stand one under the other without a gap, using the sizes they already have.
  btnDelete->SetBounds(btnList->Left(), btnList->Top() + btnList->Height(), btnDelete->Width(), btnDelete->Height());
  btnClear->SetBounds(btnList->Left(), btnDelete->Top() + btnDelete->Height(), btnClear->Width(), btnClear->Height());
}

// ---- settings --------------------------------------------------------------------

void TSelectPanel::SetEditMask(const AnsiString& v) {
  editMask_ = v;
  const AnsiString text = edBegin->Text();
  edBegin->SetSuppress(true);
  try {
    // Emptied so that the next reading shows what the new mask leaves in an edit without input.
    edBegin->SetText("");
    edBegin->SetEditMask(v);
    edFinal->SetEditMask(v);
    // The range checks use this text to recognise an end that was not filled in.
    blankText_ = edBegin->Text();
    edBegin->SetText(text);
  } catch (...) {
    // The flag is lifted on this path as well, and the error goes on to the caller.
    edBegin->SetSuppress(false);
    throw;
  }
  edBegin->SetSuppress(false);
}

void TSelectPanel::SetHintWord(const AnsiString& v) {
  chkType->SetCaption(v);
  // The box is sized from its caption and would otherwise cut off a longer one.
  SizeTypeBox();
  hintWord_ = v;
}

void TSelectPanel::SetWords(TStrings* stored, TLabel* label, TStrings* v) {
  // Copied before the stored list is cleared, because v may be that very list. Lines after the
  // second are dropped.
  std::vector<AnsiString> lines;
  if (v)
    for (int i = 0; i < v->Count() && i < 2; ++i) lines.push_back(v->Get(i));
  stored->BeginUpdate();
  stored->Clear();
  for (const AnsiString& line : lines) stored->Add(line);
  stored->EndUpdate();
  // An empty list clears the stored words but leaves the label's present caption and the layout.
  if (lines.empty()) return;
  if (lines.size() == 1)
    label->SetCaption(lines[0]);
  else
    label->SetCaption(style_ == sp_UserChoice ? lines[1] : lines[0]);
  ReArrange();
}

void TSelectPanel::WordsChanged(TObject* Sender) {
  // Serves lists edited in place: the parts are arranged once both lines are there, not halfway
  // through filling. SetWords arranges a single line itself.
  if (auto* words = dynamic_cast<TStrings*>(Sender); words && words->Count() >= 2) ReArrange();
}

void TSelectPanel::SetChildHints(TStrings* v) {
  if (v) childHints_->Assign(v);
}

void TSelectPanel::ApplyChildHints(TObject*) {
  // Position i takes line i of the hints. With fewer lines the remaining parts keep their hints,
  // and lines after the ninth are ignored.
  const std::array<TControl*, 9> parts{chkType, edBegin, btnBegin, edFinal, btnFinal,
                                       ListBox, btnList, btnDelete, btnClear};
  for (int i = 0; i < childHints_->Count() && i < 9; ++i) parts[static_cast<size_t>(i)]->SetHint(childHints_->Get(i));
}

void TSelectPanel::SetCanOpenWin(bool v) {
  if (v == canOpenWin_) return;
  canOpenWin_ = v;
  for (TF2Button* b : {btnList, btnBegin, btnFinal}) b->SetVisible(v);
  // The range layout reserves room for the buttons only while canOpenWin_ is set, so the edits
  // grow or shrink.
  ReArrange();
}

void TSelectPanel::SetGlyphIndex(int v) {
  if (v == glyphIndex_) return;
  try {
    btnBegin->SetGlyphIndex(v);
    // The other two take the index the first button reports after the change, not v itself.
    btnFinal->SetGlyphIndex(btnBegin->GlyphIndex());
    btnList->SetGlyphIndex(btnBegin->GlyphIndex());
    // Stored after the three buttons have taken it; on an error the old value stays, and the same
    // v can be tried again.
    glyphIndex_ = v;
  } catch (...) {
    // An error does not reach the caller. The three buttons fall back to glyph 0 together instead
    // of showing different pictures.
    for (TF2Button* b : {btnBegin, btnFinal, btnList}) {
      try {
        b->SetGlyphIndex(0);
      } catch (...) {
        // Glyph 0 loads nothing; the button simply keeps what it has.
      }
    }
  }
}

TStrings* TSelectPanel::ColumnCaptions() const {
  // Rebuilt from the columns on each call, so the list is a snapshot: edits to it reach the
  // columns only through SetColumnCaptions.
  columnCaptions_->Clear();
  for (int i = 0; i < Columns()->Count(); ++i) columnCaptions_->Add(Columns()->Items(i)->Caption());
  return columnCaptions_.get();
}

void TSelectPanel::SetColumnCaptions(TStrings* v) {
  std::vector<AnsiString> lines;
  if (v)
    for (int i = 0; i < v->Count(); ++i) lines.push_back(v->Get(i));
  // The columns are replaced as a whole, along with their widths and other settings.
  Columns()->Clear();
  for (const AnsiString& line : lines) {
    TListColumn* c = Columns()->Add();
    c->SetCaption(line);
    // -1 asks the list view to size the column by its contents.
    c->SetWidth(-1);
  }
}

void TSelectPanel::SetSortListBox(bool v) {
  sortListBox_ = v;
  ListBox->SetSortType(v ? stText : stNone);
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate v) {
  // Duplicates are looked for among neighbours, so equal captions have to be sorted together
  // first. Going back to cd_None leaves sorting on.
  if (v != cd_None) SetSortListBox(true);
  checkDuplicate_ = v;
  // While the range is in use the rows are left alone.
  if (!IsRangeMode()) RemoveDuplicateRows();
}

void TSelectPanel::RemoveDuplicateRows() {
  if (checkDuplicate_ == cd_None) return;
  TListItems* rows = ListBox->Items();
  // From the end up, so a deletion does not shift rows still to be visited. The first row of a run
  // stays: A, a, B without regard to case becomes A, B. Captions alone are compared, so rows
  // differing just in sub-items count as duplicates.
  for (int i = rows->Count() - 1; i >= 1; --i) {
    const AnsiString& a = rows->Item(i)->Caption();
    const AnsiString& b = rows->Item(i - 1)->Caption();
    const bool same = checkDuplicate_ == cd_CheckCase ? a == b : AnsiUpperCase(a) == AnsiUpperCase(b);
    if (same) rows->Delete(i);
  }
}

// ---- focus and enabling ----------------------------------------------------------

void TSelectPanel::SetFocus() {
  TGroupBox::SetFocus();
  // In list mode the focus passes on to the list, where the keys are wanted.
  if (!IsRangeMode()) ListBox->SetFocus();
}

void TSelectPanel::SetEnabled(bool v) {
  TGroupBox::SetEnabled(v);
  childrenEnabled_ = v;
  // Uses childrenEnabled_, so the member has to be set before this call.
  EnableChildren(this);
}

void TSelectPanel::EnableChildren(TWinControl* container) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    c->SetEnabled(childrenEnabled_);
    // Goes down into the inner panels, whose edits, labels and buttons are not direct children of
    // the group box.
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->ControlCount() > 0) EnableChildren(w);
  }
}

// ---- the range ends ---------------------------------------------------------------

void TSelectPanel::DoExit() { OrderRangeEnds(); }

bool TSelectPanel::MayExchange(const AnsiString& s, const AnsiString& e) const {
  // An end that was not filled in has no place in an order, so the pair stays as entered.
  if (s == blankText_ || e == blankText_) return false;
  // With the discard word "*", the range "Z" to "*" stays, though "Z" sorts after "*".
  return !useDiscard_ || (Trim(s) != discard_ && Trim(e) != discard_);
}

void TSelectPanel::OrderRangeEnds() {
  const AnsiString& mask = edBegin->EditMask();
  // Under a mask that begins with "!" the blanks are kept; otherwise both ends lose theirs before
  // being compared.
  if (mask.empty() || mask[0] != '!') {
    edBegin->SetText(Trim(edBegin->Text()));
    edFinal->SetText(Trim(edFinal->Text()));
  }
  const AnsiString s = edBegin->Text();
  const AnsiString e = edFinal->Text();
  // With one end empty there is nothing to order, but OnExit below still fires.
  if (!s.empty() && !e.empty()) {
    bool exchange = false;
    switch (valueType_) {
      case vt_String:
      // Compared character by character: "9" to "10" is exchanged here because "9" sorts after
      // "1", while vt_Number leaves it.
      case vt_Time: exchange = MayExchange(s, e) && s > e; break;
      // A text that is no whole number counts as 0 in the comparison. Blank and discard texts are
      // not looked at here.
      case vt_Number: exchange = StrToIntDef(s, 0) > StrToIntDef(e, 0); break;
      case vt_Date:
        // Dates are put in order only when AutoChangeDateSite asks for it. OrderDates makes its
        // own exchange, so the flag stays false on that path.
        if (autoChangeDateSite_ && MayExchange(s, e)) {
          if (dateType_ == dt_NoneCare)
            exchange = s > e;
          else
            OrderDates(s, e);
        }
        break;
      // The texts stay as the user typed them; only their values decide.
      case vt_Float: exchange = CompareDecimalTexts(s, e) > 0; break;
      case vt_OtherMask: break;
    }
    if (exchange) {
      edBegin->SetText(e);
      edFinal->SetText(s);
    }
  }
  // Fired last, so the handler reads the ends in their final order.
  OnExit(this);
}

void TSelectPanel::OrderDates(const AnsiString& s, const AnsiString& e) {
  // With this setting one invalid date is enough to leave both ends as they are.
  if (orderValidDatesOnly_ && !(IsValidDateText(s, dateType_, dateSign_, blankText_) &&
                                IsValidDateText(e, dateType_, dateSign_, blankText_)))
    return;
  // The values are compared, not the texts: under dt_DDMMYYYY, 31/01/2024 to 01/02/2024 stays,
  // though the first text sorts after the second.
  if (DateTextValue(s, dateType_, dateSign_, blankText_) > DateTextValue(e, dateType_, dateSign_, blankText_)) {
    edBegin->SetText(e);
    edFinal->SetText(s);
  }
}

// ---- the parts' handlers -------------------------------------------------------------

void TSelectPanel::OpenLookup(TObject* Sender) {
  if (Designing()) return;
  // Each range button serves its own edit; another sender means the list.
  TWinControl* served = Sender == btnBegin ? static_cast<TWinControl*>(edBegin)
                        : Sender == btnFinal ? static_cast<TWinControl*>(edFinal)
                                             : static_cast<TWinControl*>(ListBox);
  // The served control takes the focus before the form is asked to open its window.
  if (served->CanFocus()) served->SetFocus();
  SendLookupRequest(this, served);
  // Runs after the form has dealt with the request, and also when no form was found, since the
  // result is not looked at.
  OnOpenWinClick(this, served);
}

void TSelectPanel::DeleteClick(TObject*) {
  bool accept = true;
  // The handler can refuse the deletion through accept.
  if (!Designing()) OnDeleteClick(btnDelete, accept);
  if (!accept) return;
  TListItems* rows = ListBox->Items();
  // The index moves on only past a row that stays, because a deletion brings the next row to the
  // same index.
  for (int i = 0; i < rows->Count();) {
    if (rows->Item(i)->Selected())
      rows->Delete(i);
    else
      ++i;
  }
}

void TSelectPanel::ClearClick(TObject*) {
  ListBox->ClearRows();
  if (ListBox->CanFocus()) ListBox->SetFocus();
  // The handler runs when the rows are already gone; unlike a deletion, clearing cannot be
  // refused.
  if (!Designing()) OnClearClick(btnClear);
}

TObject* TSelectPanel::ForwardSender(TObject* Sender) const {
  // The edits and the list appear under their own name in forwarded events; the other parts appear
  // as the panel.
  if (Sender == ListBox || Sender == edBegin || Sender == edFinal) return Sender;
  return const_cast<TSelectPanel*>(this);
}

TPoint TSelectPanel::ToPanel(TObject* Sender, int X, int Y) const {
  auto* c = dynamic_cast<TControl*>(Sender);
  if (!c) return Point(X, Y);
  // Goes through screen coordinates, which works at whatever depth the part is nested: point 5, 5
  // of a button at 300, 1 in an inner panel at 2, 16 becomes 307, 22.
  return ScreenToClient(c->ClientToScreen(Point(X, Y)));
}

void TSelectPanel::ChildClick(TObject* Sender) { OnClick(ForwardSender(Sender)); }
void TSelectPanel::ChildDblClick(TObject* Sender) { OnDblClick(ForwardSender(Sender)); }

void TSelectPanel::ChildMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!OnMouseDown) return;
  // A part that reports itself keeps its own coordinates; they are converted just when the panel
  // takes its place as sender.
  if (ForwardSender(Sender) == Sender) {
    OnMouseDown(Sender, Button, Shift, X, Y);
    return;
  }
  const TPoint p = ToPanel(Sender, X, Y);
  OnMouseDown(this, Button, Shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!OnMouseUp) return;
  if (ForwardSender(Sender) == Sender) {
    OnMouseUp(Sender, Button, Shift, X, Y);
    return;
  }
  const TPoint p = ToPanel(Sender, X, Y);
  OnMouseUp(this, Button, Shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  if (!OnMouseMove) return;
  // The same rule as for the buttons: sender and coordinates have to belong together.
  if (ForwardSender(Sender) == Sender) {
    OnMouseMove(Sender, Shift, X, Y);
    return;
  }
  const TPoint p = ToPanel(Sender, X, Y);
  OnMouseMove(this, Shift, p.X, p.Y);
}

void TSelectPanel::ChildDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  if (!OnDragDrop) return;
  // Drag events name the panel even for the edits and the list, so the point is converted in each
  // case.
  const TPoint p = ToPanel(Sender, X, Y);
  OnDragDrop(this, Source, p.X, p.Y);
}

void TSelectPanel::ChildDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (!OnDragOver) return;
  const TPoint p = ToPanel(Sender, X, Y);
  // Accept is handed through, so the panel's handler decides for the part under the mouse.
  OnDragOver(this, Source, p.X, p.Y, State, Accept);
}

void TSelectPanel::ChildEndDrag(TObject* Sender, TObject* Target, int X, int Y) {
  if (!OnEndDrag) return;
  const TPoint p = ToPanel(Sender, X, Y);
  OnEndDrag(this, Target, p.X, p.Y);
}

void TSelectPanel::ChildEndDock(TObject* Sender, TObject* Target, int X, int Y) {
  if (!OnEndDock) return;
  const TPoint p = ToPanel(Sender, X, Y);
  OnEndDock(this, Target, p.X, p.Y);
}

// The panel is named as the sender, and the handler may supply the drag object.
void TSelectPanel::ChildStartDrag(TObject*, TDragObject*& DragObject) { OnStartDrag(this, DragObject); }
void TSelectPanel::ChildStartDock(TObject*, TDragObject*& DragObject) { OnStartDock(this, DragObject); }

// Key events keep the part as sender, the type box included. Key goes through by reference, so the
// handler can change or swallow it.
void TSelectPanel::ChildKeyDown(TObject* Sender, Word& Key, TShiftState Shift) { OnKeyDown(Sender, Key, Shift); }
void TSelectPanel::ChildKeyUp(TObject* Sender, Word& Key, TShiftState Shift) { OnKeyUp(Sender, Key, Shift); }
void TSelectPanel::ChildKeyPress(TObject* Sender, char& Key) { OnKeyPress(Sender, Key); }

void TSelectPanel::ListSelectItem(TObject*, TListItem* Item, bool Selected) {
  // Index -1 stands for a call without a row.
  OnItemSelect(ListBox, Item, Item ? Item->Index() : -1, Selected);
}

void TSelectPanel::ListChange(TObject* Sender, TListItem* Item, TItemChange Change) {
  OnItemChange(Sender, Item, Change);
}

void TSelectPanel::ListChanging(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange) {
  OnItemChanging(Sender, Item, Change, AllowChange);
}

void TSelectPanel::ListColumnClick(TObject*, TListColumn* Column) {
  const int index = Column ? Column->Index() : 0;
  // A second click on the same column turns the order round; a different column starts ascending.
  // A missing column counts as the first.
  if (index == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = index;
    sortAscending_ = true;
  }
  ListBox->AlphaSort();
}

void TSelectPanel::ListCompare(TObject*, TListItem* Item1, TListItem* Item2, int, int& Compare) {
  int r = CompareNoCase(ColumnText(Item1, sortColumn_), ColumnText(Item2, sortColumn_));
  // A tie in the sort column is settled by the other columns from left to right.
  if (r == 0) {
    // A row may hold more sub-items than there are columns; the 1 added is for its caption. So 2
    // columns and a row with 3 sub-items compare 4 texts.
    const int columns = std::max({Columns()->Count(), Item1->SubItems()->Count() + 1, Item2->SubItems()->Count() + 1});
    for (int k = 0; k < columns && r == 0; ++k)
      if (k != sortColumn_) r = CompareNoCase(ColumnText(Item1, k), ColumnText(Item2, k));
  }
  // The direction applies to the tie-breaking columns as well, so a descending order is the exact
  // reverse of the ascending one.
  Compare = sortAscending_ ? r : -r;
}

} // namespace kqr
