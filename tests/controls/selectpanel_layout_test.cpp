// Where the selection panel puts its parts, how their events reach the
// panel, focus and enabling, loading from a form description and the
// panel's lookup requests.
#include "ControlsTestSupport.h"
#include "controls/ControlsLib.h"
#include "controls/SelectPnl.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/FormLoader.h"

namespace kqr::test {
namespace {

using namespace kq;

// With a 12-pixel font the labels "起" and "止" are 12 wide, and every
// text line is 12 high.
class PanelLayoutTest : public ControlsTest {
protected:
  // The font height fixes the text metrics, so the tests can expect exact pixels: 6 for a Latin
  // letter, 12 for a Chinese character. The plain edit lies below the panel and gives the focus
  // somewhere to go outside it.
  PanelLayoutTest() {
    panel = Make<TSelectPanel>();
    panel->Font()->SetHeight(-12);
    other = Make<TEdit>();
    other->SetBounds(8, 300, 100, 21);
  }

  // Gives the child's place in the parent's drawing order, where a higher index lies further in
  // front, or -1 when the control is not a child of that parent. The tests compare two results to
  // see which of two overlapping parts covers the other.
  static int IndexIn(TWinControl* parent, TControl* c) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (parent->Controls(i) == c) return i;
    return -1;
  }

  TSelectPanel* panel;
  TEdit* other;
  TRecorder rec;
};

// Both rows add up to the 349 pixels of pnlRange. With buttons: 2 + 12 + 1 + 133 + 2 + 23 + 2 + 12
// + 2 + 133 + 2 + 23 + 2. Without them the edits share the freed space: 2 + 12 + 1 + 158 + 4 + 12
// + 2 + 158, so the end edit reaches the right edge.
TEST_F(PanelLayoutTest, HorizontalRange) {
  struct Row {
    bool canOpenWin;
    int editWidth, editBeginLeft, buttonBeginLeft, labelFinalLeft, editFinalLeft, buttonFinalLeft;
  };
  // pnlRange is 354 - 2 - 1 - 2 = 349 wide.
  for (const Row& r : {Row{true, 133, 15, 150, 175, 189, 324}, Row{false, 158, 15, -1, 177, 191, -1}}) {
    SCOPED_TRACE(r.canOpenWin);
    panel->SetCanOpenWin(r.canOpenWin);
    panel->SetStyle(sp_Range);
    panel->SetWidth(354);
    ASSERT_EQ(panel->pnlRange->Width(), 349);
    EXPECT_EQ(panel->lblBegin->Width(), 12);
    EXPECT_EQ(panel->pnlRange->BoundsRect(), Rect(2, 15, 351, 42));
    EXPECT_EQ(panel->lblBegin->Left(), 2);
    // The 24-pixel edit is centred in the 27-pixel part; integer division leaves 1 pixel above it
    // and 2 below.
    EXPECT_EQ(panel->lblBegin->Top(), (27 - 24) / 2);
    EXPECT_EQ(panel->edBegin->Width(), r.editWidth);
    EXPECT_EQ(panel->edFinal->Width(), r.editWidth);
    EXPECT_EQ(panel->edBegin->Left(), r.editBeginLeft);
    EXPECT_EQ(panel->lblFinal->Left(), r.labelFinalLeft);
    EXPECT_EQ(panel->edFinal->Left(), r.editFinalLeft);
    EXPECT_EQ(panel->btnBegin->Visible(), r.canOpenWin);
    // The -1 entries in the second row stand for no position, so the button columns are read only
    // when the buttons show.
    if (r.canOpenWin) {
      EXPECT_EQ(panel->btnBegin->Left(), r.buttonBeginLeft);
      EXPECT_EQ(panel->btnFinal->Left(), r.buttonFinalLeft);
      EXPECT_EQ(panel->btnFinal->Top(), panel->lblBegin->Top());
    } else {
      EXPECT_EQ(panel->lblFinal->Left(), panel->edBegin->Left() + panel->edBegin->Width() + 4);
    }
    EXPECT_EQ(panel->edFinal->Top(), panel->lblBegin->Top());
    EXPECT_EQ(panel->lblBegin->Caption(), GB("起"));
  }
}

// OtherWidth and OtherHeight hold the size for the arrangement not in use, and changing
// UseVertical exchanges them with the current size. They are therefore filled in before the
// switch: the height goes from 45 to 78 and the 45 moves into OtherHeight.
TEST_F(PanelLayoutTest, VerticalRange) {
  // pnlRange 60 high: the panel 12 + 3 + 60 + 1 + 2 high.
  panel->SetStyle(sp_Range);
  panel->SetOtherWidth(354);
  panel->SetOtherHeight(78);
  panel->SetUseVertical(true);
  ASSERT_EQ(panel->Height(), 78);
  EXPECT_EQ(panel->OtherHeight(), 45);  // swapped
  ASSERT_EQ(panel->pnlRange->Height(), 60);
  // Two 24-pixel rows in 60 pixels leave 12, shared as three gaps of 4: the first row starts at 4
  // and the second at 4 + 24 + 4 = 32.
  EXPECT_EQ(panel->lblBegin->Top(), 4);
  EXPECT_EQ(panel->edBegin->Top(), 4);
  EXPECT_EQ(panel->lblFinal->Top(), 32);
  EXPECT_EQ(panel->edFinal->Top(), 32);
  EXPECT_EQ(panel->edBegin->Left(), 2 + 12 + 2);
  // This comes to 308, so the button starts at 16 + 308 + 1 = 325 and ends at 348, one pixel
  // inside the part. The gap before the button is 1 here, against 2 in the horizontal arrangement.
  EXPECT_EQ(panel->edBegin->Width(), 349 - 2 - 12 - 2 - 23 - 2);
  EXPECT_EQ(panel->btnBegin->Left(), panel->edBegin->Left() + panel->edBegin->Width() + 1);
  EXPECT_EQ(panel->btnFinal->Left(), panel->btnBegin->Left());
  EXPECT_EQ(panel->btnFinal->Top(), 32);
  // Setting it again changes nothing; outside the range style it is ignored.
  panel->SetUseVertical(true);
  // A second exchange would bring back the 45 kept in OtherHeight.
  EXPECT_EQ(panel->Height(), 78);
  panel->SetStyle(sp_Discrete);
  // The call is dropped in the list style, so the value set earlier must survive it.
  panel->SetUseVertical(false);
  EXPECT_TRUE(panel->UseVertical());
}

TEST_F(PanelLayoutTest, OneLineWordsServeBothArrangements) {
  TStringList words;
  words.Add("From");
  panel->SetStyle(sp_Range);
  panel->SetBeginWords(&words);
  EXPECT_EQ(panel->BeginWords()->Count(), 1);
  EXPECT_EQ(panel->lblBegin->Caption(), "From");
  panel->SetOtherHeight(78);
  panel->SetUseVertical(true);
  EXPECT_EQ(panel->lblBegin->Caption(), "From");
  // Four letters at 6 pixels make the label 24 wide. The vertical arrangement leaves 2 pixels
  // after it, where the horizontal one leaves 1.
  EXPECT_EQ(panel->edBegin->Left(), 2 + 24 + 2);
  // An empty list changes the stored words and nothing else.
  TStringList none;
  // The stored list and the visible label part ways here: the count drops to 0 while the label
  // keeps its last caption.
  panel->SetFinalWords(&none);
  EXPECT_EQ(panel->FinalWords()->Count(), 0);
  EXPECT_EQ(panel->lblFinal->Caption(), GB("止"));
  // Two lines: the vertical arrangement takes line 1.
  words.Add("Since");
  panel->SetBeginWords(&words);
  EXPECT_EQ(panel->lblBegin->Caption(), "Since");
}

// No setter of the panel runs here. The change is made on the string list that BeginWords returns,
// so the panel has to notice it through the list itself.
TEST_F(PanelLayoutTest, WordsChangedInPlaceRearrange) {
  panel->SetStyle(sp_Range);
  panel->BeginWords()->SetStrings(0, "AB");
  EXPECT_EQ(panel->lblBegin->Caption(), "AB");
  // Two letters at 6 pixels are as wide as the one default character, so the edit starts at 15 as
  // before.
  EXPECT_EQ(panel->edBegin->Left(), 2 + 12 + 1);
}

// The list style takes the stored size of 200 x 105, from which the inner sizes follow. The list
// box is 169 wide, a 2-pixel gap brings the buttons to 171, and they end at 194, one pixel inside
// the 195 of pnlList. The three buttons stack without gaps, each 23 high.
TEST_F(PanelLayoutTest, ListPart) {
  panel->SetStyle(sp_Discrete);
  ASSERT_EQ(panel->Width(), 200);
  // pnlList: Left 2, Top 15, 195 x 87.
  EXPECT_EQ(panel->pnlList->BoundsRect(), Bounds(2, 15, 195, 87));
  EXPECT_EQ(panel->ListBox->BoundsRect(), Bounds(0, 0, 195 - 2 - 23 - 1, 87));
  EXPECT_EQ(panel->btnList->BoundsRect(), Bounds(171, 0, 23, 23));
  EXPECT_EQ(panel->btnDelete->BoundsRect(), Bounds(171, 23, 23, 23));
  EXPECT_EQ(panel->btnClear->BoundsRect(), Bounds(171, 46, 23, 23));
  // The list's column stays when the lookup button is hidden.
  panel->SetCanOpenWin(false);
  EXPECT_EQ(panel->btnDelete->Left(), 171);
  // The last child is the one in front, so nothing else in the panel covers the list part.
  EXPECT_EQ(IndexIn(panel, panel->pnlList), panel->ControlCount() - 1);
}

// Both inner parts fill the same rectangle, and UserChoice decides which one is shown and lies in
// front. The style must be set before UserChoice, which other styles ignore.
TEST_F(PanelLayoutTest, UserChoiceParts) {
  panel->SetStyle(sp_UserChoice);
  panel->SetUserChoice(false);
  // The type box: caption width + 24 by its height + 2, below the title.
  const AnsiString hint = GB("区间选择");
  EXPECT_EQ(panel->chkType->Caption(), hint);
  EXPECT_EQ(panel->chkType->Width(), 4 * 12 + 24);
  EXPECT_EQ(panel->chkType->Height(), 12 + 2);
  EXPECT_EQ(panel->chkType->Left(), 16);
  EXPECT_EQ(panel->chkType->Top(), 12 + 1);
  // Below the type box: its text height + its top + 2, no bevel term.
  const TRect inner = Rect(2, 12 + 13 + 2, 200 - 2, 105 - 2);
  // The rectangle runs from 2,27 to 198,103, so each part is 196 x 76. Sharing it means that a
  // switch between the two needs no change of size.
  EXPECT_EQ(panel->pnlList->BoundsRect(), inner);
  EXPECT_EQ(panel->pnlRange->BoundsRect(), inner);
  EXPECT_GT(IndexIn(panel, panel->pnlList), IndexIn(panel, panel->pnlRange));
  EXPECT_TRUE(panel->pnlList->Visible());
  EXPECT_FALSE(panel->pnlRange->Visible());
  // Checking the box selects the range part, the same state as UserChoice set to true.
  TUserDriver::Click(panel->chkType);
  EXPECT_TRUE(panel->pnlRange->Visible());
  EXPECT_GT(IndexIn(panel, panel->pnlRange), IndexIn(panel, panel->pnlList));
  EXPECT_EQ(panel->pnlRange->BoundsRect(), inner);
  // The range part stacks vertically whatever UseVertical says.
  EXPECT_EQ(panel->lblFinal->Left(), panel->lblBegin->Left());
  EXPECT_GT(panel->lblFinal->Top(), panel->lblBegin->Top());
  // HintWord re-sizes the box.
  panel->SetHintWord("ab");
  EXPECT_EQ(panel->chkType->Caption(), "ab");
  // Two letters at 6 pixels give 12, so the box shrinks from 72 to 36.
  EXPECT_EQ(panel->chkType->Width(), 12 + 24);
}

// The sender depends on what was hit. Labels and the bare surface of the range part report the
// panel, while the edits and the list report themselves, so a handler can tell which input was
// used.
TEST_F(PanelLayoutTest, ClicksReachThePanel) {
  panel->SetStyle(sp_Range);
  std::vector<TObject*> senders;
  rec.notify = [&](TObject* s) { senders.push_back(s); };
  panel->OnClick = rec.NotifyEvent();
  TUserDriver::Click(panel->lblBegin);
  TUserDriver::Click(panel->edBegin);
  // A free spot of the range part, left of the start label.
  const TPoint free = Point(panel->Left() + panel->pnlRange->Left() + 1, panel->Top() + panel->pnlRange->Top());
  // The free spot belongs to no control of its own, so the press is sent through the form, in form
  // coordinates. Its x is 1 inside the range part, and the label starts at 2.
  form->DispatchMouseDown(mbLeft, {}, free.X, free.Y);
  form->DispatchMouseUp(mbLeft, {}, free.X, free.Y);
  EXPECT_EQ(senders, (std::vector<TObject*>{panel, panel->edBegin, panel}));
  panel->SetStyle(sp_Discrete);
  senders.clear();
  TUserDriver::Click(panel->ListBox);
  EXPECT_EQ(senders, std::vector<TObject*>{panel->ListBox});
}

// Coordinates follow the sender. A press on the label is reported for the panel and must be
// shifted into panel coordinates, while a press on the edit is reported for the edit and keeps the
// edit's own.
TEST_F(PanelLayoutTest, MouseReachesThePanelInItsCoordinates) {
  panel->SetStyle(sp_Range);
  std::vector<std::string> seen;
  rec.mouse = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
    seen.push_back((s == panel ? "panel " : s == panel->edBegin ? "edBegin " : "? ") + std::to_string(x) + "," +
                   std::to_string(y));
  };
  panel->OnMouseDown = rec.MouseEvent();
  TUserDriver::PressMouse(panel->lblBegin);
  TUserDriver::ReleaseMouse(panel->lblBegin);
  TUserDriver::PressMouse(panel->edBegin);
  TUserDriver::ReleaseMouse(panel->edBegin);
  const TLabel* l = panel->lblBegin;
  // The driver presses the middle of the label. Adding the offsets of the label and of its parent
  // gives the panel's view of that point; across, this is 2 + 2 + 6 = 10.
  const TPoint inPanel = Point(panel->pnlRange->Left() + l->Left() + l->Width() / 2,
                               panel->pnlRange->Top() + l->Top() + l->Height() / 2);
  const TZelMaskEdit* e = panel->edBegin;
  // Two entries for two presses also show that the releases do not raise OnMouseDown. The check
  // has to stop the test, because the lines after it index the vector.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "panel " + std::to_string(inPanel.X) + "," + std::to_string(inPanel.Y));
  EXPECT_EQ(seen[1], "edBegin " + std::to_string(e->Width() / 2) + "," + std::to_string(e->Height() / 2));
}

// Keys go to the focused list, and the panel passes them on through its own events with the list
// as sender.
TEST_F(PanelLayoutTest, KeysReachThePanelsOwnEvents) {
  panel->SetStyle(sp_Discrete);
  panel->ListBox->AddRow({"a"});
  std::vector<TObject*> senders;
  std::string keys;
  rec.keyPress = [&](TObject* s, char& k) {
    senders.push_back(s);
    keys += k;
  };
  // The panel declares an OnKeyPress that hides the one inherited from TWinControl. The cast at
  // the end of the test reaches the inherited event and must find it empty.
  panel->OnKeyPress = rec.KeyPressEvent();
  TUserDriver::Focus(panel->ListBox);
  TUserDriver::TypeText(form, "q");
  EXPECT_EQ(senders, std::vector<TObject*>{panel->ListBox});
  EXPECT_EQ(keys, "q");
  int downs = 0;
  rec.key = [&](TObject* s, Word&, TShiftState) {
    EXPECT_EQ(s, panel->ListBox);
    ++downs;
  };
  panel->OnKeyDown = rec.KeyEvent();
  panel->OnKeyUp = rec.KeyEvent();
  TUserDriver::PressKey(form, VK_F5);
  // One key press gives a down and an up, and the same counting handler is attached to both
  // events.
  EXPECT_EQ(downs, 2);
  // The group box's own key events stay out of it.
  EXPECT_FALSE(static_cast<TWinControl*>(panel)->OnKeyPress);
}

// The list's item events are passed on with the list as sender. OnItemChanging comes before the
// change is made and can refuse it; OnItemChange comes after.
TEST_F(PanelLayoutTest, ListItemEventsReachThePanel) {
  panel->SetStyle(sp_Discrete);
  panel->ListBox->AddRow({"a"});
  panel->ListBox->AddRow({"b"});
  struct Handlers : TObject {
    std::vector<std::string> seen;
    void Select(TObject* s, TListItem* item, int index, bool selected) {
      seen.push_back("select " + item->Caption() + " " + std::to_string(index) + " " + (selected ? "1" : "0") +
                     (dynamic_cast<TZelListView*>(s) ? " list" : ""));
    }
    void Change(TObject*, TListItem* item, TItemChange change) {
      seen.push_back("change " + item->Caption() + " " + std::to_string(change));
    }
    void Changing(TObject*, TListItem* item, TItemChange change, bool& allow) {
      seen.push_back("changing " + item->Caption() + " " + std::to_string(change));
      // Changes are refused for the row whose caption is "a" and allowed for the others, so one
      // handler covers both outcomes.
      allow = item->Caption() != "a";
    }
  } h;
  panel->OnItemSelect = TListViewSelectItemEvent::Of<&Handlers::Select>(&h);
  panel->OnItemChange = TListViewDataChangeEvent::Of<&Handlers::Change>(&h);
  panel->OnItemChanging = TListViewDataChangingEvent::Of<&Handlers::Changing>(&h);
  panel->Items()->Item(1)->SetSelected(true);
  // Selecting a row may raise further events around the expected ones, so the test searches for an
  // entry instead of comparing the whole list.
  EXPECT_NE(std::find(h.seen.begin(), h.seen.end(), "select b 1 1 list"), h.seen.end());
  EXPECT_NE(std::find(h.seen.begin(), h.seen.end(), "changing b 2"), h.seen.end());
  h.seen.clear();
  panel->Items()->Item(0)->SetCaption("z");  // refused by the changing handler
  EXPECT_EQ(panel->Items()->Item(0)->Caption(), "a");
  // A refused change ends after the question: no "change a 0" follows. The 0 marks a change of
  // text, where selecting gave 2.
  EXPECT_EQ(h.seen, std::vector<std::string>{"changing a 0"});
}

// Selecting a row by mouse has to wait until the list really has the focus. Otherwise a row could
// change while the control being left still refuses to let go.
TEST_F(PanelLayoutTest, APressOnTheListNeedsTheFocus) {
  panel->SetStyle(sp_Discrete);
  panel->ListBox->AddRow({"a"});
  panel->ListBox->AddRow({"b"});
  TUserDriver::Focus(other);
  TRecorder refuse;
  // An exception from OnExit vetoes the move of the focus, and EAbort is the kind that shows no
  // message.
  refuse.notify = [](TObject*) { throw EAbort("stay"); };
  other->OnExit = refuse.NotifyEvent();
  const TRect row = panel->ListBox->ItemRect(0);
  // ItemRect is in the list's own coordinates, so the point goes by way of the screen into those
  // of the form, which receives the press.
  const TPoint at = form->ScreenToClient(panel->ListBox->ClientToScreen(Point(row.Left + 2, row.Top + 2)));
  form->DispatchMouseDown(mbLeft, {}, at.X, at.Y);
  form->DispatchMouseUp(mbLeft, {}, at.X, at.Y);
  // The exit check kept the focus: the press did nothing.
  EXPECT_EQ(form->ActiveControl(), other);
  EXPECT_FALSE(panel->Items()->Item(0)->Selected());
  other->OnExit.Clear();
  // The same press at the same point now succeeds, so the refused exit was the only thing holding
  // it back.
  form->DispatchMouseDown(mbLeft, {}, at.X, at.Y);
  form->DispatchMouseUp(mbLeft, {}, at.X, at.Y);
  EXPECT_EQ(form->ActiveControl(), panel->ListBox);
  EXPECT_TRUE(panel->Items()->Item(0)->Selected());
}

TEST_F(PanelLayoutTest, EnablingReachesEveryPart) {
  panel->SetStyle(sp_UserChoice);
  // One part is disabled on its own beforehand. Enabling the panel turns it on again with the
  // others, so a part's separate state does not survive a round trip through the panel.
  panel->edFinal->SetEnabled(false);
  panel->SetEnabled(false);
  EXPECT_FALSE(panel->ChildrenEnabled());
  for (TControl* c : std::initializer_list<TControl*>{panel->chkType, panel->pnlRange, panel->pnlList,
                                                      panel->lblBegin, panel->edBegin, panel->btnBegin,
                                                      panel->ListBox, panel->btnClear, panel->btnDelete})
    EXPECT_FALSE(c->Enabled());
  panel->SetEnabled(true);
  for (TControl* c : std::initializer_list<TControl*>{panel->chkType, panel->pnlRange, panel->edFinal,
                                                      panel->btnFinal, panel->ListBox, panel->btnList})
    EXPECT_TRUE(c->Enabled());
}

// In the list style SetFocus hands the focus on to the list box; in the range style the panel
// keeps it. The focus goes to the outside edit in between, so that the second call has to move it.
TEST_F(PanelLayoutTest, FocusGoesToTheListInListMode) {
  panel->SetStyle(sp_Discrete);
  panel->SetFocus();
  EXPECT_EQ(form->ActiveControl(), panel->ListBox);
  panel->SetStyle(sp_Range);
  TUserDriver::Focus(other);
  panel->SetFocus();
  EXPECT_EQ(form->ActiveControl(), panel);
}

// A lookup button moves the focus to the control it serves and then sends the request to the form.
// OnOpenWinClick follows once the answer is in that control's text, which is why the handler
// already reads "X" and "Y".
TEST_F(PanelLayoutTest, LookupButtonsRequestTheirControls) {
  panel->SetStyle(sp_UserChoice);
  panel->SetUserChoice(true);
  std::vector<std::string> opened;
  struct Handlers : TObject {
    std::vector<std::string>* opened;
    TSelectPanel* panel;
    void Open(TSelectPanel* p, TWinControl* c) {
      opened->push_back((p == panel ? "panel " : "? ") + c->Text());
    }
  } h;
  h.opened = &opened;
  h.panel = panel;
  panel->OnOpenWinClick = TOpenWinClickEvent::Of<&Handlers::Open>(&h);
  TUserDriver::Click(panel->btnBegin);
  ASSERT_EQ(form->Served, std::vector<TWinControl*>{panel->edBegin});
  EXPECT_EQ(form->FocusAtRequest, std::vector<TWinControl*>{panel->edBegin});
  // A different answer for the second lookup tells the two openings apart in the record.
  form->Answer = "Y";
  TUserDriver::Click(panel->btnFinal);
  ASSERT_EQ(form->Served.size(), 2u);
  EXPECT_EQ(form->Served[1], panel->edFinal);
  EXPECT_EQ(opened, (std::vector<std::string>{"panel X", "panel Y"}));
  // The list button belongs to the list part, so that part has to be shown before it can be
  // clicked.
  panel->SetUserChoice(false);
  TUserDriver::Click(panel->btnList);
  ASSERT_EQ(form->Served.size(), 3u);
  EXPECT_EQ(form->Served[2], panel->ListBox);
  EXPECT_EQ(form->ActiveControl(), panel->ListBox);
  EXPECT_EQ(form->Refused, 0);
}

// The panel's settings in the order the forms list them, then loading
// ends: no size swap while loading, the loaded size stands.
TEST_F(ControlsTest, PanelLoadsFromAFormDescription) {
  // The reader creates components from the class names in the description, so the control classes
  // must be registered before it runs.
  ControlsLibScope lib(platform);
  auto resource = TFormResource::Parse(R"(
object frmLoad: TLookupForm
  object spDate: TSelectPanel
    Left = 8
    Top = 8
    Width = 353
    Height = 105
    Caption = '选择日期'
    BeginWords.Strings = ('起' '起始')
    ColumnsAutoSize = True
    CanOpenWin = True
    DateSign = '/'
    FinalWords.Strings = ('止' '截止')
    GlyphIndex = 9
    HintWord = '区间选择'
    OtherHeight = 45
    OtherWidth = 200
    ShowColumnHeader = False
    Style = sp_Range
    UseDiscard = False
    UserChoice = True
    UseVertical = True
    ValueType = vt_Date
  end
  object spList: TSelectPanel
    Left = 8
    Top = 120
    Width = 200
    Height = 105
    Style = sp_UserChoice
    UserChoice = False
  end
end
)");
  TOwned<TLookupForm> loaded(Create<TLookupForm>());
  ReadComponentResource(loaded.get(), *resource);
  auto* sp = dynamic_cast<TSelectPanel*>(loaded->FindComponent("spDate"));
  ASSERT_NE(sp, nullptr);
  // Outside loading, setting UseVertical to True would exchange the size with the stored 200 x 45.
  // While loading, both pairs stay exactly as written.
  EXPECT_EQ(sp->Width(), 353);
  EXPECT_EQ(sp->Height(), 105);
  EXPECT_EQ(sp->OtherWidth(), 200);
  EXPECT_EQ(sp->OtherHeight(), 45);
  EXPECT_TRUE(sp->UseVertical());
  EXPECT_EQ(sp->ValueType(), vt_Date);
  EXPECT_EQ(sp->GlyphIndex(), 9);
  EXPECT_EQ(sp->btnFinal->GlyphIndex(), 9);
  EXPECT_EQ(sp->btnFinal->Caption(), "");  // the date glyph is there
  EXPECT_EQ(sp->btnFinal->NumGlyphs(), 2);
  EXPECT_EQ(sp->lblBegin->Caption(), GB("起始"));
  EXPECT_EQ(sp->lblFinal->Caption(), GB("截止"));
  EXPECT_TRUE(sp->pnlRange->Visible());
  EXPECT_FALSE(sp->pnlList->Visible());
  // Vertical: the end row under the start row.
  EXPECT_EQ(sp->edFinal->Left(), sp->edBegin->Left());
  EXPECT_GT(sp->edFinal->Top(), sp->edBegin->Top());
  auto* list = dynamic_cast<TSelectPanel*>(loaded->FindComponent("spList"));
  ASSERT_NE(list, nullptr);
  // The description lists Style before UserChoice, and the value False is accepted because the
  // user choice style is already set by then.
  EXPECT_FALSE(list->UserChoice());
  EXPECT_TRUE(list->chkType->Visible());
  EXPECT_TRUE(list->pnlList->Visible());
  EXPECT_EQ(list->Width(), 200);
  // The form and its components are freed while lib, which registered their classes, is still in
  // scope.
  loaded.reset();
}

} // namespace
} // namespace kqr::test
