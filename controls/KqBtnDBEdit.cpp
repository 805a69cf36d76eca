/*
 * Adds a button to the labelled data-aware edit, as a separate control standing beside the edit on
 * the same parent. The base class calls the PlaceParts and PartsFollow hooks when the edit moves,
 * changes parent or changes state; the overrides here let it deal with the label first and then do
 * the same for the button. A click goes to OnDialog or, failing that, as a lookup request to the
 * form. button_ turns null when the button is removed, so the later uses test it first.
 */
#include "controls/KqBtnDBEdit.h"

#include "controls/LookupMsg.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqBtnDBEdit, [](TClassBuilder<TKqBtnDBEdit>& c) {
  c.Property("ButtonHint", &TKqBtnDBEdit::ButtonHint, &TKqBtnDBEdit::SetButtonHint, TypeInfoString());
  c.Property("ButtonSpacing", &TKqBtnDBEdit::ButtonSpacing, &TKqBtnDBEdit::SetButtonSpacing);
  c.Property("GlyphIndex", &TKqBtnDBEdit::GlyphIndex, &TKqBtnDBEdit::SetGlyphIndex);
  c.Property("OnDialog", &TKqBtnDBEdit::OnDialog);
})

TKqBtnDBEdit::TKqBtnDBEdit(TComponent* AOwner) : TKqDBEdit(AOwner) {
  button_ = Create<TGSpeedButton>(this);
  button_->SetName("F2Button");
  button_->SetFlat(true);
  button_->SetGlyphIndex(glyphIndex_);
  button_->OnClick = TNotifyEvent::Of<&TKqBtnDBEdit::DialogButtonClick>(this);
  button_->FreeNotification(this);
  PlaceButton();
}

TKqBtnDBEdit::~TKqBtnDBEdit() = default;

void TKqBtnDBEdit::SetButtonSpacing(int v) {
  buttonSpacing_ = v;
  PlaceButton();
}

void TKqBtnDBEdit::SetGlyphIndex(int v) {
  // Without a button the index is not stored either, and GlyphIndex() keeps its old value.
  if (!button_) return;
  button_->SetGlyphIndex(v);
  glyphIndex_ = v;
}

AnsiString TKqBtnDBEdit::ButtonHint() const { return button_ ? button_->Hint() : AnsiString(); }

void TKqBtnDBEdit::SetButtonHint(const AnsiString& v) {
  if (button_) button_->SetHint(v);
}

void TKqBtnDBEdit::PlaceButton() {
  if (!button_) return;
  // The button is a square as high as the edit: an edit at left 10, 100 wide and 21 high with
  // spacing 2 gives a 21 by 21 button at x 112.
  button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TKqBtnDBEdit::PlaceParts() {
  TKqDBEdit::PlaceParts();
  PlaceButton();
}

void TKqBtnDBEdit::PartsFollowParent() {
  TKqDBEdit::PartsFollowParent();
  if (button_) button_->SetParent(Parent());
}

void TKqBtnDBEdit::PartsFollowEnabled() {
  TKqDBEdit::PartsFollowEnabled();
  if (button_) button_->SetEnabled(Enabled());
}

void TKqBtnDBEdit::PartsFollowVisible() {
  TKqDBEdit::PartsFollowVisible();
  if (button_) button_->SetVisible(Visible());
}

void TKqBtnDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TKqDBEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == button_) button_ = nullptr;
}

void TKqBtnDBEdit::DialogButtonClick(TObject*) {
  if (OnDialog) {
    OnDialog(this);
    return;
  }
  if (CanFocus()) SetFocus();
  // Focus may have been refused above; the request goes out only if the edit really holds it.
  if (Focused()) SendLookupRequest(this, this);
}

} // namespace kqr
