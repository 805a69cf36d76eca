// The masked edit: what Text and EditText read for each mask, the text of
// a cleared mask, the date masks under the process's separators, and
// typing over the positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Checks the masked edit from two sides. Table rows send a mask, a separator and a text through a
// new control and through FormatMaskText, which must read the same, while the MaskTyping tests
// press keys on a shown form and look at the box after them. The separators are process-wide
// settings, so tests set them before they apply a mask and hold a ScopedFormatSettings from before
// the change. A small component counts OnChange calls.
class TChangeCount : public TComponent {
  KQ_CLASS(TChangeCount, TComponent)
public:
  using TComponent::TComponent;
  int count = 0;
  void Change(TObject*) { ++count; }
};
KQ_IMPLEMENT_CLASS(TChangeCount)

struct MaskCase {
  // Up to three parts split by semicolons: the positions, whether Text keeps the literals (1 reads
  // "2004/05/06", 0 reads "20040506"), and the character shown for an empty position.
  const char* mask;
  char dateSeparator;
  const char* text;      // given to Text
  const char* editText;  // what the box then shows
  const char* readBack;  // what Text then reads
};

TEST(MaskEdit, TextAndEditTextPerMask) {
  test::PlatformFixture fixture;
  ScopedFormatSettings restore;
  // The rows work in contrasting pairs. With "!" a short text fills from the right, so "12" shows
  // as "_12" and not "12_". After "<>" letters keep their case, so "CD" stays, while "<" lowers
  // it. A character that does not fit leaves its position empty: "a1" under "00" shows "_1".
  const MaskCase cases[] = {
      {"!9999/99/99;1;_", '/', "2004/05/06", "2004/05/06", "2004/05/06"},
      {"!9999/99/99;1;_", '-', "2004-05-06", "2004-05-06", "2004-05-06"},
      {"!99/99/9999;1;_", '/', "12/31/2004", "12/31/2004", "12/31/2004"},
      {"!99/99/9999;1;_", '-', "12-31-2004", "12-31-2004", "12-31-2004"},
      {"!9999/99/99;1;_", '/', "", "____/__/__", "    /  /  "},
      {"!9999/99/99;1;_", '-', "", "____-__-__", "    -  -  "},
      {"!99/99/9999;1;_", '/', "", "__/__/____", "  /  /    "},
      {"!99/99/9999;1;_", '-', "", "__-__-____", "  -  -    "},
      {"!9999/99/99;1;_", '/', "2004/5", "2004/5_/__", "2004/5 /  "},
      {"!9999/99/99;0;_", '/', "20040506", "2004/05/06", "20040506"},
      {"!9999/99/99;0;_", '/', "", "____/__/__", "        "},
      {"!999;0;_", '/', "12", "_12", " 12"},
      {"999;0;_", '/', "12", "12_", "12 "},
      {"999;0;*", '/', "1", "1**", "1  "},
      {"999", '/', "7", "7__", "7  "},
      {">LL<ll;1;_", '/', "abCD", "ABcd", "ABcd"},
      {">LL<>ll;1;_", '/', "abCD", "ABCD", "ABCD"},
      {"\\A00;1;_", '/', "A12", "A12", "A12"},
      {"00;1;_", '/', "a1", "_1", " 1"},
      {"#00;1;_", '/', "-12", "-12", "-12"},
      {"AaCc;1;_", '/', "x1+ ", "x1+_", "x1+ "},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " [" + c.dateSeparator + "] " + c.text);
    // Set before the mask: masks are written with "/", and the box shows this character in its
    // place.
    processFormatSettings().SetDateSeparator(c.dateSeparator);
    TOwned<TMaskEdit> ed(new TMaskEdit(nullptr));
    ed->SetEditMask(c.mask);
    ed->SetText(c.text);
    EXPECT_EQ(ed->EditText(), c.editText);
    EXPECT_EQ(ed->Text(), c.readBack);
    // FormatMaskText matches Text and not EditText, so empty positions come back as spaces.
    EXPECT_EQ(FormatMaskText(c.mask, c.text), c.readBack);
  }
}

TEST(MaskEdit, TheTimeSeparatorAndTheClearedTextFollowTheProcess) {
  test::PlatformFixture fixture;
  ScopedFormatSettings restore;
  processFormatSettings().SetTimeSeparator('.');
  processFormatSettings().SetDateSeparator('-');
  // An empty text still yields the literals: two blanks, the process's separator, two blanks.
  EXPECT_EQ(FormatMaskText("!90:00;1;_", ""), "  .  ");
  EXPECT_EQ(FormatMaskText("!9999/99/99 90:00;1;_", ""), "    -  -     .  ");
  EXPECT_EQ(FormatMaskText("", "as is"), "as is");
}

class MaskTyping : public ::testing::Test {
protected:
  void SetUp() override {
    processFormatSettings().SetDateSeparator('/');
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 300, 200);
    ed = new TMaskEdit(form.get());
    ed->SetParent(form.get());
    ed->SetEditMask("!9999/99/99;1;_");
    changes.reset(new TChangeCount(nullptr));
    ed->OnChange = TNotifyEvent::Of<&TChangeCount::Change>(changes.get());
    form->Show();
    ed->SetFocus();
    ed->SetSelStart(0);
    // Drops whatever the setup raised, so a test counts only its own changes.
    changes->count = 0;
  }
  void Type(std::string_view s) { TUserDriver::TypeText(form.get(), s); }
  void Key(Word k) { TUserDriver::PressKey(form.get(), k); }

  // Members are destroyed in reverse order, so the fixture and the settings outlast the form.
  test::PlatformFixture fixture;
  ScopedFormatSettings restore;
  TOwned<TForm> form;
  TMaskEdit* ed = nullptr;
  TOwned<TChangeCount> changes;
};

TEST_F(MaskTyping, TypingFillsThePositionsAndSkipsTheLiterals) {
  Type("2004");
  EXPECT_EQ(ed->EditText(), "2004/__/__");
  EXPECT_EQ(ed->SelStart(), 5);  // past the separator
  Type("x0506");  // the letter does not fit a digit position
  EXPECT_EQ(ed->EditText(), "2004/05/06");
  EXPECT_EQ(ed->Text(), "2004/05/06");
  // One change for each digit taken, four from "2004" and four from "0506"; the refused letter and
  // the skipped separators add none.
  EXPECT_EQ(changes->count, 8);
  Type("7");  // no position left
  EXPECT_EQ(ed->EditText(), "2004/05/06");
}

TEST_F(MaskTyping, BackspaceAndDeleteEmptyPositionsInPlace) {
  Type("20040506");
  Key(VK_BACK);
  EXPECT_EQ(ed->EditText(), "2004/05/0_");
  Key(VK_BACK);
  Key(VK_BACK);  // over the separator
  EXPECT_EQ(ed->EditText(), "2004/0_/__");
  // The second Backspace emptied position 8; the third stepped over the separator at 7 and emptied
  // position 6, where the caret now stands.
  EXPECT_EQ(ed->SelStart(), 6);
  Key(VK_HOME);
  Key(VK_DELETE);
  // Delete leaves a blank and does not pull the later digits to the left.
  EXPECT_EQ(ed->EditText(), "_004/0_/__");
  ed->SelectAll();
  // Typing over a selection empties every selected position first, but the separators stay.
  Type("1");
  EXPECT_EQ(ed->EditText(), "1___/__/__");
  EXPECT_EQ(ed->Text(), "1   /  /  ");
}

TEST_F(MaskTyping, ANewMaskReadsWhatTheBoxShowed) {
  TOwned<TMaskEdit> plain(new TMaskEdit(nullptr));
  plain->SetText("2004/01/02");
  TOwned<TChangeCount> count(new TChangeCount(nullptr));
  plain->OnChange = TNotifyEvent::Of<&TChangeCount::Change>(count.get());
  plain->SetEditMask("!9999/99/99;1;_");
  EXPECT_EQ(plain->Text(), "2004/01/02");
  EXPECT_EQ(count->count, 0);  // the box shows what it showed
  TOwned<TMaskEdit> empty(new TMaskEdit(nullptr));
  empty->OnChange = TNotifyEvent::Of<&TChangeCount::Change>(count.get());
  empty->SetEditMask("!9999/99/99;1;_");
  EXPECT_EQ(empty->EditText(), "____/__/__");
  // The counter serves both controls, so this 1 comes from the empty box alone, whose display went
  // from nothing to blanks.
  EXPECT_EQ(count->count, 1);
  empty->SetEditMask("");
  // Without a mask the blanks and separators that were shown stay as ordinary text.
  EXPECT_EQ(empty->Text(), "____/__/__");
}

} // namespace
} // namespace kq
