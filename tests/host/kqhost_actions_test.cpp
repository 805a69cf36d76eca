// kqhost's actions: the lines as they are read, and each action applied to
// a small form through the user driver, with the handlers it fires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kqhost/Actions.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/Fixture.h"

namespace kqhost {
namespace {

// Turns action lines into a verb and its words, then applies them to a small live form and checks
// both the controls and the handlers that fired. ParseAction fills one Action from one line, and
// ApplyAction carries it out on the control it names. ParseActions and ApplyActions do the same
// for a whole text. Lines that cannot be read or applied raise an ActionError that opens with the
// line number. The fixture wires the controls' events to a log on the form, so a test compares
// what the handlers saw and in which order.
TEST(ActionLines, AreReadWithTheirWords) {
  struct Case {
    const char* line;
    const char* verb;
    std::vector<std::string> words;
  };
  // The verb comes back in lower case, while the words keep theirs (OFF stays OFF). The last word
  // of type and pick takes the rest of the line, so hello world needs no quotes, but edit has to
  // split old from new and needs them around old name. Inside quotes blanks are kept, a doubled
  // quote stands for one, and an empty pair is an empty word, not a missing one.
  const Case cases[] = {
      {"type edCode hello world", "type", {"edCode", "hello world"}},
      {"TYPE  edCode   \"two  blanks\"", "type", {"edCode", "two  blanks"}},
      {"set edCode \"say \"\"hi\"\"\"", "set", {"edCode", "say \"hi\""}},
      {"set edCode \"\"", "set", {"edCode", ""}},
      {"key spDate.edBegin Shift+F2", "key", {"spDate.edBegin", "Shift+F2"}},
      {"check chkFlag OFF", "check", {"chkFlag", "OFF"}},
      {"pick cboKind Last month", "pick", {"cboKind", "Last month"}},
      {"edit lstCondition \"old name\" new", "edit", {"lstCondition", "old name", "new"}},
      {"page tsOption2", "page", {"tsOption2"}},
  };
  for (const Case& c : cases) {
    Action a;
    ASSERT_TRUE(ParseAction(c.line, 7, a)) << c.line;
    EXPECT_EQ(a.verb, c.verb) << c.line;
    EXPECT_EQ(a.words, c.words) << c.line;
    EXPECT_EQ(a.line, 7);
  }
  Action a;
  // False means that the verb is not an action, which leaves the line to another reader. A known
  // verb with bad words raises instead, as the next test shows.
  EXPECT_FALSE(ParseAction("OK", 1, a)) << "not an action: the answers file reads it";
  EXPECT_FALSE(ParseAction("popup Save", 1, a));
}

TEST(ActionLines, AMalformedLineNamesItsNumber) {
  const char* refused[] = {
      "click",                      // no name
      "click a b",                  // two names
      "check chkFlag maybe",        // neither on nor off
      "key edCode F13",             // no such key
      "key edCode Fx1",             // nor is this F1
      "key edCode Hyper+A",         // no such modifier
      "edit lvNames old",           // no new caption
      "type edCode \"open quote",   // unclosed
      "focus \"edCode\"x",          // text after a quote
  };
  for (const char* line : refused) {
    Action a;
    try {
      ParseAction(line, 12, a);
      // Reached whether ParseAction returned true or false: these verbs are known, so only an
      // ActionError will do.
      ADD_FAILURE() << "read: " << line;
    } catch (const ActionError& e) {
      // rfind from position 0 can match only at the start, so the number has to open the message.
      EXPECT_EQ(e.Message().rfind("line 12: ", 0), 0u) << e.Message();
    }
  }
  try {
    ParseActions("# a comment\n\nclick btnOk\njump tsOption2\n");
    ADD_FAILURE() << "an unknown verb was read";
  } catch (const ActionError& e) {
    EXPECT_EQ(e.Message(), "line 4: no such action (\"jump tsOption2\")");
  }
}

// Every handler of the form writes what it saw.
class TActionForm : public kq::TForm {
  KQ_CLASS(TActionForm, kq::TForm)
public:
  TActionForm() : kq::TForm(nullptr, 0) {}
  // Entries stand in the order the handlers fired. A test clears it between steps so that each
  // comparison covers one action.
  std::vector<std::string> log;
  // The cast is unchecked, so this may only be wired to events whose sender is a component.
  void Changed(kq::TObject* s) { log.push_back("change " + static_cast<kq::TComponent*>(s)->Name()); }
  void Clicked(kq::TObject* s) { log.push_back("click " + static_cast<kq::TComponent*>(s)->Name()); }
  // Runs before the new text is stored: the item still has its old caption and s holds the new
  // one, hence "edited alpha gamma".
  void Edited(kq::TObject*, kq::TListItem* item, kq::AnsiString& s) { log.push_back("edited " + item->Caption() + " " + s); }
  // Fires before the page changes, and the change goes ahead only if allow is left true.
  void PageChanging(kq::TObject*, bool& allow) {
    log.push_back("changing");
    allow = true;
  }
};
KQ_IMPLEMENT_CLASS(TActionForm)

class ActionsOnAForm : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(new TActionForm());
    form->SetBounds(0, 0, 400, 300);
    pages = Make<kq::TPageControl>("pgMain", form.get(), 0, 0, 380, 260);
    first = Make<kq::TTabSheet>("tsFirst", pages, 0, 0, 0, 0);
    first->SetPageControl(pages);
    second = Make<kq::TTabSheet>("tsSecond", pages, 0, 0, 0, 0);
    second->SetPageControl(pages);
    // The first page is made active before the handlers are set, so this logs nothing.
    pages->SetActivePage(first);
    pages->OnChanging = kq::TTabChangingEvent::Of<&TActionForm::PageChanging>(form.get());
    pages->OnChange = kq::TNotifyEvent::Of<&TActionForm::Changed>(form.get());
    edit = Make<kq::TEdit>("edCode", first, 8, 8, 100, 21);
    // Set before OnChange is wired, which keeps the starting text out of the log.
    edit->SetText("old");
    edit->OnChange = kq::TNotifyEvent::Of<&TActionForm::Changed>(form.get());
    check = Make<kq::TCheckBox>("chkFlag", first, 8, 40, 100, 17);
    check->OnClick = kq::TNotifyEvent::Of<&TActionForm::Clicked>(form.get());
    combo = Make<kq::TComboBox>("cboKind", first, 8, 64, 100, 21);
    combo->SetStyle(kq::csDropDownList);
    combo->Items()->Add("Daily");
    combo->Items()->Add("Monthly");
    combo->OnChange = kq::TNotifyEvent::Of<&TActionForm::Changed>(form.get());
    list = Make<kq::TListView>("lvNames", second, 8, 8, 150, 100);
    list->SetViewStyle(kq::vsReport);
    list->Columns()->Add()->SetWidth(120);
    for (const char* name : {"alpha", "beta"}) list->Items()->Add()->SetCaption(name);
    list->OnEdited = kq::TLVEditedEvent::Of<&TActionForm::Edited>(form.get());
    // Shown last, with all controls in place, because an action needs a visible control to give
    // the focus to.
    form->Show();
  }

  template <class T>
  T* Make(const char* name, kq::TWinControl* parent, int x, int y, int w, int h) {
    // The form is the owner and frees the component, so the fixture's raw pointers must not be
    // deleted.
    T* c = new T(form.get());
    // Actions find their control by this name.
    c->SetName(name);
    c->SetParent(parent);
    // A zero width leaves the bounds alone, as for the tab sheets, which the page control lays
    // out.
    if (w) c->SetBounds(x, y, w, h);
    return c;
  }

  void Apply(const std::string& line) {
    Action a;
    ASSERT_TRUE(ParseAction(line, 1, a)) << line;
    ApplyAction(form.get(), a);
  }
  std::string Failure(const std::string& line) {
    try {
      Apply(line);
    } catch (const ActionError& e) {
      return e.Message();
    }
    // An action that went through gives a text no expected message equals, so the comparison fails
    // readably. Exceptions of other types pass through and fail the test.
    return "applied";
  }

  // Declared before the form so that it is built first and destroyed last.
  kq::test::PlatformFixture platform;
  kq::TOwned<TActionForm> form;
  kq::TPageControl* pages = nullptr;
  kq::TTabSheet* first = nullptr;
  kq::TTabSheet* second = nullptr;
  kq::TEdit* edit = nullptr;
  kq::TCheckBox* check = nullptr;
  kq::TComboBox* combo = nullptr;
  kq::TListView* list = nullptr;
};

TEST_F(ActionsOnAForm, EachActsAsTheUserDoes) {
  Apply("set edCode new");
  EXPECT_EQ(edit->Text(), "new");
  EXPECT_EQ(form->ActiveControl(), edit);
  // set replaces the whole text and leaves the caret at its end, so typing er after new gives
  // newer.
  Apply("type edCode er");
  EXPECT_EQ(edit->Text(), "newer") << "typed at the caret";
  form->log.clear();

  Apply("check chkFlag on");
  // The box is already on, so this one must not click: three actions, two log entries.
  Apply("check chkFlag on");
  EXPECT_TRUE(check->Checked());
  Apply("check chkFlag off");
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(form->log, (std::vector<std::string>{"click chkFlag", "click chkFlag"})) << "clicked only to change";
  form->log.clear();

  Apply("pick cboKind Monthly");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(form->log, (std::vector<std::string>{"change cboKind"}));
  form->log.clear();

  Apply("page tsSecond");
  EXPECT_EQ(pages->ActivePage(), second);
  EXPECT_EQ(form->log, (std::vector<std::string>{"changing", "change pgMain"})) << "a tab click";
  form->log.clear();

  // Works only because the step before brought up tsSecond, the page lvNames is on.
  Apply("edit lvNames alpha gamma");
  EXPECT_EQ(list->Items()->Item(0)->Caption(), "gamma");
  EXPECT_FALSE(list->IsEditing());
  EXPECT_EQ(form->log, (std::vector<std::string>{"edited alpha gamma"}));
}

TEST_F(ActionsOnAForm, WhatTheFormCannotTakeIsAnErrorOfTheLine) {
  EXPECT_EQ(Failure("click edNoSuch"), "line 1: nothing on the form is named edNoSuch (\"click edNoSuch\")");
  // A dotted name is looked up as a whole; that edCode exists does not help.
  EXPECT_EQ(Failure("click edCode.part"), "line 1: nothing on the form is named edCode.part (\"click edCode.part\")");
  EXPECT_EQ(Failure("pick cboKind Weekly"), "line 1: cboKind has no item Weekly (\"pick cboKind Weekly\")");
  EXPECT_EQ(Failure("pick edCode Daily"), "line 1: edCode (TEdit) is not a combo box (\"pick edCode Daily\")");
  // The list is hidden here too, yet the message is about the caption: the caption is looked up
  // before the list is checked for showing.
  EXPECT_EQ(Failure("edit lvNames delta x"), "line 1: lvNames has no caption delta (\"edit lvNames delta x\")");
  EXPECT_EQ(Failure("page edCode"), "line 1: edCode (TEdit) is not a page (\"page edCode\")");
  EXPECT_EQ(Failure("check cboKind on"), "line 1: cboKind (TComboBox) has no Checked (\"check cboKind on\")");
  // lvNames is on the page that is not shown.
  EXPECT_EQ(Failure("edit lvNames beta x"), "line 1: lvNames is not showing (\"edit lvNames beta x\")");
  EXPECT_EQ(Failure("key lvNames F2"), "line 1: lvNames cannot take the focus (hidden or disabled) (\"key lvNames F2\")");
  edit->SetEnabled(false);
  EXPECT_EQ(Failure("type edCode x"), "line 1: edCode cannot take the focus (hidden or disabled) (\"type edCode x\")");
  // The page has to be up first, or the answer would again be that lvNames is not showing and the
  // read-only case would not be reached.
  Apply("page tsSecond");
  list->SetReadOnly(true);
  EXPECT_EQ(Failure("edit lvNames beta x"), "line 1: lvNames does not let beta be edited (\"edit lvNames beta x\")");
}

TEST_F(ActionsOnAForm, ActionsStopWhenTheFormIsGone) {
  std::vector<Action> actions = ParseActions("set edCode a\nset edCode b\n");
  bool alive = true;
  std::FILE* log = std::tmpfile();
  // The callback captures alive by reference, so the same test sees the form go later.
  ApplyActions(actions, form.get(), [&] { return alive; }, log);
  EXPECT_EQ(edit->Text(), "b");
  alive = false;
  try {
    ApplyActions(actions, form.get(), [&] { return alive; }, log);
    ADD_FAILURE() << "acted on a form that is gone";
  } catch (const ActionError& e) {
    // Raised before the action is logged: the log below holds just the two lines of the first run.
    EXPECT_EQ(e.Message(), "line 1: the form is gone (\"set edCode a\")");
  }
  // A stream that was written has to be repositioned before it is read.
  std::rewind(log);
  char text[128] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_STREQ(text, "action set edCode a\naction set edCode b\n");
}

} // namespace
} // namespace kqhost
