// The list view: sorting by text and by OnCompare, caption editing with
// OnEditing and OnEdited, selection by the user, view styles and columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

class TLVLog : public TComponent {
  KQ_CLASS(TLVLog, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> log;
  bool allowEdit = true;
  std::string replaceWith;
  bool abortEdited = false;
  void Editing(TObject*, TListItem* i, bool& allow) {
    log.push_back("editing " + i->Caption());
    allow = allowEdit;
  }
  void Edited(TObject*, TListItem* i, AnsiString& s) {
    log.push_back("edited " + i->Caption() + " -> " + s);
    if (!replaceWith.empty()) s = replaceWith;
    if (abortEdited) throw EAbort("refused");
  }
  // Longer captions first.
  void ByLength(TObject*, TListItem* a, TListItem* b, int, int& r) {
    r = static_cast<int>(b->Caption().size()) - static_cast<int>(a->Caption().size());
  }
  void Column(TObject*, TListColumn* c) { log.push_back("column " + c->Caption()); }
  void DblClick(TObject*) { log.push_back("dblclick"); }
};
KQ_IMPLEMENT_CLASS(TLVLog)

std::string Captions(TListView* lv) {
  std::string out;
  for (int i = 0; i < lv->Items()->Count(); ++i) out += (i ? "," : "") + lv->Items()->Item(i)->Caption();
  return out;
}

class ListViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 400, 300);
    form->Font()->SetHeight(-12);
    lv = new TListView(form.get());
    lv->SetParent(form.get());
    lv->SetBounds(0, 0, 300, 200);
    log.reset(new TLVLog(nullptr));
    form->Show();
  }
  TListItem* Add(const char* caption, std::initializer_list<const char*> subs = {}) {
    TListItem* i = lv->Items()->Add();
    i->SetCaption(caption);
    for (const char* s : subs) i->SubItems()->Add(s);
    return i;
  }
  void Key(Word k, TShiftState s = {}) { TUserDriver::PressKey(form.get(), k, s); }
  void ClickAt(int x, int y, unsigned keys = MK_LBUTTON) {
    lv->Perform(WM_LBUTTONDOWN, keys, MakeLParam(x, y));
    lv->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
  }

  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TListView* lv = nullptr;
  TOwned<TLVLog> log;
};

TEST_F(ListViewTest, SortedByTextKeepsItselfSortedAsCaptionsChange) {
  lv->SetSortType(stText);
  Add("pear");
  Add("Apple");
  Add("fig");
  EXPECT_EQ(Captions(lv), "Apple,fig,pear");
  lv->Items()->Item(0)->SetCaption("zucchini");
  EXPECT_EQ(Captions(lv), "fig,pear,zucchini");
  lv->Items()->BeginUpdate();
  Add("banana");
  EXPECT_EQ(Captions(lv), "fig,pear,zucchini,banana");  // waits for the update's end
  lv->Items()->EndUpdate();
  EXPECT_EQ(Captions(lv), "banana,fig,pear,zucchini");
}

TEST_F(ListViewTest, OnCompareDecidesAndTiesKeepTheirOrder) {
  Add("bb");
  Add("a");
  Add("ccc");
  Add("dd");
  lv->OnCompare = TLVCompareEvent::Of<&TLVLog::ByLength>(log.get());
  lv->SetSortType(stText);
  EXPECT_EQ(Captions(lv), "ccc,bb,dd,a");
  lv->CustomSort([](TListItem* x, TListItem* y, long dir) {
    return static_cast<int>(dir) * x->Caption().compare(y->Caption());
  }, -1);
  EXPECT_EQ(Captions(lv), "dd,ccc,bb,a");
}

TEST_F(ListViewTest, CaptionEditingAsksOnEditingAndCommitsThroughOnEdited) {
  lv->SetViewStyle(vsList);
  lv->OnEditing = TLVEditingEvent::Of<&TLVLog::Editing>(log.get());
  lv->OnEdited = TLVEditedEvent::Of<&TLVLog::Edited>(log.get());
  TListItem* first = Add("first");
  Add("second");
  lv->SetFocus();
  first->SetFocused(true);
  struct Case {
    const char* what;
    bool allow;
    const char* typed;
    Word endKey;
    const char* replace;
    const char* caption;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"refused by OnEditing", false, "", 0, "", "first", {"editing first"}},
      {"committed with Enter", true, "renamed", VK_RETURN, "", "renamed", {"editing first", "edited first -> renamed"}},
      {"OnEdited changes the text", true, "x", VK_RETURN, "chosen", "chosen", {"editing renamed", "edited renamed -> x"}},
      {"Esc cancels", true, "y", VK_ESCAPE, "", "chosen", {"editing chosen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log->log.clear();
    log->allowEdit = c.allow;
    log->replaceWith = c.replace;
    Key(VK_F2);
    EXPECT_EQ(lv->IsEditing(), c.allow);
    if (c.allow) {
      TUserDriver::TypeText(form.get(), c.typed);
      EXPECT_EQ(lv->CaptionEditor().Text(), c.typed);
      Key(c.endKey);
    }
    EXPECT_FALSE(lv->IsEditing());
    EXPECT_EQ(first->Caption(), c.caption);
    EXPECT_EQ(log->log, c.log);
  }
  log->replaceWith.clear();
  // Read-only lists do not edit; a refusal by exception keeps the caption.
  lv->SetReadOnly(true);
  Key(VK_F2);
  EXPECT_FALSE(lv->IsEditing());
  lv->SetReadOnly(false);
  log->abortEdited = true;
  EXPECT_TRUE(first->EditCaption());
  TUserDriver::TypeText(form.get(), "z");
  Key(VK_RETURN);
  EXPECT_FALSE(lv->IsEditing());
  EXPECT_EQ(first->Caption(), "chosen");
}

TEST_F(ListViewTest, ASecondClickOnTheSelectedCaptionEditsLeavingCommits) {
  lv->SetViewStyle(vsReport);
  lv->Columns()->Add()->SetCaption("Name");
  lv->Columns()->Items(0)->SetWidth(100);
  lv->OnEdited = TLVEditedEvent::Of<&TLVLog::Edited>(log.get());
  lv->OnDblClick = TNotifyEvent::Of<&TLVLog::DblClick>(log.get());
  TListItem* item = Add("alpha");
  Add("beta");
  const TRect r = item->DisplayRect();
  ClickAt(r.Left + 5, r.Top + 2);
  EXPECT_TRUE(item->Selected());
  EXPECT_FALSE(lv->IsEditing());
  ClickAt(r.Left + 5, r.Top + 2);
  ASSERT_TRUE(lv->IsEditing());
  TUserDriver::TypeText(form.get(), "gamma");
  auto* other = new TButton(form.get());
  other->SetParent(form.get());
  other->SetTop(250);
  other->SetFocus();
  EXPECT_FALSE(lv->IsEditing());
  EXPECT_EQ(item->Caption(), "gamma");
  EXPECT_EQ(log->log, std::vector<std::string>{"edited alpha -> gamma"});
}

TEST_F(ListViewTest, TheUserSelectsWithClicksArrowsAndControl) {
  lv->SetViewStyle(vsReport);
  lv->SetRowSelect(true);
  lv->Columns()->Add()->SetWidth(80);
  lv->Columns()->Add()->SetWidth(80);
  TListItem* a = Add("a", {"1"});
  TListItem* b = Add("b", {"2"});
  TListItem* c = Add("c", {"3"});
  lv->SetFocus();
  const TRect rb = b->DisplayRect();
  ClickAt(120, rb.Top + 2);  // a sub-item column: the row is hit
  EXPECT_EQ(lv->Selected(), b);
  Key(VK_DOWN);
  EXPECT_EQ(lv->Selected(), c);
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(lv->ItemFocused(), c);
  lv->SetMultiSelect(true);
  ClickAt(10, a->DisplayRect().Top + 2, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(lv->SelCount(), 2);
  ClickAt(10, 190);  // empty space
  EXPECT_EQ(lv->SelCount(), 0);
}

TEST_F(ListViewTest, ViewStylesPlaceTheItems) {
  // Rows are the text height plus 3 (15); the border is 2; report rows
  // start below the header (12 + 6).
  for (const char* s : {"one", "two", "three", "four"}) Add(s);
  lv->Columns()->Add()->SetWidth(100);
  struct Case {
    TViewStyle style;
    int index;
    TRect rect;
  };
  const int cell = 5 * 6 + 8;  // "three" and the padding
  const Case cases[] = {
      {vsReport, 2, Rect(2, 2 + 18 + 30, 102, 2 + 18 + 45)},
      {vsList, 3, Bounds(2, 2 + 45, cell, 15)},
      {vsSmallIcon, 1, Bounds(2 + cell, 2, cell, 15)},
      {vsIcon, 2, Bounds(2 + 2 * 75, 2, 75, 32 + 24 + 8)},  // three 75-wide cells a line
      {vsIcon, 3, Bounds(2, 2 + 64, 75, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    lv->SetViewStyle(c.style);
    EXPECT_EQ(lv->ItemRect(c.index), c.rect);
    EXPECT_EQ(lv->GetItemAt(c.rect.Left + 1, c.rect.Top + 1), lv->Items()->Item(c.index));
  }
}

TEST_F(ListViewTest, ColumnsFitTheirHeaderAndTheLastFillsTheList) {
  lv->SetViewStyle(vsReport);
  TListColumn* name = lv->Columns()->Add();
  name->SetCaption("Name");
  name->SetWidth(-2);
  TListColumn* date = lv->Columns()->Add();
  date->SetCaption("Created");
  date->SetWidth(-2);
  Add("a much longer name", {"2004"});
  EXPECT_EQ(name->StoredWidth(), -2);
  EXPECT_EQ(name->Width(), 18 * 6 + 12);
  EXPECT_EQ(date->Width(), 300 - 4 - name->Width());
  lv->OnColumnClick = TLVColumnClickEvent::Of<&TLVLog::Column>(log.get());
  lv->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(name->Width() + 10, 5));
  EXPECT_EQ(log->log, std::vector<std::string>{"column Created"});
  lv->SetColumnClick(false);
  lv->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 5));
  EXPECT_EQ(log->log.size(), 1u);
}

} // namespace
} // namespace kq
