/*
 * Ties a caption label to a data-aware edit by passing the edit's own changes on to its label
 * link. The overrides run the inherited behaviour first, so the label is placed from the new
 * bounds, parent or state. They then call virtual hooks, through which a descendant can move
 * further parts along.
 */
#include "controls/KqDBEdit.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqDBEdit, [](TClassBuilder<TKqDBEdit>& c) {
  c.Property("Caption", &TKqDBEdit::Caption, &TKqDBEdit::SetCaption, TypeInfoString());
  c.Property("DataField", &TKqDBEdit::DataField, &TKqDBEdit::SetDataField);
  c.Property("LabelPosition", &TKqDBEdit::LabelPosition, &TKqDBEdit::SetLabelPosition);
  c.Property("LabelSpacing", &TKqDBEdit::LabelSpacing, &TKqDBEdit::SetLabelSpacing);
})

TKqDBEdit::TKqDBEdit(TComponent* AOwner) : TDBEdit(AOwner) { link_.Create(this); }

TKqDBEdit::~TKqDBEdit() = default;

void TKqDBEdit::SetDataField(const AnsiString& v) {
  TDBEdit::SetDataField(v);
  // With no field behind the name the caption stays as it was.
  if (HasState(csDesigning) && Field() && EditLabel()) SetCaption(Field()->DisplayLabel());
}

void TKqDBEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TDBEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceParts();
}

void TKqDBEdit::SetParent(TWinControl* AParent) {
  TDBEdit::SetParent(AParent);
  PartsFollowParent();
}

void TKqDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TDBEdit::Notification(AComponent, Operation);
  // Drops the pointer to a label that is being removed; the link's methods then skip the label.
  if (Operation == opRemove) link_.Forget(AComponent);
}

void TKqDBEdit::WndProc(TMessage& Message) {
  TDBEdit::WndProc(Message);
  if (Message.Msg == CM_ENABLEDCHANGED) PartsFollowEnabled();
  if (Message.Msg == CM_VISIBLECHANGED) PartsFollowVisible();
}

} // namespace kqr
