/*
 * Filters the masked edit's change notification: while suppress_ is set, the inherited Change is
 * skipped.
 */
#include "controls/ZelMaskEdit.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TZelMaskEdit)

TZelMaskEdit::TZelMaskEdit(kq::TComponent* AOwner) : TMaskEdit(AOwner) {}

TZelMaskEdit::~TZelMaskEdit() = default;

void TZelMaskEdit::Change() {
  if (!suppress_) TMaskEdit::Change();
}

} // namespace kqr
