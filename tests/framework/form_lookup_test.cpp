// F2 lookups: the lookup window's request, list and edit fills of a
// selection panel, the date picker, phrases and the value check.
#include <deque>

#include "FormTestSupport.h"
#include "framework/BaseGeneU.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "runtime/LibStrs.h"

namespace kqtest {
namespace {

using kq::GB;

// The host's lookup window: answers from a queue (Empty when it runs
// dry), every call recorded; a set failure raises instead.
struct FakeLookup : FakeAutomation {
  FakeLookup() : FakeAutomation({"F2GetData", "ShowInputDay", "GetPhrase"}) {}
};

// One picked row. An answer of the lookup window is an array of such rows, even for a single pick.
Variant Row(std::initializer_list<Variant> columns) { return kq::VarArrayOf(columns); }

class LookupTest : public FormTest {
protected:
  LookupTest() {
    host.sysInfo = {{"Sys001", "1"}, {"Sys002", "/"}};
    // This text turns up in the recorded codes of the value checks when a value is not found.
    host.messages["I;000008"] = "not found";
    form = StartedForm();
    f = form->get();
    // The lookup window is put in place after the start, so the calls recorded in it come from the
    // tests.
    f->FF2Window = window.object;
  }
  // The rows of the panel's list, each caption and sub-items joined by "|".
  std::vector<std::string> ListRows() const {
    // Gives the list a form that can be compared in one step: a caption "1" with sub-items "a" and
    // "b" becomes "1|a|b". Empty columns stay visible as "||".
    std::vector<std::string> rows;
    kq::TListItems* items = f->spRange->ListBox->Items();
    for (int i = 0; i < items->Count(); ++i) {
      std::string row = items->Item(i)->Caption();
      for (int k = 0; k < items->Item(i)->SubItems()->Count(); ++k) row += "|" + items->Item(i)->SubItems()->Strings(k);
      rows.push_back(row);
    }
    return rows;
  }
  // Members are destroyed in reverse order, so the form goes before the window it refers to.
  FakeLookup window;
  std::unique_ptr<FormHolder> form;
  // Shorthand for the form held above; it does not own it.
  TfrmTstUnit* f = nullptr;
};

TEST_F(LookupTest, TheRequestCarriesTheUsersContext) {
  // The second element carries the rights letters "YYYYYYNY", the last one the limits. Both are
  // checked further down, in elements 14 to 16 of the request.
  f->SetProgramEnv(kq::VarArrayOf({Variant("OK"), Variant(",N,N,YYYYYYNY,,"), Variant(""), Variant(""), Variant("lim"),
                                   kq::VarArrayOf({Variant(1), Variant("x")})}));
  window.answers.push_back(kq::VarArrayOf({Row({Variant("USD"), Variant("Dollar")})}));
  Variant result;
  f->F2GetData("CMSMF", "01", kq::VarArrayOf({Variant("U")}), "ext", true, result);
  EXPECT_EQ(kq::VarToStr(result[0][0]), "USD");
  ASSERT_EQ(window.calls.size(), 1u);
  ASSERT_EQ(window.calls[0].member, "F2GetData");
  // The whole request travels as one array argument, so its positions are the contract with the
  // window.
  const Variant r = window.calls[0].args.at(0);
  ASSERT_EQ(kq::VarArrayLowBound(r, 1), 0);
  // The older host's window takes 17 elements, without the host object and the user.
  ASSERT_EQ(kq::VarArrayHighBound(r, 1), kqr::kIsCurrentGeneration ? 18 : 16);
  EXPECT_EQ(kq::VarToStr(r[0]), "CMSMF");
  EXPECT_EQ(kq::VarToStr(r[1]), "01");
  EXPECT_EQ(r[2], kq::VarArrayOf({Variant("U")}));
  // The list pick flag, which decides whether the window offers several rows or one code.
  EXPECT_EQ(r[3], Variant(true));
  EXPECT_EQ(kq::VarToStr(r[4]), "ext");
  EXPECT_EQ(kq::VarToStr(r[5]), "DEMO01");
  EXPECT_EQ(kq::VarToStr(r[6]), "DB01");
  // The handle is widened to 64 bits, so it keeps its value whatever its native size.
  EXPECT_EQ(r[7].AsInt64(), static_cast<long long>(f->Handle()));
  EXPECT_EQ(r[8], Variant(1));
  EXPECT_EQ(r[9], Variant(false));
  EXPECT_EQ(r[10], Variant(1)); // the host's product
  for (int i = 11; i <= 13; ++i) EXPECT_EQ(kq::VarToStr(r[i]), "") << i;
  // The limits are flattened: "lim" and then the nested array's 1 and "x", each closed by \x03.
  // The literal is split because "\x031" would be read as a single escape.
  EXPECT_EQ(kq::VarToStr(r[14]),
            "lim\x03"
            "1\x03x\x03");
  EXPECT_EQ(r[15], Variant(true));  // the 8th rights character
  EXPECT_EQ(r[16], Variant(false)); // the 7th
  // Elements 17 and 18 exist only in the longer request, so reading them has to depend on the
  // generation.
  if (kqr::kIsCurrentGeneration) {
    EXPECT_EQ(r[17], host.Object());
    EXPECT_EQ(kq::VarToStr(r[18]), "U796");
  }
}

TEST_F(LookupTest, ParametersGoToTheDatabaseCodePageAndAnswersComeBackOnceTheFormIsConverted) {
  platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=936\r\nDBCodePage=950\r\n");
  // The fixture's form was started before this ini was written, so a second form is needed to pick
  // up the two code pages.
  auto other = StartedForm();
  TfrmTstUnit* g = other->get();
  ASSERT_EQ(g->GetDBConvertMode(), 1);
  g->FF2Window = window.object;
  const AnsiString big5 = kq::WideToMultiByte(950, u"測試");
  // Both calls get the same Big5 bytes; the difference between the results comes from the form's
  // state alone.
  window.answers = {Variant(big5), Variant(big5)};
  Variant result;
  g->F2GetData("CMSMF", "01", kq::VarArrayOf({Variant(GB("测试"))}), GB("测试"), false, result);
  const Variant r = window.calls.at(0).args.at(0);
  // The text inside the parameter array is converted as well as the plain one, so the conversion
  // goes down into arrays.
  EXPECT_EQ(kq::VarToStr(r[2][0]), big5);
  EXPECT_EQ(kq::VarToStr(r[4]), big5);
  // Before ConvertForm the answer is handed on as received. After it the form works in the
  // interface code page, and the same bytes come back as GB text.
  EXPECT_EQ(kq::VarToStr(result), big5);
  g->ConvertForm();
  g->F2GetData("CMSMF", "01", Variant(), "", false, result);
  EXPECT_EQ(kq::VarToStr(result), GB("测试"));
}

TEST_F(LookupTest, WithoutALookupWindowNothingIsAskedAndNothingChanges) {
  f->FF2Window = Variant();
  Variant result("old");
  f->F2GetData("CMSMF", "01", Variant(), "", false, result);
  // The old content of the result is cleared, so a caller cannot take a stale value for an answer.
  EXPECT_TRUE(result.IsEmpty());
  // PickDate gives an empty text here and not its input. The F2 handler must take that as no pick,
  // which the unchanged print date below confirms.
  EXPECT_EQ(f->PickDate("2024/01/17"), "");
  f->edPrintDate->SetText("2024/01/17");
  f->DoF2Key(kq::VK_F2, f->edPrintDate);
  EXPECT_EQ(f->edPrintDate->Text(), "2024/01/17");
  f->edCode->SetText("typed");
  f->InsertPhrase(f->edCode);
  EXPECT_EQ(f->edCode->Text(), "typed");
  f->spRange->edBegin->SetText("1001");
  f->FillSelectPanelFromF2(f->spRange->edBegin, "CMSMF", "01", Variant(), "", false);
  EXPECT_EQ(f->spRange->edBegin->Text(), "1001");
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(LookupTest, ListPicksAddRows) {
  // Six columns are enough to show the cut: without the all-columns flag only the first four reach
  // the list.
  const Variant sixColumns =
      kq::VarArrayOf({Row({Variant("1"), Variant("a"), Variant("b"), Variant("c"), Variant("d"), Variant("e")}),
                      Row({Variant("2"), Variant("a"), Variant("b"), Variant("c"), Variant("d"), Variant("e")}),
                      Row({Variant("3"), Variant("a"), Variant("b"), Variant("c"), Variant("d"), Variant("e")})});
  struct Case {
    const char* name;
    Variant answer;
    bool allColumns;
    bool useDiscard;
    std::vector<std::string> rows;
  };
  // With discard the columns become one text, and a separator is added only once some text is
  // there: "", "A", "B" gives "A-B", while "C" and Null give "C-". Elements that are not
  // one-dimensional arrays are skipped. Inside a row, a nested array or an object becomes an empty
  // column, hence "7||".
  const Case cases[] = {
      {"three rows, four columns", sixColumns, false, false, {"1|a|b|c", "2|a|b|c", "3|a|b|c"}},
      {"three rows, all columns", sixColumns, true, false, {"1|a|b|c|d|e", "2|a|b|c|d|e", "3|a|b|c|d|e"}},
      {"discard joins the columns",
       kq::VarArrayOf({Row({Variant(""), Variant("A"), Variant("B")}), Row({Variant("C"), kq::Null()})}),
       false,
       true,
       {"A-B", "C-"}},
      {"discard stops at the fourth column", sixColumns, false, true, {"1-a-b-c", "2-a-b-c", "3-a-b-c"}},
      {"elements that are no rows add nothing",
       kq::VarArrayOf({Variant("loose"), Row({Variant("9")}), kq::VarArrayCreate({0, 1, 0, 1}), kq::Null()}),
       false,
       false,
       {"9"}},
      {"columns that hold no value", kq::VarArrayOf({Row({Variant("7"), Row({Variant("x")}), host.Object()})}), false,
       false, {"7||"}},
      {"nothing picked", Variant(), false, false, {}},
      {"a Null", kq::Null(), false, false, {}},
      {"a plain text", Variant("1001"), false, false, {}},
      {"an empty array", kq::VarArrayCreate({0, -1}), false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list belongs to the discrete style, and rows and columns stay between cases, so both are
    // cleared before each fill.
    f->spRange->SetStyle(kqr::sp_Discrete);
    f->spRange->ListBox->ClearRows();
    f->spRange->ListBox->Columns()->Clear();
    f->spRange->SetUseDiscard(c.useDiscard);
    f->spRange->SetDiscard("-");
    window.calls.clear();
    window.answers = {c.answer};
    f->FillSelectPanelFromF2(f->spRange->ListBox, "CMSMF", "01", kq::VarArrayOf({Variant("p")}), "x", c.allColumns);
    EXPECT_EQ(ListRows(), c.rows);
    // The window is asked exactly once even when its answer turns out to be unusable.
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].args[0][3], Variant(true)); // a list pick
  }
}

TEST_F(LookupTest, EditPicksSetTheTextOrLeaveIt) {
  struct Case {
    const char* name;
    Variant answer;
    bool useDiscard;
    const char* text;
  };
  // With an array answer the code is the first column of the first row, so "USD" is taken and
  // "EUR" ignored. A flat array has no row in its first place and is refused, although its first
  // element looks like a code. Null and empty answers leave the text alone and do not blank it.
  const Case cases[] = {
      {"a plain text", Variant("1001"), false, "1001"},
      {"the code of the first row", kq::VarArrayOf({Row({Variant("USD"), Variant("Dollar")}), Row({Variant("EUR")})}),
       false, "USD"},
      {"the row text with discard", kq::VarArrayOf({Row({Variant("USD"), Variant("Dollar")})}), true, "USD-Dollar"},
      {"a number", Variant(42), false, "42"},
      {"nothing picked", Variant(), false, "old"},
      {"a Null", kq::Null(), false, "old"},
      {"an empty array", kq::VarArrayCreate({0, -1}), false, "old"},
      {"a flat row", kq::VarArrayOf({Variant("USD"), Variant("Dollar")}), false, "old"},
      {"a Null code", kq::VarArrayOf({Row({kq::Null(), Variant("Dollar")})}), false, "old"},
      {"an empty first row", kq::VarArrayOf({kq::VarArrayCreate({0, -1})}), true, "old"},
      {"a two-dimensional answer", kq::VarArrayCreate({0, 1, 0, 1}), false, "old"},
  };
  for (kqr::TZelMaskEdit* edit : {f->spRange->edBegin, f->spRange->edFinal}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      f->spRange->SetStyle(kqr::sp_Range);
      f->spRange->SetUseDiscard(c.useDiscard);
      f->spRange->SetDiscard("-");
      // Each case starts from the same text, so "old" at the end means that the editor was not
      // written to.
      edit->SetText("old");
      window.calls.clear();
      window.answers = {c.answer};
      f->FillSelectPanelFromF2(edit, "CMSMF", "01", Variant(), edit->Text(), false);
      EXPECT_EQ(edit->Text(), c.text);
      ASSERT_EQ(window.calls.size(), 1u);
      EXPECT_EQ(window.calls[0].args[0][3], Variant(false));
      // The editor's current text goes along in the request, here the "old" set above.
      EXPECT_EQ(kq::VarToStr(window.calls[0].args[0][4]), "old");
    }
  }
}

TEST_F(LookupTest, OnlyTheInputsOfASelectionPanelArePicksForIt) {
  // Another part of the panel: nothing.
  f->FillSelectPanelFromF2(f->spRange->chkType, "CMSMF", "01", Variant(), "", false);
  // chkType lies on the panel but takes no pick, so the call ends quietly, without a request or a
  // message.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(modal.Shown().empty());
  // A control of the form: the error box, nothing asked.
  modal.Answer(kq::mrOk);
  f->FillSelectPanelFromF2(f->edCode, "CMSMF", "01", Variant(), "", false);
  // A control outside a selection panel is reported to the user, and the window must not be opened
  // before that check.
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtError);
  EXPECT_EQ(modal.Shown()[0].Message, GB("同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!"));
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(modal.Idle());
}

TEST_F(LookupTest, TheDatePicker) {
  // Formatted like the start dates the picker passes on, so it can be compared with the recorded
  // argument.
  const AnsiString today = kq::FormatDateTime("yyyymmdd", kq::Date());
  struct Case {
    int format;
    const char* text;
    Variant answer;
    const char* start; // "" for today
    const char* result;
  };
  // Only a text of eight digits is used as the start; "2024/01/17" opens the picker on today. The
  // answer is trimmed and then written in the form's date format: 20240315 becomes 15/03/2024 in
  // format 3 and 113/03/15 in format 4, where the year is 2024 less 1911. An impossible date such
  // as month 13 returns the text that was passed in.
  const Case cases[] = {
      {1, "2024/01/17", Variant("20240315"), "", "2024/03/15"},
      {1, "20240117", Variant(" 20240315 "), "20240117", "2024/03/15"},
      {3, "17/01/2024", Variant("20240315"), "", "15/03/2024"},
      {4, "113/01/17", Variant("20240315"), "", "113/03/15"},
      {1, "2024/01/17", Variant(""), "", "2024/01/17"},
      {1, "2024/01/17", Variant(), "", "2024/01/17"},
      {1, "2024/01/17", kq::Null(), "", "2024/01/17"},
      // An answer that is no date keeps what was there.
      {1, "2024/01/17", Variant("20241345"), "", "2024/01/17"},
      {1, "2024/01/17", Variant("soon"), "", "2024/01/17"},
      {1, "2024/01/17", kq::VarArrayOf({Variant("20240315")}), "", "2024/01/17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.answer));
    f->FDateFormat = c.format;
    window.calls.clear();
    window.answers = {c.answer};
    EXPECT_EQ(f->PickDate(c.text), c.result);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].member, "ShowInputDay");
    // The first argument is true only for formats above 3, so format 4 is the one case here that
    // sets it.
    EXPECT_EQ(
        window.calls[0].args[0],
        kq::VarArrayOf({Variant(c.format > 3), Variant(*c.start ? AnsiString(c.start) : today), Variant("DB01")}));
  }
}

TEST_F(LookupTest, F2OnThePrintDateFocusesItAndPicks) {
  f->Show();
  // The print date lies on the second page, which has to be active before its editor can take the
  // focus.
  f->pgOption->SetActivePage(f->tsOption2);
  // The F2 button beside it.
  window.answers = {Variant("20240315")};
  kq::TUserDriver::Click(f->btnPrintDate);
  // The button moves the focus to the editor. The key presses below rely on that, because F2 acts
  // on the active control.
  EXPECT_EQ(f->ActiveControl(), f->edPrintDate);
  EXPECT_EQ(f->edPrintDate->Text(), "2024/03/15");
  // The F2 key, cancelled: the text stays.
  window.answers = {Variant("")};
  kq::TUserDriver::PressKey(f, kq::VK_F2);
  EXPECT_EQ(f->edPrintDate->Text(), "2024/03/15");
  ASSERT_EQ(window.calls.size(), 2u);
  // A failing window reaches the key handler, which shows the failure.
  window.failure = "the lookup window failed";
  modal.Answer(kq::mrOk);
  kq::TUserDriver::PressKey(f, kq::VK_F2);
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].DlgType, kq::mtError);
  // The failure text may be wrapped in more text, so only its presence is checked.
  EXPECT_NE(modal.Shown()[0].Message.find("the lookup window failed"), std::string::npos);
  EXPECT_EQ(f->edPrintDate->Text(), "2024/03/15");
  EXPECT_TRUE(modal.Idle());
}

TEST_F(LookupTest, Phrases) {
  // The answers are used in order: a phrase, an empty text and a Null. The last two must leave the
  // editors as they are.
  window.answers = {Variant("Phrase one"), Variant(""), kq::Null()};
  f->edCode->SetText("typed");
  f->InsertPhrase(f->edCode);
  // The phrase replaces the whole text; "typed" is not kept in front of it.
  EXPECT_EQ(f->edCode->Text(), "Phrase one");
  ASSERT_EQ(window.calls.size(), 1u);
  EXPECT_EQ(window.calls[0].member, "GetPhrase");
  // The window gets the user, the database and the form's handle, in this order.
  EXPECT_EQ(window.calls[0].args,
            (std::vector<Variant>{Variant("U796"), Variant("DB01"), Variant(static_cast<long long>(f->Handle()))}));
  f->InsertPhrase(f->edCode);
  f->InsertPhrase(f->meNotes);
  EXPECT_EQ(f->edCode->Text(), "Phrase one");
  EXPECT_EQ(f->meNotes->Text(), "");
}

TEST_F(LookupTest, ValueChecks) {
  // The key is made of the first two arguments and the parameter joined by slashes, so "XXX" below
  // finds no row.
  host.rows["CMSMF/01/USD"] = Row({Variant("Dollar"), Variant("2"), Variant("Y")});
  struct Case {
    const char* name;
    Variant params;
    const char* letter;
    int index;
    bool answer;
    Variant result;
    const char* codes; // the recorded codes afterwards
    bool asked;
  };
  const Variant row = Row({Variant("Dollar"), Variant("2"), Variant("Y")});
  // A valid index counts from 0, so 1 gives "2". With -1, -2 or an index past the end the whole
  // row is returned. When nothing is found the result keeps its old value, whatever the letter;
  // without parameters the check passes unasked and empties the result.
  const Case cases[] = {
      {"a column", kq::VarArrayOf({Variant("USD")}), "E", 1, true, Variant(u"2"), "", true},
      {"index -1 gives the row", kq::VarArrayOf({Variant("USD")}), "E", -1, true, row, "", true},
      {"an index past the row", kq::VarArrayOf({Variant("USD")}), "E", 7, true, row, "", true},
      {"the query mode", kq::VarArrayOf({Variant("USD")}), "E", -2, true, row, "", true},
      {"not found, error", kq::VarArrayOf({Variant("XXX")}), "E", 0, false, Variant("kept"), "E;000001;not found; ",
       true},
      {"not found, warning", kq::VarArrayOf({Variant("XXX")}), "W", 0, false, Variant("kept"), "W;000004;not found; ",
       true},
      {"not found, no message", kq::VarArrayOf({Variant("XXX")}), "N", 0, false, Variant("kept"), "", true},
      {"no parameters", Variant(), "E", 0, true, Variant(), "", false},
      {"Null parameters", kq::Null(), "E", 0, true, Variant(), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the codes of the previous case, since a check without parameters is expected to end
    // with none.
    f->ReportMsgCode("");
    host.validatorCalls.clear();
    // Only the letters "E" and "W" bring up a message box. An answer queued for "N" would stay
    // unused and fail the idle check after the loop.
    if (c.answer == false && (*c.letter == 'E' || *c.letter == 'W')) modal.Answer(kq::mrOk);
    Variant result("kept");
    EXPECT_EQ(f->ValidateValue(Variant("CMSMF"), Variant("01"), c.params, c.letter, c.index, result), c.answer);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(f->FMsgCodes, c.codes);
    EXPECT_EQ(host.validatorCalls.size(), c.asked ? 1u : 0u);
  }
  EXPECT_TRUE(modal.Idle());
  // A check that passes clears the message lists.
  f->ReportMsgCode("W;-000001");
  // The warning reported just before must be gone after a successful check, so old codes do not
  // outlive the value that caused them.
  Variant result;
  EXPECT_TRUE(f->ValidateValue(Variant("CMSMF"), Variant("01"), kq::VarArrayOf({Variant("USD")}), "E", 0, result));
  EXPECT_EQ(f->FMsgCodes, "");
}

TEST_F(LookupTest, ValueChecksWhileCancelIsActive) {
  f->Show();
  f->btnCancel->SetFocus();
  // The rule depends on which control is active, so the test makes sense only if Cancel really got
  // the focus.
  ASSERT_EQ(f->ActiveControl(), f->btnCancel);
  // Starting the form and showing it may already have asked the host, so the count starts anew
  // here.
  host.validatorCalls.clear();
  Variant result("kept");
  const bool answer =
      f->ValidateValue(Variant("CMSMF"), Variant("01"), kq::VarArrayOf({Variant("XXX")}), "N", 0, result);
  if (kqr::kIsCurrentGeneration) {
    // The user is on the way out: nothing is asked.
    EXPECT_TRUE(answer);
    EXPECT_TRUE(host.validatorCalls.empty());
  } else {
    EXPECT_FALSE(answer);
    EXPECT_EQ(host.validatorCalls.size(), 1u);
  }
  // Both branches leave the result alone. This differs from a check without parameters, which also
  // passes unasked but empties it.
  EXPECT_EQ(result, Variant("kept"));
}

} // namespace
} // namespace kqtest
