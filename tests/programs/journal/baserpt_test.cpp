// The report form on the journal form: footer and sign-off defaults, their
// ids and lookups and locks, the output kinds, the report variant, the date
// types, kind "F", the direct-query lock, the scheme controls and the
// system page.
#include "JournalFixture.h"
#include "platform/vcl/FormLoader.h"

namespace kqtest {
namespace {

using kqr::TfrmBaseRpt;

// A report program of kind "F" with the journal's 22 (older: 13) options.
class TfrmTstKindF : public TfrmQopr52 {
  KQ_CLASS(TfrmTstKindF, TfrmQopr52)
public:
  explicit TfrmTstKindF(kq::TComponent* AOwner) : TfrmQopr52(AOwner) {}
  // The base runs first and "F" is set after it, so the kind given here is the one that holds; the
  // rest of the program's data stays the journal's.
  void InitProgramInfo() override {
    TfrmQopr52::InitProgramInfo();
    FProgramKind = "F";
  }
};

// The resource inherits the journal's form under another name and sets no property, so layout and
// defaults come from the parent class.
KQ_IMPLEMENT_CLASS(TfrmTstKindF, [](kq::TClassBuilder<TfrmTstKindF>& c) {
  c.Resource(kq::TFormResource::Parse("inherited frmQopF1: TfrmTstKindF\nend\n"));
})

class ReportFormTest : public JournalTest {
protected:
  // The system page in front, its controls able to take the focus.
  TfrmQopr52* StartOnSystemPage(const std::string& database = "DEMO01") {
    TfrmQopr52* form = Start(database);
    form->pgOption->SetActivePage(form->tsOption2);
    // The handler is called by hand only when changing the page has not already arranged it, so
    // the layout is not done twice.
    if (!form->FSysPageArranged) form->tsOption2Show(form->tsOption2);
    return form;
  }
};

// Entering an id field stores its text in FEnteredId, and leaving it looks up a changed text.
// "F99" is not found, so the id and its first line are emptied and the focus goes back to the id.
TEST_F(ReportFormTest, AnUnknownFooterIdIsRefusedAndKeepsTheFocus) {
  TfrmQopr52* form = StartOnSystemPage();
  kq::TUserDriver::Focus(form->edNoteID);
  EXPECT_EQ(form->FEnteredId, "F01");
  form->edNoteID->SetText("F99");
  // The warning comes up inside the next Focus call, so its answer has to be queued before the
  // focus moves.
  modal.Answer(kq::mrOk);
  kq::TUserDriver::Focus(form->edNote1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(GB("查无此页脚编号")), AnsiString::npos);
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtWarning);
  EXPECT_EQ(form->edNoteID->Text(), "");
  EXPECT_EQ(form->edNote1->Text(), "");
  EXPECT_EQ(form->ActiveControl(), form->edNoteID);
}

TEST_F(ReportFormTest, AKnownIdLoadsItsLinesAndAnUnchangedOneQueriesNothing) {
  TfrmQopr52* form = StartOnSystemPage();
  kq::TUserDriver::Focus(form->edSignInID);
  form->edSignInID->SetText("S02");
  kq::TUserDriver::Focus(form->edSignIn1);
  EXPECT_EQ(form->edSignIn1->Text(), GB("会计"));
  // DEMO01 starts with a text in this line and S02 has none for it, so loading an id must also
  // blank the lines it leaves empty.
  EXPECT_EQ(form->edSignIn3->Text(), "");
  // The typed text is a marker: the id is S02 on entering and still S02 on leaving, so no lookup
  // may overwrite it.
  form->edSignIn1->SetText(GB("出纳"));
  kq::TUserDriver::Focus(form->edSignInID);
  kq::TUserDriver::Focus(form->edSignIn2);
  EXPECT_EQ(form->edSignIn1->Text(), GB("出纳"));
  EXPECT_TRUE(Messages().empty());
}

// A locked footer keeps its text: read-only, no lookup button, no F2.
TEST_F(ReportFormTest, ALockedFooterTakesNoLookup) {
  TfrmQopr52* form = StartOnSystemPage("DEMO02");
  EXPECT_FALSE(form->btnNote->Enabled());
  EXPECT_TRUE(form->edNoteID->ReadOnly());
  EXPECT_TRUE(form->edNote3->ReadOnly());
  EXPECT_EQ(form->edNote1->Text(), GB("制表:"));
  form->DoF2Key(kq::VK_F2, form->edNoteID);
  EXPECT_TRUE(dialog->lists.empty());
  EXPECT_EQ(form->edNoteID->Text(), "F01");

  // The lock covers the footer alone: in the same company the sign-off stays open, and the same
  // key brings up its list.
  EXPECT_TRUE(form->btnSignIn->Enabled());
  EXPECT_FALSE(form->edSignInID->ReadOnly());
  // Both are emptied so that the values checked below can only come from the chosen row.
  form->edSignInID->SetText("");
  form->edSignIn2->SetText("");
  dialog->rows = {0};
  form->DoF2Key(kq::VK_F2, form->edSignInID);
  ASSERT_EQ(dialog->lists.size(), 1u);
  EXPECT_EQ(dialog->lists[0].code, "CMSMS");
  EXPECT_EQ(form->edSignInID->Text(), "S01");
  // The chosen id also becomes the entered one, so leaving the field afterwards counts as
  // unchanged.
  EXPECT_EQ(form->FEnteredId, "S01");
  EXPECT_EQ(form->edSignIn2->Text(), GB("会计"));
}

// The output kinds add up as bits, view 1 and HTML 2, and both boxes share one click handler.
// Clearing the last box is refused and the flags stay 1. Ticking HTML next gives 2, not 3, because
// the view box no longer counts; ticking view again gives 1 + 2 = 3, which goes out in environment
// element 13.
TEST_F(ReportFormTest, OutputKinds) {
  TfrmQopr52* form = StartOnSystemPage();
  form->chkView->SetChecked(false);
  modal.Answer(kq::mrOk);
  form->chkViewClick(form->chkView);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(GB("请至少选择一种输出方式")), AnsiString::npos);
  EXPECT_EQ(form->FOutputFlags, 1);
  form->chkHTML->SetChecked(true);
  form->chkViewClick(form->chkHTML);
  EXPECT_EQ(form->FOutputFlags, 2);
  form->chkView->SetChecked(true);
  form->chkViewClick(form->chkView);
  EXPECT_EQ(Collect(form)[0][13].AsInteger(), 3);
}

TEST_F(ReportFormTest, ReportVariantName) {
  TfrmQopr52* form = Start();
  // The name is trimmed, put in upper case and cut to ten characters, so twelve letters lose their
  // last two.
  form->SetExtName("  ab  ");
  EXPECT_EQ(form->FExtName, "AB");
  form->SetExtName("abcdefghijkl");
  EXPECT_EQ(form->FExtName, "ABCDEFGHIJ");
}

// Without the years counted from 1911 a company's chosen type of them goes.
TEST_F(ReportFormTest, DateTypesWithoutTheYearsFrom1911) {
  host.CreateDatabase("DEMO03",
                      "UPDATE KQRSYSINFO SET VALUE = '2' WHERE NAME = 'SYS026';"
                      "UPDATE KQRSYSINFO SET VALUE = '4' WHERE NAME = 'Sys001';");
  TfrmQopr52* form = Start("DEMO03");
  EXPECT_EQ(form->cboDateType->Items()->Count(), 3);
  EXPECT_EQ(form->cboDateType->ItemIndex(), -1);
  // The date type is the last option but one, just before the print date. With no item selected
  // (-1) its number goes out as 0.
  const int last = form->FOptionCount;
  EXPECT_EQ(Render(Collect(form)[2][last - 1]), "[0, '']");
}

// DEMO02 has no years from 1911 and no web report.
TEST_F(ReportFormTest, SecondCompanysSettings) {
  TfrmQopr52* form = Start("DEMO02");
  EXPECT_EQ(form->cboDateType->Items()->Count(), 3);
  EXPECT_EQ(form->cboDateType->ItemIndex(), 0);
#if KQ_GEN >= 9
  EXPECT_FALSE(form->btnWebDesign->Visible());
#endif
}

// Kind "F" puts three options right after the journal's own, at own + 1 to own + 3. The four that
// every kind here has move behind them to own + 4 to own + 7, so the count is own + 7 instead of
// own + 4.
TEST_F(ReportFormTest, KindFAddsFontSizeAndWidth) {
  host.context->session.database = "DEMO01";
  auto* form = kq::Create<TfrmTstKindF>(nullptr);
  form->FHostObj = host.Host();
  form->SetModuleFileName("/opt/kqr/QOPR52C.so");
  ASSERT_TRUE(form->Initialize(kq::VarArrayOf({Variant("DEMO"), Variant("DEMO01"), Variant("DEMO01"), Variant(0),
                                               Variant("")})));
  const int own = TfrmQopr52::kOwnOptionCount;
  EXPECT_EQ(form->FOptionCount, own + 7);
  EXPECT_FALSE(form->btnQuery->Visible());
  const Variant request = Collect(form);
  EXPECT_EQ(Render(request[1][own + 1]), "['字型', '']");
  EXPECT_EQ(Render(request[1][own + 3]), "['报表可印宽度', '']");
  EXPECT_EQ(Render(request[2][own + 1]), "'宋体'");
  EXPECT_EQ(Render(request[2][own + 2]), "0");
  EXPECT_EQ(Render(request[1][own + 4]), "['签核', 'grpSignIn']");
  EXPECT_EQ(Render(request[1][own + 7]), "['制表日期', 'edPrintDate']");
  // The form was created without an owner, so the test has to free it.
  form->Free();
}

TEST_F(ReportFormTest, TheProgramsSettingsLockTheDirectQuery) {
  host.CreateDatabase("DEMO04", "UPDATE ADMMB SET MB010 = 'Y' WHERE MB001 = 'QOPR52';");
  TfrmQopr52* form = Start("DEMO04");
  // The older form knows no such lock.
  EXPECT_EQ(form->btnQuery->Enabled(), !kqr::kIsCurrentGeneration);
  EXPECT_TRUE(form->btnDesign->Enabled());
}

TEST_F(ReportFormTest, SchemeControlsOfTheFooterAndSignOff) {
  TfrmQopr52* form = Start();
  // The list is emptied first, so what it holds afterwards comes from this one call.
  form->FSchemeControls.clear();
  form->CollectSchemeControls();
  const std::string list = form->FSchemeControls;
  EXPECT_TRUE(list.starts_with("cbo01.itemindex;")) << list;
  EXPECT_TRUE(list.ends_with("edNoteID.text;edNote1.text;edNote2.text;edNote3.text;chkNoteEPPrint.checked;"
                             "edSignInID.text;edSignIn1.text;edSignIn2.text;edSignIn3.text;chkSignInEPPrint.checked;"))
      << list;
  // The output kinds are not part of a saved scheme.
  EXPECT_EQ(list.find("chkView"), std::string::npos);
}

TEST_F(ReportFormTest, SystemPageLayout) {
  TfrmQopr52* form = StartOnSystemPage();
  // The journal's form file is 600 wide; only the current report form
  // widens it.
  EXPECT_EQ(form->Width(), kqr::kIsCurrentGeneration ? 680 : 600);
  EXPECT_GE(form->Height(), 460);
  // Both groups are 420 wide and 99 high, with 5 between them: the footer ends at 251 and the
  // sign-off starts at 256.
  EXPECT_EQ(form->grpNote->BoundsRect(), (kq::TRect{8, 152, 428, 251}));
  EXPECT_EQ(form->grpSignIn->BoundsRect(), (kq::TRect{8, 256, 428, 355}));
  EXPECT_EQ(form->edSignIn2->BoundsRect().Left, 53);
  EXPECT_EQ(form->edSignIn2->Width(), 365);
  EXPECT_EQ(form->grpGenType->Left(), 242);
  // The lookup buttons sit beside their edits.
  EXPECT_EQ(form->btnNote->Top(), form->edNoteID->Top());
  // Left + Width - 1 is the edit's last pixel column, so the button may touch the edit but not
  // cover it.
  EXPECT_GT(form->btnNote->Left(), form->edNoteID->Left() + form->edNoteID->Width() - 1);
#if KQ_GEN >= 9
  EXPECT_EQ(form->chkNotify->Left(), 241);
  EXPECT_EQ(form->chkNotify->Top(), 120);
  EXPECT_EQ(form->btnWebDesign->Left(), form->btnPeriod->Left() + form->btnPeriod->Width() + 15);
  EXPECT_TRUE(form->btnWebDesign->Visible());  // SYS181 is "Y"
#else
  EXPECT_EQ(form->grpAlarm->Left(), 242);
  EXPECT_EQ(form->grpAlarm->Top(), 96);
  EXPECT_EQ(form->grpAlarm->Width(), 146);
  EXPECT_EQ(form->grpAlarm->TabOrder(), 4);
  EXPECT_EQ(form->FindComponent("btnWebDesign"), nullptr);
#endif
}

} // namespace
} // namespace kqtest
