#pragma once
// TKqGroupButton: one button of a TKqRadioGroup, made by the group for a
// line of its Items; owned and parented by the group.
#include "controls/KqRadioButton.h"

namespace kqr {

class TKqRadioGroup;

class TKqGroupButton : public TKqRadioButton {
  KQ_CLASS(TKqGroupButton, TKqRadioButton)
public:
  explicit TKqGroupButton(TKqRadioGroup* Group);
  ~TKqGroupButton() override;

  TKqRadioGroup* Group() const { return group_; }

protected:
  // Only while the group allows changes, and not again while one is being
  // handled; an error goes to the application's handler.
  void ButtonNotified(unsigned Code) override;
  // The group hears the keys too; a space or backspace does nothing while
  // the group allows no changes.
  void KeyDown(kq::Word& Key, kq::TShiftState Shift) override;
  void KeyPress(char& Key) override;

private:
  TKqRadioGroup* group_;
  bool inClick_ = false;
};

} // namespace kqr
