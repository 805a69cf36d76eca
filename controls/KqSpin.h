#pragma once
// TKqSpinEdit: the numeric spin edit of the schedule page. A sign typed
// behind the digits is taken out of the text again, and a blank text
// fires no OnChange.
#include "platform/vcl/Spin.h"

namespace kqr {

class TKqSpinEdit : public kq::TSpinEdit {
  KQ_CLASS(TKqSpinEdit, kq::TSpinEdit)
public:
  explicit TKqSpinEdit(kq::TComponent* AOwner);
  ~TKqSpinEdit() override;

protected:
  // Every change of the text. Cutting a sign off is itself a change, so
  // this runs again, nested, on the shorter text (and OnChange may fire
  // once a run).
  void Change() override;
};

} // namespace kqr
