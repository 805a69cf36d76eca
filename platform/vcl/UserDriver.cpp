/*
 * Plays a user's keyboard, mouse and menu input into forms, and answers modal forms and popup
 * menus from a prepared script. Key and mouse calls become the form's own Dispatch calls, with
 * mouse positions taken from the control's centre. TScriptedModalDriver installs itself as the
 * application's modal driver and queues actions; when a form or menu appears, ActModal or ActPopup
 * records it and runs the next action, which often calls back into TUserDriver. Actions must
 * therefore be queued before the step that opens the form or menu.
 */
#include "platform/vcl/UserDriver.h"

#include "platform/vcl/TypInfo.h"

namespace kq {

namespace {

TCustomForm* FormOf(TControl* c) {
  TCustomForm* f = GetParentForm(c);
  if (!f) throw EInvalidOperation("Control '" + c->Name() + "' is on no form");
  return f;
}

// The control's centre in its form's client coordinates.
TPoint CentreOnForm(TControl* c, TCustomForm* f) {
  // The route through screen coordinates works however deeply the control is nested in other
  // parents. A 75 by 25 control gives the client point (37, 12) before conversion.
  TPoint screen = c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2));
  return f->ScreenToClient(screen);
}

} // namespace

void TUserDriver::Focus(TWinControl* Control) {
  // SetFocus is called directly, not through one of the form's Dispatch calls, so it is wrapped in
  // the application's dispatcher here.
  Application()->Dispatch([Control] { Control->SetFocus(); });
}

char TUserDriver::CharOfKey(Word Key, TShiftState Shift) {
  bool shift = Shift.Contains(ssShift);
  if (Key >= 'A' && Key <= 'Z') {
    // Ctrl is tested before Shift, so Ctrl+A and Ctrl+Shift+A both give character 1, and Ctrl+Z
    // gives 26.
    if (Shift.Contains(ssCtrl)) return static_cast<char>(Key - 'A' + 1);
    return static_cast<char>(shift ? Key : Key - 'A' + 'a');
  }
  // A shifted digit matches nothing further down and gives 0, so PressKey sends no character for
  // it.
  if (Key >= '0' && Key <= '9' && !shift) return static_cast<char>(Key);
  switch (Key) {
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_SPACE: return ' ';
    default: return 0;
  }
}

void TUserDriver::PressKey(TCustomForm* Form, Word Key, TShiftState Shift) {
  // The key-down result decides whether a character may follow. The key up is sent either way, so
  // each press is paired with a release.
  bool charFollows = Form->DispatchKeyDown(Key, Shift);
  char ch = CharOfKey(Key, Shift);
  if (charFollows && ch != 0) {
    if (Shift.Contains(ssAlt))
      Form->DispatchSysChar(ch);
    else
      Form->DispatchChar(ch);
  }
  Form->DispatchKeyUp(Key, Shift);
}

void TUserDriver::TypeText(TCustomForm* Form, std::string_view Text) {
  for (char ch : Text) {
    auto u = static_cast<unsigned char>(ch);
    Word key = 0;
    TShiftState shift;
    if (u >= 'a' && u <= 'z') {
      key = static_cast<Word>(u - 'a' + 'A');
    } else if (u >= 'A' && u <= 'Z') {
      key = u;
      shift.Include(ssShift);
    } else if ((u >= '0' && u <= '9') || u == ' ') {
      key = u;
    }
    // Anything without a key code here, such as punctuation, line breaks or bytes above 127, goes
    // in as a character alone. By contrast, "B" sends key 66 with Shift and "b" sends key 66
    // without it.
    if (key == 0) {
      Form->DispatchChar(ch);
      continue;
    }
    if (Form->DispatchKeyDown(key, shift)) Form->DispatchChar(ch);
    Form->DispatchKeyUp(key, shift);
  }
}

void TUserDriver::PressAccel(TCustomForm* Form, char Letter) {
  // Key codes for letters are the capitals, so 'f' is sent as key 70. Without Shift, CharOfKey
  // turns it back into 'f', which PressKey sends as a system character.
  Word key = static_cast<Word>((Letter >= 'a' && Letter <= 'z') ? Letter - 'a' + 'A' : Letter);
  PressKey(Form, key, TShiftState{ssAlt});
}

void TUserDriver::PressMouse(TControl* Control, TMouseButton Button, bool Double) {
  TCustomForm* f = FormOf(Control);
  TPoint p = CentreOnForm(Control, f);
  // The form receives only a point, not the control that was meant, so the control should be laid
  // out before the call.
  f->DispatchMouseDown(Button, {}, p.X, p.Y, Double);
}

void TUserDriver::ReleaseMouse(TControl* Control, TMouseButton Button) {
  TCustomForm* f = FormOf(Control);
  TPoint p = CentreOnForm(Control, f);
  f->DispatchMouseUp(Button, {}, p.X, p.Y);
}

void TUserDriver::Click(TControl* Control, TShiftState Shift) {
  TCustomForm* f = FormOf(Control);
  TPoint p = CentreOnForm(Control, f);
  f->DispatchMouseDown(mbLeft, Shift, p.X, p.Y);
  f->DispatchMouseUp(mbLeft, Shift, p.X, p.Y);
}

void TUserDriver::RightClick(TControl* Control) {
  TCustomForm* f = FormOf(Control);
  TPoint p = CentreOnForm(Control, f);
  f->DispatchMouseDown(mbRight, {}, p.X, p.Y);
  f->DispatchMouseUp(mbRight, {}, p.X, p.Y);
}

void TUserDriver::DoubleClick(TControl* Control) {
  TCustomForm* f = FormOf(Control);
  // The point is computed once for all four events, so they land on the same spot even if a
  // handler of the first click moves the control.
  TPoint p = CentreOnForm(Control, f);
  f->DispatchMouseDown(mbLeft, {}, p.X, p.Y);
  f->DispatchMouseUp(mbLeft, {}, p.X, p.Y);
  f->DispatchMouseDown(mbLeft, {}, p.X, p.Y, true);
  f->DispatchMouseUp(mbLeft, {}, p.X, p.Y);
}

void TUserDriver::ChooseMenuItem(TMenuItem* Item) {
  Application()->Dispatch([Item] { Item->Click(); });
}

// ---- TScriptedModalDriver ---------------------------------------------------------

TScriptedModalDriver::TScriptedModalDriver() : previous_(Application()->ModalDriver()) {
  Application()->SetModalDriver(this);
}

TScriptedModalDriver::~TScriptedModalDriver() {
  // Restores the earlier driver only while this one is still installed, so a driver set later is
  // not displaced. Nested drivers should be destroyed in reverse order, and the earlier one must
  // still exist then.
  if (Application()->ModalDriver() == this) Application()->SetModalDriver(previous_);
}

void TScriptedModalDriver::OnModal(ModalAction Action) { modal_.push_back(std::move(Action)); }

void TScriptedModalDriver::Answer(TModalResult Result) {
  // The action runs later, when a form appears, so Result is captured by value. The first matching
  // component in component order is clicked.
  OnModal([Result](TCustomForm* form) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      TComponent* c = form->Components(i);
      // The lookup returns null for components without the property, where the by-name GetOrdProp
      // would raise and end the search.
      const TPropInfo* p = GetPropInfo(c, "ModalResult");
      auto* control = dynamic_cast<TControl*>(c);
      if (p && control && GetOrdProp(c, p) == Result) {
        TUserDriver::Click(control);
        return;
      }
    }
    form->SetModalResult(Result);
  });
}

void TScriptedModalDriver::ClickButton(std::string Name) {
  OnModal([Name](TCustomForm* form) {
    auto* c = dynamic_cast<TControl*>(form->FindComponent(Name));
    if (!c) throw EModalScriptMissing("The modal form has no control named " + Name);
    TUserDriver::Click(c);
  });
}

void TScriptedModalDriver::OnPopup(PopupAction Action) { popup_.push_back(std::move(Action)); }

void TScriptedModalDriver::ChooseMenuItem(std::string CaptionOrName) {
  OnPopup([CaptionOrName](TPopupMenu* menu) {
    TMenuItem* item = menu->Items();
    std::string_view rest = CaptionOrName;
    // Each pass resolves one part of the path: "Sub|Item" finds "Sub" below the root, then "Item"
    // below that. A part that is not found makes item null, which ends the loop and raises.
    while (item) {
      size_t bar = rest.find('|');
      item = item->Find(rest.substr(0, bar));
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
    if (!item) throw EModalScriptMissing("The popup menu has no item " + CaptionOrName);
    TUserDriver::ChooseMenuItem(item);
  });
}

void TScriptedModalDriver::DismissPopup() {
  // The empty action still takes a place in the queue, so ActPopup records the menu and reports it
  // as handled.
  OnPopup([](TPopupMenu*) {});
}

bool TScriptedModalDriver::ActModal(TCustomForm* Form) {
  if (modal_.empty()) return false;
  TModalRecord r;
  r.ClassName = Form->ClassName();
  r.Name = Form->Name();
  r.Caption = Form->Caption();
  r.FontName = Form->Font()->Name();
  r.FontCharset = Form->Font()->Charset();
  if (auto* m = dynamic_cast<TMessageForm*>(Form)) {
    r.IsMessageDialog = true;
    r.DlgType = m->DlgType();
    r.Message = m->Message();
    for (int i = 0; i < m->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TDialogButton*>(m->Components(i))) r.Buttons.push_back(b->Caption());
  }
  // The record is stored before the action runs, because the action may change or close the form.
  // It also remains if the action throws.
  shown_.push_back(std::move(r));
  // The action leaves the queue before it runs. If it opens another modal form, the nested
  // ActModal call then takes the next entry and not this one again.
  ModalAction action = std::move(modal_.front());
  modal_.pop_front();
  action(Form);
  return true;
}

bool TScriptedModalDriver::ActPopup(TPopupMenu* Menu, int, int) {
  if (popup_.empty()) return false;
  popups_.push_back(Menu->Name());
  PopupAction action = std::move(popup_.front());
  popup_.pop_front();
  action(Menu);
  return true;
}

} // namespace kq
