/*
 * Pairs a combo box with a speed button that sits beside it as a sibling under the same parent.
 * Moves, reparenting and spacing changes run through PlaceButton, while visibility and enabling
 * are copied over in WndProc when the change messages arrive. The button may be destroyed before
 * the combo, so button_ can turn null and the methods that use it check for that.
 */
#include "platform/vcl/BtnDBCombo.h"

namespace kq {

KQ_IMPLEMENT_CLASS(TKqBtnDBCombo, [](TClassBuilder<TKqBtnDBCombo>& c) {
  c.Property("ButtonHint", &TKqBtnDBCombo::ButtonHint, &TKqBtnDBCombo::SetButtonHint);
  c.Property("ButtonSpacing", &TKqBtnDBCombo::ButtonSpacing, &TKqBtnDBCombo::SetButtonSpacing);
  c.Property("OnButtonClick", &TKqBtnDBCombo::OnButtonClick);
})

TKqBtnDBCombo::TKqBtnDBCombo(TComponent* AOwner) : TwwDBComboBox(AOwner) {
  button_ = new TSpeedButton(this);
  button_->SetName("Button");
  button_->OnClick = TNotifyEvent::Of<&TKqBtnDBCombo::ButtonClicked>(this);
  // Asks for the removal notice that lets Notification clear button_.
  button_->FreeNotification(this);
  PlaceButton();
}

TKqBtnDBCombo::~TKqBtnDBCombo() = default;

void TKqBtnDBCombo::ButtonClicked(TObject*) { OnButtonClick(this); }

const AnsiString& TKqBtnDBCombo::ButtonHint() const {
  // Static because the method returns a reference, which must outlive the call.
  static const AnsiString none;
  return button_ ? button_->Hint() : none;
}

void TKqBtnDBCombo::SetButtonHint(const AnsiString& v) {
  if (button_) button_->SetHint(v);
}

void TKqBtnDBCombo::SetButtonSpacing(int v) {
  buttonSpacing_ = v;
  PlaceButton();
}

void TKqBtnDBCombo::PlaceButton() {
  if (!button_) return;
  // A square as high as the combo: Left 10, Width 100 and spacing 1 put it at x 111.
  button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TKqBtnDBCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TwwDBComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceButton();
}

void TKqBtnDBCombo::SetParent(TWinControl* AParent) {
  TwwDBComboBox::SetParent(AParent);
  if (button_) button_->SetParent(AParent);
  PlaceButton();
}

void TKqBtnDBCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TwwDBComboBox::Notification(AComponent, Operation);
  // Without this, a button freed first would leave a dangling pointer that passes the null checks.
  if (Operation == opRemove && AComponent == button_) button_ = nullptr;
}

void TKqBtnDBCombo::WndProc(TMessage& Message) {
  TwwDBComboBox::WndProc(Message);
  if (!button_) return;
  if (Message.Msg == CM_VISIBLECHANGED) button_->SetVisible(Visible());
  if (Message.Msg == CM_ENABLEDCHANGED) button_->SetEnabled(Enabled());
}

} // namespace kq
