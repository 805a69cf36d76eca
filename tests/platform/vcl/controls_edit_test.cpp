// Edits and memos as the user types into them: text, caret, selection,
// limits, character case, double-byte characters, lines and the caret
// line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Collects what OnChange reports, as one list of strings in the order of the events. Comparing the
// whole list checks both how often a control fired and what it held at each firing.
class TChanges : public TComponent {
  KQ_CLASS(TChanges, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> texts;
  // The text is read during the event, so the intermediate states stay visible: typing "ab" leaves
  // "a" and then "ab". The cast is unchecked, so bind this only to events whose sender is a
  // TControl.
  void Change(TObject* s) { texts.push_back(static_cast<TControl*>(s)->Text()); }
  // Goes into the same list as the texts, so a test can check where a click falls among the
  // changes.
  void Click(TObject*) { texts.push_back("click"); }
};
KQ_IMPLEMENT_CLASS(TChanges)

class EditTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 300, 200);
    form->Font()->SetHeight(-12);  // half-width characters 6 pixels wide
    ed = new TEdit(form.get());
    ed->SetName("ed");
    // Naming the edit also fills its text with the name, so it is emptied before a test types into
    // it.
    ed->SetText("");
    ed->SetParent(form.get());
    ed->SetBounds(10, 10, 120, 21);
    // A second place for the focus. It comes after ed in the form, so Shift+Tab from here leads
    // back to ed.
    other = new TEdit(form.get());
    other->SetName("other");
    other->SetParent(form.get());
    other->SetBounds(10, 40, 120, 21);
    changes.reset(new TChanges(nullptr));
    ed->OnChange = TNotifyEvent::Of<&TChanges::Change>(changes.get());
    form->Show();
    ed->SetFocus();
    // Last step of the setup: whatever building, showing and focusing logged is dropped, and a
    // test sees only its own events.
    changes->texts.clear();
  }

  // Keys go to the form and from there to whichever control has the focus, so a test picks the
  // receiver with SetFocus.
  void Key(Word key, TShiftState shift = {}) { TUserDriver::PressKey(form.get(), key, shift); }
  void Type(std::string_view text) { TUserDriver::TypeText(form.get(), text); }

  // Declared first, so it is constructed before the form and destroyed after it; members go in
  // reverse order.
  test::PlatformFixture fixture;  // code page 936
  TOwned<TForm> form;
  TEdit* ed = nullptr;
  TEdit* other = nullptr;
  TOwned<TChanges> changes;
};

TEST_F(EditTest, TypingInsertsAtTheCaretAndFiresOnChangeEachTime) {
  Type("ab");
  // The caret goes from 2 to 1, between "a" and "b". "X" lands there and leaves the caret behind
  // itself, at 2.
  Key(VK_LEFT);
  Type("X");
  EXPECT_EQ(ed->Text(), "aXb");
  EXPECT_EQ(ed->SelStart(), 2);
  EXPECT_EQ(ed->SelLength(), 0);
  EXPECT_EQ(changes->texts, (std::vector<std::string>{"a", "ab", "aXb"}));
  EXPECT_TRUE(ed->Modified());
}

TEST_F(EditTest, ShiftArrowsSelectAndTypingReplacesTheSelection) {
  Type("hello");
  Key(VK_HOME);
  Key(VK_RIGHT, {ssShift});
  Key(VK_RIGHT, {ssShift});
  EXPECT_EQ(ed->SelStart(), 0);
  EXPECT_EQ(ed->SelLength(), 2);
  EXPECT_EQ(ed->SelText(), "he");
  // A typed character takes the place of the selection: "he" goes, "J" comes, and "llo" stays.
  Type("J");
  EXPECT_EQ(ed->Text(), "Jllo");
  // Back over the start: the selection runs from the anchor leftwards.
  Key(VK_END);
  Key(VK_LEFT, {ssShift});
  Key(VK_LEFT, {ssShift});
  Key(VK_LEFT, {ssShift});
  // The anchor stays at 4 while the caret walks from 4 to 1. SelStart is the lower end even when
  // the caret is there, so the result is 1 with a length of 3.
  EXPECT_EQ(ed->SelStart(), 1);
  EXPECT_EQ(ed->SelLength(), 3);
  // With a selection, Backspace removes just that: "llo" goes and the "J" before it stays.
  Key(VK_BACK);
  EXPECT_EQ(ed->Text(), "J");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(ed->Text(), "");
}

TEST_F(EditTest, TextFromCodePutsTheCaretAtTheStart) {
  Type("abc");
  // Typing had left the caret at 3; setting the text from code takes it back to 0.
  ed->SetText("xyz");
  EXPECT_EQ(ed->SelStart(), 0);
  EXPECT_EQ(ed->SelLength(), 0);
  ed->SetSelStart(1);
  ed->SetSelLength(5);  // clamped to the text
  EXPECT_EQ(ed->SelLength(), 2);
  // Replaces the selected "yz" and fires OnChange as typing does.
  ed->SetSelText("--");
  EXPECT_EQ(ed->Text(), "x--");
  EXPECT_EQ(changes->texts.back(), "x--");
}

TEST_F(EditTest, LimitsAndRules) {
  struct Case {
    const char* what;
    // 0 means no limit: the two case rows below type four characters with it and keep them all.
    int maxLength;
    bool readOnly;
    TEditCharCase charCase;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"MaxLength stops typing", 3, false, ecNormal, "abcdef", "abc"},
      {"ReadOnly ignores typing", 0, true, ecNormal, "abc", ""},
      {"upper case", 0, false, ecUpperCase, "aBc1", "ABC1"},
      {"lower case", 0, false, ecLowerCase, "aBc1", "abc1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one edit, so each one resets the text and all three rules. This also runs
    // while the previous row's read-only is still on, which does not hinder code.
    ed->SetText("");
    ed->SetMaxLength(c.maxLength);
    ed->SetReadOnly(c.readOnly);
    ed->SetCharCase(c.charCase);
    Type(c.typed);
    EXPECT_EQ(ed->Text(), c.expected);
  }
  // Code may set what the user may not type.
  ed->SetReadOnly(false);
  ed->SetCharCase(ecNormal);
  ed->SetMaxLength(2);
  // Six characters pass a limit of 2, because the limit holds for typing only.
  ed->SetText("longer");
  EXPECT_EQ(ed->Text(), "longer");
  ed->SetCharCase(ecUpperCase);
  // The character case, unlike the limit, does apply to text set from code.
  ed->SetText("abc");
  EXPECT_EQ(ed->Text(), "ABC");
}

TEST_F(EditTest, DoubleByteCharactersMoveAndDeleteAsOne) {
  // Code page 936: 0x81 0x61 is one character whose trail byte is an "a".
  const std::string wide = "\x81\x61";
  // Upper case is the hard test here: taken alone, the trail byte 0x61 would turn into 0x41 and
  // make a different character.
  ed->SetCharCase(ecUpperCase);
  Type("x" + wide + "y");
  EXPECT_EQ(ed->Text(), "X" + wide + "Y");
  Key(VK_LEFT);
  // Positions count bytes. From the end at 4 the first step crosses "Y" to 3, the second crosses
  // both bytes of the wide character to 1.
  Key(VK_LEFT);
  EXPECT_EQ(ed->SelStart(), 1);
  Key(VK_RIGHT, {ssShift});
  EXPECT_EQ(ed->SelText(), wide);
  Key(VK_END);
  Key(VK_BACK);
  // The first Backspace took "Y"; this one takes both bytes of the wide character.
  Key(VK_BACK);
  EXPECT_EQ(ed->Text(), "X");
  // A limit never keeps half a character.
  ed->SetText("");
  ed->SetCharCase(ecNormal);
  ed->SetMaxLength(2);
  // The limit of 2 counts bytes. "a" uses one, and the wide character needs two where one is left,
  // so it is dropped whole.
  Type("a" + wide);
  EXPECT_EQ(ed->Text(), "a");
}

TEST_F(EditTest, FocusByKeyboardSelectsAllAClickPlacesTheCaret) {
  ed->SetText("abcdef");
  other->SetFocus();
  // Going back from other reaches ed by the keyboard, and that way of entering selects all six
  // characters.
  Key(VK_TAB, {ssShift});
  ASSERT_TRUE(ed->Focused());
  EXPECT_EQ(ed->SelLength(), 6);
  other->SetFocus();
  // Text starts 3 pixels in (border and margin); each character is 6 wide.
  ed->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3 + 2 * 6 + 1, 8));
  ed->Perform(WM_LBUTTONUP, 0, MakeLParam(3 + 2 * 6 + 1, 8));
  ASSERT_TRUE(ed->Focused());
  EXPECT_EQ(ed->SelStart(), 2);
  EXPECT_EQ(ed->SelLength(), 0);
}

TEST_F(EditTest, PublishedTextIsTheTextAndFiresOnChange) {
  const TPropInfo* p = ed->ClassType()->FindProp("text");
  ASSERT_NE(p, nullptr);
  // Writing by property name has the same effect as SetText: the text changes and OnChange fires
  // once.
  p->SetStr(*ed, "by name");
  EXPECT_EQ(ed->Text(), "by name");
  EXPECT_EQ(changes->texts, std::vector<std::string>{"by name"});
  EXPECT_EQ(ed->ClassType()->FindProp("Caption"), nullptr);
  EXPECT_NE(ed->ClassType()->FindProp("ImeName"), nullptr);
}

// Adds a focused memo to the edit's fixture. The inherited Key and Type then reach the memo, and
// its changes go into the same log as the edit's.
class MemoTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    memo = new TMemo(form.get());
    memo->SetName("memo");
    memo->SetText("");  // naming also filled it
    memo->SetParent(form.get());
    memo->SetBounds(10, 70, 200, 100);
    memo->OnChange = TNotifyEvent::Of<&TChanges::Change>(changes.get());
    memo->SetFocus();
    changes->texts.clear();
  }
  TMemo* memo = nullptr;
};

TEST_F(MemoTest, LinesEditTheTextAsThePlatformsMemoDoes) {
  struct Step {
    const char* what;
    void (*op)(TStrings*);
    const char* text;
    // A closing break ends its line and opens no further one: "a\r\n" counts 1, while "p\r\nq"
    // counts 2.
    int count;
  };
  // Each step works on the text the one before it left, so the order of the rows matters. Adding
  // "r" after the unended "q" puts the break between them and none after "r", so the text stays
  // without a closing break.
  const Step steps[] = {
      {"add to empty", [](TStrings* l) { l->Add("a"); }, "a\r\n", 1},
      {"add another", [](TStrings* l) { l->Add("b"); }, "a\r\nb\r\n", 2},
      {"insert first", [](TStrings* l) { l->Insert(0, "z"); }, "z\r\na\r\nb\r\n", 3},
      {"put", [](TStrings* l) { l->Put(1, "A"); }, "z\r\nA\r\nb\r\n", 3},
      {"delete middle", [](TStrings* l) { l->Delete(1); }, "z\r\nb\r\n", 2},
      {"text without a last break", [](TStrings* l) { l->SetText("p\r\nq"); }, "p\r\nq", 2},
      {"add after a last line without break", [](TStrings* l) { l->Add("r"); }, "p\r\nq\r\nr", 3},
      {"delete the last line", [](TStrings* l) { l->Delete(2); }, "p\r\nq\r\n", 2},
      {"clear", [](TStrings* l) { l->Clear(); }, "", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.op(memo->Lines());
    EXPECT_EQ(memo->Text(), s.text);
    EXPECT_EQ(memo->Lines()->Text(), s.text);
    EXPECT_EQ(memo->Lines()->Count(), s.count);
  }
  // One OnChange for each step: inserting, replacing or deleting a line counts as a single change.
  EXPECT_EQ(changes->texts.size(), std::size(steps));
}

TEST_F(MemoTest, TheLinesTextIsTheMemosTextWhileAListsEndsEveryLine) {
  for (const char* text : {"p\r\nq", "p\r\nq\r\n", "", "\r\n", "one\r\n\r\nthree"}) {
    SCOPED_TRACE(text);
    memo->SetText(text);
    EXPECT_EQ(memo->Lines()->Text(), text);
    // Written back unchanged: a round trip adds no line break.
    memo->Lines()->SetText(memo->Lines()->Text());
    EXPECT_EQ(memo->Text(), text);
  }
  memo->SetCaretPos(Point(5, 2));
  Type("x");
  Key(VK_RETURN);
  Type("y");
  EXPECT_EQ(memo->Lines()->Text(), "one\r\n\r\nthreex\r\ny");
  TOwned<TStringList> copy(new TStringList());
  // A string list holds lines rather than a text and ends each of them when asked for its text, so
  // the copy gains a final break that the memo does not have.
  copy->Assign(memo->Lines());
  EXPECT_EQ(copy->Text(), "one\r\n\r\nthreex\r\ny\r\n");
  // Through the base class too.
  const TStrings& lines = *memo->Lines();
  // Reading through the base class must reach the memo's own Text; the joining that a string list
  // does would add a final break.
  EXPECT_EQ(lines.Text(), memo->Text());
}

TEST_F(MemoTest, EnterBreaksTheLineAndTheCaretLineFollows) {
  Type("one");
  Key(VK_RETURN);
  Type("two");
  Key(VK_RETURN);
  Type("x");
  EXPECT_EQ(memo->Text(), "one\r\ntwo\r\nx");
  // CaretPos gives column and line, both counted from 0.
  EXPECT_EQ(memo->CaretPos(), Point(1, 2));
  Key(VK_UP);
  EXPECT_EQ(memo->CaretPos(), Point(1, 1));
  Key(VK_END);
  Key(VK_DOWN);  // column 3 does not fit line 2: its end
  EXPECT_EQ(memo->CaretPos(), Point(1, 2));
  Key(VK_HOME);
  Key(VK_BACK);  // the line break goes as one character
  EXPECT_EQ(memo->Text(), "one\r\ntwox");
  EXPECT_EQ(memo->CaretPos(), Point(3, 1));
  EXPECT_EQ(memo->Lines()->Strings(1), "twox");
}

TEST_F(MemoTest, WithoutWantReturnsEnterGoesToTheDefaultButton) {
  memo->SetWantReturns(false);
  auto* ok = new TButton(form.get());
  ok->SetName("ok");
  ok->SetParent(form.get());
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent::Of<&TChanges::Click>(changes.get());
  memo->SetFocus();
  Type("a");
  Key(VK_RETURN);
  EXPECT_EQ(memo->Text(), "a");
  // The second entry is the button's click. Enter left the memo's text alone, so there is no
  // second text entry.
  EXPECT_EQ(changes->texts, (std::vector<std::string>{"a", "click"}));
  memo->SetWantReturns(true);
  // The default button is still on the form, but now the memo keeps Enter for itself.
  Key(VK_RETURN);
  EXPECT_EQ(memo->Text(), "a\r\n");
}

} // namespace
} // namespace kq
