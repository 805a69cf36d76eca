#pragma once
// TZelCheckBox: the selection panel's type check box, a TBitCheckBox.
#include "controls/BtChkBox.h"

namespace kqr {

class TZelCheckBox : public TBitCheckBox {
  KQ_CLASS(TZelCheckBox, TBitCheckBox)
public:
  explicit TZelCheckBox(kq::TComponent* AOwner);
  ~TZelCheckBox() override;
};

} // namespace kqr
