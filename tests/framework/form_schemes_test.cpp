// Condition schemes of the options form in-process: the value text of the
// scheme controls and its restore, saving with date rules, and the scheme
// list (listing, opening, deleting, renaming, views) against a server that
// keeps its schemes in memory.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "FormTestSupport.h"
#include "SchemeServer.h"
#include "framework/SchemeText.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/vcl/TypInfo.h"

namespace kqtest {
namespace {

using kq::GB;

// Fixture whose memory server is created by the forms under the name MortekS.dmMortek, so that
// what a form saves can be read back from the server member. The factory holds a pointer to the
// fixture, hence a form may ask for the server only while the test object lives.
class SchemeTest : public FormTest {
protected:
  SchemeTest() {
    kq::RegisterComFactory("MortekS.dmMortek", [this] { return server.Object(); });
    // The clock stands still because the creation date goes into the saved scheme;
    // InsertConTableArguments expects this day as 20261219.
    platform.setClock(kq::EncodeDate(2026, 12, 19));
  }

  // A started form of the test program with the scheme controls set and
  // the dates in the first format with "/".
  std::unique_ptr<FormHolder> SchemeForm(const AnsiString& controls) {
    // The date format and separator are set after the start, since starting a form reads both from
    // the system settings and would overwrite them.
    auto form = StartedForm();
    (*form)->FSchemeControls = controls;
    (*form)->FDateFormat = 1;
    (*form)->FDateSeparator = "/";
    // Three items make index 2 a valid choice, while an untouched combo stays at -1.
    for (const char* k : {"K0", "K1", "K2"}) (*form)->cbKind->Items()->Add(k);
    return form;
  }

  static void AddRow(kqr::TSelectPanel* p, std::vector<AnsiString> cells) { p->ListBox->AddRow(cells); }

  // The value text the form saves for the control list.
  AnsiString Saved(TfrmTstUnit* f, const AnsiString& controls) {
    // The field is replaced as well as the argument, because a caller may save fewer controls than
    // the form was made with: the date rule test makes its form with edCode.text too and saves
    // without it.
    f->FSchemeControls = controls;
    EXPECT_TRUE(f->SaveCondition(controls, "s1", true));
    // Element 5 of the array given to the server is the value text; element 4 is the control list
    // it belongs to.
    return kq::VarToStr(server.lastInsert[5]);
  }

  // The lines of the alert log the framework writes to.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    // A missing folder means that nothing was logged and gives an empty list. The files come in no
    // fixed order, so a test may rely on the order of lines only within one file.
    const auto dir = platform.clientDir() / "Log";
    if (!std::filesystem::exists(dir)) return lines;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(f.path());
      for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    return lines;
  }

  SchemeServer server;
};

// ---- the texts without a form ------------------------------------------------------------------------

TEST(SchemeText, ControlListEntries) {
  struct Case {
    const char* list;
    std::vector<std::pair<const char*, const char*>> entries;
  };
  // An entry is cut at its first dot and both parts are trimmed, so "b.x.y" gives b and "x.y".
  // Without a dot both parts are empty. An empty entry between two semicolons is kept, because
  // values are matched to entries by position, but a closing semicolon adds none.
  const Case cases[] = {
      {"", {}},
      {"cbo01.itemindex;rgMA023.ItemIndex;", {{"cbo01", "itemindex"}, {"rgMA023", "ItemIndex"}}},
      {"a.text;;b.checked;", {{"a", "text"}, {"", ""}, {"b", "checked"}}},
      {"a.text;b.checked", {{"a", "text"}, {"b", "checked"}}},
      {" a . text ; b.x.y;noprop;.p;c.;", {{"a", "text"}, {"b", "x.y"}, {"", ""}, {"", "p"}, {"c", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const auto got = kqr::ParseSchemeControls(c.list);
    ASSERT_EQ(got.size(), c.entries.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Component, c.entries[i].first);
      EXPECT_EQ(got[i].Property, c.entries[i].second);
      // The dereferenced pointers test for an empty string: an entry is usable only when both its
      // component and its property have text.
      EXPECT_EQ(got[i].Usable(), *c.entries[i].first && *c.entries[i].second);
    }
  }
}

TEST(SchemeText, RowsOfBothGenerations) {
  using Rows = std::vector<std::vector<AnsiString>>;
  // \x01 parts the cells of a row and \x04 ends the row. The literals are split because a hex
  // escape takes every hex digit that follows: "\x01Cash" would swallow the C and the a.
  EXPECT_EQ(kqr::ParseSchemeRows("1001\x01" "Cash\x04" "1002\x04", false), (Rows{{"1001", "Cash"}, {"1002"}}));
  // Two record ends in a row: an empty row only where empty records count.
  EXPECT_EQ(kqr::ParseSchemeRows("A\x04\x04" "B\x04", false), (Rows{{"A"}, {"B"}}));
  // With true the empty record becomes a row with one empty cell, giving three rows where the line
  // above gives two.
  EXPECT_EQ(kqr::ParseSchemeRows("A\x04\x04" "B\x04", true), (Rows{{"A"}, {""}, {"B"}}));
  // A last record without its end mark still counts as a row.
  EXPECT_EQ(kqr::ParseSchemeRows("A\x04" "B", false), (Rows{{"A"}, {"B"}}));
  // The call takes the first line off the variable itself, so repeated calls walk through the
  // text; once it is used up the answer is an empty string.
  AnsiString text = "one\r\ntwo";
  EXPECT_EQ(kqr::CutSchemeLine(text), "one");
  EXPECT_EQ(kqr::CutSchemeLine(text), "two");
  EXPECT_EQ(kqr::CutSchemeLine(text), "");
}

// ---- save and restore round trips ---------------------------------------------------------------------

TEST_F(SchemeTest, RoundTripTable) {
  struct Case {
    const char* name;
    const char* controls;
    kqr::TSelectStyle style;                  // the panel's, on both forms
    std::function<void(TfrmTstUnit*)> fill;  // the entries before saving
    AnsiString text;                          // the value text saved
    std::function<void(TfrmTstUnit*)> check;  // a fresh form after the restore
  };
  // The value text has one line for each entry of the control list, each closed by a line break.
  // An entry that yields no value still writes an empty line, otherwise the values after it would
  // move to the wrong controls: "edCode.text;;chkFlag.checked;" saves ABC, an empty line and True.
  const Case cases[] = {
      {"empty entry between two", "edCode.text;;chkFlag.checked;", kqr::sp_Range,
       [](TfrmTstUnit* f) {
         f->edCode->SetText("ABC");
         f->chkFlag->SetChecked(true);
       },
       "ABC\r\n\r\nTrue\r\n",
       [](TfrmTstUnit* f) {
         EXPECT_EQ(f->edCode->Text(), "ABC");
         EXPECT_TRUE(f->chkFlag->Checked());
       }},
      {"missing component, no final ;", "edCode.Text;edNone.text;CHKFLAG.Checked", kqr::sp_Range,
       [](TfrmTstUnit* f) { f->edCode->SetText("X1"); }, "X1\r\n\r\nFalse\r\n",
       [](TfrmTstUnit* f) {
         // The line of edNone is empty and is passed over by the restore. The False after it in
         // the saved text shows that CHKFLAG was found as chkFlag, so component names match in any
         // case.
         EXPECT_EQ(f->edCode->Text(), "X1");
         EXPECT_FALSE(f->chkFlag->Checked());
       }},
      {"combo item index", "cbKind.itemindex;", kqr::sp_Range,
       [](TfrmTstUnit* f) { f->cbKind->SetItemIndex(2); }, "2\r\n",
       [](TfrmTstUnit* f) { EXPECT_EQ(f->cbKind->ItemIndex(), 2); }},
      {"panel without rows", "spRange.style;", kqr::sp_Discrete, [](TfrmTstUnit*) {}, "sp_Discrete\x03\r\n",
       [](TfrmTstUnit* f) { EXPECT_EQ(f->spRange->ListBox->Items()->Count(), 0); }},
      {"panel rows", "spRange.style;", kqr::sp_Discrete,
       [](TfrmTstUnit* f) {
         // A panel's line starts with the name of its style and \x03. The rows follow in the form
         // read by ParseSchemeRows, so the two rows become 1001, \x01, Cash, \x04 and 1002, \x01,
         // Bank, \x04.
         AddRow(f->spRange, {"1001", "Cash"});
         AddRow(f->spRange, {"1002", "Bank"});
       },
       "sp_Discrete\x03" "1001\x01" "Cash\x04" "1002\x01" "Bank\x04\r\n",
       [](TfrmTstUnit* f) {
         ASSERT_EQ(f->spRange->ListBox->Items()->Count(), 2);
         EXPECT_EQ(f->spRange->ListBox->Items()->Item(0)->Caption(), "1001");
         EXPECT_EQ(f->spRange->ListBox->Items()->Item(0)->SubItems()->Strings(0), "Cash");
         EXPECT_EQ(f->spRange->ListBox->Items()->Item(1)->SubItems()->Strings(0), "Bank");
       }},
      {"user choice on", "spRange.style;", kqr::sp_UserChoice,
       [](TfrmTstUnit* f) {
         // For this style the flag comes after the style name and decides what follows: after True
         // the two edit texts, parted by \x03, and no rows.
         f->spRange->SetUserChoice(true);
         f->spRange->edBegin->SetText("A1");
         f->spRange->edFinal->SetText("B2");
       },
       "sp_UserChoice\x03True\x03" "A1\x03" "B2\r\n",
       [](TfrmTstUnit* f) {
         EXPECT_TRUE(f->spRange->UserChoice());
         EXPECT_EQ(f->spRange->edBegin->Text(), "A1");
         EXPECT_EQ(f->spRange->edFinal->Text(), "B2");
       }},
      {"user choice off", "spRange.style;", kqr::sp_UserChoice,
       [](TfrmTstUnit* f) {
         // After False the rows follow instead of the edit texts.
         f->spRange->SetUserChoice(false);
         AddRow(f->spRange, {"R1"});
       },
       "sp_UserChoice\x03" "False\x03R1\x04\r\n",
       [](TfrmTstUnit* f) {
         EXPECT_FALSE(f->spRange->UserChoice());
         ASSERT_EQ(f->spRange->ListBox->Items()->Count(), 1);
         EXPECT_EQ(f->spRange->ListBox->Items()->Item(0)->Caption(), "R1");
       }},
      {"class-typed property stops the restore", "edCode.text;edCode.Font;chkFlag.checked;", kqr::sp_Range,
       [](TfrmTstUnit* f) {
         // The Font entry saves an empty line, but on the way back it ends the restore without
         // counting as a failure: LoadCondition still answers true, although the True meant for
         // chkFlag is never applied.
         f->edCode->SetText("F");
         f->chkFlag->SetChecked(true);
       },
       "F\r\n\r\nTrue\r\n",
       [](TfrmTstUnit* f) {
         EXPECT_EQ(f->edCode->Text(), "F");
         EXPECT_FALSE(f->chkFlag->Checked());  // not reached
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto saver = SchemeForm(c.controls);
    (*saver)->spRange->SetStyle(c.style);
    c.fill(saver->get());
    EXPECT_EQ(Saved(saver->get(), c.controls), c.text);
    // The values are restored into a second form, so nothing left over from the saving one can
    // satisfy the check. Its panel starts with the opposite user choice, which makes a restore
    // that leaves the flag alone fail in both user choice cases.
    auto reader = SchemeForm(c.controls);
    (*reader)->spRange->SetStyle(c.style);
    (*reader)->spRange->SetUserChoice(!(*saver)->spRange->UserChoice());
    EXPECT_TRUE((*reader)->LoadCondition(c.controls, c.text));
    c.check(reader->get());
  }
}

TEST_F(SchemeTest, InsertConTableArguments) {
  auto form = SchemeForm("edCode.text;");
  (*form)->edCode->SetText(GB("现金"));
  EXPECT_TRUE((*form)->SaveCondition("edCode.text;", GB("方案一"), true));
  const Variant& a = server.lastInsert;
  // The reads below index the variant, so the test ends here if no array reached the server.
  ASSERT_TRUE(a.IsArray());
  EXPECT_EQ(kq::VarArrayLowBound(a, 1), 0);
  // Bounds 0 to 6 make seven elements: scheme name, user, date as yyyymmdd, program, control list,
  // value text and the last argument of SaveCondition.
  EXPECT_EQ(kq::VarArrayHighBound(a, 1), 6);
  EXPECT_EQ(kq::VarToStr(a[0]), GB("方案一"));
  EXPECT_EQ(kq::VarToStr(a[1]), "U796");
  EXPECT_EQ(kq::VarToStr(a[2]), "20261219");
  EXPECT_EQ(kq::VarToStr(a[3]), "TSTU01");
  EXPECT_EQ(kq::VarToStr(a[4]), "edCode.text;");
  // Even a single value is closed by a line break.
  EXPECT_EQ(kq::VarToStr(a[5]), GB("现金") + "\r\n");
  EXPECT_TRUE(a[6].AsBoolean());
}

TEST_F(SchemeTest, RefusedSaveAnswersFalseAndLogsTheServerText) {
  auto form = SchemeForm("edCode.text;");
  // The server's text reaches the log together with the scheme name and the caller learns of the
  // refusal by false alone; SaveCondition itself opens no dialog.
  server.refuseInsert = "a scheme of that name exists already";
  EXPECT_FALSE((*form)->SaveCondition("edCode.text;", "s1", false));
  EXPECT_TRUE(modal.Shown().empty());
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("SaveCondition(s1): a scheme of that name exists already"), std::string::npos);
}

TEST_F(SchemeTest, FailingRestoreStepsStopThereAndAnswerFalse) {
  struct Case {
    const char* name;
    const char* controls;
    AnsiString text;
    const char* entry;  // named by the log line
  };
  // Each list begins with an entry that can be restored, so that SET in edCode proves the steps
  // before the failing one stay done. In the first two cases a readable value follows the bad one
  // and must not be applied.
  const Case cases[] = {
      {"unknown enumeration name", "edCode.text;chkFlag.checked;cbKind.itemindex;", "SET\r\nMaybe\r\n1\r\n",
       "chkFlag.checked"},
      {"combo index that is no number", "edCode.text;cbKind.itemindex;chkFlag.checked;", "SET\r\nx\r\nTrue\r\n",
       "cbKind.itemindex"},
      {"list part that cannot be read", "edCode.text;spRange.style;", "SET\r\nsp_UserChoice\x03Perhaps\r\n",
       "spRange.style"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied for each case, because the count of one line below would otherwise
    // include the lines of the cases before.
    std::filesystem::remove_all(platform.clientDir() / "Log");
    auto form = SchemeForm(c.controls);
    EXPECT_FALSE((*form)->LoadCondition(c.controls, c.text));
    EXPECT_EQ((*form)->edCode->Text(), "SET");  // set before the failing step
    EXPECT_FALSE((*form)->chkFlag->Checked());
    // In the first case the text holds a valid index 1 for the combo, yet it stays at -1 since the
    // restore ended at chkFlag.
    EXPECT_EQ((*form)->cbKind->ItemIndex(), -1);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The line names the entry that failed, as in LoadCondition(chkFlag.checked), and not a
    // scheme.
    EXPECT_NE(lines[0].find(std::string("LoadCondition(") + c.entry + ")"), std::string::npos) << lines[0];
  }
}

TEST_F(SchemeTest, AnEmptySavedRecordIsARowOnlyInTheOlderGeneration) {
  auto form = SchemeForm("spRange.style;");
  (*form)->spRange->SetStyle(kqr::sp_Discrete);
  EXPECT_TRUE((*form)->LoadCondition("spRange.style;", "sp_Discrete\x03" "A\x04\x04" "B\x04\r\n"));
  // The text holds the records A, empty and B. The current generation drops the empty one and
  // lists two rows, the older one lists three.
  EXPECT_EQ((*form)->spRange->ListBox->Items()->Count(), kqr::kIsCurrentGeneration ? 2 : 3);
}

// ---- date rules ----------------------------------------------------------------------------------------

TEST_F(SchemeTest, DateRulesShiftTheSavedDates) {
  struct Case {
    const char* name;
    AnsiString rule;  // the panel's rule
    AnsiString text;
  };
  // Builds a rule for the range panel from five fields for the begin date and five for the end
  // date. Each five start with Y or N; the second field is the count to shift by and the fifth the
  // days to add.
  auto range = [](const char* b, const char* e) {
    return AnsiString("0\x03spRange\x03") + b + "\x03" + e + "\x03" "D";
  };
  // With N the counts are ignored: the begin fields 1, 1, 2 of the first case leave 20261203 as it
  // is. In the third case the end date 15 December 2026 moves one month to January 2027 and then
  // to its last day, 20270131. In the fourth the count x is read as 0 and the 2 is still added, so
  // 15 December becomes 17 December.
  const Case cases[] = {
      {"rule off", range("N\x03" "1\x03" "1\x03" "2\x03" "0", "N\x03" "0\x03" "0\x03" "0\x03" "0"),
       "sp_Range\x03" "20261203\x03" "20261215\r\n"},
      {"on, shift 0 add 0", range("Y\x03" "0\x03" "0\x03" "0\x03" "0", "Y\x03" "0\x03" "0\x03" "0\x03" "0"),
       "sp_Range\x03" "20261203\x03" "20261215\r\n"},
      {"end: a month on, last day", range("N\x03" "0\x03" "0\x03" "0\x03" "0", "Y\x03" "1\x03" "1\x03" "2\x03" "0"),
       "sp_Range\x03" "20261203\x03" "20270131\r\n"},
      {"unreadable counts are 0", range("Y\x03" "\x03" "0\x03" "0\x03" "abc", "Y\x03" "x\x03" "1\x03" "0\x03" "2"),
       "sp_Range\x03" "20261203\x03" "20261217\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form is new for each case, as the rules and dates are set on the form itself. The edits
    // hold dates in the form's format, while the saved text has them as yyyymmdd.
    auto form = SchemeForm("spRange.style;meDate.Text;edCode.text;");
    (*form)->FDateFields = "spRange,meDate";
    (*form)->spRange->edBegin->SetText("2026/12/03");
    (*form)->spRange->edFinal->SetText("2026/12/15");
    (*form)->meDate->SetText("2026/12/01");
    (*form)->FDateEnvList->Clear();
    (*form)->FDateEnvList->Add(c.rule);
    (*form)->FDateEnvList->Add("1\x03meDate\x03Y\x03" "1\x03" "0\x03" "0\x03" "0\x03" "D");
    // A date field without a rule saves no date; a single date moves a week.
    EXPECT_EQ(Saved(form->get(), "spRange.style;meDate.Text;"), c.text + "20261208\r\n");
  }
  // No rule is added to this form, so the line of meDate is empty although a valid date is typed
  // in.
  auto form = SchemeForm("meDate.Text;");
  (*form)->FDateFields = "meDate";
  (*form)->meDate->SetText("2026/12/01");
  EXPECT_EQ(Saved(form->get(), "meDate.Text;"), "\r\n");
}

TEST_F(SchemeTest, RestoredDatesAreWrittenInTheFormsFormat) {
  auto form = SchemeForm("spRange.style;meDate.Text;");
  (*form)->FDateFields = "spRange,meDate";
  (*form)->FDateFormat = 3;
  (*form)->FDateSeparator = "-";
  // The end date 2026133 has seven digits and is no date. It leaves the edit without one but does
  // not fail the restore, which goes on to meDate.
  EXPECT_TRUE((*form)->LoadCondition("spRange.style;meDate.Text;",
                                     "sp_Range\x03" "20261203\x03" "2026133\r\n20270131\r\n"));
  // Format 3 puts the day first and the month second: 20261203 becomes 03-12-2026 with the
  // separator set above.
  EXPECT_EQ((*form)->spRange->edBegin->Text(), "03-12-2026");
  // The edit is read as a date and not compared as text, so the check does not depend on what an
  // edit without a date displays.
  EXPECT_EQ((*form)->DateTextToYMD((*form)->spRange->edFinal->Text()), "");
  EXPECT_EQ((*form)->meDate->EditMask(), (*form)->GetDateEditMask());
  EXPECT_EQ((*form)->meDate->Text(), "31-01-2027");
}

// ---- the scheme list ----------------------------------------------------------------------------------

class SchemeListTest : public SchemeTest {
protected:
  // The schemes must be on the server before Show, which loads the list. The list puts Alpha
  // first, the reverse of the rows here: item 0 is server.rows[1] and item 1 is server.rows[0].
  // Tests that change a row and then select an item depend on this.
  SchemeListTest() {
    server.rows.push_back({GB("月报"), "U796", "TSTU01", "20261201", "edCode.text;chkFlag.checked;",
                           GB("甲") + "\r\nTrue\r\n"});
    server.rows.push_back({"Alpha", "U796", "TSTU01", "20261130", "edCode.text;", "A\r\n"});
    // A scheme of another user for the same program; it must not turn up in the list.
    server.rows.push_back({"Other", "U700", "TSTU01", "20261130", "edCode.text;", "O\r\n"});
    form = SchemeForm("edCode.text;chkFlag.checked;");
    (*form)->Show();
  }
  // The form is released while the server, the dialogs and the platform of the base classes still
  // exist.
  ~SchemeListTest() override { form.reset(); }

  kq::TListView* List() const { return (*form)->lstCondition; }
  void Select(int i) { List()->SetSelected(List()->Items()->Item(i)); }
  std::vector<AnsiString> Captions() const {
    std::vector<AnsiString> c;
    for (int i = 0; i < List()->Items()->Count(); ++i) c.push_back(List()->Items()->Item(i)->Caption());
    return c;
  }

  std::unique_ptr<FormHolder> form;
};

TEST_F(SchemeListTest, ShowListsTheUsersSchemesWithColumns) {
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"Alpha", GB("月报")}));
  EXPECT_EQ(List()->Items()->Item(0)->SubItems()->Strings(0), kq::DateToStr(kq::EncodeDate(2026, 11, 30)));
  EXPECT_EQ(List()->Items()->Item(0)->ImageIndex(), 0);
  ASSERT_EQ(List()->Columns()->Count(), 2);
  EXPECT_EQ(List()->Columns()->Items(0)->Caption(), GB("方案名称"));
  EXPECT_EQ(List()->Columns()->Items(0)->Alignment(), kq::taRightJustify);
  EXPECT_EQ(List()->Columns()->Items(1)->Caption(), GB("创建时间"));
  EXPECT_EQ(server.filterUser, "U796");
  EXPECT_EQ(server.filterProgram, "TSTU01");
  // The list keeps its view style over a refresh.
  (*form)->ViewReportExecute(nullptr);
  EXPECT_TRUE((*form)->LoadConditionList());
  EXPECT_EQ(List()->ViewStyle(), kq::vsReport);
}

TEST_F(SchemeListTest, OpenRestoresAndAFailedRestoreShowsTheMessage) {
  // The text stands in the host's messages under the code the form asks for, so the dialog can be
  // recognised further down.
  host.messages["R;200235"] = "restore failed";
  Select(1);
  (*form)->btnOpenClick(nullptr);
  EXPECT_EQ((*form)->edCode->Text(), GB("甲"));
  EXPECT_TRUE((*form)->chkFlag->Checked());
  EXPECT_TRUE(modal.Shown().empty());

  server.rows[1].values = "B\r\n";
  // Item 1 is this row. Its first value can be restored and its second is no index, so Z arrives
  // in edCode before the failure brings up the message.
  server.rows[0].controls = "edCode.text;cbKind.itemindex;";
  server.rows[0].values = "Z\r\nnot a number\r\n";
  // Opening uses the rows the client has loaded, so changes made on the server count only after a
  // reload.
  EXPECT_TRUE((*form)->LoadConditionList());
  Select(1);
  // The answer is laid ready before the click, because the dialog opens and closes inside the
  // handler.
  modal.Answer(kq::mrOk);
  (*form)->btnOpenClick(nullptr);
  EXPECT_EQ((*form)->edCode->Text(), "Z");
  ASSERT_EQ(modal.Shown().size(), 1u);
  EXPECT_EQ(modal.Shown()[0].Message, "restore failed");
  // The cursor has to be back to normal after a failed restore too.
  EXPECT_EQ(kq::Screen()->Cursor(), kq::crDefault);
}

TEST_F(SchemeListTest, DeleteAsksAndRefreshes) {
  Select(0);
  modal.Answer(kq::mrNo);
  (*form)->btnDeleteClick(nullptr);
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "DeleteConTable"), 0);
  ASSERT_EQ(modal.Shown().size(), 1u);
  // The converter's dialog pads its text.
  EXPECT_EQ(kq::TrimRight(modal.Shown()[0].Message), GB("确实要删除此方案吗？") + "Alpha");

  server.refuseDelete = "no such scheme";
  modal.Answer(kq::mrYes);
  // A refusal by the server leaves the handler as an exception, and the list still shows both
  // schemes.
  EXPECT_THROW((*form)->btnDeleteClick(nullptr), kq::Exception);
  EXPECT_EQ(Captions().size(), 2u);

  modal.Answer(kq::mrYes);
  (*form)->btnDeleteClick(nullptr);
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{GB("月报")}));
}

TEST_F(SchemeListTest, RenameTable) {
  struct Case {
    const char* name;
    AnsiString typed;
    AnsiString refusal;  // the server's, "" for none
    AnsiString message;  // shown, "" for none
    AnsiString caption;  // S afterwards
    bool calls;          // ChangeConName called
    bool raises;
  };
  // The limit counts bytes, not characters: these ten characters take two bytes each in the GB
  // code page, so they fill the 20 bytes exactly and one more letter is too much.
  const AnsiString twenty = GB("一二三四五六七八九十");
  // The first three names are turned down without a call to the server, and an unchanged name
  // needs none. The successful rename has to stay last: after it no scheme is called Alpha, which
  // each case expects as item 0.
  const Case cases[] = {
      {"blank", "   ", "", GB("方案名不可空白!"), "Alpha", false, false},
      {"21 bytes", twenty + "x", "", GB("方案名长度不可大于20!"), "Alpha", false, false},
      {"another scheme's name", GB("月报"), "", GB("此方案名称已经存在！"), "Alpha", false, false},
      {"unchanged", "Alpha", "", "", "Alpha", false, false},
      {"server refuses", "Beta", "onto an existing name", GB("更改方案名失败!"), "Alpha", true, true},
      {"20 bytes", twenty, "", "", twenty, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.calls.clear();
    EXPECT_TRUE((*form)->LoadConditionList());
    // The dialogs of earlier cases stay in the list, so only the growth from here on is checked.
    const size_t shown = modal.Shown().size();
    // The item is fetched after the reload, since an item taken before it may no longer belong to
    // the list.
    kq::TListItem* item = List()->Items()->Item(0);
    ASSERT_EQ(item->Caption(), "Alpha");
    server.refuseRename = c.refusal;
    if (!c.message.empty()) modal.Answer(kq::mrOk);
    // The handler gets the variable by reference and puts the old name back into it when the
    // rename does not happen, so it works on a copy of the typed text.
    AnsiString s = c.typed;
    if (c.raises)
      EXPECT_THROW((*form)->lstConditionEdited(List(), item, s), kq::Exception);
    else
      (*form)->lstConditionEdited(List(), item, s);
    EXPECT_EQ(s, c.caption);
    EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "ChangeConName"), c.calls ? 1 : 0);
    ASSERT_EQ(modal.Shown().size(), shown + (c.message.empty() ? 0 : 1));
    if (!c.message.empty()) {
      EXPECT_EQ(kq::TrimRight(modal.Shown().back().Message), c.message);
    }
  }
  // The renamed client row opens under its new name without a refresh.
  kq::TListItem* renamed = List()->Items()->Item(0);
  // The handler was called directly, without the in-place edit that would have put the new text on
  // the item, so the test sets the caption itself.
  renamed->SetCaption(twenty);
  List()->SetSelected(renamed);
  (*form)->btnOpenClick(nullptr);
  EXPECT_EQ((*form)->edCode->Text(), "A");
}

TEST_F(SchemeListTest, TheUserRenamesInPlaceAndOpensFromTheMenu) {
  // The list needs the focus for the caption edit, and the typed keys then go to that edit. Return
  // ends it and so leads to the rename on the server.
  kq::TUserDriver::Focus(List());
  Select(0);
  ASSERT_TRUE(List()->Items()->Item(0)->EditCaption());
  kq::TUserDriver::TypeText(form->get(), "Beta");
  kq::TUserDriver::PressKey(form->get(), kq::VK_RETURN);
  EXPECT_EQ(server.rows[1].name, "Beta");
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"Beta", GB("月报")}));
  Select(0);
  kq::TUserDriver::ChooseMenuItem((*form)->N2);
  EXPECT_EQ((*form)->edCode->Text(), "A");
}

TEST_F(SchemeListTest, ViewButtonCyclesAndTheMenuFollows) {
  // Both arrays run in step with the clicks: the list starts in the icon view, so the first click
  // leads to small icons and the fourth back to icons.
  const kq::TViewStyle expected[] = {kq::vsSmallIcon, kq::vsList, kq::vsReport, kq::vsIcon};
  kq::TMenuItem* items[] = {(*form)->N8, (*form)->N9, (*form)->N10, (*form)->N7};
  for (int i = 0; i < 4; ++i) {
    (*form)->ToolButton1->Click();
    EXPECT_EQ(List()->ViewStyle(), expected[i]);
    EXPECT_TRUE(items[i]->Checked());
  }
  EXPECT_FALSE((*form)->N8->Checked());
  // A view chosen from the menu leaves the button's place.
  (*form)->N10->Click();
  EXPECT_EQ(List()->ViewStyle(), kq::vsReport);
  // The button keeps its own place in Tag. Four clicks brought it round to 0 and the menu does not
  // move it, so the next click gives small icons and not the view that follows the report.
  EXPECT_EQ((*form)->ToolButton1->Tag(), 0);
  (*form)->ToolButton1->Click();
  EXPECT_EQ(List()->ViewStyle(), kq::vsSmallIcon);
}

TEST_F(SchemeListTest, SaveButtonStopsSilentlyOnAFailedCheck) {
  (*form)->FCheckFailed = true;
  // EAbort is the VCL's silent exception: it ends the click without an error dialog.
  EXPECT_THROW((*form)->btnInsertClick(nullptr), kq::EAbort);
  (*form)->FCheckFailed = false;
  EXPECT_NO_THROW((*form)->btnInsertClick(nullptr));
  // Once the check passes, the button leads to the scheme panel by giving it the focus.
  EXPECT_EQ((*form)->ActiveControl(), (*form)->pnlCondition);
}

} // namespace
} // namespace kqtest
