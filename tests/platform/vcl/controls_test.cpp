// The control tree: alignment, child order, coordinates, visibility,
// parent fonts and colours, window parameters, invalidation, painting.
#include <gtest/gtest.h>

#include "TestControls.h"
#include "platform/vcl/TypInfo.h"

namespace kq::vcltest {
namespace {

// Size and alignment are set before the parent, so the panel is placed as it joins. Alignment
// overrides part of the size: a top panel keeps only its height, a left one only its width and a
// client neither, so callers pass 1 for what is overridden.
TTestPanel* Panel(TComponent* owner, TWinControl* parent, TAlign align, int w, int h, const char* name) {
  auto* p = new TTestPanel(owner);
  p->SetName(name);
  p->SetBounds(0, 0, w, h);
  p->SetAlign(align);
  p->SetParent(parent);
  return p;
}

TEST(ControlTree, AlignPlacesTopBottomLeftRightThenClient) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  TTestPanel* host = Panel(f.get(), f.get(), alNone, 200, 100, "host");
  // The panels join in the reverse of the order in which they are placed, so a layout that simply
  // followed creation would fail.
  TTestPanel* client = Panel(f.get(), host, alClient, 1, 1, "client");
  TTestPanel* right = Panel(f.get(), host, alRight, 40, 1, "right");
  TTestPanel* left = Panel(f.get(), host, alLeft, 30, 1, "left");
  TTestPanel* bottom = Panel(f.get(), host, alBottom, 1, 20, "bottom");
  TTestPanel* top = Panel(f.get(), host, alTop, 1, 10, "top");
  struct Case {
    TControl* c;
    TRect r;
  };
  // Top and bottom take the full width, at y 0 to 10 and 80 to 100. Left and right share the
  // height between them, and the client gets what remains, x 30 to 160.
  const Case cases[] = {{top, Rect(0, 0, 200, 10)},     {bottom, Rect(0, 80, 200, 100)}, {left, Rect(0, 10, 30, 80)},
                        {right, Rect(160, 10, 200, 80)}, {client, Rect(30, 10, 160, 80)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c->Name());
    EXPECT_EQ(c.c->BoundsRect(), c.r);
  }
  // The parent's new size, a hidden control and a changed height realign.
  host->SetBounds(0, 0, 300, 200);
  // The right panel still takes 40 and the bottom one 20, so the client now ends at 300 - 40 = 260
  // and 200 - 20 = 180.
  EXPECT_EQ(client->BoundsRect(), Rect(30, 10, 260, 180));
  // A hidden panel gives up its space: the client's left edge moves from 30 to 0.
  left->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 10, 260, 180));
  top->SetHeight(25);
  EXPECT_EQ(client->BoundsRect(), Rect(0, 25, 260, 180));
  EXPECT_EQ(top->Width(), 300);
  // Two top-aligned controls stack in the order of their places.
  TTestPanel* top2 = Panel(f.get(), host, alNone, 1, 5, "top2");
  // Set while the panel is not yet aligned. Its 30 puts it below top, which is at 0, when the
  // alignment takes hold, and it then closes up to 25, where top ends.
  top2->SetTop(30);
  top2->SetAlign(alTop);
  EXPECT_EQ(top2->BoundsRect(), Rect(0, 25, 300, 30));
  // Both controls are now at 0 and the moved one wins the tie; its height of 5 pushes top down to
  // 5.
  top2->SetTop(0);  // moved above: now first
  EXPECT_EQ(top2->Top(), 0);
  EXPECT_EQ(top->Top(), 5);
}

TEST(ControlTree, ChildOrderKeepsGraphicControlsFirstInZOrder) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  auto* w1 = new TTestEdit(f.get());
  w1->SetName("w1");
  w1->SetParent(f.get());
  auto* g1 = new TTestLabel(f.get());
  g1->SetName("g1");
  g1->SetParent(f.get());
  auto* w2 = new TTestEdit(f.get());
  w2->SetName("w2");
  w2->SetParent(f.get());
  auto* g2 = new TTestLabel(f.get());
  g2->SetName("g2");
  g2->SetParent(f.get());
  auto order = [&] {
    std::string s;
    for (int i = 0; i < f->ControlCount(); ++i) s += f->Controls(i)->Name() + " ";
    return s;
  };
  // The controls were made in the order w1, g1, w2, g2. The labels are listed before the edits,
  // and within each group the order of making is kept.
  EXPECT_EQ(order(), "g1 g2 w1 w2 ");
  // Each call moves the control within its own group only: w1 goes to the end of the list, which
  // is the front, while g2 goes to its start.
  w1->BringToFront();
  g2->SendToBack();
  EXPECT_EQ(order(), "g2 g1 w2 w1 ");
  // Hit testing finds the front-most.
  w1->SetBounds(0, 0, 50, 50);
  w2->SetBounds(0, 0, 50, 50);
  g1->SetBounds(0, 0, 50, 50);
  // All three controls cover the point and the last in the list wins: first w1, then w2, and the
  // label only when both edits are hidden.
  EXPECT_EQ(f->ControlAtPos(Point(10, 10)), w1);
  w1->SetVisible(false);
  EXPECT_EQ(f->ControlAtPos(Point(10, 10)), w2);
  w2->SetVisible(false);
  EXPECT_EQ(f->ControlAtPos(Point(10, 10)), g1);
  EXPECT_EQ(f->ControlAtPos(Point(60, 60)), nullptr);
  // Reparenting moves a control between lists; a parent frees its children.
  TTestPanel* p = Panel(f.get(), f.get(), alNone, 100, 100, "p");
  g1->SetParent(p);
  EXPECT_EQ(p->ControlCount(), 1);
  EXPECT_EQ(order(), "g2 w2 w1 p ");
  // A control that was its own parent would make a loop in the tree, so this is refused.
  EXPECT_THROW(p->SetParent(p), EInvalidOperation);
  p->Free();
  // The form owns g1, but p was its parent. Freeing p frees g1 and takes it off the form's
  // component list, so the form cannot free it a second time.
  EXPECT_EQ(f->FindComponent("g1"), nullptr);
}

TEST(ControlTree, CoordinatesThroughTheFormFrame) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  f->SetBounds(100, 50, 400, 300);
  EXPECT_EQ(f->ClientOrigin(), Point(104, 73));  // sizeable frame 4, caption 19
  // The frame takes 4 on each side, 400 - 8 = 392; in height the caption goes too, 300 - 8 - 19 =
  // 273.
  EXPECT_EQ(f->ClientWidth(), 392);
  EXPECT_EQ(f->ClientHeight(), 273);
  f->SetBorderStyle(bsDialog);  // the client area keeps its size
  EXPECT_EQ(f->ClientWidth(), 392);
  // The dialog frame is 3 wide, so the outer width shrinks around the kept client area: 392 + 2 *
  // 3 = 398.
  EXPECT_EQ(f->Width(), 398);
  TTestPanel* p = Panel(f.get(), f.get(), alNone, 100, 100, "p");
  p->SetLeft(10);
  p->SetTop(20);
  auto* e = new TTestEdit(f.get());
  e->SetParent(p);
  e->SetBounds(5, 6, 50, 20);
  // The form's client area now begins at 100 + 3 and 50 + 3 + 19. The panel's place, the edit's
  // place and the point itself are added to that.
  EXPECT_EQ(e->ClientToScreen(Point(1, 2)), Point(103 + 10 + 5 + 1, 72 + 20 + 6 + 2));
  EXPECT_EQ(e->ScreenToClient(e->ClientToScreen(Point(7, 8))), Point(7, 8));
  f->SetClientWidth(200);
  EXPECT_EQ(f->ClientWidth(), 200);
}

TEST(ControlTree, VisibleShowingEnabledAndCanFocus) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  TTestPanel* p = Panel(f.get(), f.get(), alNone, 100, 100, "p");
  auto* e = new TTestEdit(f.get());
  e->SetParent(p);
  EXPECT_TRUE(e->Visible());
  EXPECT_FALSE(e->Showing());  // the form is hidden
  EXPECT_TRUE(e->CanFocus());  // the form's own visibility does not count
  f->Show();
  EXPECT_TRUE(e->Showing());
  // Hiding the panel takes the edit off the screen and bars it from the focus.
  p->SetVisible(false);
  EXPECT_FALSE(e->Showing());
  EXPECT_FALSE(e->CanFocus());
  p->SetVisible(true);
  p->SetEnabled(false);
  // Enabled is the edit's own flag and does not change. EnabledInTree also asks the parents, and
  // it is what CanFocus follows.
  EXPECT_TRUE(e->Enabled());
  EXPECT_FALSE(e->EnabledInTree());
  EXPECT_FALSE(e->CanFocus());
  // A control on no form cannot take the focus.
  TOwned<TTestEdit> lone(new TTestEdit(nullptr));
  EXPECT_FALSE(lone->CanFocus());
  EXPECT_THROW(lone->SetFocus(), EInvalidOperation);
}

TEST(ControlTree, FontsColoursAndHintsFollowTheParentWhileTheFlagIsSet) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  TTestPanel* p = Panel(f.get(), f.get(), alNone, 100, 100, "p");
  auto* e = new TTestEdit(f.get());
  e->SetParent(p);
  auto* l = new TTestLabel(f.get());
  l->SetParent(p);
  // The change is made on the form and must pass through the panel to reach the edit and the
  // label.
  f->Font()->SetName("SimSun");
  f->Font()->SetHeight(-13);
  EXPECT_EQ(p->Font()->Name(), "SimSun");
  EXPECT_EQ(e->Font()->Height(), -13);
  EXPECT_TRUE(e->ParentFont());
  e->Font()->SetName("Tahoma");  // its own font now
  EXPECT_FALSE(e->ParentFont());
  f->Font()->SetName("Arial");
  EXPECT_EQ(l->Font()->Name(), "Arial");
  EXPECT_EQ(e->Font()->Name(), "Tahoma");
  // Setting the flag again takes over the parent's present font at once, without waiting for its
  // next change.
  e->SetParentFont(true);
  EXPECT_EQ(e->Font()->Name(), "Arial");
  // Colours: the label follows the panel, the edit keeps its own.
  p->SetColor(clTeal);
  EXPECT_EQ(l->Color(), clTeal);
  EXPECT_EQ(e->Color(), clWindow);
  // As with the font, a colour set on the control itself clears the flag, so the panel's next
  // colour does not arrive.
  l->SetColor(clRed);
  EXPECT_FALSE(l->ParentColor());
  p->SetColor(clNavy);
  EXPECT_EQ(l->Color(), clRed);
  // Hints.
  f->SetShowHint(true);
  EXPECT_TRUE(e->ShowHint());
  e->SetShowHint(false);
  EXPECT_FALSE(e->ParentShowHint());
  // Ctl3D follows too.
  f->SetCtl3D(false);
  EXPECT_FALSE(p->Ctl3D());
}

// A new name becomes the text only while the text still equals the old name. "Edit1" follows to
// "edName", but once "typed" is entered a renaming leaves it alone.
TEST(ControlTree, NamingCaptionsAControlUntilItsTextDiffers) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  auto* e = new TTestEdit(f.get());
  e->SetName("Edit1");
  EXPECT_EQ(e->Text(), "Edit1");
  e->SetName("edName");
  EXPECT_EQ(e->Text(), "edName");
  e->SetText("typed");
  e->SetName("edOther");
  EXPECT_EQ(e->Text(), "typed");
}

class TOwnerDrawn : public TCustomControl {
  KQ_CLASS(TOwnerDrawn, TCustomControl)
public:
  explicit TOwnerDrawn(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Read only in CreateParams, so a change has no effect until the window parameters are made
  // again.
  bool ownerDraw = true;

protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    if (ownerDraw) Params.Style |= TCS_OWNERDRAWFIXED;
  }
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    // The clear brush lets the text go over the fill without a background of its own.
    c->Brush()->SetStyle(bsClear);
    TRect r = ClientRect();
    c->DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

KQ_IMPLEMENT_CLASS(TOwnerDrawn)

TEST(ControlTree, WindowParametersAndAStableHandle) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  auto* c = new TOwnerDrawn(f.get());
  c->SetParent(f.get());
  // Having a parent does not make a window yet; the first call of Handle does.
  EXPECT_FALSE(c->HandleAllocated());
  HWND h = c->Handle();
  EXPECT_TRUE(c->HandleAllocated());
  EXPECT_EQ(FindControl(h), c);
  EXPECT_NE(c->WindowParams().Style & TCS_OWNERDRAWFIXED, 0u);
  EXPECT_NE(c->WindowParams().Style & WS_CHILD, 0u);
  EXPECT_EQ(c->WindowParams().WndParent, f->Handle());
  c->ownerDraw = false;
  // The parameters are built anew, so the style bit goes, but the handle stays the same and
  // handles kept elsewhere remain valid.
  c->RecreateWnd();
  EXPECT_EQ(c->WindowParams().Style & TCS_OWNERDRAWFIXED, 0u);
  EXPECT_EQ(c->Handle(), h);
  EXPECT_NE(f->WindowParams().Style & WS_POPUP, 0u);
  EXPECT_NE(GetDesktopWindow(), 0);
  // Showing a form makes the windows of what it shows.
  auto* e = new TTestEdit(f.get());
  e->SetParent(f.get());
  f->Show();
  EXPECT_TRUE(e->HandleAllocated());
}

TEST(ControlTree, PaintDrawsOnTheGivenCanvasInTheControlsFont) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  auto* c = new TOwnerDrawn(f.get());
  c->SetParent(f.get());
  c->SetBounds(0, 0, 80, 20);
  c->SetCaption("Tab");
  c->Font()->SetName("SimSun");
  c->Font()->SetHeight(-12);
  TRecordingCanvas canvas;
  c->PaintTo(canvas);
  // The count is exact: nothing besides the two operations of Paint may reach the canvas.
  ASSERT_EQ(canvas.Ops().size(), 2u);
  EXPECT_EQ(canvas.Ops()[0].Op, "FillRect");
  EXPECT_EQ(canvas.Ops()[0].Rect, Rect(0, 0, 80, 20));
  EXPECT_EQ(canvas.Ops()[0].BrushColor, clBtnFace);
  EXPECT_EQ(canvas.Ops()[1].Op, "DrawText");
  EXPECT_EQ(canvas.Ops()[1].Text, "Tab");
  EXPECT_EQ(canvas.Ops()[1].FontName, "SimSun");
  // Outside painting the control's canvas measures in its font.
  EXPECT_EQ(c->Canvas()->TextWidth("W"), 6);
  c->Font()->SetHeight(-16);
  EXPECT_EQ(c->Canvas()->TextWidth("W"), 8);
}

// Keeps counts only and ignores the arguments, so the test tells how often something happened but
// not to which control.
struct Observer : TModelObserver {
  int invalidated = 0;
  int shown = 0;
  int hidden = 0;
  int destroying = 0;
  int posted = 0;
  void ControlInvalidated(TControl*) override { ++invalidated; }
  void FormShown(TCustomForm*) override { ++shown; }
  void FormHidden(TCustomForm*) override { ++hidden; }
  void FormDestroying(TCustomForm*) override { ++destroying; }
  void MessagePosted() override { ++posted; }
};

TEST(ControlTree, AViewObservesInvalidationShowHideAndPosts) {
  Observer o;
  Application()->SetObserver(&o);
  {
    // The form lives in its own block so that its destruction happens, and is counted, while the
    // observer is still set.
    TOwned<TForm> f(new TForm(nullptr, 0));
    auto* c = new TOwnerDrawn(f.get());
    c->SetParent(f.get());
    // Making and parenting the control may have invalidated it already, so the three changes are
    // counted from here.
    int before = o.invalidated;
    c->Invalidate();
    c->SetColor(clRed);
    c->SetCaption("x");
    // At least one for each change; a change that invalidates more than once is accepted.
    EXPECT_GE(o.invalidated - before, 3);
    f->Show();
    f->Hide();
    // The message asks for nothing and serves only to be counted. The queue is emptied afterwards
    // so that it is not left for later tests.
    PostMessage(f->Handle(), WM_NULL);
    Application()->ClearMessages();
  }
  // The observer is a local, so the application must let go of it before the test returns.
  Application()->SetObserver(nullptr);
  EXPECT_EQ(o.shown, 1);
  EXPECT_EQ(o.hidden, 1);
  EXPECT_EQ(o.destroying, 1);
  EXPECT_EQ(o.posted, 1);
}

TEST(ControlTree, DragAndDockEventsAreKept) {
  TOwned<TForm> f(new TForm(nullptr, 0));
  // The handlers are never called. The test needs only their method values, to store under a
  // property name and read back.
  struct TSink : TComponent {
    using TComponent::TComponent;
    void Over(TObject*, TObject*, int, int, TDragState, bool&) {}
    void Drop(TObject*, TObject*, int, int) {}
  };
  TSink sink(nullptr);
  TMethod over = TDragOverEvent::Of<&TSink::Over>(&sink).Method;
  TMethod drop = TDragDropEvent::Of<&TSink::Drop>(&sink).Method;
  SetMethodProp(f.get(), "OnDragOver", over);
  // Written in lower case on purpose: property names are found whatever their case, as the read
  // below shows.
  SetMethodProp(f.get(), "ondragdrop", drop);
  EXPECT_EQ(GetMethodProp(f.get(), "OnDragOver"), over);
  EXPECT_EQ(GetMethodProp(f.get(), "OnDragDrop"), drop);
  EXPECT_EQ(GetPropInfo(f.get(), "OnDragOver")->TypeName(), "TDragOverEvent");
  EXPECT_EQ(GetPropInfo(f.get(), "OnStartDock")->TypeName(), "TStartDragEvent");
  EXPECT_EQ(GetEnumProp(f.get(), "DragMode"), "dmManual");
}

TEST(ControlTree, ChildNotificationsComeBackAsCnCommand) {
  // Catches the message before the inherited handling, keeps the high word, which is the
  // notification code, and answers 1. Other messages go on as usual.
  struct TNotified : TTestEdit {
    using TTestEdit::TTestEdit;
    std::vector<unsigned> codes;
    void WndProc(TMessage& m) override {
      if (m.Msg == CN_COMMAND) {
        codes.push_back(HiWord(m.WParam));
        m.Result = 1;
        return;
      }
      TTestEdit::WndProc(m);
    }
  };
  TOwned<TForm> f(new TForm(nullptr, 0));
  TTestPanel* p = Panel(f.get(), f.get(), alNone, 100, 100, "p");
  auto* child = new TNotified(f.get());
  child->SetParent(p);
  // The message goes to the parent with the child's handle as last parameter, as Windows sends it.
  // The 1 is the child's own answer, so the parent must pass the result back.
  EXPECT_EQ(p->Perform(WM_COMMAND, MakeWParam(0, BN_CLICKED), child->Handle()), 1);
  EXPECT_EQ(p->Perform(WM_COMMAND, MakeWParam(0, BN_DOUBLECLICKED), child->Handle()), 1);
  EXPECT_EQ(child->codes, (std::vector<unsigned>{BN_CLICKED, BN_DOUBLECLICKED}));
}

TEST(ApplicationAndScreen, SettingsFormsAndFonts) {
  TApplication* app = Application();
  // Each change of ShowHint raises the generation by one, so switching over and back gives two and
  // leaves the setting as it was found.
  int generation = app->HintWindowGeneration();
  bool hint = app->ShowHint();
  app->SetShowHint(!hint);
  app->SetShowHint(hint);
  EXPECT_EQ(app->HintWindowGeneration(), generation + 2);
  app->SetHintHidePause(500000);
  EXPECT_EQ(app->HintHidePause(), 500000);
  ASSERT_NE(Screen()->HintFont(), nullptr);
  ASSERT_NE(Screen()->MenuFont(), nullptr);
  ASSERT_NE(Screen()->IconFont(), nullptr);
  Screen()->HintFont()->SetCharset(136);
  EXPECT_EQ(Screen()->HintFont()->Charset(), 136);
  // The tests compare with this count because other forms may already exist. A new form goes to
  // the end, so its index equals the old count.
  int forms = Screen()->FormCount();
  {
    TOwned<TForm> f(new TForm(nullptr, 0));
    EXPECT_EQ(Screen()->FormCount(), forms + 1);
    EXPECT_EQ(Screen()->Forms(forms), f.get());
    f->Show();
    EXPECT_EQ(Screen()->ActiveForm(), f.get());
    // With no control on it to take the focus, the form counts as the active control itself.
    EXPECT_EQ(Screen()->ActiveControl(), f.get());
  }
  EXPECT_EQ(Screen()->FormCount(), forms);
  Screen()->SetCursor(crHourGlass);
  EXPECT_EQ(Screen()->Cursor(), crHourGlass);
  Screen()->SetCursor(crDefault);
  // A missing property gives an empty text, not an error.
  EXPECT_EQ(GetPropText(Screen(), nullptr), "");
  // Looked up on the class, so no control has to be made.
  const TPropInfo* cursor = GetPropInfo(TControl::StaticClass(), "Cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->TypeName(), "TCursor");
}

} // namespace
} // namespace kq::vcltest
