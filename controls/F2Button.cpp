/*
 * Ties a glyph button to an input control, places it at the control's right edge and turns a click
 * into a lookup request for that control. The control is not owned, so the two are linked by a
 * free notification that has to be withdrawn whenever the link changes.
 */
#include "controls/F2Button.h"

#include "platform/base/CodePage.h"
#include "platform/vcl/Dialogs.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TF2Button, [](TClassBuilder<TF2Button>& c) {
  c.Property("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign);
  c.Property("F2Control", &TF2Button::F2Control, &TF2Button::SetF2Control);
  c.Property("Gap", &TF2Button::Gap, &TF2Button::SetGap);
})

TF2Button::TF2Button(TComponent* AOwner) : TGSpeedButton(AOwner) {
  SetGlyphIndex(8);
  SetFlat(true);
}

// Withdraws the notification, so the control does not keep a reference to a destroyed button.
TF2Button::~TF2Button() { SetF2Control(nullptr); }

void TF2Button::SetAutoAlign(bool v) {
  autoAlign_ = v;
  PlaceBeside();
}

void TF2Button::SetGap(std::uint8_t v) {
  if (gap_ == v) return;
  gap_ = v;
  PlaceBeside();
}

void TF2Button::SetF2Control(TWinControl* v) {
  if (v && Parent()) {
    // Only the components the parent owns are looked at (on a form: the
    // buttons placed directly on it).
    for (int i = 0; i < Parent()->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TF2Button*>(Parent()->Components(i));
      if (!other || other->F2Control() != v) continue;
      if (other != this) MessageDlg(GB("不能同时有两个 F2Button 指到同一个 Edit."), mtError, TMsgDlgButtons{mbOK});
      return;
    }
  }
  if (f2Control_ != v) {
    // The old control is released before the new one is registered; only the current control may
    // notify this button.
    if (f2Control_) f2Control_->RemoveFreeNotification(this);
    f2Control_ = v;
    if (v) v->FreeNotification(this);
  }
  if (v) PlaceBeside();
}

void TF2Button::PlaceBeside() {
  if (!f2Control_ || !autoAlign_) return;
  const int h = f2Control_->Height();
  // The control's height serves as both width and height: a control at left 10, 100 wide and 21
  // high, with gap 2, puts a 21 by 21 button at left 112.
  SetBounds(f2Control_->Left() + f2Control_->Width() + gap_, f2Control_->Top(), h, h);
}

void TF2Button::Click() {
  TGSpeedButton::Click();
  // Tested after the inherited click, since its handler may have disabled or detached the control.
  if (!f2Control_ || !f2Control_->Enabled()) return;
  if (f2Control_->CanFocus()) f2Control_->SetFocus();
  // Focus is checked again because the attempt may not have succeeded; without it no request is
  // sent.
  if (f2Control_->Focused()) SendLookupRequest(f2Control_, f2Control_);
}

void TF2Button::Notification(TComponent* AComponent, TOperation Operation) {
  TGSpeedButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == f2Control_) f2Control_ = nullptr;
}

} // namespace kqr
