// Combo boxes and list boxes: styles, items and the current item, typing,
// the dropped-down list, and what is published by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Drives a combo box, and at the end a list box, from code and from the keyboard and mouse, and
// compares the text, the current index and the logged events. The fixture fills the combo with
// three items, binds its events to one log, shows the form and focuses the combo, so that keys
// sent to the form arrive there. Across the tests, choosing an item from code logs nothing, while
// the user's choices do.
class TComboLog : public TComponent {
  KQ_CLASS(TComboLog, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> log;
  void Change(TObject* s) { log.push_back("change " + static_cast<TControl*>(s)->Text()); }
  void Click(TObject*) { log.push_back("click"); }
  void DropDown(TObject*) { log.push_back("dropdown"); }
  void Ok(TObject*) { log.push_back("ok"); }
};
KQ_IMPLEMENT_CLASS(TComboLog)

class ComboTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 300, 200);
    combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->Items()->SetCommaText("apple,banana,cherry");
    log.reset(new TComboLog(nullptr));
    combo->OnChange = TNotifyEvent::Of<&TComboLog::Change>(log.get());
    combo->OnClick = TNotifyEvent::Of<&TComboLog::Click>(log.get());
    combo->OnDropDown = TNotifyEvent::Of<&TComboLog::DropDown>(log.get());
    form->Show();
    // The form must be shown and the combo focused before keys are sent, since Key passes them to
    // the form.
    combo->SetFocus();
  }
  void Key(Word k, TShiftState s = {}) { TUserDriver::PressKey(form.get(), k, s); }

  // Declared first, so that it outlives the form and the log.
  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TComboBox* combo = nullptr;
  TOwned<TComboLog> log;
};

TEST_F(ComboTest, TextAndItemIndexPerStyle) {
  struct Case {
    TComboBoxStyle style;
    const char* setText;
    int indexAfter;
    const char* textAfter;
  };
  const Case cases[] = {
      {csDropDown, "banana", -1, "banana"},        // typed or set text is not a choice
      {csDropDown, "anything", -1, "anything"},
      {csDropDownList, "CHERRY", 2, "cherry"},     // list styles choose the item
      {csDropDownList, "nothing", 0, "apple"},     // no such item: nothing changes
      {csOwnerDrawFixed, "banana", 1, "banana"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setText);
    combo->SetStyle(c.style);
    // Starts each row from apple at index 0, so a row in which nothing changes is told apart from
    // one that loses the choice.
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), "apple");
    combo->SetText(c.setText);
    EXPECT_EQ(combo->ItemIndex(), c.indexAfter);
    EXPECT_EQ(combo->Text(), c.textAfter);
  }
  combo->SetStyle(csDropDown);
  combo->SetItemIndex(7);  // outside the list: none, the field empty
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  // None of the texts, styles and indexes set from code above called a handler.
  EXPECT_TRUE(log->log.empty());
}

TEST_F(ComboTest, TheCurrentItemFollowsChangesOfTheList) {
  struct Step {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*op)(TStrings*);
    int index;
  };
  const Step steps[] = {
      {"insert before", [](TStrings* s) { s->Insert(0, "x"); }, 3},
      {"delete before", [](TStrings* s) { s->Delete(0); }, 2},
      {"add after", [](TStrings* s) { s->Add("date"); }, 2},
      {"delete the item", [](TStrings* s) { s->Delete(2); }, -1},
  };
  // The steps build on each other, starting with cherry at 2. An insert before it moves it to 3, a
  // delete moves it back to 2, an addition at the end leaves it there, and deleting index 2
  // removes cherry itself, so no item is current.
  combo->SetItemIndex(2);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.op(combo->Items());
    EXPECT_EQ(combo->ItemIndex(), s.index);
  }
  combo->SetItemIndex(1);
  // The list is now apple, banana, date, and banana is current. Replacing the current item loses
  // the choice even though the index still exists.
  combo->Items()->Put(1, "BANANA");  // replaced as the platform does: deleted and inserted
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(0);
  combo->Items()->Clear();
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "apple");  // the field keeps its text
}

TEST_F(ComboTest, SortedListsPlaceAddedItems) {
  combo->Items()->Clear();
  combo->SetSorted(true);
  // Case does not decide the order, so Apple and apple stand together ahead of fig. Neither is
  // dropped as a duplicate.
  for (const char* s : {"pear", "Apple", "fig", "apple"}) combo->Items()->Add(s);
  EXPECT_EQ(combo->Items()->CommaText(), "Apple,apple,fig,pear");
}

TEST_F(ComboTest, ArrowsAndLettersChooseAsTheUser) {
  combo->SetStyle(csDropDownList);
  // No item is current at first, so the first press chooses index 0 and the third reaches the last
  // item. The fourth logs nothing.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_DOWN);  // at the last item: nothing more
  EXPECT_EQ(combo->ItemIndex(), 2);
  Key(VK_UP);
  // Each choice fires the click first and the change second, and the text is already the new one
  // when the change is reported.
  EXPECT_EQ(log->log, (std::vector<std::string>{"click", "change apple", "click", "change banana", "click",
                                                "change cherry", "click", "change banana"}));
  log->log.clear();
  TUserDriver::TypeText(form.get(), "c");
  EXPECT_EQ(combo->ItemIndex(), 2);
  TUserDriver::TypeText(form.get(), "a");
  EXPECT_EQ(combo->ItemIndex(), 0);
  // Two letters made two choices, each with a click and a change.
  EXPECT_EQ(log->log.size(), 4u);
}

TEST_F(ComboTest, TheDroppedListTakesEnterAndClosesWhenLeft) {
  auto* ok = new TButton(form.get());
  ok->SetParent(form.get());
  ok->SetTop(100);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent::Of<&TComboLog::Ok>(log.get());
  combo->SetStyle(csDropDownList);
  // Opens the list. The Enter that follows closes it without a new choice, so only the drop-down
  // is logged.
  Key(VK_F4);
  EXPECT_TRUE(combo->DroppedDown());
  Key(VK_RETURN);  // closes the list; the default button does not hear it
  EXPECT_FALSE(combo->DroppedDown());
  Key(VK_DOWN, {ssAlt});
  EXPECT_TRUE(combo->DroppedDown());
  // The offsets below the field are 1 for the border, 16 for the first row and 3 more into the
  // second row, which has index 1.
  EXPECT_EQ(combo->DropDownItemAt(5, combo->Height() + 1 + 16 + 3), 1);
  combo->PickDropDownItem(combo->DropDownItemAt(5, combo->Height() + 1 + 16 + 3));
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 1);
  Key(VK_RETURN);  // closed: the default button takes it
  // Opening the list from code is logged like opening it by key, which accounts for the third
  // drop-down entry.
  combo->SetDroppedDown(true);
  // Taking the focus away closes the list and adds no entry to the log.
  ok->SetFocus();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(log->log, (std::vector<std::string>{"dropdown", "dropdown", "click", "change banana", "ok", "dropdown"}));
}

TEST_F(ComboTest, TypingInTheEditFieldChangesTheText) {
  combo->SetItemIndex(0);
  // With the whole text selected, the first typed letter replaces apple instead of adding to it.
  combo->SelectAll();
  TUserDriver::TypeText(form.get(), "ki");
  EXPECT_EQ(combo->Text(), "ki");
  // Typed text is not a choice, so the current item is given up.
  EXPECT_EQ(combo->ItemIndex(), -1);
  Key(VK_BACK);
  // One change for each key, with the text as it stood after that key.
  EXPECT_EQ(log->log, (std::vector<std::string>{"change k", "change ki", "change k"}));
}

TEST_F(ComboTest, PublishedAsTheSystemReadsIt) {
  EXPECT_EQ(GetPropInfo(combo, "ItemIndex"), nullptr);  // combo boxes do not publish it
  EXPECT_TRUE(IsPropOfTypeName(combo, "Items", "TStrings"));
  EXPECT_TRUE(IsPropOfTypeName(combo, "Style", "TComboBoxStyle"));
  // Blanks around the value are ignored, and the property name is matched without regard to case.
  SetEnumProp(combo, "style", " csOwnerDrawVariable ");
  EXPECT_EQ(combo->Style(), csOwnerDrawVariable);
  EXPECT_FALSE(combo->HasEdit());
  // Ordinal 0 is the first style, csDropDown.
  SetOrdProp(combo, "Style", 0);
  EXPECT_EQ(combo->Style(), csDropDown);
  EXPECT_EQ(GetStrProp(combo, "Text"), combo->Text());
}

TEST_F(ComboTest, ListBoxesKeepTheirSelectionAndClickForTheUser) {
  auto* lb = new TListBox(form.get());
  lb->SetParent(form.get());
  lb->SetBounds(150, 0, 100, 100);
  lb->Items()->SetCommaText("one,two,three");
  lb->OnClick = TNotifyEvent::Of<&TComboLog::Click>(log.get());
  lb->SetItemIndex(1);
  EXPECT_TRUE(lb->Selected(1));
  lb->Items()->Delete(0);
  // The selection stays with the item two, which moved from index 1 to 0 when one was deleted.
  EXPECT_EQ(lb->ItemIndex(), 0);
  EXPECT_TRUE(lb->Selected(0));
  EXPECT_TRUE(log->log.empty());
  lb->SetFocus();
  Key(VK_DOWN);
  EXPECT_EQ(lb->ItemIndex(), 1);
  // A click on the first row (16 high below the 2-pixel border).
  lb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 2 + 5));
  lb->Perform(WM_LBUTTONUP, 0, MakeLParam(10, 2 + 5));
  EXPECT_EQ(lb->ItemIndex(), 0);
  // One click from the arrow key and one from the mouse; setting the index and deleting an item
  // logged none.
  EXPECT_EQ(log->log, (std::vector<std::string>{"click", "click"}));
  lb->SetMultiSelect(true);
  // y is 2 + 16 + 5 = 23, which is in the second row. With Ctrl held, that row joins the first one
  // instead of replacing it.
  lb->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MakeLParam(10, 2 + 16 + 5));
  EXPECT_EQ(lb->SelCount(), 2);
}

} // namespace
} // namespace kq
