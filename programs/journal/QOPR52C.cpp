// The library main block of QOPR52C and its load and unload hooks: the
// libraries' inits in dependency order, then the form class the controller
// creates: the journal options form.
#include <cstdio>

#include "controls/ControlsLib.h"
#include "framework/DLLRPCtrller.h"
#include "framework/Framework.h"
#include "programs/journal/Qopr52.h"
#include "runtime/lang/LanguageController.h"

namespace {

bool started = false;

__attribute__((constructor)) void LoadHook() {
  kqr::InitLanguageController();
  // The plug-in does not run without its glyph library: without it no
  // controller class is set, and GetController tells the host so.
  try {
    kqr::InitControls();
  } catch (const kq::Exception& e) {
    std::fprintf(stderr, "QOPR52C: %s\n", e.Message().c_str());
    return;
  }
  kqr::InitFramework();
  kqr::frmBaseGeneClass = kqr::TfrmQopr52::StaticClass();
  started = true;
}

__attribute__((destructor)) void UnloadHook() {
  if (started) {
    kqr::FiniFramework();
    kqr::FiniControls();
  }
  kqr::FiniLanguageController();
}

} // namespace
