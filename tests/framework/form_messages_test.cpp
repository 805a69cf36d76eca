// Message codes: what is recorded, what is shown and how.
#include "FormTestSupport.h"
#include "platform/base/CodePage.h"
#include "runtime/LibStrs.h"

namespace kqtest {
namespace {

using kq::GB;

// A fresh form and a small table of host texts for every test. The form is reached through two
// steps, the pointer and then the holder, hence the (*form)-> in the tests.
class MessagesTest : public FormTest {
protected:
  MessagesTest() : form(NewForm()) {
    host.messages["E;000038"] = GB("启动参数不完整");
    host.messages["I;000004"] = GB("作业编号: %s");
    host.messages["W;000004"] = "%s|%s|%s|%s|%s|%s|%s|%s|%s|%s";
    host.messages["E;000013"] = "refused: %d";
    (*form)->SetCaption("Options");
  }
  std::unique_ptr<FormHolder> form;
};

TEST_F(MessagesTest, ShownCodesAreRecordedAndShownWithTheKindOfTheirLetter) {
  struct Case {
    const char* code;
    kq::TMsgDlgType kind;
  };
  const Case cases[] = {{"E;000038", kq::mtError},        {"W;000014", kq::mtWarning},
                        {"C;000014", kq::mtWarning},      {"D;000014", kq::mtWarning},
                        {"I;000014", kq::mtInformation},  {"Q;000014", kq::mtConfirmation},
                        {"R;000014", kq::mtCustom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    (*form)->ReportMsgCode("");
    // Answers are queued before the call that opens a dialog, because that call does not return
    // until the dialog has been answered.
    modal.Answer(kq::mrOk);
    (*form)->ReportMsgCode(c.code);
    EXPECT_EQ((*form)->FMsgCodes, std::string(c.code) + "; ");
    // Stops here if no dialog came up, since back() on an empty list is undefined.
    ASSERT_FALSE(modal.Shown().empty());
    const kq::TModalRecord& shown = modal.Shown().back();
    EXPECT_EQ(shown.DlgType, c.kind);
    EXPECT_EQ(shown.Caption, "Options");
    // ReportMsgCode offers OK alone.
    EXPECT_EQ(shown.Buttons, std::vector<AnsiString>{kqr::GetLocalButtonCaption("OK")});
  }
  // One answer was queued per case, so an idle driver means that every case really opened its
  // dialog.
  EXPECT_TRUE(modal.Idle());
  // The driver's records pile up over the loop, so index 0 still belongs to E;000038, the one case
  // with a text in the table.
  EXPECT_EQ(modal.Shown()[0].Message, GB("启动参数不完整"));
  // The empty code at the top of the loop cleared the lists each time, which leaves the text of
  // the last case, R;000014.
  EXPECT_EQ((*form)->FMsgTexts, "L;000014; ");
}

TEST_F(MessagesTest, NumbersOfZeroAndBelowAreOnlyRecorded) {
  (*form)->ReportMsgCode("I;-000004;000000010001");
  (*form)->ReportMsgCode("E;000000");
  (*form)->ReportMsgCode("E;abc");
  EXPECT_TRUE(modal.Shown().empty());
  // The code is recorded as it was passed, minus sign and arguments included. "abc" is no number
  // and is treated like zero.
  EXPECT_EQ((*form)->FMsgCodes, "I;-000004;000000010001; E;000000; E;abc; ");
  // The text is looked up without the minus sign (and the first
  // character of any other number that is not shown goes too).
  EXPECT_EQ((*form)->FMsgTexts, GB("作业编号: 000000010001") + "; L;00000; L;bc; ");
}

TEST_F(MessagesTest, TextsAreListedOnceAndCodesEveryTime) {
  (*form)->ReportMsgCode("I;-000004;7");
  (*form)->ReportMsgCode("I;-000004;7");
  // Codes form a log, so a repeat is appended again, while an identical text is dropped from the
  // other list.
  EXPECT_EQ((*form)->FMsgCodes, "I;-000004;7; I;-000004;7; ");
  EXPECT_EQ((*form)->FMsgTexts, GB("作业编号: 7") + "; ");
}

TEST_F(MessagesTest, TextsThatDoNotTakeTheirArgumentsAreShownRaw) {
  modal.Answer(kq::mrOk);
  (*form)->ReportMsgCode("E;000013;abc");
  ASSERT_EQ(modal.Shown().size(), 1u);
  // "abc" cannot fill %d, so the unformatted text is kept and the arguments follow after a
  // carriage return. Unused arguments still leave their semicolons.
  EXPECT_EQ(modal.Shown()[0].Message, "refused: %d\rabc;;;;;;;;;;");
}

TEST_F(MessagesTest, AnEleventhFieldStaysInTheTenthArgument) {
  (*form)->ReportMsgCode("W;-000004;a;b;c;d;e;f;g;h;i;j;k");
  // Splitting stops at the tenth argument, which takes the rest with its separator: j and k arrive
  // together as "j;k".
  EXPECT_EQ((*form)->FMsgTexts, "a|b|c|d|e|f|g|h|i|j;k; ");
}

TEST_F(MessagesTest, WithoutAHostObjectTheFallbackTextIsShown) {
  (*form)->FHostObj = Variant();
  modal.Answer(kq::mrOk);
  (*form)->ReportMsgCode("E;000038");
  ASSERT_EQ(modal.Shown().size(), 1u);
  // With no host to ask, the letter and the number are all that can be told, so the fallback
  // spells out both.
  EXPECT_EQ(modal.Shown()[0].Message, "Can not Get Message\rType= E, ID= 000038 ");
}

TEST_F(MessagesTest, ALookupThatRaisesLeavesTheArgumentsAlone) {
  host.getMessageRaises = true;
  (*form)->ReportMsgCode("I;-000004;77");
  // The text part stays empty, so the line starts at the carriage return. The last "; " is the
  // list's own separator.
  EXPECT_EQ((*form)->FMsgTexts, "\r77;;;;;;;;;;; ");
}

TEST_F(MessagesTest, AnEmptyCodeAndABlankErrorTextEmptyBothLists) {
  (*form)->ReportMsgCode("I;-000004;1");
  (*form)->AddErrorText("x");
  // AddErrorText files its text under the fixed code E;-1, which is not above zero and therefore
  // opens no dialog.
  EXPECT_EQ((*form)->FMsgCodes, "I;-000004;1; E;-1; ");
  EXPECT_EQ((*form)->FMsgTexts, GB("作业编号: 1") + "; x; ");
  (*form)->AddErrorText("  ");
  // A blank text counts as an empty one and clears the lists instead of adding a line.
  EXPECT_EQ((*form)->FMsgCodes, "");
  EXPECT_EQ((*form)->FMsgTexts, "");
  (*form)->AddErrorText(" y ");
  (*form)->ReportMsgCode("");
  EXPECT_EQ((*form)->FMsgCodes, "");
  EXPECT_EQ((*form)->FMsgTexts, "");
  EXPECT_TRUE(modal.Shown().empty());
}

TEST_F(MessagesTest, CancelFocusedSilencesReportsInTheCurrentFlavourOnly) {
  (*form)->Show();
  (*form)->btnCancel->SetFocus();
  // Everything below depends on the focus being on Cancel, so the test stops if it did not get
  // there.
  ASSERT_EQ((*form)->ActiveControl(), (*form)->btnCancel);
  if (kqr::kIsCurrentGeneration) {
    (*form)->ReportMsgCode("E;000038");
    (*form)->AddErrorText("x");
    // Here the reports are dropped completely: they are neither shown nor recorded.
    EXPECT_EQ((*form)->FMsgCodes, "");
    EXPECT_TRUE(modal.Shown().empty());
  } else {
    modal.Answer(kq::mrOk);
    (*form)->ReportMsgCode("E;000038");
    (*form)->AddErrorText("x");
    // Both reports are recorded, but one dialog is enough because AddErrorText shows none.
    EXPECT_EQ((*form)->FMsgCodes, "E;000038; E;-1; ");
    EXPECT_EQ(modal.Shown().size(), 1u);
  }
  // ShowMsg is never silenced.
  modal.Answer(kq::mrOk);
  (*form)->ShowMsg("E", "000038", {});
  // The number of dialogs so far differs between the two branches, so the used-up answer serves as
  // proof for both.
  EXPECT_TRUE(modal.Idle());
}

TEST_F(MessagesTest, ShowMsgButtonsByLetterUnlessGivenAndNothingIsRecorded) {
  struct Case {
    const char* letter;
    kq::TMsgDlgType kind;
    std::vector<const char*> buttons;
  };
  // C, D and W all give a warning but not the same buttons, so the kind alone does not decide
  // them.
  const Case cases[] = {{"C", kq::mtWarning, {"OK", "Cancel"}},      {"D", kq::mtWarning, {"Yes", "No", "Cancel"}},
                        {"E", kq::mtError, {"OK"}},                  {"I", kq::mtInformation, {"OK"}},
                        {"Q", kq::mtConfirmation, {"OK", "Cancel"}}, {"W", kq::mtWarning, {"OK", "Cancel"}},
                        {"R", kq::mtCustom, {"OK"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    modal.Answer(kq::mrOk);
    (*form)->ShowMsg(c.letter, "000004", {Variant(12)});
    const kq::TModalRecord& shown = modal.Shown().back();
    EXPECT_EQ(shown.DlgType, c.kind);
    std::vector<AnsiString> expected;
    for (const char* b : c.buttons) expected.push_back(kqr::GetLocalButtonCaption(b));
    EXPECT_EQ(shown.Buttons, expected);
  }
  modal.Answer(kq::mrYes);
  EXPECT_EQ((*form)->ShowMsg("I", "000004", {Variant("9")}, {kq::mbYes, kq::mbNo}), kq::mrYes);
  EXPECT_EQ(modal.Shown().back().Message, GB("作业编号: 9"));
  EXPECT_EQ(modal.Shown().back().Buttons,
            (std::vector<AnsiString>{kqr::GetLocalButtonCaption("Yes"), kqr::GetLocalButtonCaption("No")}));
  // Unlike ReportMsgCode, ShowMsg leaves both lists untouched.
  EXPECT_EQ((*form)->FMsgCodes, "");
  EXPECT_EQ((*form)->FMsgTexts, "");
}

TEST_F(MessagesTest, DuringAPageChangeOnlyErrorsAreShown) {
  (*form)->FPageChanging = true;
  // No answer is queued here: the call must return 0 without opening anything.
  EXPECT_EQ((*form)->MsgDlg("w", kq::mtWarning, {kq::mbOK}), 0);
  (*form)->ReportMsgCode("W;000014");
  // The page change suppresses the dialog, not the record.
  EXPECT_EQ((*form)->FMsgCodes, "W;000014; ");
  EXPECT_TRUE(modal.Shown().empty());
  modal.Answer(kq::mrOk);
  EXPECT_EQ((*form)->MsgDlg("e", kq::mtError, {kq::mbOK}), kq::mrOk);
  EXPECT_EQ(modal.Shown().size(), 1u);
}

TEST_F(MessagesTest, AnErrorDialogGivesTheFocusBack) {
  (*form)->Show();
  (*form)->edCode->SetFocus();
  EXPECT_EQ((*form)->FLastFocused, (*form)->edCode);
  (*form)->meNotes->SetFocus();
  // FLastFocused follows the focus. The next statement sets it by hand to a control other than the
  // active one, so that a jump back can be told from no move at all.
  EXPECT_EQ((*form)->FLastFocused, (*form)->meNotes);
  (*form)->FLastFocused = (*form)->edCode;
  modal.Answer(kq::mrOk);
  (*form)->MsgDlg("w", kq::mtWarning, {kq::mbOK});
  // A warning leaves the focus where it was, and the error below moves it to FLastFocused.
  EXPECT_EQ((*form)->ActiveControl(), (*form)->meNotes);
  modal.Answer(kq::mrOk);
  (*form)->MsgDlg("e", kq::mtError, {kq::mbOK});
  EXPECT_EQ((*form)->ActiveControl(), (*form)->edCode);
}

// Builds its own platform instead of using the fixture, because the interface code page has to be
// in the ini file before the form is created.
TEST(MessagesEnglishTest, OnAnEnglishInterfaceButtonsKeepThePlatformsCaptions) {
  kq::test::PlatformFixture platform;
  platform.writeCorvaneRegistry();
  platform.writeFile("client/CorvaneC.ini", "[CodePage]\r\nUICodePage=437\r\n");
  kq::TScriptedModalDriver modal;
  FormHolder form(kq::Create<TfrmTstUnit>(nullptr));
  form->SetModuleFileName("/opt/kqr/TSTU01C.so");
  // Guards the premise: without the English code page the captions below would prove nothing.
  ASSERT_EQ(form->GetUICodePage(), "437");
  modal.Answer(kq::mrOk);
  form->MsgDlg("text", kq::mtConfirmation, kq::mbOKCancel);
  ASSERT_EQ(modal.Shown().size(), 1u);
  // Literal captions on purpose. GetLocalButtonCaption, used in the other tests, would hide
  // whether they had been replaced.
  EXPECT_EQ(modal.Shown()[0].Buttons, (std::vector<AnsiString>{"OK", "Cancel"}));
  // The converter's font for the interface.
  EXPECT_EQ(modal.Shown()[0].FontName, "SimSun");
  EXPECT_EQ(modal.Shown()[0].FontCharset, 134);
}

} // namespace
} // namespace kqtest
