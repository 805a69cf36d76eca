#pragma once
// The message dialogs the runtime units show (ShowMessage, MessageDlg),
// through one named seam. By default they are the component model's
// dialogs, shown modally through its modal driver; tests install scripted
// answers. A member left empty shows nothing (MessageDlg then answers
// mrNone, as a dialog closed without a choice).
#include <functional>

#include "platform/base/Strings.h"
#include "platform/vcl/Dialogs.h"

namespace kqr {

using kq::AnsiString;
using kq::TMsgDlgBtn;
using kq::TMsgDlgButtons;
using kq::TMsgDlgType;
using enum kq::TMsgDlgType;
using enum kq::TMsgDlgBtn;

// Modal results, numbered as the platform numbers them.
namespace modal {
inline constexpr int mrNone = kq::mrNone;
inline constexpr int mrOk = kq::mrOk;
inline constexpr int mrCancel = kq::mrCancel;
inline constexpr int mrAbort = kq::mrAbort;
inline constexpr int mrRetry = kq::mrRetry;
inline constexpr int mrIgnore = kq::mrIgnore;
inline constexpr int mrYes = kq::mrYes;
inline constexpr int mrNo = kq::mrNo;
} // namespace modal

struct RuntimeDialogs {
  // A plain message with an OK button; returns when it is closed.
  std::function<void(const AnsiString& text)> showMessage;
  // A message dialog of the type with the buttons; answers the modal result.
  std::function<int(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons)> messageDlg;
};

// The component model's ShowMessage and MessageDlg.
RuntimeDialogs ModelDialogs();

// The one dialog seam of this copy of the runtime (ModelDialogs at start).
RuntimeDialogs& runtimeDialogs();

// Replaces the dialogs for the lifetime of the object (hosts, tests).
class ScopedRuntimeDialogs {
public:
  explicit ScopedRuntimeDialogs(RuntimeDialogs replacement);
  ~ScopedRuntimeDialogs();
  ScopedRuntimeDialogs(const ScopedRuntimeDialogs&) = delete;
  ScopedRuntimeDialogs& operator=(const ScopedRuntimeDialogs&) = delete;

private:
  RuntimeDialogs saved_;
};

void ShowMessage(const AnsiString& text);
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons);

} // namespace kqr
