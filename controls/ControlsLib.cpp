/*
 * Switches the controls library on and off for a plug-in: startup binds the glyph procedures and
 * then registers the control classes, and shutdown undoes both in the opposite order.
 */
#include "controls/ControlsLib.h"

#include "controls/GlyphLib.h"
#include "controls/SelectPnl.h"

namespace kqr {

namespace {
// An address of this library: the classes it registered are filed under
// its module.
const int kModuleMark = 0;
} // namespace

void InitControls() {
  // Bound before any class is registered: without the binding the highest glyph number is 0, and a
  // button given a positive number would lose its picture.
  BindGlyphLibrary();
  kq::RegisterClasses({
      TSelectPanel::StaticClass(),
      TZelListView::StaticClass(),
      TZelMaskEdit::StaticClass(),
      TZelCheckBox::StaticClass(),
      TBitCheckBox::StaticClass(),
      TGSpeedButton::StaticClass(),
      TF2Button::StaticClass(),
      TKqRadioButton::StaticClass(),
      TKqRadioGroup::StaticClass(),
      TExtPageControl::StaticClass(),
      TKqSpinEdit::StaticClass(),
      TDBLabel::StaticClass(),
  });
#if KQ_GEN >= 9
  kq::RegisterClasses({
      TKqEdit::StaticClass(),
      TKqDBEdit::StaticClass(),
      TKqBtnDBEdit::StaticClass(),
  });
#endif
}

void FiniControls() {
  // The mark's address tells which module's classes to remove, so no second class list is needed
  // here.
  kq::UnRegisterModuleClasses(&kModuleMark);
  UnbindGlyphLibrary();
}

} // namespace kqr
