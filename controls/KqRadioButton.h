#pragma once
// TKqRadioButton: the radio button of the schedule page. It is the
// platform's BUTTON window in radio style, with its caption painted over
// again at a left offset chosen from the font size (so the caption stays
// in the font colour, also while disabled).
#include "controls/ControlExtras.h"
#include "platform/vcl/StdCtrls.h"

namespace kqr {

class TKqRadioButton : public kq::TButtonControl, public TControlExtras {
  KQ_CLASS(TKqRadioButton, kq::TButtonControl)
public:
  explicit TKqRadioButton(kq::TComponent* AOwner);
  ~TKqRadioButton() override;

  kq::TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(kq::TLeftRight v);
  bool GetChecked() const override { return checked_; }
  // Checking unchecks the other TKqRadioButtons of the parent and clicks
  // (unless clicks are disabled); unchecking fires nothing.
  void SetChecked(bool v) override;

  void WndProc(kq::TMessage& Message) override;

  // Where the caption is painted from: the offset for a font of that
  // size in points.
  static int CaptionOffset(int fontSize);

protected:
  void CreateParams(kq::TCreateParams& Params) override;
  void CreateWnd() override;
  // A BN_CLICKED or BN_DOUBLECLICKED of the window.
  virtual void ButtonNotified(unsigned Code);

private:
  void PaintCaption(kq::TCanvas& Canvas);

  kq::TLeftRight alignment_ = kq::taRightJustify;
  bool checked_ = false;
};

} // namespace kqr
