// The library main block of QOPR52C and its load and unload hooks: the
// libraries' inits in dependency order, then the form class the controller
// creates. Until the journal options form joins it, the class is the
// framework's own options form.
#include "controls/ControlsLib.h"
#include "framework/BaseGene.h"
#include "framework/DLLRPCtrller.h"
#include "framework/Framework.h"
#include "platform/base/Module.h"
#include "runtime/lang/LanguageController.h"

namespace {

bool started = false;

void Load() {
  kqr::InitLanguageController();
  kqr::InitControls();
  kqr::InitFramework();
  kqr::frmBaseGeneClass = kqr::TfrmBaseGene::StaticClass();
}

void Unload() {
  if (started) {
    kqr::FiniFramework();
    kqr::FiniControls();
  }
  kqr::FiniLanguageController();
}

// A failed init is reported and sets no classes: GetController then tells
// the host so.
__attribute__((constructor)) void LoadHook() { started = kq::RunModuleHook(&Load); }

__attribute__((destructor)) void UnloadHook() { kq::RunModuleHook(&Unload); }

} // namespace
