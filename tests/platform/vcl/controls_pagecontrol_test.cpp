// Page controls: pages set from code and by the user's tab clicks, the
// refusal through OnChanging, moving between pages, tab rectangles, and
// tabs drawn by the owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// The cast is unchecked, so the sender must be a TComponent, as the sheets, edits and form that
// raise the logged events are.
std::string NameOf(TObject* o) { return static_cast<TComponent*>(o)->Name(); }

// All the handlers write to this one log, so the order of entries from sheets, edits, the form and
// the page control can be compared as a single sequence.
class TPageLog : public TComponent {
  KQ_CLASS(TPageLog, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> log;
  // Copied into the by-reference argument of Changing. False refuses the change, but the question
  // is logged all the same.
  bool allow = true;
  bool abortExit = false;
  void Changing(TObject*, bool& a) {
    log.push_back("changing");
    a = allow;
  }
  void Change(TObject*) { log.push_back("change"); }
  void Show(TObject* s) { log.push_back("show " + NameOf(s)); }
  void Hide(TObject* s) { log.push_back("hide " + NameOf(s)); }
  // Logs before it throws, so a refused exit still leaves its entry.
  void Exit(TObject* s) {
    log.push_back("exit " + NameOf(s));
    if (abortExit) throw EAbort("");
  }
  // The width comes from the rectangle passed in and the font from the control's canvas, so one
  // entry shows both which tab was handed over and how the canvas was set up.
  void DrawTab(TCustomTabControl* c, int i, const TRect& r, bool active) {
    log.push_back("ondrawtab " + std::to_string(i) + (active ? " active" : "") + " w" + std::to_string(r.Width()) +
                  " font " + c->Canvas()->Font()->Name());
  }
};
KQ_IMPLEMENT_CLASS(TPageLog)

// A page control that draws its tabs itself, as the system's does.
class TDrawnPages : public TPageControl {
  KQ_CLASS(TDrawnPages, TPageControl)
public:
  using TPageControl::TPageControl;
  std::vector<std::string> drawn;

protected:
  // The inherited call fills in the style first; the flag is or-ed in afterwards so that the other
  // bits stay.
  void CreateParams(TCreateParams& Params) override {
    TPageControl::CreateParams(Params);
    Params.Style |= TCS_OWNERDRAWFIXED;
  }
  // TabIndex counts visible tabs, not pages, so the caption has to be looked up through PageOfTab.
  void DrawTab(int TabIndex, const TRect& Rect, bool Active) override {
    drawn.push_back(std::to_string(TabIndex) + (Active ? "*" : "") + " " + std::to_string(Rect.Left) + "-" +
                    std::to_string(Rect.Right) + " " + PageOfTab(TabIndex)->Caption());
  }
};
KQ_IMPLEMENT_CLASS(TDrawnPages)

class PageControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 400, 300);
    // The expected tab widths and heights below depend on this height; the page control takes it
    // from the form.
    form->Font()->SetHeight(-12);
    log.reset(new TPageLog(nullptr));
  }
  // The form owns the control and its sheets. The control's own handlers are attached after the
  // last sheet has joined, so adding sheets cannot call them.
  template <class PC = TPageControl>
  PC* MakePages(std::initializer_list<const char*> captions) {
    auto* pc = new PC(form.get());
    pc->SetName("pc");
    pc->SetParent(form.get());
    pc->SetBounds(0, 0, 300, 200);
    int n = 0;
    for (const char* cap : captions) {
      auto* p = new TTabSheet(form.get());
      // Names count from 1 while page indexes count from 0: p2 in a log is the page of index 1.
      p->SetName("p" + std::to_string(++n));
      p->SetCaption(cap);
      p->SetPageControl(pc);
      p->OnShow = TNotifyEvent::Of<&TPageLog::Show>(log.get());
      p->OnHide = TNotifyEvent::Of<&TPageLog::Hide>(log.get());
    }
    pc->OnChange = TNotifyEvent::Of<&TPageLog::Change>(log.get());
    pc->OnChanging = TTabChangingEvent::Of<&TPageLog::Changing>(log.get());
    return pc;
  }
  // The form owns the edit, but the page is its parent, so the edit can hold the focus only while
  // that page shows. OnExit puts a focus move into the log.
  TEdit* EditOn(TTabSheet* page, const char* name) {
    auto* e = new TEdit(form.get());
    e->SetName(name);
    e->SetParent(page);
    e->OnExit = TNotifyEvent::Of<&TPageLog::Exit>(log.get());
    return e;
  }
  // Asks the control for the rectangle, so the click lands right for any font or tab width. The
  // tab must exist: for a bad index TabRect is empty and the click would fall at (2, 2), on the
  // first tab.
  void ClickTab(TCustomTabControl* pc, int tab) {
    const TRect r = pc->TabRect(tab);
    pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Left + 2, r.Top + 2));
    pc->Perform(WM_LBUTTONUP, 0, MakeLParam(r.Left + 2, r.Top + 2));
  }

  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TOwned<TPageLog> log;
};

TEST_F(PageControlTest, ATabClickAsksOnChangingChangesThePageAndTellsOnChange) {
  TPageControl* pc = MakePages({"One", "Two", "Three"});
  pc->SetActivePageIndex(0);
  form->Show();
  log->log.clear();
  log->allow = false;
  ClickTab(pc, 1);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  log->allow = true;
  ClickTab(pc, 1);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  ClickTab(pc, 1);  // the current tab: nothing
  // The first "changing" is the refused click, the other four entries the accepted one. The new
  // sheet shows before the old one hides, and OnChange comes last.
  EXPECT_EQ(log->log, (std::vector<std::string>{"changing", "changing", "show p2", "hide p1", "change"}));
}

TEST_F(PageControlTest, TheActiveSheetShowsAndHidesWithWhatHoldsIt) {
  TPageControl* pc = MakePages({"One", "Two"});
  form->SetName("frm");
  form->OnShow = TNotifyEvent::Of<&TPageLog::Show>(log.get());
  form->OnHide = TNotifyEvent::Of<&TPageLog::Hide>(log.get());
  pc->SetActivePageIndex(0);  // the form is hidden: nothing shows yet
  using Log = std::vector<std::string>;
  // Each row starts from the state the row before left, so their order matters: the modal row
  // shows p2 because the page was changed while the form was hidden.
  const struct Case {
    const char* what;
    std::function<void()> act;
    Log fired;
  } cases[] = {
      {"show", [&] { form->Show(); }, {"show p1", "show frm"}},
      {"show again", [&] { form->Show(); }, {}},
      {"hide", [&] { form->Hide(); }, {"hide frm", "hide p1"}},
      {"page changed while hidden", [&] { pc->SetActivePageIndex(1); }, {}},
      {"modal", [&] {
         // The answer must be scripted before ShowModal, which does not return until the form has
         // been closed.
         TScriptedModalDriver script;
         script.Answer(mrCancel);
         form->ShowModal();
       }, {"show p2", "show frm", "hide frm", "hide p2"}},
      {"show", [&] { form->Show(); }, {"show p2", "show frm"}},
      {"page changed while shown", [&] { pc->SetActivePageIndex(0); }, {"show p1", "hide p2"}},
      {"page control hidden", [&] { pc->Hide(); }, {"hide p1"}},
      {"form hidden and shown", [&] {
         // The page control is still hidden from the row before, so the form reports alone and its
         // sheet neither hides again nor shows.
         form->Hide();
         form->Show();
       }, {"hide frm", "show frm"}},
      {"page control shown", [&] { pc->Show(); }, {"show p1"}},
      // The sheets are going too: they tell nothing.
      {"form freed", [&] { form.reset(); }, {"hide frm"}},
  };
  // OnChanging and OnChange are attached here too, yet no row expects them: setting the page from
  // code raises neither.
  for (const Case& c : cases) {
    log->log.clear();
    c.act();
    EXPECT_EQ(log->log, c.fired) << c.what;
  }
}

TEST_F(PageControlTest, ChangingThePageMovesTheFocusOffTheOldPage) {
  TPageControl* pc = MakePages({"One", "Two"});
  TEdit* ed1 = EditOn(pc->Pages(0), "ed1");
  TEdit* ed2 = EditOn(pc->Pages(1), "ed2");
  pc->SetActivePageIndex(0);
  form->Show();
  ed1->SetFocus();
  log->log.clear();
  // The focus goes to the first control of the new page, and the old edit's exit comes before
  // either sheet shows or hides.
  pc->SetActivePageIndex(1);
  EXPECT_EQ(form->ActiveControl(), ed2);
  EXPECT_EQ(log->log, (std::vector<std::string>{"exit ed1", "show p2", "hide p1"}));
  // A refused exit keeps the page and reaches the caller.
  log->log.clear();
  // The exit handler throws while ed2 still has the focus and before p1 is shown, so page and
  // focus stay as they were and the log holds a single entry.
  log->abortExit = true;
  EXPECT_THROW(pc->SetActivePageIndex(0), EAbort);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  EXPECT_EQ(form->ActiveControl(), ed2);
  EXPECT_EQ(log->log, std::vector<std::string>{"exit ed2"});
}

TEST_F(PageControlTest, NextPagesSkipSheetsWithoutTabs) {
  TPageControl* pc = MakePages({"One", "Two", "Three", "Four"});
  pc->Pages(1)->SetTabVisible(false);
  pc->SetActivePageIndex(0);
  struct Case {
    int from;
    bool forward;
    bool checkTab;
    int expected;
  };
  // Page 1 has no tab. Forward from 0 gives 2 with checkTab and 1 without; back from 2 skips it
  // and gives 0. The search wraps at both ends: back from 0 is 3, forward from 3 is 0.
  const Case cases[] = {{0, true, true, 2}, {0, true, false, 1}, {0, false, true, 3}, {3, true, true, 0}, {2, false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " forward" : " back"));
    EXPECT_EQ(pc->FindNextPage(pc->Pages(c.from), c.forward, c.checkTab), pc->Pages(c.expected));
  }
  EXPECT_EQ(pc->TabCount(), 3);
  // Tab indexes close the gap a hidden tab leaves: page 2 is tab 1 and page 1 has no tab, hence
  // -1. The two kinds of index must not be mixed.
  EXPECT_EQ(pc->Pages(2)->TabIndex(), 1);
  EXPECT_EQ(pc->Pages(1)->TabIndex(), -1);
  EXPECT_EQ(pc->PageOfTab(1), pc->Pages(2));
  form->Show();
  log->log.clear();
  // Unlike setting the index, this asks OnChanging and tells OnChange, as a click does. It also
  // passes over the page without a tab, so 0 goes to 2.
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  log->allow = false;
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  EXPECT_EQ(log->log, (std::vector<std::string>{"changing", "show p3", "hide p1", "change", "changing"}));
}

TEST_F(PageControlTest, TabsAreAsWideAsTheirCaptionsAndHitTested) {
  // The ampersand marks the shortcut letter and takes no width, so "&One" counts as three
  // characters, 18 pixels.
  TPageControl* pc = MakePages({"&One", "Twelve", "X"});
  // 6 pixels a character, 12 more a tab, 12 + 6 high, from (2, 2).
  EXPECT_EQ(pc->TabRect(0), Rect(2, 2, 2 + 18 + 12, 20));
  EXPECT_EQ(pc->TabRect(1), Rect(32, 2, 32 + 36 + 12, 20));
  // An index past the last tab gives an empty rectangle, not an error.
  EXPECT_EQ(pc->TabRect(3), TRect{});
  // x 40 lies in the second tab, 32 to 80. The third ends at 80 + 6 + 12 = 98, so 200 hits
  // nothing.
  EXPECT_EQ(pc->IndexOfTabAt(40, 10), 1);
  EXPECT_EQ(pc->IndexOfTabAt(200, 10), -1);
  // The page area begins 4 below the tabs, which end at 20, and keeps 4 from the other edges of
  // the 300 by 200 control.
  EXPECT_EQ(pc->DisplayRect(), Rect(4, 24, 296, 196));
  pc->SetTabWidth(50);
  // A fixed width replaces the measured one: the third tab starts at 2 + 2 * 50 = 102.
  EXPECT_EQ(pc->TabRect(2), Rect(102, 2, 152, 20));
  pc->SetActivePageIndex(0);
  EXPECT_EQ(pc->Pages(0)->BoundsRect(), pc->DisplayRect());
}

TEST_F(PageControlTest, OwnerDrawnTabsGoThroughDrawTab) {
  auto* pc = MakePages<TDrawnPages>({"One", "Hidden", "Three"});
  pc->Pages(1)->SetTabVisible(false);
  pc->SetActivePageIndex(2);
  TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
  PaintControl(*pc, *canvas);
  // The hidden page leaves no gap: "Three" is tab 1, starts at 32 where "One" ends, and is 5 * 6 +
  // 12 = 42 wide. The star marks the active tab.
  EXPECT_EQ(pc->drawn, (std::vector<std::string>{"0 2-32 One", "1* 32-74 Three"}));
}

TEST_F(PageControlTest, OnDrawTabReplacesTheDrawingOfAnOwnerDrawnControl) {
  TPageControl* pc = MakePages({"One", "Two"});
  pc->Font()->SetName("SimSun");
  pc->SetActivePageIndex(0);
  TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
  // Counts only texts equal to a caption, so whatever else the control draws does not disturb the
  // result.
  auto tabTexts = [&] {
    int n = 0;
    for (const TCanvasOp& op : canvas->Ops())
      if (op.Op == "DrawText" && (op.Text == "One" || op.Text == "Two")) ++n;
    return n;
  };
  PaintControl(*pc, *canvas);
  EXPECT_EQ(tabTexts(), 2);  // not owner-drawn: the control writes the captions
  pc->SetOwnerDraw(true);
  // The canvas keeps what it recorded, so the captions of the first painting would be counted
  // again without this.
  canvas->ClearOps();
  PaintControl(*pc, *canvas);
  EXPECT_EQ(tabTexts(), 0);
  bool filled = false;
  // Only a fill of exactly the second tab's rectangle counts; one of the whole control would not.
  for (const TCanvasOp& op : canvas->Ops()) filled = filled || (op.Op == "FillRect" && op.Rect == pc->TabRect(1));
  EXPECT_TRUE(filled);  // DrawTab without OnDrawTab fills the tab
  pc->OnDrawTab = TDrawTabEvent::Of<&TPageLog::DrawTab>(log.get());
  log->log.clear();
  PaintControl(*pc, *canvas);
  EXPECT_EQ(log->log, (std::vector<std::string>{"ondrawtab 0 active w30 font SimSun", "ondrawtab 1 w30 font SimSun"}));
}

} // namespace
} // namespace kq
