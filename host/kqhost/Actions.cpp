/*
 * Turns a script of user actions into input on a live form. ParseActions checks the whole text
 * first, so a malformed line raises ActionError before anything has been applied. ApplyActions
 * then plays the actions in order, looking each control up by name at that moment, because earlier
 * actions may have changed the form. ApplyAction relies on the word counts and key names
 * ParseAction has checked, so an Action built by hand must meet the same rules.
 */
#include "Actions.h"

#include <array>
#include <utility>

#include "platform/base/CodePage.h"
#include "platform/base/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/UserDriver.h"

namespace kqhost {

ActionError::~ActionError() = default;

namespace {

struct VerbShape {
  const char* verb;
  std::size_t words;      // after the verb
  const char* usage;
};

// A new verb needs a row here and a branch in ApplyAction; with the row alone it would parse and
// then do nothing.
constexpr std::array<VerbShape, 9> kVerbs = {{
    {"focus", 1, "focus NAME"},
    {"type", 2, "type NAME TEXT"},
    {"set", 2, "set NAME TEXT"},
    {"key", 2, "key NAME KEY"},
    {"click", 1, "click NAME"},
    {"check", 2, "check NAME on|off"},
    {"pick", 2, "pick NAME ITEM"},
    {"edit", 3, "edit NAME OLD NEW"},
    {"page", 1, "page NAME"},
}};

// Does not return, so callers use the pointer or index they have just tested without an else.
[[noreturn]] void Fail(const Action& a, const std::string& why) {
  throw ActionError("line " + std::to_string(a.line) + ": " + why + " (\"" + a.text + "\")");
}

// Blank-separated words; "..." holds blanks, "" inside is a quote. False
// for an unclosed quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // Quotes count only at the start of a word: ab"c is taken as it stands. "say ""hi""" gives say
    // "hi", and a bare "" gives an empty word, the way to write an empty text.
    if (line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            word += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        word += line[i++];
      }
      // A closing quote must end the word, so "ab"c is refused. Words read before the failure stay
      // in the list, and ParseAction uses them to recognise the verb.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

// The selection panel's parts in the order the panel creates them (they
// have no component names), with the class each must have.
struct PanelPart {
  const char* name;
  const char* className;
};
// The position in this table is the index into the panel's Components, so the rows must follow the
// panel's creation order exactly.
constexpr std::array<PanelPart, 13> kPanelParts = {{
    {"chkType", "TZelCheckBox"},
    {"pnlRange", "TPanel"},
    {"lblBegin", "TLabel"},
    {"edBegin", "TZelMaskEdit"},
    {"btnBegin", "TF2Button"},
    {"lblFinal", "TLabel"},
    {"edFinal", "TZelMaskEdit"},
    {"btnFinal", "TF2Button"},
    {"pnlList", "TPanel"},
    {"btnList", "TF2Button"},
    {"btnDelete", "TGSpeedButton"},
    {"btnClear", "TGSpeedButton"},
    {"ListBox", "TZelListView"},
}};

// Walks up the ancestors, so a descendant of the expected class passes too.
bool IsOfClass(const kq::TObject* object, std::string_view className) {
  for (kq::TClass c = object->ClassType(); c; c = c->Parent)
    if (kq::SameText(c->Name, className)) return true;
  return false;
}

kq::TComponent* PanelPartOf(const Action& a, kq::TComponent* panel, const std::string& part) {
  for (std::size_t i = 0; i < kPanelParts.size(); ++i) {
    if (!kq::SameText(kPanelParts[i].name, part)) continue;
    int index = static_cast<int>(i);
    // For edBegin the index is 3, so the panel needs at least four components and the fourth must
    // be a TZelMaskEdit. The class test stops an action from reaching a different part if the
    // order ever changes.
    if (panel->ComponentCount() <= index || !IsOfClass(panel->Components(index), kPanelParts[i].className))
      Fail(a, "the selection panel " + panel->Name() + " does not hold its parts as expected");
    return panel->Components(index);
  }
  Fail(a, "a selection panel has no part " + part);
}

// Splits the name at its first dot, and without one looks up the whole name. After the dot, a
// selection panel's part is found by position and any other component's part by name. Never
// returns null.
kq::TComponent* FindNamed(const Action& a, kq::TCustomForm* form, const std::string& name) {
  std::size_t dot = name.find('.');
  kq::TComponent* found = form->FindComponent(name.substr(0, dot));
  if (found && dot != std::string::npos) {
    std::string part = name.substr(dot + 1);
    found = IsOfClass(found, "TSelectPanel") ? PanelPartOf(a, found, part) : found->FindComponent(part);
  }
  if (!found) Fail(a, "nothing on the form is named " + name);
  return found;
}

// Finds the control named by the action's first word and requires it to be a T. The text in what
// completes the error message, and the result is never null.
template <class T>
T* Named(const Action& a, kq::TCustomForm* form, const char* what) {
  kq::TComponent* c = FindNamed(a, form, a.words[0]);
  auto* t = dynamic_cast<T*>(c);
  if (!t) Fail(a, a.words[0] + " (" + c->ClassName() + ") is not " + what);
  return t;
}

kq::TWinControl* Focused(const Action& a, kq::TCustomForm* form) {
  auto* control = Named<kq::TWinControl>(a, form, "a control that takes the focus");
  // A user cannot reach it either (another page, disabled).
  if (!control->CanFocus()) Fail(a, a.words[0] + " cannot take the focus (hidden or disabled)");
  kq::TUserDriver::Focus(control);
  return control;
}

// A click lands on what is shown at the control's place.
kq::TControl* Clickable(const Action& a, kq::TControl* control) {
  if (!control->Showing()) Fail(a, a.words[0] + " is not showing");
  return control;
}

bool ParseKey(std::string_view text, kq::Word& key, kq::TShiftState& shift) {
  for (;;) {
    std::size_t plus = text.find('+');
    // A plus with nothing after it is no separator, so "Ctrl+" and "+" stay whole and end up
    // refused. "Ctrl+Shift+F5" loses its two modifiers and leaves F5.
    if (plus == std::string_view::npos || plus + 1 >= text.size()) break;
    std::string_view modifier = text.substr(0, plus);
    if (kq::SameText(modifier, "Shift")) shift.Include(kq::ssShift);
    else if (kq::SameText(modifier, "Ctrl")) shift.Include(kq::ssCtrl);
    else if (kq::SameText(modifier, "Alt")) shift.Include(kq::ssAlt);
    else return false;
    text.remove_prefix(plus + 1);
  }
  static constexpr std::pair<const char*, kq::Word> kNamed[] = {
      {"Enter", kq::VK_RETURN}, {"Return", kq::VK_RETURN}, {"Esc", kq::VK_ESCAPE}, {"Escape", kq::VK_ESCAPE},
      {"Tab", kq::VK_TAB},      {"Space", kq::VK_SPACE},   {"Back", kq::VK_BACK},   {"Backspace", kq::VK_BACK},
      {"Delete", kq::VK_DELETE}, {"Insert", kq::VK_INSERT}, {"Home", kq::VK_HOME},  {"End", kq::VK_END},
      {"PageUp", kq::VK_PRIOR}, {"PageDown", kq::VK_NEXT},  {"Up", kq::VK_UP},      {"Down", kq::VK_DOWN},
      {"Left", kq::VK_LEFT},    {"Right", kq::VK_RIGHT},
  };
  for (const auto& [name, code] : kNamed)
    if (kq::SameText(text, name)) {
      key = code;
      return true;
    }
  // Needs two characters, so that a lone F falls through to the letters. F5 gives VK_F1 + 4, and
  // F13 is refused.
  if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f') && kq::IsDigits(text.substr(1))) {
    int n = 0;
    if (kq::TryStrToInt(text.substr(1), n) && n >= 1 && n <= 12) {
      key = static_cast<kq::Word>(kq::VK_F1 + n - 1);
      return true;
    }
  }
  if (text.size() == 1) {
    char c = text[0];
    // Letter keys have the code of the capital, so a and A are the same key, 65. Neither sets
    // Shift; that takes "Shift+A".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key = static_cast<kq::Word>(c);
      return true;
    }
  }
  return false;
}

// A text of the file (UTF-8) as the keyboard gives it.
std::string Typed(const std::string& utf8) { return kq::Utf8ToBytes(kq::GetACP(), utf8); }

// A click at a point of the control (client coordinates).
void ClickAt(kq::TControl* control, kq::TPoint at) {
  kq::TCustomForm* form = kq::GetParentForm(control);
  // The form dispatches mouse events in its own client coordinates, so the point goes by way of
  // the screen, however deeply the control is nested.
  kq::TPoint p = form->ScreenToClient(control->ClientToScreen(at));
  form->DispatchMouseDown(kq::mbLeft, {}, p.X, p.Y);
  form->DispatchMouseUp(kq::mbLeft, {}, p.X, p.Y);
}

void Check(const Action& a, kq::TCustomForm* form) {
  bool wanted = kq::SameText(a.words[1], "on");
  kq::TComponent* c = FindNamed(a, form, a.words[0]);
  // Checked is looked up as a published property, so controls without a common checkable base
  // class work alike.
  const kq::TPropInfo* checked = kq::GetPropInfo(c, "Checked");
  auto* control = dynamic_cast<kq::TControl*>(c);
  if (!checked || !control) Fail(a, a.words[0] + " (" + c->ClassName() + ") has no Checked");
  // A control already in the wanted state is not clicked, since a click would toggle it and run
  // its handlers.
  if ((kq::GetOrdProp(c, checked) != 0) == wanted) return;
  kq::TUserDriver::Click(Clickable(a, control));
  // Read again after the click, because a handler may have put the old state back.
  if ((kq::GetOrdProp(c, checked) != 0) != wanted) Fail(a, a.words[0] + " did not become " + a.words[1]);
}

void Pick(const Action& a, kq::TCustomForm* form) {
  auto* combo = Named<kq::TCustomComboBox>(a, form, "a combo box");
  std::string item = Typed(a.words[1]);
  int index = combo->Items()->IndexOf(item);
  if (index < 0) Fail(a, a.words[0] + " has no item " + a.words[1]);
  kq::TUserDriver::Focus(combo);
  combo->SetDroppedDown(true);
  combo->PickDropDownItem(index);
}

void Edit(const Action& a, kq::TCustomForm* form) {
  auto* list = Named<kq::TCustomListView>(a, form, "a list view");
  // Searches from item 0, that one included, for the whole caption and without wrapping round.
  kq::TListItem* item = list->FindCaption(0, Typed(a.words[1]), false, true, false);
  if (!item) Fail(a, a.words[0] + " has no caption " + a.words[1]);
  // A click selects the item (a click on the only selected one edits it).
  Clickable(a, list);
  kq::TRect r = item->DisplayRect();
  ClickAt(list, kq::Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  // The click may already have opened the editor if the item was the selected one; EditCaption is
  // called just when it has not.
  if (list->EditingItem() != item && !item->EditCaption())
    Fail(a, a.words[0] + " does not let " + a.words[1] + " be edited");
  kq::TUserDriver::TypeText(form, Typed(a.words[2]));
  kq::TUserDriver::PressKey(form, kq::VK_RETURN);
}

void Page(const Action& a, kq::TCustomForm* form) {
  auto* sheet = Named<kq::TTabSheet>(a, form, "a page");
  kq::TPageControl* pages = sheet->PageControl();
  if (!pages || sheet->TabIndex() < 0) Fail(a, a.words[0] + " has no tab");
  if (pages->ActivePage() == sheet) return;
  if (!pages->Showing()) Fail(a, a.words[0] + " is on pages that are not showing");
  kq::TRect r = pages->TabRect(sheet->TabIndex());
  // Clicks the middle of the tab instead of setting the page, so the change takes the same path as
  // a user's.
  ClickAt(pages, kq::Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

} // namespace

// False means an empty line or an unknown verb, and the caller decides what that is. A known verb
// with wrong words raises ActionError instead.
bool ParseAction(std::string_view line, int number, Action& action) {
  action = Action();
  action.line = number;
  action.text = kq::Trim(line);
  std::vector<std::string> words;
  bool closed = SplitWords(action.text, words);
  if (words.empty()) return false;
  const VerbShape* shape = nullptr;
  for (const auto& v : kVerbs)
    if (kq::SameText(words[0], v.verb)) shape = &v;
  if (!shape) return false;
  // Takes the table's spelling, so "TYPE" becomes "type" and the plain comparisons here and in
  // ApplyAction hold.
  action.verb = shape->verb;
  // Tested after the verb, so that a line which is no action returns False even with an open
  // quote.
  if (!closed) Fail(action, "a quote is not closed");
  action.words.assign(words.begin() + 1, words.end());
  // A text may stand unquoted: the rest of the line.
  if (action.words.size() > shape->words && (action.verb == "type" || action.verb == "set" || action.verb == "pick")) {
    // In "type e big  world" the search for e starts at the first blank, or it would hit the e in
    // the verb. The rest is cut from the line itself, which keeps both blanks inside "big  world".
    std::size_t at = action.text.find(action.words[0], action.text.find_first_of(" \t"));
    std::string rest = kq::Trim(action.text.substr(at + action.words[0].size()));
    // A rest with a quote in it is left split, and the word count below then refuses it.
    if (rest.find('"') == std::string::npos) action.words = {action.words[0], rest};
  }
  if (action.words.size() != shape->words) Fail(action, std::string("it reads ") + shape->usage);
  if (action.verb == "check" && !kq::SameText(action.words[1], "on") && !kq::SameText(action.words[1], "off"))
    Fail(action, "it reads check NAME on|off");
  kq::Word key = 0;
  kq::TShiftState shift;
  // The key is parsed here just to refuse a bad name early; ApplyAction parses it again for its
  // value.
  if (action.verb == "key" && !ParseKey(action.words[1], key, shift)) Fail(action, "no key " + action.words[1]);
  return true;
}

std::vector<Action> ParseActions(std::string_view text) {
  std::vector<Action> actions;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string line = kq::Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so error messages give the line's place in the text,
    // starting at 1.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    Action a;
    if (!ParseAction(line, number, a)) {
      a.line = number;
      a.text = line;
      Fail(a, "no such action");
    }
    actions.push_back(std::move(a));
  }
  return actions;
}

void ApplyAction(kq::TCustomForm* form, const Action& a) {
  const std::string& verb = a.verb;
  if (verb == "focus") {
    kq::TWinControl* control = Focused(a, form);
    // A handler may have moved the focus on at once, which this verb reports as a failure.
    if (!control->Focused()) Fail(a, a.words[0] + " did not take the focus");
  } else if (verb == "type") {
    // Typing goes to the form, which passes it to the focused control, so the focus has to come
    // first.
    Focused(a, form);
    kq::TUserDriver::TypeText(form, Typed(a.words[1]));
  } else if (verb == "set") {
    kq::TWinControl* control = Focused(a, form);
    // Selecting everything makes the typed text replace the old one, where "type" leaves the
    // selection alone.
    if (auto* edit = dynamic_cast<kq::TCustomEdit*>(control)) edit->SelectAll();
    else if (auto* combo = dynamic_cast<kq::TCustomComboBox*>(control)) combo->SelectAll();
    kq::TUserDriver::TypeText(form, Typed(a.words[1]));
  } else if (verb == "key") {
    kq::Word key = 0;
    kq::TShiftState shift;
    ParseKey(a.words[1], key, shift);
    Focused(a, form);
    kq::TUserDriver::PressKey(form, key, shift);
  } else if (verb == "click") {
    kq::TUserDriver::Click(Clickable(a, Named<kq::TControl>(a, form, "a control")));
  } else if (verb == "check") {
    Check(a, form);
  } else if (verb == "pick") {
    Pick(a, form);
  } else if (verb == "edit") {
    Edit(a, form);
  } else if (verb == "page") {
    Page(a, form);
  }
}

void ApplyActions(const std::vector<Action>& actions, kq::TCustomForm* form, const std::function<bool()>& alive,
                  std::FILE* log) {
  for (const Action& a : actions) {
    // Asked before the form is touched, since an earlier action may have closed it. Closing it
    // with the last action is no error.
    if (!alive()) Fail(a, "the form is gone");
    // In the ANSI code page, as the dialog and call lines beside it.
    std::fprintf(log, "action %s\n", Typed(a.text).c_str());
    // Flushed before the action runs, so the log names it even if it hangs or crashes.
    std::fflush(log);
    ApplyAction(form, a);
    // Lets queued messages take effect before the next action looks at the form.
    kq::Application()->ProcessMessages();
  }
}

} // namespace kqhost
