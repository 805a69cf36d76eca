/*
 * Makes a radio button work as a member of its group: it enters itself in the group's list, sends
 * its clicks and keys there and lets the group refuse changes. The list order is the item order.
 */
#include "controls/KqGroupButton.h"

#include <algorithm>

#include "controls/KqRadioGroup.h"
#include "platform/vcl/Forms.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TKqGroupButton)

TKqGroupButton::TKqGroupButton(TKqRadioGroup* Group) : TKqRadioButton(Group), group_(Group) {
  // Hidden until the group's PlaceButtons gives it bounds and shows it.
  SetVisible(false);
  SetEnabled(Group->Enabled());
  SetParentShowHint(false);
  OnClick = TNotifyEvent::Of<&TKqRadioGroup::GroupButtonClick>(Group);
  Group->buttons_.push_back(this);
  SetParent(Group);
}

TKqGroupButton::~TKqGroupButton() {
  // The group's destructor and RefreshButtons loop until the list shrinks, which happens here.
  std::erase(group_->buttons_, this);
}

void TKqGroupButton::ButtonNotified(unsigned Code) {
  if (inClick_ || !group_->ChangesAllowed()) return;
  inClick_ = true;
  try {
    TKqRadioButton::ButtonNotified(Code);
  } catch (...) {
    // Reset on the error path too, or the button would ignore later clicks.
    inClick_ = false;
    Application()->HandleCurrentException(this);
    return;
  }
  inClick_ = false;
}

void TKqGroupButton::KeyDown(Word& Key, TShiftState Shift) {
  TKqRadioButton::KeyDown(Key, Shift);
  group_->ButtonKeyDown(Key, Shift);
}

void TKqGroupButton::KeyPress(char& Key) {
  TKqRadioButton::KeyPress(Key);
  group_->ButtonKeyPress(Key);
  // A zero key counts as handled, so the key goes no further.
  if ((Key == '\b' || Key == ' ') && !group_->ChangesAllowed()) Key = 0;
}

} // namespace kqr
