#pragma once
// The modal driver of a batch run: every modal form, dialog and popup menu
// gets the next answer of the answers file, or the default one, and each is
// logged. Never a wait.
//
// Answers file, one answer a line, in order; "#" starts a comment line:
//   OK | Cancel | Yes | No | Abort | Retry | Ignore | All | NoToAll | YesToAll
//                      the next modal form: its button with that modal
//                      result is clicked (without one the form's modal
//                      result is set); names match without regard to case
//   3                  the same with a modal result number
//   set NAME TEXT, check NAME on|off, key NAME KEY, click NAME (and the
//   other actions of Actions.h)
//                      fill the next modal form: applied to it in order
//                      until a line closes it (a click on a button with a
//                      modal result) or an answer line answers it
//   popup ITEM         the next popup menu: the item with that caption or
//                      name ("Sub|Item" reaches a sub-menu)
//   popup -            the next popup menu is dismissed
// Modal lines and popup answers are two queues. Without a line left a
// modal form gets Cancel when it has a Cancel button, else No, else OK,
// else its modal result is set to Cancel; a popup menu is dismissed. A
// fill line the form cannot take is reported on standard error (Failed())
// and the form gets the default answer.
//
// Log lines: dialog KIND "CAPTION": TEXT -> ANSWER for a message dialog,
// dialog "CAPTION" -> ANSWER for another modal form (a fill line's answer
// is the line), popup MENU -> ITEM.
#include <cstdio>
#include <deque>
#include <string>
#include <optional>
#include <string_view>

#include "Actions.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UserDriver.h"

namespace kqhost {

class BatchModalDriver : public kq::TModalDriver {
public:
  // Installs itself for its lifetime; the log gets one line per answer.
  explicit BatchModalDriver(std::FILE* log);
  ~BatchModalDriver() override;
  BatchModalDriver(const BatchModalDriver&) = delete;
  BatchModalDriver& operator=(const BatchModalDriver&) = delete;

  // Raises kq::Exception naming the first line it cannot read.
  void LoadAnswers(std::string_view text);

  bool ActModal(kq::TCustomForm* Form) override;
  bool ActPopup(kq::TPopupMenu* Menu, int X, int Y) override;

  // A fill line could not be applied.
  bool Failed() const { return failed_; }

private:
  struct ModalAnswer {
    kq::TModalResult result = kq::mrNone;
    std::optional<Action> fill;  // set: applied to the form instead
  };

  // A fill line on the modal form; one it cannot take leaves the form to
  // its default answer.
  void Fill(kq::TCustomForm* Form, const Action& fill);

  std::FILE* log_;
  bool failed_ = false;
  std::deque<ModalAnswer> modal_;
  std::deque<std::string> popup_;  // "" dismisses
  // Acts on the forms; installed first, so this driver is in force above it.
  kq::TScriptedModalDriver inner_;
  kq::TScopedModalDriver scope_;
};

// The kind a message dialog shows: "error", "warning", "information",
// "confirmation" or "plain".
const char* DialogKindName(kq::TMsgDlgType kind);

// "OK", "Cancel", ... or the number; "" for mrNone.
std::string ModalResultName(kq::TModalResult result);

} // namespace kqhost
