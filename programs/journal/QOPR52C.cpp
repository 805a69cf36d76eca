// The library main block of QOPR52C and its load and unload hooks: the
// libraries' inits in dependency order, then the form class the controller
// creates: the journal options form.
#include "controls/ControlsLib.h"
#include "framework/DLLRPCtrller.h"
#include "framework/Framework.h"
#include "platform/base/Module.h"
#include "programs/journal/Qopr52.h"
#include "runtime/lang/LanguageController.h"

namespace {

bool started = false;

void Load() {
  kqr::InitLanguageController();
  kqr::InitControls();
  kqr::InitFramework();
  kqr::frmBaseGeneClass = kqr::TfrmQopr52::StaticClass();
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
