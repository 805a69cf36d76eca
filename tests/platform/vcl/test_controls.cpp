// The test-only controls of TestControls.h.
#include "TestControls.h"

namespace kq::vcltest {

KQ_IMPLEMENT_ENUM_TYPE(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                       "csOwnerDrawVariable")

KQ_IMPLEMENT_CLASS(TTestEdit, [](TClassBuilder<TTestEdit>& c) {
  PublishStandard(c, {"Color", "Enabled", "Font", "ParentColor", "ParentFont", "PopupMenu", "ShowHint", "TabOrder",
                      "TabStop", "Text", "Visible"});
  c.Property("OnChange", &TTestEdit::OnChange);
  PublishStandard(c, {"OnClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
})

TTestEdit::TTestEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  // With ParentColor off, the window colour set next is the edit's own and does not follow the
  // parent.
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
}

// Tells the dialog key handling which keys the edit keeps for itself: characters and arrows in any
// case, and with wantReturns all keys, so that Return, Tab and Escape also reach it instead of
// acting on the form.
unsigned TTestEdit::DialogCode() const {
  return DLGC_WANTCHARS | DLGC_WANTARROWS | (wantReturns ? DLGC_WANTALLKEYS : 0u);
}

void TTestEdit::DefaultChar(char Key) {
  // Control characters such as Backspace (8) and Return (13) are dropped. The cast matters for
  // double-byte text: where char is signed, a byte like D6 would be -42, fail the comparison and
  // be lost.
  if (static_cast<unsigned char>(Key) >= ' ') SetText(Text() + Key);
}

void TTestEdit::TextChanged() {
  TWinControl::TextChanged();
  OnChange(this);
}

void TTestEdit::WndProc(TMessage& Message) {
  // This private message is counted and goes no further, so the count shows that it reached the
  // control without the inherited handling taking part.
  if (Message.Msg == WM_USER + 1) {
    ++userMessages;
    return;
  }
  TWinControl::WndProc(Message);
}

KQ_IMPLEMENT_CLASS(TTestPanel, [](TClassBuilder<TTestPanel>& c) {
  PublishStandard(c, {"Align", "Caption", "Color", "Enabled", "Font", "ParentColor", "ParentFont", "TabOrder",
                      "TabStop", "Visible", "OnEnter", "OnExit", "OnClick", "OnResize"});
})

TTestPanel::TTestPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  // Unlike the edit, the panel has csAcceptsControls, as it is meant to hold other controls.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
}

KQ_IMPLEMENT_CLASS(TTestGroupBox, [](TClassBuilder<TTestGroupBox>& c) {
  PublishStandard(c, {"Align", "Caption", "Color", "Enabled", "Font", "ParentColor", "ParentFont", "TabOrder",
                      "TabStop", "Visible", "OnEnter", "OnExit", "OnClick"});
})

TTestGroupBox::TTestGroupBox(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 105); }

KQ_IMPLEMENT_CLASS(TTestCombo, [](TClassBuilder<TTestCombo>& c) {
  PublishStandard(c, {"Color", "Enabled", "Font", "TabOrder", "TabStop", "Text", "Visible"});
  c.Property("Style", &TTestCombo::Style, &TTestCombo::SetStyle);
  c.Property("Items", &TTestCombo::Items, &TTestCombo::SetItems);
  c.Property("ItemIndex", &TTestCombo::ItemIndex, &TTestCombo::SetItemIndex);
  PublishStandard(c, {"OnEnter", "OnExit", "OnClick"});
})

TTestCombo::TTestCombo(TComponent* AOwner) : TWinControl(AOwner), items_(new TStringList()) {
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
}

KQ_IMPLEMENT_CLASS(TTestCheck, [](TClassBuilder<TTestCheck>& c) {
  PublishStandard(c, {"Caption"});
  c.Property("Checked", &TTestCheck::Checked, &TTestCheck::SetChecked);
  PublishStandard(c, {"Enabled", "Font", "TabOrder", "TabStop", "Visible", "OnClick", "OnEnter", "OnExit"});
})

TTestCheck::TTestCheck(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

// A real change acts as a click, also when it comes from code. The new state is stored before
// Click, so an OnClick handler reads the new value, and setting that same value again from the
// handler ends at the first line instead of recursing.
void TTestCheck::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  Click();
}

KQ_IMPLEMENT_CLASS(TTestSheet, [](TClassBuilder<TTestSheet>& c) {
  PublishStandard(c, {"Caption", "Font", "Visible", "OnEnter", "OnExit"});
})

TTestSheet::TTestSheet(TComponent* AOwner) : TWinControl(AOwner) { SetAlign(alClient); }

KQ_IMPLEMENT_CLASS(TTestPages, [](TClassBuilder<TTestPages>& c) {
  c.Property("ActivePage", &TTestPages::ActivePage, &TTestPages::SetActivePage);
  PublishStandard(c, {"Align", "Font", "TabOrder", "TabStop", "Visible", "OnEnter", "OnExit"});
})

TTestPages::TTestPages(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

// Moves the free notification from the old page to the new one, then shows the new page and hides
// the other sheets. Null is allowed and hides them all; children that are not sheets are left as
// they are.
void TTestPages::SetActivePage(TTestSheet* v) {
  if (active_) active_->RemoveFreeNotification(this);
  active_ = v;
  if (v) v->FreeNotification(this);
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* s = dynamic_cast<TTestSheet*>(Controls(i))) s->SetVisible(s == v);
}

void TTestPages::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Without this the pointer would outlive the page, and the next SetActivePage would call into a
  // destroyed object. No other page is chosen in its place.
  if (Operation == opRemove && AComponent == active_) active_ = nullptr;
}

KQ_IMPLEMENT_CLASS(TTestLabel, [](TClassBuilder<TTestLabel>& c) {
  PublishStandard(c, {"Caption", "Color", "Font", "ParentColor", "ParentFont", "Visible", "OnClick"});
  c.Property("FocusControl", &TTestLabel::FocusControl, &TTestLabel::SetFocusControl);
})

TTestLabel::TTestLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 13); }

// Asks to be told when the linked control is destroyed, and withdraws that request from the
// previous one. Notification relies on this to clear the pointer before the label's accelerator
// can use it.
void TTestLabel::SetFocusControl(TWinControl* v) {
  if (focus_) focus_->RemoveFreeNotification(this);
  focus_ = v;
  if (v) v->FreeNotification(this);
}

void TTestLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focus_) focus_ = nullptr;
}

void TTestLabel::WndProc(TMessage& Message) {
  // The label cannot take the focus itself, so its accelerator passes it on: with the caption
  // &Name, the key N focuses the linked control. A result of 1 reports the key as handled. Without
  // a match the result stays untouched, and in both cases the inherited procedure does not see the
  // message.
  if (Message.Msg == CM_DIALOGCHAR) {
    if (focus_ && IsAccel(static_cast<char>(Message.WParam), Caption()) && focus_->CanFocus()) {
      focus_->SetFocus();
      Message.Result = 1;
    }
    return;
  }
  TGraphicControl::WndProc(Message);
}

void TTestLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // The background is already filled; a clear brush lets the text be drawn over it without a box
  // of its own.
  c->Brush()->SetStyle(bsClear);
  c->DrawText(Caption(), r, DT_LEFT | DT_SINGLELINE);
}

KQ_IMPLEMENT_CLASS(TTestColumn, [](TClassBuilder<TTestColumn>& c) {
  c.Property("Caption", &TTestColumn::Caption, &TTestColumn::SetCaption, TypeInfoCaption());
  c.Property("Width", &TTestColumn::Width, &TTestColumn::SetWidth);
})

KQ_IMPLEMENT_CLASS(TTestList, [](TClassBuilder<TTestList>& c) {
  // The collection is made in the constructor together with a function that creates its items, so
  // new columns are TTestColumn objects.
  c.Property("Columns", &TTestList::Columns, &TTestList::SetColumns);
  PublishStandard(c, {"TabOrder", "TabStop"});
})

TTestList::TTestList(TComponent* AOwner)
    : TWinControl(AOwner), columns_(new TCollection([](TCollection* owner) { return new TTestColumn(owner); }, this)) {}

// TTestColumn is not in the list because the collection's own function creates it, with no lookup
// by class name.
void RegisterTestClasses() {
  // Registering again is harmless; another test may have emptied the
  // registry of this module.
  RegisterClasses({TTestEdit::StaticClass(), TTestPanel::StaticClass(), TTestGroupBox::StaticClass(),
                   TTestCombo::StaticClass(), TTestCheck::StaticClass(), TTestSheet::StaticClass(),
                   TTestPages::StaticClass(), TTestLabel::StaticClass(), TDialogButton::StaticClass(),
                   TPopupMenu::StaticClass(), TMenuItem::StaticClass(), TTestList::StaticClass()});
}

} // namespace kq::vcltest
