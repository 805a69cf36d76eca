// The selection panel's values: rows, duplicates, sorting, the order of
// the range ends, styles and their sizes, the user choice, the list
// buttons and the settings that rewrite its parts.
#include "ControlsTestSupport.h"
#include "controls/SelectPnl.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/TypInfo.h"

namespace kqr::test {
namespace {

using namespace kq;

// Creates a selection panel and a plain edit on the form, changes the panel through its
// properties, its child controls or simulated input, and compares what can then be read back. The
// outside edit matters for the range tests: the two ends are put in order only when the focus
// leaves the whole panel, so Range types both ends and then focuses that edit. Captions reads the
// rows in list order, so one comparison covers which rows exist and how they are sorted. Tests
// that count events attach their lambdas through the shared recorder.
class SelectPanelTest : public ControlsTest {
protected:
  SelectPanelTest() {
    panel = Make<TSelectPanel>();
    panel->SetLeft(8);
    panel->SetTop(8);
    other = Make<TEdit>();
    other->SetBounds(8, 300, 100, 21);
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < panel->Items()->Count(); ++i) out.push_back(panel->Items()->Item(i)->Caption());
    return out;
  }

  // Types the two ends and leaves the panel.
  void Range(const AnsiString& s, const AnsiString& e) {
    // The focus must be inside the panel before it can leave it; without this line the last one
    // would cause no exit and the ends would stay as typed.
    TUserDriver::Focus(panel->edBegin);
    panel->edBegin->SetText(s);
    panel->edFinal->SetText(e);
    TUserDriver::Focus(other);
  }

  TSelectPanel* panel;
  TEdit* other;
  TRecorder rec;
};

// Pins the state of a panel on which nothing has been set. Form descriptions may leave properties
// out, so a changed default would alter each panel that relies on it.
TEST_F(SelectPanelTest, ConstructionDefaults) {
  EXPECT_EQ(panel->Width(), 353);
  EXPECT_EQ(panel->Height(), 45);
  EXPECT_EQ(panel->Style(), sp_Range);
  EXPECT_TRUE(panel->UserChoice());
  EXPECT_EQ(panel->GlyphIndex(), 8);
  EXPECT_EQ(panel->OtherWidth(), 200);
  EXPECT_EQ(panel->OtherHeight(), 105);
  EXPECT_EQ(panel->HintWord(), GB("区间选择"));
  // Both word lists start with the same word twice, one line for the horizontal and one for the
  // vertical arrangement.
  EXPECT_EQ(panel->BeginWords()->Text(), GB("起") + "\r\n" + GB("起") + "\r\n");
  EXPECT_EQ(panel->FinalWords()->Text(), GB("止") + "\r\n" + GB("止") + "\r\n");
  // The nine hints belong to the nine parts by position, so index 8 is the last one.
  EXPECT_EQ(panel->ChildHints()->Count(), 9);
  EXPECT_EQ(panel->ChildHints()->Get(8), GB("多选-删除己选信息"));
  // The default hints are not applied.
  EXPECT_EQ(panel->edBegin->Hint(), "");
  EXPECT_FALSE(panel->chkType->Checked());
  EXPECT_EQ(panel->btnDelete->GlyphIndex(), 47);
  EXPECT_EQ(panel->btnClear->GlyphIndex(), 4);
  EXPECT_EQ(panel->btnClear->NumGlyphs(), 2);
  EXPECT_EQ(panel->ListBox->ViewStyle(), vsReport);
  EXPECT_TRUE(panel->ListBox->MultiSelect());
  EXPECT_TRUE(panel->ListBox->ReadOnly());
  EXPECT_FALSE(panel->ShowColumnHeader());
  EXPECT_FALSE(panel->HideSelection());
  EXPECT_TRUE(panel->ColumnsAutoSize());
  EXPECT_EQ(panel->ListBox->Cursor(), crHandPoint);
  EXPECT_EQ(panel->edBegin->Height(), 24);
  EXPECT_EQ(panel->btnBegin->F2Control(), nullptr);
  // Style never set: both inner panels show, the range part in front.
  EXPECT_TRUE(panel->pnlRange->Visible());
  EXPECT_TRUE(panel->pnlList->Visible());
  EXPECT_EQ(panel->Controls(panel->ControlCount() - 1), panel->pnlRange);
}

// The longest row sets the number of columns. Missing columns are created with the captions Data1,
// Data2 and so on, shorter rows are filled with empty cells, and a row without cells is refused
// with false.
TEST_F(SelectPanelTest, AddRowGrowsColumnsAndPadsRows) {
  ASSERT_TRUE(panel->ListBox->AddRow({"A", "x", "y"}));
  ASSERT_EQ(panel->Columns()->Count(), 3);
  EXPECT_EQ(panel->ColumnCaptions()->Text(), "Data1\r\nData2\r\nData3\r\n");
  ASSERT_TRUE(panel->ListBox->AddRow({"B"}));
  TListItem* a = panel->Items()->Item(0);
  TListItem* b = panel->Items()->Item(1);
  EXPECT_EQ(a->SubItems()->Text(), "x\r\ny\r\n");
  EXPECT_EQ(b->Caption(), "B");
  EXPECT_EQ(b->SubItems()->Count(), 2);
  EXPECT_EQ(b->SubItems()->Get(0), "");
  EXPECT_FALSE(panel->ListBox->AddRow({}));
  EXPECT_EQ(panel->Items()->Count(), 2);
  // "W" is 6 wide: each column 6 times its longest text in bytes.
  ASSERT_TRUE(panel->ListBox->AddRow({GB("科目名称"), "1234567"}));
  // The four Chinese characters take 8 bytes, hence 48 pixels. The caption counts as a text too:
  // in the third column "Data3", with 5 bytes, is longer than any cell.
  EXPECT_EQ(panel->Columns()->Items(0)->Width(), 6 * 8);
  EXPECT_EQ(panel->Columns()->Items(1)->Width(), 6 * 7);
  EXPECT_EQ(panel->Columns()->Items(2)->Width(), 6 * 5);
  panel->ListBox->ClearRows();
  EXPECT_EQ(panel->Items()->Count(), 0);
}

// Each mode is given "ABC", "abc", "abc". Ignoring case leaves one row, comparing case drops only
// the exact repeat, and no check keeps all three.
TEST_F(SelectPanelTest, DuplicatesFollowCheckDuplicate) {
  struct Row {
    TCheckDuplicate mode;
    std::vector<std::string> rows;
  };
  for (const Row& r : {Row{cd_CaseInsensitive, {"ABC"}}, Row{cd_CheckCase, {"ABC", "abc"}},
                       Row{cd_None, {"ABC", "abc", "abc"}}}) {
    SCOPED_TRACE(r.mode);
    // The rows of the previous mode have to go first, or they would count as duplicates in the
    // next.
    panel->ListBox->ClearRows();
    panel->SetCheckDuplicate(r.mode);
    panel->ListBox->AddRow({"ABC"});
    panel->ListBox->AddRow({"abc"});
    panel->ListBox->AddRow({"abc"});
    EXPECT_EQ(Captions(), r.rows);
  }
}

// Duplicates are found among neighbours, so a check needs sorted rows and turns sorting on by
// itself. Turning the check off leaves sorting on; only SortListBox turns it off.
TEST_F(SelectPanelTest, CheckDuplicateTurnsSortingOn) {
  EXPECT_FALSE(panel->SortListBox());
  panel->SetCheckDuplicate(cd_CheckCase);
  EXPECT_TRUE(panel->SortListBox());
  EXPECT_EQ(panel->ListBox->SortType(), stText);
  panel->SetCheckDuplicate(cd_None);
  EXPECT_TRUE(panel->SortListBox());
  panel->SetSortListBox(false);
  EXPECT_EQ(panel->ListBox->SortType(), stNone);
  // Sorted, the duplicates meet and go, wherever they were added.
  panel->SetCheckDuplicate(cd_CaseInsensitive);
  for (const char* c : {"b", "A", "c", "a", "B"}) panel->ListBox->AddRow({c});
  // Of each pair the row added first survives: "A" came before "a", and "b" before "B".
  EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "b", "c"}));
}

// The check is not limited to rows added later. In the list style, switching it on also goes
// through the rows already there, and "X" disappears because "x" came first.
TEST_F(SelectPanelTest, SettingCheckDuplicateInListModeCleansAtOnce) {
  panel->SetStyle(sp_Discrete);
  panel->SetSortListBox(true);
  for (const char* c : {"x", "X", "y"}) panel->ListBox->AddRow({c});
  EXPECT_EQ(Captions().size(), 3u);
  panel->SetCheckDuplicate(cd_CaseInsensitive);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"x", "y"}));
}

// A click on a new column sorts by it in ascending order, and a second click on the same column
// reverses the direction. The event is called directly, as a click on the column's header would
// do.
TEST_F(SelectPanelTest, ColumnClicksSortAndToggle) {
  panel->SetSortListBox(true);
  panel->ListBox->AddRow({"b", "2"});
  panel->ListBox->AddRow({"a", "3"});
  panel->ListBox->AddRow({"c", "1"});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
  panel->ListBox->OnColumnClick(panel->ListBox, panel->Columns()->Items(1));
  EXPECT_EQ(panel->SortColumn(), 1);
  EXPECT_TRUE(panel->SortAscending());
  // The second column holds 2 for b, 3 for a and 1 for c, so ascending order gives c, b, a.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"c", "b", "a"}));
  panel->ListBox->OnColumnClick(panel->ListBox, panel->Columns()->Items(1));
  EXPECT_FALSE(panel->SortAscending());
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
  // Ties on the sort column fall back to column 0, case-blind.
  panel->ListBox->ClearRows();
  // Going by way of column 0 makes the next click on column 1 a change of column and not another
  // reversal.
  panel->ListBox->OnColumnClick(panel->ListBox, panel->Columns()->Items(0));
  panel->ListBox->OnColumnClick(panel->ListBox, panel->Columns()->Items(1));
  panel->ListBox->AddRow({"Q", "same"});
  panel->ListBox->AddRow({"p", "SAME"});
  panel->ListBox->AlphaSort();
  // "same" and "SAME" tie because case is ignored, so the first column decides. Compared by
  // character code, "Q" would come before "p"; without regard to case it comes after.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"p", "Q"}));
}

// Setting the captions replaces the existing columns, including those that rows had created: two
// become three, one for each line.
TEST_F(SelectPanelTest, ColumnCaptionsReplaceTheColumns) {
  panel->ListBox->AddRow({"A", "x"});
  TStringList captions;
  captions.SetText("Code\nName\nKind\n");
  panel->SetColumnCaptions(&captions);
  ASSERT_EQ(panel->Columns()->Count(), 3);
  EXPECT_EQ(panel->Columns()->Items(2)->Caption(), "Kind");
  EXPECT_EQ(panel->Columns()->Items(0)->StoredWidth(), -1);
  TStrings* read = panel->ColumnCaptions();
  EXPECT_EQ(read->Text(), "Code\r\nName\r\nKind\r\n");
  EXPECT_EQ(panel->ColumnCaptions(), read);  // the panel's own list, refilled
  // The list handed in is the panel's own. A setter that cleared it before reading it would end
  // with no columns.
  panel->SetColumnCaptions(read);
  EXPECT_EQ(panel->Columns()->Count(), 3);
}

// One case for the ordering of the two ends: s and e are typed, s2 and e2 are expected after the
// panel is left. The last three members have defaults, so a row names them only when it tests
// discarding or turns the automatic exchange off.
struct OrderRow {
  TValueType type;
  TDateType dateType;
  const char* s;
  const char* e;
  const char* s2;
  const char* e2;
  bool useDiscard = false;
  const char* discard = "";
  bool autoChange = true;
};

// Adds a table-driven check to the panel fixture. The same panel serves all rows of a table, so
// each row sets all five options again and nothing carries over from the row before.
class OrderTest : public SelectPanelTest {
protected:
  // The row's settings, its two ends typed and the panel left: the ends
  // as the row expects them.
  void ExpectOrdered(const OrderRow& r) {
    SCOPED_TRACE(std::string(r.s) + " / " + r.e + " type " + std::to_string(r.type));
    panel->SetValueType(r.type);
    panel->SetDateType(r.dateType);
    panel->SetUseDiscard(r.useDiscard);
    panel->SetDiscard(r.discard);
    panel->SetAutoChangeDateSite(r.autoChange);
    Range(r.s, r.e);
    EXPECT_EQ(panel->edBegin->Text(), r.s2);
    EXPECT_EQ(panel->edFinal->Text(), r.e2);
  }
};

TEST_F(OrderTest, RangeEndsAreOrderedWhenTheFocusLeaves) {
  // The value type decides how the ends compare. "20" and "3" are exchanged as numbers but kept as
  // strings, where "2" sorts before "3". 31/12/2003 precedes 15/01/2004 only when read as a date;
  // as text the order would be the reverse. Equal values such as 1.50 and 1.5 stay put, and so
  // does an empty end. With UseDiscard on, an end equal to Discard leaves both in place, compared
  // after trimming.
  const OrderRow rows[] = {
      {vt_Number, dt_NoneCare, "20", "3", "3", "20"},
      {vt_String, dt_NoneCare, "20", "3", "20", "3"},
      {vt_String, dt_NoneCare, "b", "a", "a", "b"},
      {vt_Time, dt_NoneCare, "12:30", "09:00", "09:00", "12:30"},
      {vt_Number, dt_NoneCare, "x", "-4", "-4", "x"},  // not a number: 0
      {vt_Date, dt_YYYYMMDD, "2004/05", "2004/04/30", "2004/04/30", "2004/05"},
      {vt_Date, dt_YYYYMMDD, "2004/04/30", "2004/05", "2004/04/30", "2004/05"},
      {vt_Date, dt_YYMMDD, "93/01/15", "92/12/31", "92/12/31", "93/01/15"},
      {vt_Date, dt_DDMMYYYY, "15/01/2004", "31/12/2003", "31/12/2003", "15/01/2004"},
      {vt_Date, dt_YYYYMMDD, "2004/05/01", "abc", "abc", "2004/05/01"},  // unreadable counts 0
      {vt_Date, dt_NoneCare, "b", "a", "a", "b"},
      {vt_Date, dt_NoneCare, "b", "a", "b", "a", false, "", false},  // AutoChangeDateSite off
      {vt_Float, dt_NoneCare, "0", "-0.5", "-0.5", "0"},
      {vt_Float, dt_NoneCare, "10.5", "9.75", "9.75", "10.5"},
      {vt_Float, dt_NoneCare, "1.50", "1.5", "1.50", "1.5"},
      {vt_Float, dt_NoneCare, "2", "junk", "junk", "2"},
      {vt_OtherMask, dt_NoneCare, "b", "a", "b", "a"},
      {vt_String, dt_NoneCare, "zz", "aa", "zz", "aa", true, "zz"},
      {vt_String, dt_NoneCare, "zz", " ALL ", "zz", "ALL", true, "ALL"},
      {vt_String, dt_NoneCare, "zz", "aa", "aa", "zz", true, "ALL"},
      {vt_Number, dt_NoneCare, "20", "3", "3", "20", true, "20"},  // numbers ignore Discard
      {vt_String, dt_NoneCare, "  b ", " a", "a", "b"},             // trimmed first
      {vt_String, dt_NoneCare, "b", "", "b", ""},
  };
  int exits = 0;
  rec.notify = [&](TObject* s) {
    // The exit is reported for the panel as a whole, never for the edit that lost the focus.
    EXPECT_EQ(s, panel);
    ++exits;
  };
  panel->OnExit = rec.NotifyEvent();
  for (const OrderRow& r : rows) {
    const int before = exits;
    ExpectOrdered(r);
    // Leaving the panel counts once per row, whether or not the ends were exchanged.
    EXPECT_EQ(exits, before + 1);
  }
}

// A panel the form checks as a date field: only two valid dates are put
// in order, so a wrong end stays in its own edit; other kinds are as ever.
TEST_F(OrderTest, AsADateFieldOnlyValidDatesAreOrdered) {
  // A month of 13, a text or a date without a day leaves both ends where they were typed, in
  // whichever edit the wrong one stands. dt_NoneCare still compares as text, and numbers are not
  // affected.
  const OrderRow rows[] = {
      {vt_Date, dt_YYYYMMDD, "2004/05/01", "2004/04/30", "2004/04/30", "2004/05/01"},
      {vt_Date, dt_YYYYMMDD, "2024/01/01", "2024/13/01", "2024/01/01", "2024/13/01"},
      {vt_Date, dt_YYYYMMDD, "2024/13/01", "2024/01/01", "2024/13/01", "2024/01/01"},
      {vt_Date, dt_YYYYMMDD, "2004/05/01", "abc", "2004/05/01", "abc"},
      {vt_Date, dt_YYYYMMDD, "2004/05", "2004/04/30", "2004/05", "2004/04/30"},  // no day: not whole
      {vt_Date, dt_YYMMDD, "93/01/15", "92/12/31", "92/12/31", "93/01/15"},
      {vt_Date, dt_NoneCare, "b", "a", "a", "b"},
      {vt_Number, dt_NoneCare, "20", "3", "3", "20"},
  };
  panel->SetOrderValidDatesOnly(true);
  for (const OrderRow& r : rows) ExpectOrdered(r);
  // The first date of the database's range.
  panel->SetValueType(vt_Date);
  // The last table row left the panel on numbers, so type and format are set again for the single
  // case below.
  panel->SetDateType(dt_YYYYMMDD);
  Range("2004/05/01", "1600/01/01");
  // In the current generation 1600/01/01 does not count as a valid date, so nothing is exchanged.
  // In the others it is valid and moves to the front as the earlier date.
  EXPECT_EQ(panel->edBegin->Text(), kIsCurrentGeneration ? "2004/05/01" : "1600/01/01");
}

// Focus moving from one inner edit to the other stays within the panel. If that counted as
// leaving, the ends would be exchanged while the user is still typing the second one.
TEST_F(SelectPanelTest, MovingBetweenTheRangeEditsIsNoExit) {
  int exits = 0;
  rec.notify = [&](TObject*) { ++exits; };
  panel->OnExit = rec.NotifyEvent();
  panel->SetValueType(vt_Number);
  TUserDriver::Focus(panel->edBegin);
  panel->edBegin->SetText("9");
  panel->edFinal->SetText("1");
  TUserDriver::Focus(panel->edFinal);
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(panel->edBegin->Text(), "9");
  TUserDriver::Focus(other);
  EXPECT_EQ(exits, 1);
  // The ordering waits for the real exit, and then 9 and 1 change places.
  EXPECT_EQ(panel->edBegin->Text(), "1");
}

TEST_F(SelectPanelTest, BlankEndUnderTheMaskKeepsTheOrder) {
  // A "!" mask is not trimmed; the end left empty shows the blank text.
  panel->SetEditMask("!9999/99/99;1;_");
  const AnsiString blank = panel->BlankText();
  // The mask stores its literals in the text, so an empty field reads as blanks with two slashes,
  // ten characters long, and not as an empty string.
  EXPECT_EQ(blank, "    /  /  ");
  for (TValueType t : {vt_String, vt_Date}) {
    SCOPED_TRACE(t);
    panel->SetValueType(t);
    panel->SetDateType(dt_YYYYMMDD);
    // Blanks sort before digits, so a plain text comparison would move the unfilled end to the
    // front. The panel has to recognise the blank text as an empty end.
    Range("2004/05/01", "");
    EXPECT_EQ(panel->edBegin->Text(), "2004/05/01");
    EXPECT_EQ(panel->edFinal->Text(), blank);
  }
}

// Applying a mask rewrites how the edits show their text. The start edit must come through with
// its value intact and without raising OnChange, so the two edits have separate recorders.
TEST_F(SelectPanelTest, EditMaskKeepsTheBeginTextSilently) {
  panel->edBegin->SetText("20040501");
  panel->edFinal->SetText("20040530");
  int beginChanges = 0, finalChanges = 0;
  TRecorder finalRec;
  rec.notify = [&](TObject*) { ++beginChanges; };
  finalRec.notify = [&](TObject*) { ++finalChanges; };
  panel->edBegin->OnChange = rec.NotifyEvent();
  panel->edFinal->OnChange = finalRec.NotifyEvent();
  panel->SetEditMask("9999/99/99;0;_");
  EXPECT_EQ(beginChanges, 0);
  // This mask does not store literals, so the text keeps its eight digits while the displayed text
  // gains the slashes.
  EXPECT_EQ(panel->edBegin->Text(), "20040501");
  EXPECT_EQ(panel->edBegin->EditText(), "2004/05/01");
  EXPECT_EQ(panel->BlankText(), FormatMaskText("9999/99/99;0;_", ""));
  EXPECT_EQ(panel->edFinal->EditMask(), "9999/99/99;0;_");
  EXPECT_GE(finalChanges, 1);  // edFinal's display changed, and it says so
  // The flag that silences the start edit has to be off again, otherwise real changes afterwards
  // would go unreported. The next assignment confirms this with exactly one change.
  EXPECT_FALSE(panel->edBegin->Suppress());
  panel->edBegin->SetText("20050101");
  EXPECT_EQ(beginChanges, 1);
}

// The panel keeps two sizes, one for the range style and one shared by the other two. Crossing
// between them exchanges 353 x 45 with 200 x 105, while moving between the list and the user
// choice style leaves the size alone.
TEST_F(SelectPanelTest, StyleSwapsTheSizeBetweenRangeAndTheOthers) {
  ASSERT_EQ(panel->Width(), 353);
  panel->SetStyle(sp_Discrete);
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_EQ(panel->Height(), 105);
  EXPECT_EQ(panel->OtherWidth(), 353);
  EXPECT_EQ(panel->OtherHeight(), 45);
  EXPECT_FALSE(panel->pnlRange->Visible());
  EXPECT_TRUE(panel->pnlList->Visible());
  panel->SetStyle(sp_UserChoice);
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_TRUE(panel->chkType->Visible());
  panel->SetStyle(sp_Discrete);
  EXPECT_EQ(panel->Width(), 200);
  panel->SetStyle(sp_Range);
  EXPECT_EQ(panel->Width(), 353);
  EXPECT_EQ(panel->Height(), 45);
  EXPECT_EQ(panel->OtherWidth(), 200);
  EXPECT_TRUE(panel->pnlRange->Visible());
  EXPECT_FALSE(panel->pnlList->Visible());
  EXPECT_FALSE(panel->chkType->Visible());
  // The same style again: no swap.
  panel->SetStyle(sp_Range);
  // An exchange on setting the same style again would show here as a width of 200.
  EXPECT_EQ(panel->Width(), 353);
}

// OnStyleChanging is asked first and may refuse the change or name another style. OnStyleChange
// follows only an accepted change and is given the style finally chosen.
TEST_F(SelectPanelTest, StyleChangingMayRefuseOrRedirect) {
  struct Handlers : TObject {
    bool accept = true;
    TSelectStyle redirect = sp_Discrete;
    std::vector<std::string> seen;
    TSelectPanel* panel = nullptr;
    void Changing(TObject*, TSelectStyle now, TSelectStyle& next, bool& ok) {
      // The request is recorded before it is overwritten, so the log keeps the style the caller
      // asked for.
      seen.push_back("changing " + std::to_string(now) + "->" + std::to_string(next));
      next = redirect;
      ok = accept;
    }
    void Change(TObject*, TSelectStyle oldStyle, TSelectStyle newStyle) {
      seen.push_back("change " + std::to_string(oldStyle) + "->" + std::to_string(newStyle) + " style " +
                     std::to_string(panel->Style()));
    }
  } h;
  h.panel = panel;
  panel->OnStyleChanging = TStyleChangingEvent::Of<&Handlers::Changing>(&h);
  panel->OnStyleChange = TStyleChangeEvent::Of<&Handlers::Change>(&h);
  // A refusal wins even though the handler also fills in a next style: neither style nor size
  // changes, and no second event follows.
  h.accept = false;
  panel->SetStyle(sp_Discrete);
  EXPECT_EQ(panel->Style(), sp_Range);
  EXPECT_EQ(panel->Width(), 353);
  EXPECT_TRUE(panel->pnlList->Visible());  // never arranged by a style: as it was
  EXPECT_EQ(h.seen, std::vector<std::string>{"changing 0->1"});
  h.seen.clear();
  h.accept = true;
  h.redirect = sp_UserChoice;
  panel->SetStyle(sp_Discrete);
  EXPECT_EQ(panel->Style(), sp_UserChoice);
  // The redirected style decides the size as well. The caller asked for 1, the handler chose 2,
  // and the size belongs to the user choice style.
  EXPECT_EQ(panel->Width(), 200);
  // OnStyleChange still reads the old style.
  EXPECT_EQ(h.seen, (std::vector<std::string>{"changing 0->1", "change 0->2 style 0"}));
}

// UserChoice mirrors the type box: true is checked and shows the range part, false is unchecked
// and shows the list part. In the range style an attempt to set it is ignored and raises no event.
TEST_F(SelectPanelTest, UserChoiceOnlyInTheUserChoiceStyle) {
  int typeClicks = 0;
  rec.notify = [&](TObject* s) {
    EXPECT_EQ(s, panel);
    ++typeClicks;
  };
  panel->OnTypeClick = rec.NotifyEvent();
  panel->SetStyle(sp_Range);
  panel->SetUserChoice(false);
  EXPECT_TRUE(panel->UserChoice());
  EXPECT_EQ(typeClicks, 0);
  panel->SetStyle(sp_UserChoice);
  panel->SetUserChoice(true);
  EXPECT_TRUE(panel->chkType->Checked());
  EXPECT_TRUE(panel->pnlRange->Visible());
  EXPECT_TRUE(panel->IsRangeMode());
  panel->SetUserChoice(false);
  EXPECT_FALSE(panel->UserChoice());
  EXPECT_FALSE(panel->chkType->Checked());
  EXPECT_TRUE(panel->pnlList->Visible());
  EXPECT_FALSE(panel->pnlRange->Visible());
  EXPECT_FALSE(panel->IsRangeMode());
  // OnTypeClick also answers to changes made in code, not just to the mouse. The click on the box
  // afterwards brings the count to three.
  EXPECT_EQ(typeClicks, 2);
  // The user's click on the type box does the same.
  TUserDriver::Click(panel->chkType);
  EXPECT_TRUE(panel->UserChoice());
  EXPECT_TRUE(panel->pnlRange->Visible());
  EXPECT_EQ(typeClicks, 3);
}

// The delete button asks OnDeleteClick first and removes the selected rows only when the handler
// accepts. The clear button empties the list at once and reports it afterwards.
TEST_F(SelectPanelTest, DeleteAsksAndClearDoesNot) {
  panel->SetStyle(sp_Discrete);
  for (const char* c : {"a", "b", "c", "d"}) panel->ListBox->AddRow({c});
  panel->Items()->Item(1)->SetSelected(true);
  panel->Items()->Item(2)->SetSelected(true);
  struct Handlers : TObject {
    bool accept = false;
    TObject* sender = nullptr;
    void Delete(TObject* s, bool& ok) {
      sender = s;
      // The handler's answer goes back through the reference parameter; the first click gets false
      // and the second true.
      ok = accept;
    }
  } h;
  panel->OnDeleteClick = TDeleteClickEvent::Of<&Handlers::Delete>(&h);
  TUserDriver::Click(panel->btnDelete);
  EXPECT_EQ(h.sender, panel->btnDelete);
  EXPECT_EQ(Captions().size(), 4u);
  h.accept = true;
  TUserDriver::Click(panel->btnDelete);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "d"}));

  // Starting at -1 separates a handler that never ran from one that saw an empty list.
  int rowsSeen = -1;
  TObject* clearSender = nullptr;
  rec.notify = [&](TObject* s) {
    clearSender = s;
    rowsSeen = panel->Items()->Count();
  };
  panel->OnClearClick = rec.NotifyEvent();
  TUserDriver::Click(panel->btnClear);
  EXPECT_EQ(rowsSeen, 0);
  EXPECT_EQ(clearSender, panel->btnClear);
  EXPECT_EQ(form->ActiveControl(), panel->ListBox);
}

// Each line belongs to the part at its position, and parts beyond the end of the list keep the
// hint they have. Three lines therefore reach the type box, the start edit and its button, but not
// the end edit.
TEST_F(SelectPanelTest, ChildHintsApplyWhenChanged) {
  TStringList hints;
  hints.SetText("h0\nh1\nh2\n");
  panel->SetChildHints(&hints);
  EXPECT_EQ(panel->chkType->Hint(), "h0");
  EXPECT_EQ(panel->edBegin->Hint(), "h1");
  EXPECT_EQ(panel->btnBegin->Hint(), "h2");
  EXPECT_EQ(panel->edFinal->Hint(), "");
  // In place, as a language file changes them.
  panel->ChildHints()->Add("h3");
  panel->ChildHints()->SetStrings(0, "H0");
  EXPECT_EQ(panel->edFinal->Hint(), "h3");
  EXPECT_EQ(panel->chkType->Hint(), "H0");
  // A null list is ignored, so the four lines stay.
  panel->SetChildHints(nullptr);
  EXPECT_EQ(panel->ChildHints()->Count(), 4);
  // Ten lines are one more than there are parts. The surplus line is harmless, and index 8 still
  // goes to the clear button.
  hints.SetText("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  panel->SetChildHints(&hints);
  EXPECT_EQ(panel->ListBox->Hint(), "5");
  EXPECT_EQ(panel->btnClear->Hint(), "8");
}

// On a form that shows hints, each part of the panel shows its own line.
TEST_F(SelectPanelTest, ChildHintsShowOverTheirParts) {
  form->SetShowHint(true);
  // This style makes each of the nine parts reachable in one test: the type box is always shown,
  // and UserChoice switches between the other two groups.
  panel->SetStyle(sp_UserChoice);
  TStringList hints;
  hints.SetText("type\nbegin\nbegin lookup\nend\nend lookup\nlist\nlist lookup\ndelete\nclear\n");
  panel->SetChildHints(&hints);
  // Asks for the hint at the middle of a control, in form coordinates, as the mouse would find it.
  // A part that is hidden or covered yields another text or "(none)", so UserChoice is switched
  // before each group is queried.
  auto over = [&](TControl* c) {
    THintInfo info;
    const TPoint p = form->ScreenToClient(c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2)));
    return HintAt(*form, p.X, p.Y, info) ? info.HintStr : AnsiString("(none)");
  };
  EXPECT_EQ(over(panel->chkType), "type");
  panel->SetUserChoice(true);
  EXPECT_EQ(over(panel->edBegin), "begin");
  EXPECT_EQ(over(panel->btnBegin), "begin lookup");
  EXPECT_EQ(over(panel->edFinal), "end");
  EXPECT_EQ(over(panel->btnFinal), "end lookup");
  panel->SetUserChoice(false);
  EXPECT_EQ(over(panel->ListBox), "list");
  EXPECT_EQ(over(panel->btnList), "list lookup");
  EXPECT_EQ(over(panel->btnDelete), "delete");
  EXPECT_EQ(over(panel->btnClear), "clear");
}

TEST_F(SelectPanelTest, GlyphIndexReachesTheLookupButtons) {
  panel->SetGlyphIndex(84);
  EXPECT_EQ(panel->GlyphIndex(), 84);
  for (TF2Button* b : {panel->btnBegin, panel->btnFinal, panel->btnList}) EXPECT_EQ(b->GlyphIndex(), 84);
  // The delete button has a picture of its own, which GlyphIndex must not replace.
  EXPECT_EQ(panel->btnDelete->GlyphIndex(), 47);
}

// Covers the three lookup buttons in both parts with one setting. The delete button works on rows
// already in the list and therefore stays.
TEST_F(SelectPanelTest, CanOpenWinHidesTheLookupButtons) {
  panel->SetCanOpenWin(false);
  for (TF2Button* b : {panel->btnBegin, panel->btnFinal, panel->btnList}) EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(panel->btnDelete->Visible());
  panel->SetCanOpenWin(true);
  for (TF2Button* b : {panel->btnBegin, panel->btnFinal, panel->btnList}) EXPECT_TRUE(b->Visible());
}

// Form descriptions and the type information functions reach properties by name, so renaming one
// or no longer publishing it breaks forms even where the C++ code still compiles.
TEST_F(SelectPanelTest, PublishedByName) {
  for (const char* name : {"Style", "UserChoice", "ValueType", "DateType", "DateSign", "AutoChangeDateSite",
                           "UseDiscard", "Discard", "EditMask", "HintWord", "BeginWords", "FinalWords", "ChildHints",
                           "CanOpenWin", "GlyphIndex", "UseVertical", "OtherWidth", "OtherHeight", "Items",
                           "Columns", "ColumnCaptions", "ColumnsAutoSize", "ShowColumnHeader", "HideSelection",
                           "SortListBox", "CheckDuplicate", "OnOpenWinClick", "OnClearClick", "OnDeleteClick",
                           "OnTypeClick", "OnStyleChanging", "OnStyleChange", "OnExit", "OnItemSelect",
                           "OnItemChange", "OnItemChanging", "OnKeyDown", "OnKeyUp", "OnKeyPress"})
    EXPECT_TRUE(IsPublishedProp(panel, name)) << name;
  // Enumerations are written and read by the name of their value, and a value set this way has to
  // arrive in the ordinary getter.
  SetEnumProp(panel, "Style", "sp_Discrete");
  EXPECT_EQ(panel->Style(), sp_Discrete);
  EXPECT_EQ(GetEnumProp(panel, "Style"), "sp_Discrete");
  SetEnumProp(panel, "ValueType", "vt_OtherMask");
  EXPECT_EQ(GetEnumProp(panel, "ValueType"), "vt_OtherMask");
  SetEnumProp(panel, "CheckDuplicate", "cd_CaseInsensitive");
  EXPECT_EQ(panel->CheckDuplicate(), cd_CaseInsensitive);
  SetEnumProp(panel, "DateType", "dt_YYYMMDD");
  EXPECT_EQ(panel->DateType(), dt_YYYMMDD);
  // A boolean is read through the same function and comes back as the word "True".
  EXPECT_EQ(GetEnumProp(panel, "UserChoice"), "True");
  // The panel's own exit event, not the group box's.
  EXPECT_TRUE(IsPropOfTypeName(panel, "OnStyleChanging", "TStyleChangingEvent"));
  EXPECT_TRUE(IsPropOfTypeName(panel, "OnOpenWinClick", "TOpenWinClickEvent"));
  rec.notify = [](TObject*) {};
  // The method is attached by property name alone. It has to land in the event the panel declares,
  // while the inherited one, reached through the cast, stays empty.
  SetMethodProp(panel, "OnExit", rec.NotifyEvent().Method);
  EXPECT_TRUE(panel->OnExit);
  EXPECT_FALSE(static_cast<TWinControl*>(panel)->OnExit);
}

} // namespace
} // namespace kqr::test
