#include "controls/ControlsLib.h"

#include "controls/GlyphLib.h"
#include "platform/vcl/Classes.h"

namespace kqr {

namespace {
// Any address of this library's code: the classes it registered are filed
// under its module.
const int kModuleMark = 0;
} // namespace

void InitControls() {
  BindGlyphLibrary();
}

void FiniControls() {
  kq::UnRegisterModuleClasses(&kModuleMark);
  UnbindGlyphLibrary();
}

} // namespace kqr
