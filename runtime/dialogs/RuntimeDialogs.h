#pragma once
// The message dialogs the runtime units show (ShowMessage, MessageDlg),
// through one named seam: a host or the component model installs the real
// dialogs, tests install scripted answers. Without an installed dialog
// nothing is shown and MessageDlg answers mrNone, as a dialog closed
// without a choice.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/base/Strings.h"

namespace kqr {

using kq::AnsiString;

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint8_t {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};

// A set of buttons, one bit per TMsgDlgBtn.
class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ = static_cast<std::uint16_t>(bits_ | (1u << b));
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & (1u << b)) != 0; }
  constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
  std::uint16_t bits_ = 0;
};

// Modal results, numbered as the platform numbers them.
namespace modal {
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
} // namespace modal

struct RuntimeDialogs {
  // A plain message with an OK button; returns when it is closed.
  std::function<void(const AnsiString& text)> showMessage;
  // A message dialog of the type with the buttons; answers the modal result.
  std::function<int(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons)> messageDlg;
};

// The one dialog seam of this copy of the runtime.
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
