#pragma once
// Acting as a user on model forms, for tests and batch runs: focusing,
// typing, pressing keys, clicking, choosing menu items, and a scripted
// modal driver that answers modal forms, dialogs and popup menus.
// Everything goes through the forms' input dispatch, so handlers run as
// they do for a real user and their exceptions reach the application's
// handler (an EAbort silently).
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace kq {

class KQ_API TUserDriver {
public:
  // SetFocus as the top-level dispatcher runs it (a refused move leaves
  // the focus where it was).
  static void Focus(TWinControl* Control);
  // Key down, the character it makes (unless the key was taken as a dialog
  // key or is not a character key; Alt+key goes as an accelerator), key up,
  // to the focused control of the control's form.
  static void PressKey(TCustomForm* Form, Word Key, TShiftState Shift = {});
  // Each character into the focused control: letters, digits and blanks
  // with their key down and up, other bytes (double-byte text as an input
  // method commits it) as characters only.
  static void TypeText(TCustomForm* Form, std::string_view Text);
  // Alt+letter.
  static void PressAccel(TCustomForm* Form, char Letter);
  // Press and release of a mouse button at the control's centre.
  static void Click(TControl* Control, TShiftState Shift = {});
  static void RightClick(TControl* Control);
  // Two clicks, the second one a double click.
  static void DoubleClick(TControl* Control);
  static void PressMouse(TControl* Control, TMouseButton Button = mbLeft, bool Double = false);
  static void ReleaseMouse(TControl* Control, TMouseButton Button = mbLeft);
  // The item's click as the menu gives it.
  static void ChooseMenuItem(TMenuItem* Item);
  // The character a key gives (0 for none).
  static char CharOfKey(Word Key, TShiftState Shift);
};

// What a modal form looked like when the script acted on it.
struct KQ_API TModalRecord {
  std::string ClassName;
  std::string Name;
  AnsiString Caption;
  // Message dialogs: the type, the text and the button captions in order.
  bool IsMessageDialog = false;
  TMsgDlgType DlgType = mtCustom;
  AnsiString Message;
  std::vector<AnsiString> Buttons;
  AnsiString FontName;
  int FontCharset = 0;
};

// Answers modal forms and popup menus from queues, in order; a form or menu
// with nothing queued for it is a failure (EModalScriptMissing), never a
// wait. Installs itself for its lifetime.
class KQ_API TScriptedModalDriver : public TModalDriver {
public:
  using ModalAction = std::function<void(TCustomForm*)>;
  using PopupAction = std::function<void(TPopupMenu*)>;

  TScriptedModalDriver();
  ~TScriptedModalDriver() override;
  TScriptedModalDriver(const TScriptedModalDriver&) = delete;
  TScriptedModalDriver& operator=(const TScriptedModalDriver&) = delete;

  // The next modal form gets this action.
  void OnModal(ModalAction Action);
  // Clicks the form's button (a component with a published ModalResult)
  // whose modal result is Result; without such a button the form's modal
  // result is set.
  void Answer(TModalResult Result);
  // Clicks the component of that name on the next modal form.
  void ClickButton(std::string Name);
  // The next popup menu: the item with this caption or name (a path
  // "Sub|Item" reaches a sub-menu), or dismissed.
  void OnPopup(PopupAction Action);
  void ChooseMenuItem(std::string CaptionOrName);
  void DismissPopup();

  const std::vector<TModalRecord>& Shown() const { return shown_; }
  const std::vector<std::string>& Popups() const { return popups_; }
  bool Idle() const { return modal_.empty() && popup_.empty(); }

  bool ActModal(TCustomForm* Form) override;
  bool ActPopup(TPopupMenu* Menu, int X, int Y) override;

private:
  std::deque<ModalAction> modal_;
  std::deque<PopupAction> popup_;
  std::vector<TModalRecord> shown_;
  std::vector<std::string> popups_;
  TModalDriver* previous_;
};

} // namespace kq
