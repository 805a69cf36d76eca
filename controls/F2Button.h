#pragma once
// TF2Button: a glyph button bound to an input control; a click does what
// F2 does in that control: it asks the control's form for the lookup
// window (the lookup request, controls/LookupMsg.h).
#include "controls/GSpdBtn.h"
#include "controls/LookupMsg.h"

namespace kqr {

class TF2Button : public TGSpeedButton {
  KQ_CLASS(TF2Button, TGSpeedButton)
public:
  explicit TF2Button(kq::TComponent* AOwner);
  ~TF2Button() override;

  // Keep the button square and right of F2Control.
  bool AutoAlign() const { return autoAlign_; }
  void SetAutoAlign(bool v);
  // The control the button serves (not owned). A second button of the
  // parent's components serving the same control is refused with a
  // message; giving the button its own control again changes nothing.
  kq::TWinControl* F2Control() const { return f2Control_; }
  void SetF2Control(kq::TWinControl* v);
  // Pixels between the control's right edge and the button.
  std::uint8_t Gap() const { return gap_; }
  void SetGap(std::uint8_t v);

  // Beside F2Control at its height (with AutoAlign).
  void PlaceBeside();
  // OnClick, then the focus to F2Control and the lookup request.
  void Click() override;
  void Notification(kq::TComponent* AComponent, kq::TOperation Operation) override;

private:
  bool autoAlign_ = true;
  kq::TWinControl* f2Control_ = nullptr;
  std::uint8_t gap_ = 2;
};

} // namespace kqr
