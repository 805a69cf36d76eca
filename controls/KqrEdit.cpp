/*
 * Keeps one caption label beside one edit. The edit calls Create once, then Place after it moves
 * and the Follow methods after its parent or state changes; changes of spacing, side or caption
 * place the label again by themselves. After Forget the label is null and the other methods leave
 * it alone.
 */
#include "controls/KqrEdit.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_ENUM_TYPE(TLabelPosition, "lpAbove", "lpBelow", "lpLeft", "lpRight")

void TEditLabelLink::Create(TWinControl* Edit) {
  label_ = new TLabel(Edit);
  label_->SetName("EditLabel");
  label_->SetCaption("");
  label_->SetFocusControl(Edit);
  // Has the edit notified when the label is freed; its Notification then calls Forget.
  label_->FreeNotification(Edit);
}

void TEditLabelLink::SetSpacing(TWinControl* Edit, int v) {
  if (v < 0) return;
  spacing_ = v;
  Place(Edit);
}

void TEditLabelLink::SetPosition(TWinControl* Edit, TLabelPosition v) {
  if (!label_) return;
  position_ = v;
  Place(Edit);
}

AnsiString TEditLabelLink::Caption() const { return label_ ? label_->Caption() : AnsiString(); }

void TEditLabelLink::SetCaption(TWinControl* Edit, const AnsiString& v) {
  if (!label_) return;
  label_->SetCaption(v);
  // A new caption can change the label's width, which moves its left edge under lpLeft.
  Place(Edit);
}

void TEditLabelLink::Place(const TWinControl* Edit) {
  if (!label_) return;
  const int l = Edit->Left(), t = Edit->Top(), w = Edit->Width(), h = Edit->Height();
  const int lw = label_->Width(), lh = label_->Height();
  int x = l, y = t;
  switch (position_) {
    case lpAbove: y = t - lh - spacing_; break;
    case lpBelow: y = t + h + spacing_; break;
    // At the sides the label is centred on the edit's height: edit at 100, 20 and 21 high, label
    // 40 by 13, spacing 4 gives x 56, y 24.
    case lpLeft:
      x = l - lw - spacing_;
      y = t + (h - lh) / 2;
      break;
    case lpRight:
      x = l + w + spacing_;
      y = t + (h - lh) / 2;
      break;
  }
  label_->SetBounds(x, y, lw, lh);
}

void TEditLabelLink::FollowParent(const TWinControl* Edit) {
  if (label_) label_->SetParent(Edit->Parent());
}

void TEditLabelLink::FollowEnabled(const TWinControl* Edit) {
  if (label_) label_->SetEnabled(Edit->Enabled());
}

void TEditLabelLink::FollowVisible(const TWinControl* Edit) {
  if (label_) label_->SetVisible(Edit->Visible());
}

void TEditLabelLink::Forget(const TComponent* Component) {
  if (Component && Component == label_) label_ = nullptr;
}

} // namespace kqr
