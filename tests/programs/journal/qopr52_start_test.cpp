// The journal form after its start on the demo company: the request's
// captions and values against a golden file, the start state of its
// controls, the rules between them, the restore hook, the key filters,
// the saved-control list and the submission.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "JournalFixture.h"
#include "platform/base/DateTime.h"

namespace kqtest {
namespace {

// The request as lines: each option's caption pair and value, then the
// environment elements that do not hang on the clock.
std::string RequestLines(const Variant& request) {
  std::ostringstream out;
  const Variant env = request[0], captions = request[1], values = request[2];
  // Captions and values run in parallel and count from 1, so one upper bound serves both.
  for (int i = 1; i <= kq::VarArrayHighBound(captions, 1); ++i)
    out << i << " " << Render(captions[i]) << " = " << Render(values[i]) << "\n";
  // Elements 7 and 11 are left out; a value that changes with the time would make the golden
  // differ from run to run.
  for (int i : {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14}) out << "env " << i << " = " << Render(env[i]) << "\n";
  return out.str();
}

// Binary mode keeps line ends and code page bytes as they are. A file that cannot be opened reads
// as empty, so the comparison fails instead of raising.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(JournalTest, RequestAfterStartUpMatchesTheGolden) {
  TfrmQopr52* form = Start();
  const std::string lines = RequestLines(Collect(form));
  // With the variable set the golden is rewritten and then compared with itself, so such a run
  // proves nothing. The temporary stream closes at the end of the statement, before the file is
  // read back.
  if (std::getenv("KQ_UPDATE_GOLDEN")) std::ofstream(KQ_JOURNAL_GOLDEN, std::ios::binary) << lines;
  EXPECT_EQ(lines, ReadFile(KQ_JOURNAL_GOLDEN));
}

TEST_F(JournalTest, StartStateOfTheControls) {
  TfrmQopr52* form = Start();
  // The range starts as the whole month, from May 1 to May 31.
  EXPECT_EQ(form->spML002->edBegin->Text(), "2024/05/01");
  EXPECT_EQ(form->spML002->edFinal->Text(), "2024/05/31");
  EXPECT_EQ(form->spML002->edBegin->MaxLength(), 10);
  EXPECT_EQ(form->cbo01->ItemIndex(), 0);
  EXPECT_FALSE(form->edML012->Enabled());
  EXPECT_FALSE(form->btnML012->Enabled());
  EXPECT_EQ(form->edML012->MaxLength(), 4);
  EXPECT_FALSE(form->edStartPage->Enabled());
  EXPECT_EQ(form->edStartPage->Text(), "1");
  EXPECT_EQ(form->edPageNum->Text(), "30");
  EXPECT_TRUE(form->chkPrintLastPage->Checked());
  EXPECT_EQ(form->rgMA0013->ItemIndex(), 0);
  EXPECT_TRUE(form->btnQuery->Enabled());  // the server runs in-process
  EXPECT_EQ(form->edNoteID->Text(), "F01");
  EXPECT_EQ(form->edSignIn3->Text(), GB("总经理"));
#if KQ_GEN >= 9
  EXPECT_EQ(form->FStartPeriod, "202304");
  // These limits decide which levels the exit checks accept: 3 passes for the first kind, while 4,
  // or 3 for the second kind, is refused.
  EXPECT_EQ(form->FMaxLevel1, 3);
  EXPECT_EQ(form->FMaxLevel2, 2);
  EXPECT_EQ(form->Height(), 410);
  EXPECT_FALSE(form->chk03->Checked());
  EXPECT_FALSE(form->sp07->Visible());
  EXPECT_EQ(form->ed05->Text(), "1");
  EXPECT_FALSE(form->ed05->Enabled());
  // Right after the start the current form holds the pair twice; the older one holds it once. The
  // comparison below is exact in order and number.
  const std::vector<kq::TControl*> ends{form->chkOrder, form->chkPrintLastPage, form->chkOrder,
                                        form->chkPrintLastPage};
#else
  EXPECT_EQ(form->Height(), 450);
  EXPECT_EQ(form->FindComponent("chk02"), nullptr);
  const std::vector<kq::TControl*> ends{form->chkOrder, form->chkPrintLastPage};
#endif
  EXPECT_EQ(form->FPageEndControls, ends);
}

#if KQ_GEN >= 9
TEST_F(JournalTest, CompanyWithoutFirstPeriodOrItemsOfKindTwoStillStarts) {
  TfrmQopr52* form = Start("DEMO02");
  EXPECT_EQ(form->FStartPeriod, "");
  // With no items of the second kind to take a depth from, the level limit is 1, not 0.
  EXPECT_EQ(form->FMaxLevel2, 1);
}
#endif

TEST_F(JournalTest, RepeatedStartKeepsTheEntries) {
  TfrmQopr52* form = Start();
  // The box is ticked and a code typed because both differ from the start state; a second start
  // that reset the controls would show.
  form->chkML012->SetChecked(true);
  form->chkML012Click(form->chkML012);
  form->edML012->SetText("USD");
  // A repeated Initialize answers false and leaves the controls as they are.
  EXPECT_FALSE(form->Initialize(kq::VarArrayOf({Variant("DEMO"), Variant("DEMO01"), Variant("DEMO01"),
                                                Variant(0), Variant("")})));
  EXPECT_TRUE(form->chkML012->Checked());
  EXPECT_EQ(form->edML012->Text(), "USD");
  EXPECT_TRUE(form->edML012->Enabled());
}

// Clearing the currency box empties and locks its edit. The order box works the other way round:
// clearing it opens the start page, ticking it locks the page and sets it back to 1.
TEST_F(JournalTest, CurrencyBoxAndStartPageRules) {
  TfrmQopr52* form = Start();
  form->chkML012->SetChecked(true);
  form->chkML012Click(form->chkML012);
  EXPECT_TRUE(form->edML012->Enabled());
  EXPECT_TRUE(form->btnML012->Enabled());
  form->edML012->SetText("USD");
  form->chkML012->SetChecked(false);
  form->chkML012Click(form->chkML012);
  EXPECT_EQ(form->edML012->Text(), "");
  EXPECT_FALSE(form->btnML012->Enabled());

  form->chkOrder->SetChecked(false);
  form->chkOrderClick(form->chkOrder);
  EXPECT_TRUE(form->edStartPage->Enabled());
  // The first entry moves from chkOrder to edStartPage once that edit can be used.
  EXPECT_EQ(form->FPageEndControls, (std::vector<kq::TControl*>{form->edStartPage, form->chkPrintLastPage}));
  // Any number but 1 will do here, so that the return to the default can be seen.
  form->edStartPage->SetText("7");
  form->chkOrder->SetChecked(true);
  form->chkOrderClick(form->chkOrder);
  EXPECT_EQ(form->edStartPage->Text(), "1");
  EXPECT_FALSE(form->edStartPage->Enabled());
}

TEST_F(JournalTest, ChangingTheJournalKindDropsTheChosenAccounts) {
  TfrmQopr52* form = Start();
  form->spMA001->ListBox->AddRow({"100101"});
  // The kind itself is not changed, so the handler must empty the list without comparing. It has
  // to, because each kind offers other accounts.
  form->cbo01Change(form->cbo01);
  EXPECT_EQ(form->spMA001->Items()->Count(), 0);
}

TEST_F(JournalTest, ReportVariantFollowsTheCurrencyBox) {
  TfrmQopr52* form = Start();
  // The variant is environment element 14: "A" with the currency box clear, "B" with it ticked.
  EXPECT_EQ(Render(Collect(form)[0][14]), "'A'");
  form->chkML012->SetChecked(true);
  EXPECT_EQ(Render(Collect(form)[0][14]), "'B'");
}

// A restored currency box takes its edit with it.
TEST_F(JournalTest, RestoringTheCurrencyBoxEnablesItsEdit) {
  TfrmQopr52* form = Start();
  form->chkML012->SetChecked(true);
  form->AfterLoadValue(form->chkML012, "True");
  EXPECT_TRUE(form->edML012->Enabled());
  EXPECT_TRUE(form->btnML012->Enabled());
}

TEST_F(JournalTest, KeyFilters) {
  TfrmQopr52* form = Start();
  struct Case {
    char key;
    bool keptByPageFilter;
    bool keptByLevelFilter;
  };
  // Digits and backspace (8) pass both filters. Enter (13) passes only the page filter, which is
  // why the table has a column for each.
  const Case cases[] = {{'a', false, false}, {'5', true, true}, {'0', true, true}, {8, true, true},
                        {13, true, false},   {'-', false, false}, {'.', false, false}};
  for (const Case& c : cases) {
    // A filter drops a key by setting it to 0 through the reference, so it gets a copy, loaded
    // afresh for each filter.
    char key = c.key;
    form->edStartPageKeyPress(form->edStartPage, key);
    EXPECT_EQ(key != 0, c.keptByPageFilter) << int(c.key);
#if KQ_GEN >= 9
    key = c.key;
    form->ed05KeyPress(form->ed05, key);
    EXPECT_EQ(key != 0, c.keptByLevelFilter) << int(c.key);
#endif
  }
}

// The comparison is exact, so the order of the entries and the mixed case of the property names
// both count.
TEST_F(JournalTest, SavedControlList) {
  TfrmQopr52* form = Start();
  std::string expected =
      "cbo01.itemindex;rgMA023.ItemIndex;spMA001.Style;spML002.Style;chkML012.Checked;edML012.Text;"
      "edPageNum.Text;chkOrder.Checked;edStartPage.Text;chkPrintNull.Checked;chkMA010.Checked;"
      "rgMA0013.ItemIndex;chkPrintLastPage.Checked;";
  if (kqr::kIsCurrentGeneration)
    expected += "chk02.checked;chk03.checked;ed05.Text;chk06.checked;sp07.Style;chk04.checked;ed08.Text;"
                "chk09.checked;sp10.Style;";
  EXPECT_EQ(form->FSchemeControls, expected);
}

TEST_F(JournalTest, OkSubmitsTheJournalJob) {
  TfrmQopr52* form = Start();
  modal.Answer(kq::mrOk);  // the job number
  form->btnOk->Click();
  ASSERT_EQ(server->requests.size(), 1u);
  EXPECT_EQ(form->FResultCode, 1);
  EXPECT_EQ(kq::VarToStr(form->FResultValue), "202405010010001");
  const Variant env = server->requests[0][0];
  EXPECT_EQ(kq::VarToStr(env[1]), "QOPR52");
  // The four options added to the journal's own are the common ones of the report form.
  EXPECT_EQ(env[3].AsInteger(), kqr::TfrmQopr52::kOwnOptionCount + 4);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("202405010010001"), AnsiString::npos);
}

#if KQ_GEN >= 9
TEST_F(JournalTest, AuxiliaryItemsShowAndHide) {
  TfrmQopr52* form = Start();
  form->chk02->SetChecked(true);
  form->chk02Click(form->chk02);
  EXPECT_EQ(form->Height(), 549);
  EXPECT_TRUE(form->sp07->Visible());
  // Showing the items is not enough: the level stays locked until chk03 is ticked, and ticking
  // chk06 locks and empties it again.
  EXPECT_FALSE(form->ed05->Enabled());
  EXPECT_EQ(form->FPageEndControls, (std::vector<kq::TControl*>{form->chk04, form->chkPrintLastPage}));

  form->chk03->SetChecked(true);
  form->chk03Click(form->chk03);
  EXPECT_TRUE(form->ed05->Enabled());
  EXPECT_EQ(form->ed05->Text(), "1");
  EXPECT_TRUE(form->sp07->Enabled());
  form->chk06->SetChecked(true);
  form->chk06Click(form->chk06);
  EXPECT_FALSE(form->ed05->Enabled());
  EXPECT_EQ(form->ed05->Text(), "");

  form->chk04->SetChecked(true);
  form->chk04Click(form->chk04);
  // The first entry follows the last usable control: chk04 while its own fields are locked, then
  // sp10.
  EXPECT_EQ(form->FPageEndControls, (std::vector<kq::TControl*>{form->sp10, form->chkPrintLastPage}));

  // chk03, chk04 and chk06 were ticked above, yet clearing chk02 must make the request carry empty
  // values for the items they open.
  form->chk02->SetChecked(false);
  form->chk02Click(form->chk02);
  EXPECT_EQ(form->Height(), 410);
  EXPECT_FALSE(form->sp07->Visible());
  const Variant values = Collect(form)[2];
  EXPECT_EQ(Render(values[16]), "['']");
  EXPECT_EQ(Render(values[20]), "['']");
  EXPECT_EQ(Render(values[15]), "'N'");
}

// Once the system page is laid out the form keeps the height it needs.
TEST_F(JournalTest, HidingTheItemsKeepsTheSystemPageWhole) {
  // Without the system page the form goes back to 410. That page needs 460, so once it is arranged
  // the height falls from 549 only to 460.
  TfrmQopr52* form = Start();
  form->pgOption->SetActivePage(form->tsOption2);
  if (!form->FSysPageArranged) form->tsOption2Show(form->tsOption2);
  // The last expectation rests on the arranged page, so the test stops here if it is not.
  ASSERT_TRUE(form->FSysPageArranged);
  form->chk02->SetChecked(true);
  form->chk02Click(form->chk02);
  EXPECT_EQ(form->Height(), 549);
  form->chk02->SetChecked(false);
  form->chk02Click(form->chk02);
  EXPECT_EQ(form->Height(), 460);
}
#endif

} // namespace
} // namespace kqtest
