#pragma once
// TDBLabel: a label that attaches itself to a control (its FocusControl),
// stands beside it and can take its caption from the display label of the
// database field the control shows.
#include <cstdint>

#include "platform/vcl/StdCtrls.h"

namespace kqr {

enum TPos { psTop, psLeft, psRight, psBottom };
KQ_DECLARE_ENUM_TYPE(, TPos)

class TDBLabel : public kq::TLabel {
  KQ_CLASS(TDBLabel, kq::TLabel)
public:
  explicit TDBLabel(kq::TComponent* AOwner);
  ~TDBLabel() override;

  // Keep the label beside FocusControl.
  bool AutoAlign() const { return autoAlign_; }
  void SetAutoAlign(bool v);
  // Take the caption from FocusControl's field.
  bool AutoCaption() const { return autoCaption_; }
  void SetAutoCaption(bool v);
  std::uint8_t Gap() const { return gap_; }
  void SetGap(std::uint8_t v);
  TPos Pos() const { return pos_; }
  void SetPos(TPos v);
  // A second TDBLabel of the parent's components for the same control is
  // refused with a message; the label's own control again changes
  // nothing.
  void SetFocusControl(kq::TWinControl* v) override;

  // Beside FocusControl, clamped to the parent's top-left.
  void AlignToControl();
  // The display label of FocusControl's DataSource/DataField, when there
  // is one; any failure leaves the caption.
  void UpdateCaptionFromField();
  void UpdateLabel();

private:
  bool autoAlign_ = true;
  bool autoCaption_ = true;
  std::uint8_t gap_ = 4;
  TPos pos_ = psLeft;
};

} // namespace kqr
