/*
 * Ties a caption label to a plain edit: bounds, parent, enabling and visibility changes are
 * handled by the base first and then passed to the label link. The link holds the label pointer
 * and does the placing.
 */
#include "controls/KqEdit.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqEdit, [](TClassBuilder<TKqEdit>& c) {
  c.Property("Caption", &TKqEdit::Caption, &TKqEdit::SetCaption, TypeInfoString());
  c.Property("LabelPosition", &TKqEdit::LabelPosition, &TKqEdit::SetLabelPosition);
  c.Property("LabelSpacing", &TKqEdit::LabelSpacing, &TKqEdit::SetLabelSpacing);
})

TKqEdit::TKqEdit(TComponent* AOwner) : TEdit(AOwner) { link_.Create(this); }

TKqEdit::~TKqEdit() = default;

void TKqEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  link_.Place(this);
}

void TKqEdit::SetParent(TWinControl* AParent) {
  TEdit::SetParent(AParent);
  link_.FollowParent(this);
}

void TKqEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TEdit::Notification(AComponent, Operation);
  // Must run before the label's memory goes, or the next move of the edit would use a dead
  // pointer.
  if (Operation == opRemove) link_.Forget(AComponent);
}

void TKqEdit::WndProc(TMessage& Message) {
  TEdit::WndProc(Message);
  // The edit's state is already updated here, so the label copies the new value.
  if (Message.Msg == CM_ENABLEDCHANGED) link_.FollowEnabled(this);
  if (Message.Msg == CM_VISIBLECHANGED) link_.FollowVisible(this);
}

} // namespace kqr
