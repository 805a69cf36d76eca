// Date, year-month and required fields.
#include "FormTestSupport.h"
#include "framework/BaseGeneU.h"
#include "platform/vcl/Mask.h"

namespace kqtest {
namespace {

// The empty text follows from the mask: each 9 becomes a blank and the separators stay, so
// "99/99/99;1; " gives "  /  /  ". The year takes four digits in formats 1 to 3, two in 4 and
// three in 5. Format 9 has no year part, which leaves a mask that starts with the separator.
TEST(DateFormatsTest, MasksAndEmptyTextsPerFormatAndSeparator) {
  struct Case {
    int format;
    const char* sep;
    const char* dateMask;
    const char* emptyDate;
    const char* ymMask;
    const char* emptyYm;
  };
  const Case cases[] = {
      {1, "/", "9999/99/99;1; ", "    /  /  ", "9999/99;1; ", "    /  "},
      {2, "/", "99/99/9999;1; ", "  /  /    ", "99/9999;1; ", "  /    "},
      {3, "-", "99-99-9999;1; ", "  -  -    ", "99-9999;1; ", "  -    "},
      {4, "/", "99/99/99;1; ", "  /  /  ", "99/99;1; ", "  /  "},
      {5, ".", "999.99.99;1; ", "   .  .  ", "999.99;1; ", "   .  "},
      {9, "/", "/99/99;1; ", "/  /  ", "/99;1; ", "/  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(kqr::DateEditMask(c.format, c.sep), c.dateMask);
    EXPECT_EQ(kqr::EmptyDateText(c.format, c.sep), c.emptyDate);
    EXPECT_EQ(kqr::YearMonthEditMask(c.format, c.sep), c.ymMask);
    EXPECT_EQ(kqr::EmptyYearMonthText(c.format, c.sep), c.emptyYm);
  }
  // The cleared text of an edit under the date mask is the empty text.
  EXPECT_EQ(kq::FormatMaskText(kqr::DateEditMask(1, "-"), ""), kqr::EmptyDateText(1, "-"));
}

TEST(DateFormatsTest, DateTextsToYearMonthDay) {
  struct Case {
    int format;
    const char* sep;
    const char* text;
    const char* ymd;
  };
  // Formats 4 and 5 count years from 1911, so 13 becomes 1924 and 113 becomes 2024. Outer blanks
  // are trimmed and short months and days padded. Text that doesn't split into three numbers at
  // the given separator comes back unchanged, while a blank mask or an unknown format gives an
  // empty result. Month 13 passes through as "20241301", so a result of eight digits is not yet a
  // valid date.
  const Case cases[] = {
      {1, "/", "2024/01/05", "20240105"}, {1, "/", " 2024/1/5 ", "20240105"}, {2, "/", "01/05/2024", "20240105"},
      {3, "-", "05-01-2024", "20240105"}, {4, "/", "13/01/05", "19240105"},   {5, "/", "113/01/05", "20240105"},
      {1, "/", "2024/13/01", "20241301"}, {1, "/", "abc", "abc"},           {1, "/", "2024/01/", "2024/01/"},
      {1, "/", "    /  /  ", ""},         {1, "/", "", ""},                 {7, "/", "2024/01/05", ""},
      {1, "/", "2024-01-05", "2024-01-05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kqr::DateTextToYMD(c.format, c.sep, c.text), c.ymd);
  }
}

TEST(DateFormatsTest, YearMonthTextsToYearMonth) {
  struct Case {
    int format;
    const char* text;
    const char* ym;
  };
  // The year rules are those of the full dates: 13 gives 1924 and 113 gives 2024. Here month 00 is
  // refused, so the text comes back as it was. Callers can tell a failed conversion from a blank
  // field because only the blank field, or an unknown format, gives an empty result.
  const Case cases[] = {{1, "2024/03", "202403"}, {2, "03/2024", "202403"}, {3, "3/2024", "202403"},
                        {4, "13/03", "192403"},   {5, "113/3", "202403"},   {1, "2024/00", "2024/00"},
                        {1, "x/03", "x/03"},      {1, "    /  ", ""},       {8, "2024/03", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kqr::YearMonthTextToYM(c.format, "/", c.text), c.ym);
  }
}

TEST(RequiredListTest, EntriesWithFlagsAndParts) {
  // Each entry reads name;flag;part, with blanks around the name dropped. A missing or empty flag,
  // Y and -1 mean tested; N and 5 mean not tested. The part falls back to 0 when it is missing,
  // not a number ("x") or 9.
  const auto entries = kqr::ParseRequiredFields(" spML002 , edX;N;2, edY;5, edZ;-1;3, edW;Y;x, edV;;9");
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].Name, "spML002");
  EXPECT_TRUE(entries[0].Tested());
  EXPECT_EQ(entries[0].Part, 0);
  EXPECT_FALSE(entries[1].Tested());
  EXPECT_EQ(entries[1].Part, 2);
  EXPECT_FALSE(entries[2].Tested());
  EXPECT_TRUE(entries[3].Tested());
  EXPECT_EQ(entries[3].Part, 3);
  EXPECT_TRUE(entries[4].Tested());
  EXPECT_EQ(entries[4].Part, 0);
  EXPECT_TRUE(entries[5].Tested());
  EXPECT_EQ(entries[5].Part, 0);
}

// Starts and shows a form whose host settings hold date format 1 and the separator "/", which is
// why the tests below expect masks such as "9999/99/99;1; ". The two messages are registered under
// the codes that failed checks look up.
class FieldsTest : public FormTest {
protected:
  FieldsTest() {
    host.messages["E;000005"] = "bad date";
    host.messages["E;000037"] = "required";
    host.sysInfo = {{"Sys001", "1"}, {"Sys002", "/"}};
    form = StartedForm();
    f = form->get();
    f->Show();
  }
  std::unique_ptr<FormHolder> form;
  // Borrowed from the holder in form, so it must not be used once the form has been freed.
  TfrmTstUnit* f = nullptr;
};

TEST_F(FieldsTest, TheDateFieldsAreHookedNewestFirst) {
  EXPECT_EQ(f->FDateFields, "edPrintDate");
  EXPECT_EQ(f->edPrintDate->OnEnter, f->OnDateFieldEnter);
  // A list that doesn't name edPrintDate is put in front of the old one, so the earlier field
  // stays listed.
  f->SetDateFields("meDate,spRange");
  EXPECT_EQ(f->FDateFields, "meDate,spRange,edPrintDate");
  EXPECT_EQ(f->meDate->OnExit, f->OnDateFieldExit);
  // Listing a panel also turns it into a date panel and gives it the separator and date order of
  // the host settings.
  EXPECT_EQ(f->spRange->ValueType(), kqr::vt_Date);
  EXPECT_EQ(f->spRange->DateSign(), "/");
  EXPECT_EQ(f->spRange->DateType(), kqr::dt_YYYYMMDD);
  // A list with the print date replaces the old one and unhooks its names.
  f->SetDateFields("edDate2,edPrintDate");
  EXPECT_EQ(f->FDateFields, "edDate2,edPrintDate");
  EXPECT_FALSE(f->meDate->OnExit);
  // A field's own handlers run after a passing check.
  f->SetDateFields("edCode,edPrintDate");
  f->edCode->SetFocus();
  f->meNotes->SetFocus();
  EXPECT_EQ(f->log, (std::vector<std::string>{"edCode.Enter", "edCode.Exit"}));
  f->SetDateFields("edPrintDate");
  // Taking edCode off the list gives it back the handler it had before it was hooked.
  EXPECT_EQ(f->edCode->OnExit, kq::TNotifyEvent::Of<&TfrmTstUnit::edCodeExit>(f));
}

TEST_F(FieldsTest, EnteringGivesTheMaskOrTheEmptyTextAndLeavingChecks) {
  f->SetDateFields("meDate,edDate2");
  f->meDate->SetFocus();
  // The mask edit is given the mask itself, while the plain edit below gets the blank date as
  // ordinary text.
  EXPECT_EQ(f->meDate->EditMask(), "9999/99/99;1; ");
  f->edDate2->SetFocus();
  EXPECT_EQ(f->edDate2->Text(), "    /  /  ");
  // An untouched field passes.
  f->meDate->SetFocus();
  EXPECT_FALSE(f->FCheckFailed);
  f->meDate->SetText("2024/13/01");
  // The answer has to be queued before the focus moves, because the message appears during the
  // move.
  modal.Answer(kq::mrOk);
  f->edCode->SetFocus();
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "bad date");
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtError);
  EXPECT_TRUE(f->FCheckFailed);
  EXPECT_EQ(f->ActiveControl(), f->meDate);
  // A passing check clears both the failed flag and the message codes, so nothing of the earlier
  // error remains.
  f->meDate->SetText("2024/12/31");
  f->edCode->SetFocus();
  EXPECT_FALSE(f->FCheckFailed);
  EXPECT_EQ(f->FMsgCodes, "");
}

TEST_F(FieldsTest, ADatePanelFailsOnItsEndEdit) {
  f->SetDateFields("spRange");
  f->spRange->edBegin->SetFocus();
  EXPECT_EQ(f->spRange->EditMask(), "9999/99/99;1; ");
  // (Leaving the panel puts its ends in order first; the check itself
  // takes them as they stand.)
  f->edCode->SetFocus();
  f->spRange->edBegin->SetText("2024/01/01");
  f->spRange->edFinal->SetText("2024/13/01");
  modal.Answer(kq::mrOk);
  // A failed check returns false, puts the focus on the end that is wrong and records the
  // message's key followed by "; ".
  EXPECT_FALSE(f->CheckDateField(f->spRange, false));
  EXPECT_EQ(f->ActiveControl(), f->spRange->edFinal);
  EXPECT_EQ(f->FMsgCodes, "E;000005; ");
  f->spRange->edFinal->SetText("2024/12/01");
  EXPECT_TRUE(f->CheckDateField(f->spRange, false));
  EXPECT_EQ(f->FMsgCodes, "");
}

TEST_F(FieldsTest, LeavingADatePanelReportsTheWrongEndWhereItWasTyped) {
  f->SetDateFields("spRange");
  f->spRange->edBegin->SetFocus();
  f->spRange->edBegin->SetText("2024/01/01");
  f->spRange->edFinal->SetFocus();
  f->spRange->edFinal->SetText("2024/13/01");
  modal.Answer(kq::mrOk);
  f->edCode->SetFocus();
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "bad date");
  EXPECT_TRUE(f->FCheckFailed);
  EXPECT_EQ(f->spRange->edBegin->Text(), "2024/01/01");
  EXPECT_EQ(f->spRange->edFinal->Text(), "2024/13/01");
  EXPECT_EQ(f->ActiveControl(), f->spRange->edFinal);
  // Two valid dates are still put in order.
  f->spRange->edFinal->SetText("2023/12/31");
  f->edCode->SetFocus();
  EXPECT_FALSE(f->FCheckFailed);
  EXPECT_EQ(f->spRange->edBegin->Text(), "2023/12/31");
  EXPECT_EQ(f->spRange->edFinal->Text(), "2024/01/01");
  // A panel taken off the date fields orders as its settings say.
  f->SetDateFields("edPrintDate");
  EXPECT_FALSE(f->spRange->OrderValidDatesOnly());
}

TEST_F(FieldsTest, AFailedCheckKeepsThePageAndSkipsTheFieldsOwnHandler) {
  f->SetDateFields("edCode,edPrintDate");
  f->edCode->SetFocus();
  // Entering edCode has already run its own enter handler, so the log is emptied to show that the
  // exit handler stays silent.
  f->log.clear();
  // Month 2 and day 30 are each within the usual limits, so it takes a check against the calendar
  // to refuse this date.
  f->edCode->SetText("2024/02/30");
  modal.Answer(kq::mrOk);
  f->pgOption->SelectNextPage(true);
  EXPECT_EQ(f->pgOption->ActivePage(), f->tsOption1);
  EXPECT_TRUE(f->FCheckFailed);
  EXPECT_TRUE(f->log.empty());
  EXPECT_EQ(modal.Shown().size(), 1u);
}

TEST_F(FieldsTest, ANameInsideALongerListedNameCountsAsListed) {
  // Only edDate2 is listed; edDate is checked all the same.
  f->SetDateFields("edDate2");
  // The form's exit handler is called directly with edDate as its sender, so the result doesn't
  // depend on edDate being hooked.
  kq::TNotifyEvent exit(f->OnDateFieldExit);
  f->edDate->SetText("2024/99/99");
  modal.Answer(kq::mrOk);
  exit(f->edDate);
  EXPECT_TRUE(f->FCheckFailed);
}

TEST_F(FieldsTest, LeavingADateFieldByCancel) {
  f->SetDateFields("meDate,edPrintDate");
  f->meDate->SetFocus();
  f->meDate->SetText("2024/13/13");
  // In the current generation moving to Cancel skips the date check and the focus stays there. The
  // older one still checks and shows its message.
  if (kqr::kIsCurrentGeneration) {
    f->btnCancel->SetFocus();
    EXPECT_TRUE(modal.Shown().empty());
    EXPECT_EQ(f->ActiveControl(), f->btnCancel);
  } else {
    modal.Answer(kq::mrOk);
    f->btnCancel->SetFocus();
    EXPECT_EQ(modal.Shown().size(), 1u);
  }
}

// Clicking Cancel after a wrong date closes the form; the older
// generation shows the date's message first. Only reaching Cancel (with
// the keyboard, without a click) keeps the form open.
class CancelTest : public FieldsTest {
protected:
  // A wrong date in meDate, the focus still in it; the older generation's
  // message will be answered.
  CancelTest() {
    f->SetDateFields("meDate,edPrintDate");
    f->meDate->SetFocus();
    f->meDate->SetText("2024/13/13");
    if (!kqr::kIsCurrentGeneration) modal.Answer(kq::mrOk);
  }
};

TEST_F(CancelTest, ClickingCancelAfterAWrongDateClosesTheForm) {
  kq::TUserDriver::Click(f->btnCancel);
  Pump();
  EXPECT_EQ(modal.Shown().size(), kqr::kIsCurrentGeneration ? 0u : 1u);
  // After the close only the holder is asked, since f would point to a freed form.
  EXPECT_TRUE(form->Freed());
}

TEST_F(CancelTest, ReachingCancelWithoutAClickKeepsTheForm) {
  kq::TUserDriver::Focus(f->btnCancel);
  Pump();
  EXPECT_FALSE(form->Freed());
}

TEST_F(FieldsTest, ADateTextOutsideTheDatabasesRange) {
  f->SetDateFields("edCode,edPrintDate");
  f->edCode->SetFocus();
  f->edCode->SetText("1600/01/01");
  // 1600/01/01 exists in the calendar, yet the current generation refuses it and the older one
  // accepts it. An answer is queued only where a message is expected.
  if (kqr::kIsCurrentGeneration) modal.Answer(kq::mrOk);
  f->meNotes->SetFocus();
  EXPECT_EQ(f->FCheckFailed, kqr::kIsCurrentGeneration);
}

TEST_F(FieldsTest, YearMonthFields) {
  // Assigning the field directly hooks nothing, so the loop below sets the handlers by hand. They
  // are the same two as for full dates; the list a control is in decides between "9999/99" and
  // "9999/99/99".
  f->FYearMonthFields = "meDate,edDate2";
  for (kq::TWinControl* w : std::initializer_list<kq::TWinControl*>{f->meDate, f->edDate2}) {
    w->OnEnter = f->OnDateFieldEnter;
    w->OnExit = f->OnDateFieldExit;
  }
  f->meDate->SetFocus();
  EXPECT_EQ(f->meDate->EditMask(), "9999/99;1; ");
  f->edDate2->SetFocus();
  EXPECT_EQ(f->edDate2->Text(), "    /  ");
  f->edDate2->SetText("2024/13");
  modal.Answer(kq::mrOk);
  f->meDate->SetFocus();
  EXPECT_TRUE(f->FCheckFailed);
  EXPECT_EQ(f->ActiveControl(), f->edDate2);
  f->edDate2->SetText("2024/12");
  f->meDate->SetFocus();
  EXPECT_FALSE(f->FCheckFailed);
  EXPECT_EQ(modal.Shown().size(), 1u);
}

TEST_F(FieldsTest, AWrongControlClassIsAPlainMessage) {
  modal.Answer(kq::mrOk);
  // A combo box such as cbKind can't be checked as a date, so the call fails with a custom message
  // that names the accepted classes instead of a date error.
  EXPECT_FALSE(f->CheckDateField(f->cbKind, false));
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtCustom);
  EXPECT_NE(modal.Shown()[0].Message.find("TSelectPanel, TMaskedit, TEdit"), AnsiString::npos);
}

TEST_F(FieldsTest, RequiredFieldsAreColouredAndOnlyTestedOnesRefuseOk) {
  const kq::TColor before = f->edCode->Color();
  // All five entries get the colour, but N and 5 leave edCode and meNotes untested. Part 1 of
  // spRange limits the colour to edBegin.
  f->SetRequiredFields("edCode;N,meNotes;5,edDate2;Y,edDate,spRange;;1");
  EXPECT_EQ(f->edCode->Color(), kqr::kRequiredColor);
  EXPECT_EQ(f->meNotes->Color(), kqr::kRequiredColor);
  EXPECT_EQ(f->edDate->Color(), kqr::kRequiredColor);
  EXPECT_EQ(f->spRange->edBegin->Color(), kqr::kRequiredColor);
  EXPECT_NE(f->spRange->edFinal->Color(), kqr::kRequiredColor);
  // Only the tested fields are filled in. OK still goes through, which shows that the flags N and
  // 5 don't hold it back.
  f->edDate2->SetText("x");
  f->edDate->SetText("y");
  f->spRange->edBegin->SetText("a");
  f->spRange->edFinal->SetText("b");
  f->btnOk->Click();
  EXPECT_EQ(f->okClicks, 1);
  // An empty tested field: the message, its page, its focus, no OK.
  f->pgOption->SetActivePage(f->tsOption2);
  // Text made only of blanks counts as empty. The form is on the second page, so the failed check
  // must first switch back to the page that holds edDate.
  f->edDate->SetText("  ");
  modal.Answer(kq::mrOk);
  f->btnOk->Click();
  EXPECT_EQ(f->okClicks, 1);
  EXPECT_TRUE(f->FCheckFailed);
  EXPECT_EQ(modal.Shown().back().Message, "required");
  EXPECT_EQ(f->pgOption->ActivePage(), f->tsOption1);
  EXPECT_EQ(f->ActiveControl(), f->edDate);
  // A new list restores the recorded colours first.
  f->SetRequiredFields("meNotes");
  EXPECT_EQ(f->edCode->Color(), before);
  EXPECT_EQ(f->meNotes->Color(), kqr::kRequiredColor);
}

TEST_F(FieldsTest, ARangePanelIsEmptyWhenEitherEndIsAndAListPanelWithoutRows) {
  f->SetRequiredFields("spRange");
  f->spRange->edBegin->SetText("a");
  modal.Answer(kq::mrOk);
  f->btnOk->Click();
  EXPECT_EQ(f->okClicks, 0);
  // Only edFinal is empty, but the focus goes to edBegin.
  EXPECT_EQ(f->ActiveControl(), f->spRange->edBegin);
  // In the discrete style the rows of the list decide, not the two ends: without a row OK is
  // refused and the focus goes to ListBox, and a single row is enough.
  f->spRange->SetStyle(kqr::sp_Discrete);
  modal.Answer(kq::mrOk);
  f->btnOk->Click();
  EXPECT_EQ(f->okClicks, 0);
  EXPECT_EQ(f->ActiveControl(), f->spRange->ListBox);
  f->spRange->Items()->Add()->SetCaption("row");
  f->btnOk->Click();
  EXPECT_EQ(f->okClicks, 1);
}

TEST_F(FieldsTest, AnUntouchedMaskedRequiredFieldIsEmptyWithoutAnyChangeEvent) {
  f->meDate->SetEditMask("9999/99/99;1; ");
  int changes = 0;
  struct Counter : kq::TObject {
    int* n;
    void Changed(kq::TObject*) { ++*n; }
  } counter;
  counter.n = &changes;
  f->meDate->OnChange = kq::TNotifyEvent::Of<&Counter::Changed>(&counter);
  f->SetRequiredFields("meDate");
  modal.Answer(kq::mrOk);
  // True here means that a required field is empty, the opposite of CheckDateField, where true
  // means the check passed. The separators left by the mask don't count as input.
  EXPECT_TRUE(f->CheckRequiredFields(f->FRequiredFields));
  EXPECT_EQ(changes, 0);
  f->meDate->SetText("2024/01/01");
  // Setting the text may itself raise OnChange, so the count restarts to measure the check alone.
  changes = 0;
  EXPECT_FALSE(f->CheckRequiredFields(f->FRequiredFields));
  EXPECT_EQ(changes, 0);
}

TEST_F(FieldsTest, SettingTheListTwiceKeepsOneClickPerPress) {
  f->SetRequiredFields("edDate2;N");
  // The button already carries the form's handler at this point. Taking that for the button's own
  // handler would chain it to itself, so the second call must keep the original, which still runs
  // once.
  f->SetRequiredFields("edDate2;N,edDate;N");
  f->btnOk->Click();
  EXPECT_EQ(f->okClicks, 1);
  EXPECT_EQ(f->btnOk->OnClick, f->OnRequiredExit);
}

TEST_F(FieldsTest, ColoursAreRecordedPerControlAndPerPanelInput) {
  // A panel's inputs are recorded under the panel's name, a dot and their own name; the panel
  // itself and the page have no entry. IndexOfName gives -1 for a name that isn't there.
  const int at = f->FSavedColors->IndexOfName("spRange.edFinal");
  ASSERT_GE(at, 0);
  EXPECT_EQ(f->FSavedColors->IndexOfName("spRange"), -1);
  EXPECT_GE(f->FSavedColors->IndexOfName("edCode"), 0);
  EXPECT_EQ(f->FSavedColors->IndexOfName("tsOption1"), -1);
  f->edCode->SetColor(kq::clRed);
  f->spRange->ListBox->SetColor(kq::clRed);
  f->RestoreControlColors(f);
  EXPECT_NE(f->edCode->Color(), kq::clRed);
  EXPECT_NE(f->spRange->ListBox->Color(), kq::clRed);
}

} // namespace
} // namespace kqtest
