#pragma once
// TBitCheckBox: the check box of the options forms. It draws one picture
// per state beside its caption, toggles on a click, the space bar and its
// accelerator, and can be set from code without any event (the forms rely
// on that when they restore values).
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TBitCheckBox : public kq::TCustomControl {
  KQ_CLASS(TBitCheckBox, kq::TCustomControl)
public:
  explicit TBitCheckBox(kq::TComponent* AOwner);
  ~TBitCheckBox() override;

  kq::TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(kq::TLeftRight v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  // Set from code: only a repaint, no event.
  kq::TCheckBoxState State() const { return state_; }
  void SetState(kq::TCheckBoxState v);
  bool Checked() const { return state_ == kq::cbChecked; }
  void SetChecked(bool v) { SetState(v ? kq::cbChecked : kq::cbUnchecked); }

  // The pictures: a given bitmap is copied, none reloads the built-in one
  // of the state. A strip whose width is a multiple of its height sets the
  // image count of the state.
  kq::TBitmap* CheckedGlyph() const { return checkedGlyph_.get(); }
  void SetCheckedGlyph(kq::TBitmap* v);
  kq::TBitmap* UncheckedGlyph() const { return uncheckedGlyph_.get(); }
  void SetUncheckedGlyph(kq::TBitmap* v);
  kq::TBitmap* GrayedGlyph() const { return grayedGlyph_.get(); }
  void SetGrayedGlyph(kq::TBitmap* v);
  // 1 or 2 (clamped): the second image is shown while disabled.
  int CheckedNumGlyphs() const { return checkedNum_; }
  void SetCheckedNumGlyphs(int v);
  int UncheckedNumGlyphs() const { return uncheckedNum_; }
  void SetUncheckedNumGlyphs(int v);
  int GrayedNumGlyphs() const { return grayedNum_; }
  void SetGrayedNumGlyphs(int v);

  // Unchecked -> grayed (AllowGrayed) or checked; checked -> unchecked;
  // grayed -> checked. No event.
  virtual void Toggle();
  // Toggle, then OnClick, then the focus.
  void Click() override;
  void WndProc(kq::TMessage& Message) override;

protected:
  void Paint() override;
  void KeyPress(char& Key) override;
  void DoEnter() override;
  void DoExit() override;

private:
  void SetGlyph(kq::TOwned<kq::TBitmap>& glyph, kq::TBitmap* v, const char* resource, int& count);
  void SetCount(int& count, int v);

  kq::TOwned<kq::TBitmap> checkedGlyph_;
  kq::TOwned<kq::TBitmap> uncheckedGlyph_;
  kq::TOwned<kq::TBitmap> grayedGlyph_;
  kq::TLeftRight alignment_ = kq::taRightJustify;
  kq::TCheckBoxState state_ = kq::cbUnchecked;
  bool allowGrayed_ = false;
  int checkedNum_ = 1;
  int grayedNum_ = 1;
  int uncheckedNum_ = 1;
};

// The built-in pictures "CHECKED", "UNCHECKED" and "GRAYED" (19 x 14, the
// box at the left on an olive background, the transparent colour); false
// for another name, and then the bitmap is as it was.
bool LoadCheckBoxImage(kq::TBitmap& bitmap, const char* name);

} // namespace kqr
