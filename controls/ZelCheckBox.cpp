/*
 * Supplies registration, constructor and destructor for a check box that behaves as TBitCheckBox.
 */
#include "controls/ZelCheckBox.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TZelCheckBox)

TZelCheckBox::TZelCheckBox(kq::TComponent* AOwner) : TBitCheckBox(AOwner) {}

TZelCheckBox::~TZelCheckBox() = default;

} // namespace kqr
