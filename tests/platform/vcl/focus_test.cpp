// Focus, keys and mouse on a form of nested containers: the order of exit
// and enter handlers, refused exits, handlers that move the focus, tab
// order, dialog keys, KeyPreview, accelerators, clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TestControls.h"
#include "platform/vcl/UserDriver.h"

namespace kq::vcltest {
namespace {

// The form the handlers live on; what each handler does is set per test.
class TFocusForm : public TForm {
  KQ_CLASS(TFocusForm, TForm)
public:
  using TForm::TForm;
  Log log;
  std::string abortExitOf;    // OnExit raises EAbort
  std::string raiseExitOf;    // OnExit raises an Exception
  std::map<std::string, TWinControl*> redirect;  // OnExit moves the focus there
  bool logActive = false;     // OnExit notes ActiveControl
  std::vector<std::string> focusChanged;

  void DoEnterLog(TObject* s) { log.Add("enter " + static_cast<TComponent*>(s)->Name()); }
  void DoExitLog(TObject* s) {
    std::string n = static_cast<TComponent*>(s)->Name();
    log.Add("exit " + n);
    if (logActive) log.Add("active " + (ActiveControl() ? ActiveControl()->Name() : std::string("none")));
    if (n == abortExitOf) throw EAbort("");
    if (n == raiseExitOf) throw Exception("bad value in " + n);
    if (auto it = redirect.find(n); it != redirect.end()) it->second->SetFocus();
  }
  void KeyDownLog(TObject* s, Word& key, TShiftState) {
    log.Add("down " + NameOf(s) + " " + std::to_string(key));
    if (s == this && key == consumeKey) key = 0;
  }
  void KeyPressLog(TObject* s, char& ch) {
    log.Add(std::string("press ") + NameOf(s) + " " + ch);
    if (s == this && ch == consumeChar) ch = 0;
  }
  void ClickLog(TObject* s) { log.Add("click " + NameOf(s)); }
  void DblClickLog(TObject* s) { log.Add("dblclick " + NameOf(s)); }
  void WndProc(TMessage& m) override {
    if (m.Msg == CM_FOCUSCHANGED) focusChanged.push_back(static_cast<TComponent*>(m.Object)->Name());
    TForm::WndProc(m);
  }
  Word consumeKey = 0;
  char consumeChar = 0;

  std::string NameOf(TObject* s) const {
    auto* c = static_cast<TComponent*>(s);
    return c == this ? std::string("form") : c->Name();
  }
};

KQ_IMPLEMENT_CLASS(TFocusForm)

template <class T>
T* Add(TFocusForm* f, TWinControl* parent, const char* name, int left, int top) {
  auto* c = new T(f);
  c->SetName(name);
  c->SetText("");  // naming also captioned it
  c->SetParent(parent);
  c->SetLeft(left);
  c->SetTop(top);
  if constexpr (std::is_base_of_v<TWinControl, T>) {
    c->OnEnter = TNotifyEvent::Of<&TFocusForm::DoEnterLog>(f);
    c->OnExit = TNotifyEvent::Of<&TFocusForm::DoExitLog>(f);
  }
  return c;
}

// form
//   pnlA  { edA1, edA2 }
//   pnlB  { pnlB1 { edB1 } }
//   edC
//   btnOk (Default), btnCancel (Cancel), btnSave "&Save"
class FocusTest : public ::testing::Test {
protected:
  void SetUp() override {
    f.reset(Create<TFocusForm>(nullptr));
    f->SetName("form");
    f->SetBounds(0, 0, 400, 300);
    pnlA = Add<TTestPanel>(f.get(), f.get(), "pnlA", 0, 0);
    pnlA->SetBounds(0, 0, 200, 60);
    edA1 = Add<TTestEdit>(f.get(), pnlA, "edA1", 5, 5);
    edA2 = Add<TTestEdit>(f.get(), pnlA, "edA2", 5, 30);
    pnlB = Add<TTestPanel>(f.get(), f.get(), "pnlB", 0, 70);
    pnlB->SetBounds(0, 70, 200, 60);
    pnlB1 = Add<TTestPanel>(f.get(), pnlB, "pnlB1", 5, 5);
    edB1 = Add<TTestEdit>(f.get(), pnlB1, "edB1", 5, 5);
    edC = Add<TTestEdit>(f.get(), f.get(), "edC", 0, 140);
    pnlD = Add<TTestPanel>(f.get(), f.get(), "pnlD", 220, 0);
    btnOk = Add<TDialogButton>(f.get(), f.get(), "btnOk", 0, 200);
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    btnCancel = Add<TDialogButton>(f.get(), f.get(), "btnCancel", 100, 200);
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnSave = Add<TDialogButton>(f.get(), f.get(), "btnSave", 200, 200);
    btnSave->SetCaption("&Save");
    for (TDialogButton* b : {btnOk, btnCancel, btnSave}) b->OnClick = TNotifyEvent::Of<&TFocusForm::ClickLog>(f.get());
    f->Show();
    f->log.Clear();
    f->focusChanged.clear();
  }

  std::string Focused() const { return f->FocusedControl()->Name(); }

  TOwned<TFocusForm> f;
  TTestPanel *pnlA, *pnlB, *pnlB1, *pnlD;
  TTestEdit *edA1, *edA2, *edB1, *edC;
  TDialogButton *btnOk, *btnCancel, *btnSave;
};

TEST_F(FocusTest, ShowingFocusesTheFirstTabStopWithEnters) {
  TOwned<TFocusForm> g(Create<TFocusForm>(nullptr));
  auto* pnl = Add<TTestPanel>(g.get(), g.get(), "pnl", 0, 0);
  auto* ed1 = Add<TTestEdit>(g.get(), pnl, "ed1", 0, 0);
  Add<TTestEdit>(g.get(), g.get(), "ed2", 0, 50);
  g->Show();
  EXPECT_EQ(g->ActiveControl(), ed1);
  EXPECT_TRUE(ed1->Focused());
  EXPECT_EQ(g->log.lines, (std::vector<std::string>{"enter pnl", "enter ed1"}));
  EXPECT_EQ(Screen()->ActiveForm(), g.get());
}

TEST_F(FocusTest, ExitAndEnterOrderAcrossNestedContainers) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> log;
  };
  std::map<std::string, TWinControl*> byName{{"edA1", edA1}, {"edA2", edA2}, {"edB1", edB1}, {"edC", edC}};
  const Case cases[] = {
      {"edA1", "edA2", {"exit edA1", "enter edA2"}},
      {"edA1", "edB1", {"exit edA1", "exit pnlA", "enter pnlB", "enter pnlB1", "enter edB1"}},
      {"edB1", "edC", {"exit edB1", "exit pnlB1", "exit pnlB", "enter edC"}},
      {"edC", "edA2", {"exit edC", "enter pnlA", "enter edA2"}},
      {"edB1", "edA1", {"exit edB1", "exit pnlB1", "exit pnlB", "enter pnlA", "enter edA1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    byName[c.from]->SetFocus();
    f->log.Clear();
    f->focusChanged.clear();
    byName[c.to]->SetFocus();
    EXPECT_EQ(f->log.lines, c.log);
    EXPECT_EQ(Focused(), c.to);
    EXPECT_EQ(f->ActiveControl(), byName[c.to]);
    EXPECT_EQ(f->focusChanged, (std::vector<std::string>{c.to}));
  }
}

TEST_F(FocusTest, ExitHandlersSeeTheTargetAsActiveControl) {
  edA1->SetFocus();
  f->log.Clear();
  f->logActive = true;
  edB1->SetFocus();
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"exit edA1", "active edB1", "exit pnlA", "active edB1",
                                                     "enter pnlB", "enter pnlB1", "enter edB1"}));
}

TEST_F(FocusTest, AnAbortInOnExitKeepsTheFocusAndReachesTheCaller) {
  struct Case {
    const char* refusing;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"edA1", {"exit edA1"}},               // the leaf refuses
      {"pnlA", {"exit edA1", "exit pnlA"}},  // its container refuses after the leaf left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusing);
    f->abortExitOf.clear();
    edA1->SetFocus();
    f->log.Clear();
    f->focusChanged.clear();
    f->abortExitOf = c.refusing;
    EXPECT_THROW(edC->SetFocus(), EAbort);
    EXPECT_EQ(f->log.lines, c.log);
    EXPECT_EQ(Focused(), "edA1");
    EXPECT_EQ(f->ActiveControl(), edA1);
    EXPECT_TRUE(f->focusChanged.empty());
  }
}

TEST_F(FocusTest, TopLevelAbortIsSilentOtherErrorsGoToTheHandler) {
  struct Recorder : TComponent {
    using TComponent::TComponent;
    std::vector<std::string> seen;
    void OnError(TObject*, const Exception& e) { seen.push_back(std::string(e.ClassName()) + ": " + e.Message()); }
  };
  Recorder rec(nullptr);
  Application()->OnException = TExceptionEvent::Of<&Recorder::OnError>(&rec);
  edA1->SetFocus();
  f->abortExitOf = "edA1";
  TUserDriver::Focus(edC);                 // as the dispatcher runs it
  TUserDriver::PressKey(f.get(), VK_TAB);  // Tab from edA1 is refused too
  TUserDriver::Click(edC);                 // and a click on another edit
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(Focused(), "edA1");
  f->abortExitOf.clear();
  f->raiseExitOf = "edA1";
  TUserDriver::Focus(edC);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"Exception: bad value in edA1"}));
  EXPECT_EQ(Focused(), "edA1");
  Application()->OnException = {};
}

TEST_F(FocusTest, AFocusMoveInsideAHandlerWins) {
  edA1->SetFocus();
  f->log.Clear();
  f->redirect["edA1"] = edB1;
  edC->SetFocus();
  // The nested move leaves from where the focus is (edA1 is already
  // leaving) and the outer one stops.
  EXPECT_EQ(f->log.lines,
            (std::vector<std::string>{"exit edA1", "exit pnlA", "enter pnlB", "enter pnlB1", "enter edB1"}));
  EXPECT_EQ(Focused(), "edB1");
  EXPECT_EQ(f->ActiveControl(), edB1);
  // A handler that puts the focus back refuses the exit without an error.
  f->redirect.clear();
  f->redirect["edB1"] = edB1;
  f->log.Clear();
  edC->SetFocus();
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"exit edB1"}));
  EXPECT_EQ(Focused(), "edB1");
}

TEST_F(FocusTest, TabOrderIsDepthFirstAndSkipsWhatCannotTakeTheFocus) {
  edA1->SetFocus();
  std::vector<std::string> visited;
  for (int i = 0; i < 8; ++i) {
    TUserDriver::PressKey(f.get(), VK_TAB);
    visited.push_back(Focused());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"edA2", "edB1", "edC", "btnOk", "btnCancel", "btnSave", "edA1", "edA2"}));
  TUserDriver::PressKey(f.get(), VK_TAB, TShiftState{ssShift});
  EXPECT_EQ(Focused(), "edA1");
  edA2->SetEnabled(false);
  pnlB->SetVisible(false);
  edC->SetTabStop(false);
  TUserDriver::PressKey(f.get(), VK_TAB);
  EXPECT_EQ(Focused(), "btnOk");
  // Tab order can be changed: edC first in the form's own list.
  edC->SetTabStop(true);
  edC->SetTabOrder(0);
  std::vector<TWinControl*> list;
  f->GetTabOrderList(list);
  EXPECT_EQ(list.front(), edC);
  // WM_NEXTDLGCTL moves on (0) and back (1).
  edA1->SetFocus();
  f->Perform(WM_NEXTDLGCTL, 0, 0);
  EXPECT_EQ(Focused(), "btnOk");
  f->Perform(WM_NEXTDLGCTL, 1, 0);
  EXPECT_EQ(Focused(), "edA1");
  f->Perform(WM_NEXTDLGCTL, static_cast<std::intptr_t>(btnSave->Handle()), 1);
  EXPECT_EQ(Focused(), "btnSave");
}

TEST_F(FocusTest, HiddenFormsRecordAndDisabledControlsRefuse) {
  edA2->SetEnabled(false);
  EXPECT_THROW(edA2->SetFocus(), EInvalidOperation);
  EXPECT_FALSE(edA2->CanFocus());
  pnlB->SetVisible(false);
  EXPECT_FALSE(edB1->CanFocus());
  // A hidden form only records the choice; showing it enters.
  TOwned<TFocusForm> g(Create<TFocusForm>(nullptr));
  auto* pnl = Add<TTestPanel>(g.get(), g.get(), "pnl", 0, 0);
  Add<TTestEdit>(g.get(), pnl, "ed1", 0, 0);
  auto* ed2 = Add<TTestEdit>(g.get(), pnl, "ed2", 0, 30);
  g->SetActiveControl(ed2);
  EXPECT_TRUE(g->log.lines.empty());
  EXPECT_EQ(g->ActiveControl(), ed2);
  g->Show();
  EXPECT_EQ(g->log.lines, (std::vector<std::string>{"enter pnl", "enter ed2"}));
  // Hiding and showing the first form again moves no focus events.
  g->Hide();
  EXPECT_EQ(Screen()->ActiveForm(), f.get());
  EXPECT_EQ(g->log.lines.size(), 2u);
}

TEST_F(FocusTest, FreeingOrHidingTheFocusedControl) {
  edB1->SetFocus();
  f->log.Clear();
  pnlB1->SetVisible(false);  // the focus leaves what is hidden
  EXPECT_EQ(f->ActiveControl(), nullptr);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"exit edB1", "exit pnlB1", "exit pnlB"}));
  edC->SetFocus();
  f->log.Clear();
  edC->Free();  // no events for what goes away
  EXPECT_EQ(f->ActiveControl(), nullptr);
  EXPECT_TRUE(f->log.lines.empty());
  edA1->SetFocus();
  EXPECT_EQ(Focused(), "edA1");
}

TEST_F(FocusTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
  edA1->SetFocus();
  TUserDriver::PressKey(f.get(), VK_RETURN);
  TUserDriver::PressKey(f.get(), VK_ESCAPE);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click btnOk", "click btnCancel"}));
  EXPECT_EQ(f->ModalResult(), mrNone);  // the buttons have no modal result here
  // A focused button is the one Enter presses; Space too.
  btnSave->SetFocus();
  f->log.Clear();
  TUserDriver::PressKey(f.get(), VK_RETURN);
  TUserDriver::PressKey(f.get(), VK_SPACE);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click btnSave", "click btnSave"}));
  // A control that takes Enter itself keeps it.
  edC->wantReturns = true;
  edC->OnKeyDown = TKeyEvent::Of<&TFocusForm::KeyDownLog>(f.get());
  edC->SetFocus();
  f->log.Clear();
  TUserDriver::PressKey(f.get(), VK_RETURN);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"down edC 13"}));
}

TEST_F(FocusTest, KeyPreviewGivesTheFormTheKeysFirst) {
  edA1->OnKeyDown = TKeyEvent::Of<&TFocusForm::KeyDownLog>(f.get());
  edA1->OnKeyPress = TKeyPressEvent::Of<&TFocusForm::KeyPressLog>(f.get());
  f->OnKeyDown = TKeyEvent::Of<&TFocusForm::KeyDownLog>(f.get());
  f->OnKeyPress = TKeyPressEvent::Of<&TFocusForm::KeyPressLog>(f.get());
  edA1->SetFocus();
  f->log.Clear();
  TUserDriver::PressKey(f.get(), 'X');
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"down edA1 88", "press edA1 x"}));
  f->SetKeyPreview(true);
  f->log.Clear();
  TUserDriver::TypeText(f.get(), "Ab");
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"down form 65", "down edA1 65", "press form A", "press edA1 A",
                                                     "down form 66", "down edA1 66", "press form b", "press edA1 b"}));
  EXPECT_EQ(edA1->Text(), "xAb");
  // Key 0 from the form: the control never sees the key down; character 0:
  // neither the control's handler nor the text sees it.
  f->consumeKey = VK_F2;
  f->consumeChar = 'q';
  f->log.Clear();
  TUserDriver::PressKey(f.get(), VK_F2);
  TUserDriver::PressKey(f.get(), 'Q');
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"down form 113", "down form 81", "down edA1 81", "press form q"}));
  EXPECT_EQ(edA1->Text(), "xAb");
  // Tab is a dialog key: no key handler sees it.
  f->log.Clear();
  TUserDriver::PressKey(f.get(), VK_TAB);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"exit edA1", "enter edA2"}));
}

TEST_F(FocusTest, AcceleratorsReachTheRightControl) {
  auto* lbl = new TTestLabel(f.get());
  lbl->SetName("lblC");
  lbl->SetParent(f.get());
  lbl->SetCaption("Code && &Name");
  lbl->SetFocusControl(edC);
  edA1->SetFocus();
  f->log.Clear();
  TUserDriver::PressAccel(f.get(), 's');
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click btnSave"}));
  TUserDriver::PressAccel(f.get(), 'N');  // the label's accelerator focuses its control
  EXPECT_EQ(Focused(), "edC");
  f->log.Clear();
  TUserDriver::PressAccel(f.get(), 'C');  // "&&" is no accelerator
  EXPECT_TRUE(f->log.lines.empty());
  // A plain letter is an accelerator only where the focused control takes
  // no characters.
  TUserDriver::PressKey(f.get(), 'S');
  EXPECT_EQ(edC->Text(), "s");
  btnOk->SetFocus();
  f->log.Clear();
  TUserDriver::PressKey(f.get(), 'S');
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click btnSave"}));
}

TEST(FocusMessages, WindowsHearFocusActivationAndEnabling) {
  struct TMsgEdit : TTestEdit {
    using TTestEdit::TTestEdit;
    Log* log = nullptr;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_SETFOCUS) log->Add("setfocus " + Name());
      if (m.Msg == WM_KILLFOCUS) log->Add("killfocus " + Name());
      if (m.Msg == WM_ENABLE) log->Add("enable " + Name() + " " + std::to_string(m.WParam));
      TTestEdit::WndProc(m);
    }
  };
  Log log;
  TOwned<TForm> g(new TForm(nullptr, 0));
  TMsgEdit* eds[2];
  for (int i = 0; i < 2; ++i) {
    eds[i] = new TMsgEdit(g.get());
    eds[i]->log = &log;
    eds[i]->SetName("ed" + std::to_string(i + 1));
    eds[i]->SetParent(g.get());
  }
  g->Show();
  eds[1]->SetFocus();
  TOwned<TForm> other(new TForm(nullptr, 0));
  other->Show();  // the first form loses the focus without exit events
  other->Hide();  // and gets it back
  eds[0]->SetEnabled(false);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"setfocus ed1", "killfocus ed1", "setfocus ed2", "killfocus ed2",
                                                  "setfocus ed2", "enable ed1 0"}));
  EXPECT_TRUE(eds[1]->Focused());
}

TEST(Accelerators, IsAccelRules) {
  struct Case {
    char key;
    const char* caption;
    bool accel;
  };
  const Case cases[] = {{'s', "&Save", true},  {'S', "&save", true},   {'a', "S&ave", true}, {'s', "Save", false},
                        {'s', "&&Save", false}, {'v', "A && &Vb", true}, {'x', "End&", false}, {'a', "&&&All", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(IsAccel(c.key, c.caption), c.accel);
  }
  EXPECT_EQ(StripHotkey("A && &Vb"), "A & Vb");
}

TEST_F(FocusTest, ClickNeedsAPressInside) {
  // A release alone, posted or sent, does nothing.
  PostMessage(btnOk->Handle(), WM_LBUTTONUP, 0, MakeLParam(5, 5));
  Application()->ProcessMessages();
  btnOk->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_TRUE(f->log.lines.empty());
  // Pressed inside, released outside: no click.
  TUserDriver::PressMouse(btnOk);
  f->DispatchMouseUp(mbLeft, {}, 390, 290);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"exit edA1", "exit pnlA", "enter btnOk"}));
  // Pressed and released inside; and through Perform (SimulateClick).
  f->log.Clear();
  TUserDriver::Click(btnOk);
  btnCancel->Perform(WM_LBUTTONDOWN, 0, 0);
  btnCancel->Perform(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click btnOk", "exit btnOk", "enter btnCancel", "click btnCancel"}));
}

TEST_F(FocusTest, DoubleClicksOnlyWhereTheControlTakesThem) {
  // The edit takes double clicks; the panel does not (a second click).
  edA1->OnClick = TNotifyEvent::Of<&TFocusForm::ClickLog>(f.get());
  edA1->OnDblClick = TNotifyEvent::Of<&TFocusForm::DblClickLog>(f.get());
  pnlD->OnClick = TNotifyEvent::Of<&TFocusForm::ClickLog>(f.get());
  pnlD->OnDblClick = TNotifyEvent::Of<&TFocusForm::DblClickLog>(f.get());
  pnlD->SetControlStyle(pnlD->ControlStyle() - TControlStyle{csDoubleClicks});
  edA1->SetFocus();
  f->log.Clear();
  TUserDriver::DoubleClick(edA1);
  TUserDriver::DoubleClick(pnlD);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click edA1", "dblclick edA1", "click pnlD", "click pnlD"}));
}

TEST_F(FocusTest, AControlThatCannotGetTheFocusSwallowsThePress) {
  edA1->SetFocus();
  f->abortExitOf = "edA1";
  f->log.Clear();
  TUserDriver::Click(btnOk);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"exit edA1"}));
  EXPECT_EQ(Focused(), "edA1");
  // A press on a control that does not take the focus on press (a panel)
  // is handled where it is.
  pnlD->OnClick = TNotifyEvent::Of<&TFocusForm::ClickLog>(f.get());
  f->log.Clear();
  TUserDriver::Click(pnlD);
  EXPECT_EQ(f->log.lines, (std::vector<std::string>{"click pnlD"}));
}

TEST_F(FocusTest, PopupMenusGoThroughTheDriver) {
  auto* menu = new TPopupMenu(f.get());
  menu->SetName("pmEdit");
  auto* copy = new TMenuItem(f.get());
  copy->SetName("miCopy");
  copy->SetCaption("&Copy");
  copy->OnClick = TNotifyEvent::Of<&TFocusForm::ClickLog>(f.get());
  menu->Items()->Add(copy);
  pnlA->SetPopupMenu(menu);  // the edit has none: its parent's
  TScriptedModalDriver script;
  script.ChooseMenuItem("Copy");
  TUserDriver::RightClick(edA2);
  EXPECT_EQ(f->log.lines.back(), "click miCopy");
  EXPECT_EQ(menu->PopupComponent(), edA2);
  EXPECT_TRUE(script.Idle());
  // Nothing scripted: the test fails loudly instead of waiting.
  EXPECT_THROW(TUserDriver::RightClick(edA2), EModalScriptMissing);
  // The reference clears when the menu goes.
  menu->Free();
  EXPECT_EQ(pnlA->PopupMenu(), nullptr);
}

// The view repaints what the model invalidates: a focus move must reach
// both windows, and so must the form losing and regaining the focus.
TEST_F(FocusTest, AFocusMoveRepaintsTheWindowLeftAndTheOneEntered) {
  struct Seen : TModelObserver {
    std::vector<std::string> invalidated;
    void ControlInvalidated(TControl* c) override { invalidated.push_back(c->Name()); }
    void FormShown(TCustomForm*) override {}
    void FormHidden(TCustomForm*) override {}
    void FormDestroying(TCustomForm*) override {}
    void MessagePosted() override {}
    bool Has(const std::string& n) const {
      return std::find(invalidated.begin(), invalidated.end(), n) != invalidated.end();
    }
  } seen;
  Application()->SetObserver(&seen);
  edA1->SetFocus();
  seen.invalidated.clear();
  TUserDriver::PressKey(f.get(), VK_TAB);
  EXPECT_EQ(Focused(), "edA2");
  EXPECT_TRUE(seen.Has("edA1"));
  EXPECT_TRUE(seen.Has("edA2"));
  // Another form takes the focus and gives it back.
  TOwned<TFocusForm> other(Create<TFocusForm>(nullptr));
  seen.invalidated.clear();
  other->Show();
  EXPECT_FALSE(edA2->Focused());
  EXPECT_TRUE(seen.Has("edA2"));
  seen.invalidated.clear();
  other->Hide();
  EXPECT_TRUE(edA2->Focused());
  EXPECT_TRUE(seen.Has("edA2"));
  Application()->SetObserver(nullptr);
}

} // namespace
} // namespace kq::vcltest
