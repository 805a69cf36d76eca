/*
 * Sends the runtime's messages through one replaceable pair of functions, held in a static object
 * that is filled on first use.
 */
#include "runtime/dialogs/RuntimeDialogs.h"

#include <utility>

namespace kqr {

RuntimeDialogs ModelDialogs() {
  return {[](const AnsiString& text) { kq::ShowMessage(text); },
          [](const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
            return kq::MessageDlg(text, type, buttons);
          }};
}

RuntimeDialogs& runtimeDialogs() {
  static RuntimeDialogs dialogs = ModelDialogs();
  return dialogs;
}

// The exchange keeps the previous pair for the destructor to put back, so nested replacements must
// end in reverse order of their creation.
ScopedRuntimeDialogs::ScopedRuntimeDialogs(RuntimeDialogs replacement)
    : saved_(std::exchange(runtimeDialogs(), std::move(replacement))) {}

ScopedRuntimeDialogs::~ScopedRuntimeDialogs() { runtimeDialogs() = std::move(saved_); }

void ShowMessage(const AnsiString& text) {
  if (const auto& show = runtimeDialogs().showMessage) show(text);
}

int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  // An empty function is skipped, not called, since calling it would throw.
  if (const auto& dlg = runtimeDialogs().messageDlg) return dlg(text, type, buttons);
  return modal::mrNone;
}

} // namespace kqr
