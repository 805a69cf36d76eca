// F2 on the journal form through the host's lookup window on the demo
// company: the accounts of each journal kind, the currency, the date
// picker, and the code-tree call for the accounting items.
#include "JournalFixture.h"

namespace kqtest {
namespace {

std::string FirstCode(const kq::host::PickList& list) {
  return list.rows.empty() || list.rows[0].empty() ? std::string() : kq::VarToStr(list.rows[0][0]);
}

TEST_F(JournalTest, AccountLookupFollowsTheJournalKind) {
  struct Case {
    int kind;
    const char* query;
    const char* firstCode;
  };
  for (const Case& c : {Case{0, "14", "100101"}, Case{1, "14", "10020101"}, Case{2, "30", "1122"}}) {
    TfrmQopr52* form = Start();
    form->cbo01->SetItemIndex(c.kind);
    dialog->lists.clear();
    dialog->rows = {0};
    form->DoF2Key(kq::VK_F2, form->spMA001->ListBox);
    ASSERT_EQ(dialog->lists.size(), 1u) << c.kind;
    EXPECT_EQ(dialog->lists[0].code, "ACTMA");
    EXPECT_EQ(dialog->lists[0].kind, c.query);
    EXPECT_TRUE(dialog->lists[0].multiple);
    EXPECT_EQ(FirstCode(dialog->lists[0]), c.firstCode);
    ASSERT_EQ(form->spMA001->Items()->Count(), 1);
    EXPECT_EQ(form->spMA001->Items()->Item(0)->Caption(), c.firstCode);
  }
}

TEST_F(JournalTest, NoJournalKindAsksForNoAccounts) {
  TfrmQopr52* form = Start();
  form->cbo01->SetItemIndex(-1);
  form->DoF2Key(kq::VK_F2, form->spMA001->ListBox);
  EXPECT_TRUE(dialog->lists.empty());
}

TEST_F(JournalTest, CurrencyLookupWritesTheChosenCode) {
  TfrmQopr52* form = Start();
  dialog->rows = {2};
  form->DoF2Key(kq::VK_F2, form->edML012);
  ASSERT_EQ(dialog->lists.size(), 1u);
  EXPECT_EQ(dialog->lists[0].code, "CMSMF");
  EXPECT_FALSE(dialog->lists[0].multiple);
  EXPECT_EQ(form->edML012->Text(), "USD");
  // Nothing chosen keeps the code.
  dialog->rows = {};
  form->DoF2Key(kq::VK_F2, form->edML012);
  EXPECT_EQ(form->edML012->Text(), "USD");
}

TEST_F(JournalTest, DateLookupOnEitherEndOfTheRange) {
  TfrmQopr52* form = Start();
  dialog->date = "20240415";
  form->DoF2Key(kq::VK_F2, form->spML002->edFinal);
  ASSERT_EQ(dialog->dates.size(), 1u);
  EXPECT_EQ(form->spML002->edFinal->Text(), "2024/04/15");
  EXPECT_EQ(form->spML002->edBegin->Text(), "2024/05/01");
}

#if KQ_GEN >= 9
TEST_F(JournalTest, CodeTreeForTheAccountingItems) {
  TfrmQopr52* form = Start();
  form->chk02->SetChecked(true);
  form->chk02Click(form->chk02);
  form->chk03->SetChecked(true);
  form->chk03Click(form->chk03);
  form->ed05->SetText(" 2");
  form->sp07->edBegin->SetText("01");
  tree->answer = "010101";
  form->DoF2Key(kq::VK_F2, form->sp07->edBegin);
  ASSERT_EQ(tree->calls.size(), 1u);
  // The level goes as typed; the panel takes the answer as its text.
  EXPECT_EQ(Render(tree->calls[0]), "['ACTMF', 'DEMO01', 'DEMO01', '01', ['ACTMF', '06', ['1', ' 2']], 'DEMO']");
  EXPECT_EQ(form->sp07->edBegin->Text(), "010101");

  // Last-level items only: the level is not asked for.
  form->chk04->SetChecked(true);
  form->chk04Click(form->chk04);
  form->chk09->SetChecked(true);
  form->chk09Click(form->chk09);
  tree->answer = "P102";
  form->DoF2Key(kq::VK_F2, form->sp10->edFinal);
  ASSERT_EQ(tree->calls.size(), 2u);
  EXPECT_EQ(Render(tree->calls[1]), "['ACTMF', 'DEMO01', 'DEMO01', '', ['ACTMF', '05', ['2']], 'DEMO']");
  EXPECT_EQ(form->sp10->edFinal->Text(), "P102");
}
#endif

} // namespace
} // namespace kqtest
