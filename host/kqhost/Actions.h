#pragma once
// What a user does on a form, read from a text and applied through the user
// driver, so the form's handlers run as they do for a person at the window.
// kqhost applies an actions file (--actions) to the started form, and the
// answers file's fill lines to a modal form before its answer.
//
// One action a line; "#" starts a comment line; words are separated by
// blanks, and a word with blanks is written in double quotes ("" is a
// quote inside); texts are UTF-8 and reach the form in the ANSI code page,
// as an input method commits them:
//   focus NAME          the focus goes to NAME
//   type NAME TEXT      NAME takes the focus, TEXT is typed at the caret
//   set NAME TEXT       NAME takes the focus, its text is selected and TEXT
//                       typed over it
//   key NAME KEY        NAME takes the focus, KEY is pressed: F1..F12,
//                       Enter, Esc, Tab, Space, Back, Delete, Insert, Home,
//                       End, PageUp, PageDown, Up, Down, Left, Right, a
//                       letter or a digit; "Shift+", "Ctrl+", "Alt+" before
//   click NAME          a click on NAME
//   check NAME on|off   NAME is clicked unless it already is so
//   pick NAME ITEM      the combo box NAME drops its list and the user picks
//                       the item with that text
//   edit NAME OLD NEW   the caption OLD of the list NAME is edited to NEW
//   page NAME           a click on the tab of the page NAME
// NAME is a component of the form (without regard to case); a selection
// panel's part is PANEL.PART (chkType, pnlRange, lblBegin, edBegin,
// btnBegin, lblFinal, edFinal, btnFinal, pnlList, btnList, btnDelete,
// btnClear, ListBox), another owner's component OWNER.NAME.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/vcl/Forms.h"

namespace kqhost {

struct Action {
  int line = 0;            // in its file, from 1
  std::string text;        // the line as written
  std::string verb;        // lower case
  std::vector<std::string> words;  // after the verb, unquoted
};

// A line that cannot be read, a name the form lacks, an action the control
// does not take: the message starts with the line number.
class ActionError : public kq::Exception {
public:
  using kq::Exception::Exception;
  ~ActionError() override;
};

// The action of one line; false when the verb is not an action (the caller
// may read the line otherwise). Raises ActionError for an action verb with
// the wrong words.
bool ParseAction(std::string_view line, int number, Action& action);
// Every line of an actions file; raises ActionError for a line it cannot read.
std::vector<Action> ParseActions(std::string_view text);

// Applies one action to the form; raises ActionError.
void ApplyAction(kq::TCustomForm* form, const Action& action);

// Applies them in order, each logged as "action LINE" and followed by the
// messages it caused. Stops with ActionError when the form went away
// (alive answers false) before an action.
void ApplyActions(const std::vector<Action>& actions, kq::TCustomForm* form,
                  const std::function<bool()>& alive, std::FILE* log);

} // namespace kqhost
