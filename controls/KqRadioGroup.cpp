/*
 * Keeps a list of radio buttons in step with the lines of Items and the chosen one in step with
 * itemIndex_. Changed items lead through ItemsChange to RefreshButtons, which adds or frees
 * buttons, and on to PlaceButtons. A click on a button comes back through GroupButtonClick, which
 * stores the index and fires the group's click. While a form description is being read, values are
 * just stored; Loaded then builds the buttons.
 */
#include "controls/KqRadioGroup.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqRadioGroup, [](TClassBuilder<TKqRadioGroup>& c) {
  PublishStandard(c, {"Align"});
  c.Property("Anchors", &TKqRadioGroup::Anchors, &TKqRadioGroup::SetAnchors);
  c.Property("BiDiMode", &TKqRadioGroup::BiDiMode, &TKqRadioGroup::SetBiDiMode);
  PublishStandard(c, {"Caption", "Color"});
  c.Property("Columns", &TKqRadioGroup::Columns, &TKqRadioGroup::SetColumns);
  PublishStandard(c, {"Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
  c.Property("ItemIndex", &TKqRadioGroup::ItemIndex, &TKqRadioGroup::SetItemIndex);
  c.Property("Items", &TKqRadioGroup::Items, &TKqRadioGroup::SetItems);
  c.Property("Constraints", &TKqRadioGroup::Constraints, &TKqRadioGroup::SetConstraints);
  c.Property("ParentBiDiMode", &TKqRadioGroup::ParentBiDiMode, &TKqRadioGroup::SetParentBiDiMode);
  PublishStandard(c, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                      "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver",
                      "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnStartDock", "OnStartDrag"});
})

TKqRadioGroup::TKqRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), items_(new TStringList()) {
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
  items_->OnChange = TNotifyEvent::Of<&TKqRadioGroup::ItemsChange>(this);
}

TKqRadioGroup::~TKqRadioGroup() {
  // Cut first, so that the dying list cannot call back into the group.
  items_->OnChange.Clear();
  // Each button leaves the list as it goes.
  while (!buttons_.empty()) buttons_.back()->Free();
}

void TKqRadioGroup::SetItemIndex(int v) {
  if (Reading()) {
    // The buttons may not exist yet, so the value cannot be checked against their number here;
    // RefreshButtons cuts it to the last item later.
    itemIndex_ = v;
    return;
  }
  const int count = ButtonCount();
  if (v < -1) v = -1;
  if (v > count - 1) v = count - 1;
  if (v == itemIndex_) return;
  if (itemIndex_ >= 0 && itemIndex_ < count) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
  // Stored before the button is checked: the click comes back with this same index, SetItemIndex
  // returns early, and the group's click fires once. An index of -1 checks nothing and so fires
  // nothing.
  itemIndex_ = v;
  // Checking the button clicks it: GroupButtonClick fires OnClick.
  if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
}

void TKqRadioGroup::SetColumns(int v) {
  if (v < 1) v = 1;
  if (v > 16) v = 16;
  if (v == columns_) return;
  columns_ = v;
  PlaceButtons();
  Invalidate();
}

void TKqRadioGroup::GroupButtonClick(TObject* Sender) {
  // Set while RefreshButtons restores the check, which is no choice of the user's and must not
  // fire OnClick.
  if (updating_) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), Sender);
  if (it != buttons_.end()) SetItemIndex(static_cast<int>(it - buttons_.begin()));
  Click();
}

void TKqRadioGroup::ItemsChange(TObject*) {
  if (Reading()) return;
  // Cutting three items to two moves index 2 to 1; an empty list gives -1.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  RefreshButtons();
}

void TKqRadioGroup::RefreshButtons() {
  const int count = items_->Count();
  while (ButtonCount() < count) Create<TKqGroupButton>(this);
  while (ButtonCount() > count) buttons_.back()->Free();
  for (int i = 0; i < count; ++i) buttons_[static_cast<size_t>(i)]->SetCaption(items_->Get(i));
  // Needed again for an index stored while reading, which has not been compared with the items.
  if (itemIndex_ >= count) itemIndex_ = count - 1;
  if (itemIndex_ >= 0) {
    updating_ = true;
    try {
      buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
    } catch (...) {
      // Left set, the flag would silence later clicks.
      updating_ = false;
      throw;
    }
    updating_ = false;
  }
  PlaceButtons();
  Invalidate();
}

void TKqRadioGroup::PlaceButtons() {
  if (buttons_.empty() || Reading()) return;
  const int textHeight = TextMetrics().TextExtent(*Font(), "0").cy;
  const int n = ButtonCount();
  // Rounded up: 5 buttons in 2 columns need 3 rows. The columns fill downwards, so button 3 stands
  // at the top of the second.
  const int rows = (n + columns_ - 1) / columns_;
  const int w = (Width() - 10) / columns_;
  const int inner = Height() - textHeight - 5;
  const int h = inner / rows;
  // Half of the pixels left over by the division go above the first row: an inner height of 83
  // over 3 rows gives rows of 27 and 1 extra pixel on top.
  const int top = textHeight + 1 + (inner % rows) / 2;
  for (int i = 0; i < n; ++i) {
    TKqGroupButton* b = buttons_[static_cast<size_t>(i)];
    b->SetBiDiMode(BiDiMode());
    int left = (i / rows) * w + 8;
    // Mirrored, so the first column stands at the right.
    if (UseRightToLeftAlignment()) left = ClientWidth() - left - w;
    b->SetBounds(left, (i % rows) * h + top, w, h);
    b->SetVisible(true);
  }
}

void TKqRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  RefreshButtons();
}

void TKqRadioGroup::WndProc(TMessage& Message) {
  TCustomGroupBox::WndProc(Message);
  switch (Message.Msg) {
    case WM_SIZE:
    case CM_FONTCHANGED: PlaceButtons(); break;
    case CM_ENABLEDCHANGED:
      // The buttons are windows of their own and have to be told.
      for (TKqGroupButton* b : buttons_) b->SetEnabled(Enabled());
      break;
    default: break;
  }
}

} // namespace kqr
