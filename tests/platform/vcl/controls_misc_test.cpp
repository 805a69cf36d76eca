// The smaller controls: labels, panels and group boxes, splitters, status
// bars, image lists, spin edits, animations, tree views, the button combo
// and the navigator; and every control paints on a canvas.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/BtnDBCombo.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Paint.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/UserDriver.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// Exercises the smaller controls on a 500 by 400 form: layout, focus, mouse and key input,
// properties reached by name, and painting. Tests create controls with Put, act on them directly
// or through TUserDriver and Perform, and compare the state or the event log afterwards. The log
// keeps events in the order they came, so one comparison checks both their number and their
// sequence. Tests that move the focus show the form first. The last two tests run tables whose
// rows build their control only when the loop reaches them.
class TMiscLog : public TComponent {
  KQ_CLASS(TMiscLog, TComponent)
public:
  using TComponent::TComponent;
  std::vector<std::string> log;
  // The cast is unchecked, so hook this only to events whose sender is a TControl. The text is
  // read during the event, which lets the log show each intermediate value.
  void Change(TObject* s) { log.push_back("change " + static_cast<TControl*>(s)->Text()); }
  void Moved(TObject*) { log.push_back("moved"); }
  void Button(TObject*) { log.push_back("button"); }
};
KQ_IMPLEMENT_CLASS(TMiscLog)

class MiscTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.reset(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 500, 400);
    // The expected sizes rest on this height: text measures 12 high and 6 for each character, so
    // "Name" is 24 wide.
    form->Font()->SetHeight(-12);
    log.reset(new TMiscLog(nullptr));
  }
  // The form owns the control whatever its parent, so tests can keep plain pointers; the parent
  // decides only where the control sits. Without an argument that is the form itself.
  template <class T>
  T* Put(TWinControl* parent = nullptr) {
    auto* c = new T(form.get());
    c->SetParent(parent ? parent : form.get());
    return c;
  }
  void Key(Word k, TShiftState s = {}) { TUserDriver::PressKey(form.get(), k, s); }

  // Declared first and so destroyed last, after the form and the log that were created under it.
  test::PlatformFixture fixture;
  TOwned<TForm> form;
  TOwned<TMiscLog> log;
};

TEST_F(MiscTest, LabelsSizeToTheirCaptionAndFocusTheirControl) {
  auto* lbl = Put<TLabel>();
  // The 65 by 17 given here does not last: setting the caption below fits the label to its text.
  lbl->SetBounds(100, 10, 65, 17);
  lbl->SetCaption("&Name");
  EXPECT_EQ(lbl->Width(), 4 * 6);  // the "&" does not show
  EXPECT_EQ(lbl->Height(), 12);
  lbl->SetCaption("");
  EXPECT_EQ(lbl->Width(), 6);  // an empty caption measures a blank
  lbl->SetAlignment(taRightJustify);
  lbl->SetCaption("&Name");
  // The blank caption left the label spanning 100 to 106. The new one needs 24, so the left edge
  // moves to 82 and the right edge remains at 106.
  EXPECT_EQ(lbl->Left(), 100 + 6 - 24);  // the right edge stays
  auto* ed = Put<TEdit>();
  ed->SetTop(50);
  auto* other = Put<TEdit>();
  other->SetTop(80);
  lbl->SetFocusControl(ed);
  form->Show();
  other->SetFocus();
  // The "&" in the caption makes N the label's key, and the label passes the focus on to its
  // linked control. The focus was put on another edit before, so the check cannot pass by
  // accident.
  TUserDriver::PressAccel(form.get(), 'N');
  EXPECT_TRUE(ed->Focused());
  ed->Free();
  // The label must drop its link when the linked control is freed, or it would keep a dangling
  // pointer.
  EXPECT_EQ(lbl->FocusControl(), nullptr);
}

TEST_F(MiscTest, PanelsAndGroupBoxesKeepAlignedChildrenInside) {
  auto* panel = Put<TPanel>();
  panel->SetBounds(0, 0, 200, 100);
  panel->SetBevelOuter(bvRaised);
  panel->SetBevelInner(bvLowered);
  panel->SetBevelWidth(2);
  panel->SetBorderWidth(3);
  auto* inner = Put<TPanel>(panel);
  inner->SetAlign(alClient);
  // The inset is 2 for the outer bevel, 2 for the inner one and 3 for the border, 7 on each side:
  // 200 - 7 = 193 and 100 - 7 = 93.
  EXPECT_EQ(inner->BoundsRect(), Rect(7, 7, 193, 93));
  auto* box = Put<TGroupBox>();
  box->SetBounds(0, 120, 200, 100);
  box->SetCaption("&Period");
  auto* top = Put<TPanel>(box);
  top->SetHeight(20);
  top->SetAlign(alTop);
  // The frame takes 2 at the sides, and at the top the 12 high caption comes before those 2, so
  // the child runs from 14 to 34.
  EXPECT_EQ(top->BoundsRect(), Rect(2, 12 + 2, 198, 12 + 2 + 20));
  auto* first = Put<TEdit>(box);
  first->SetTop(40);
  auto* outside = Put<TEdit>();
  outside->SetTop(300);
  form->Show();
  outside->SetFocus();
  // A lower case letter matches "&Period" too. The focus goes to the edit inside the box, although
  // the aligned panel is also its child.
  TUserDriver::PressAccel(form.get(), 'p');
  EXPECT_TRUE(first->Focused());
}

TEST_F(MiscTest, DraggingASplitterResizesTheControlBeforeIt) {
  auto* left = Put<TPanel>();
  left->SetWidth(150);
  left->SetAlign(alLeft);
  auto* split = Put<TSplitter>();
  // The position only orders the splitter after the 150 wide panel; alignment then pulls it back
  // against the panel's edge.
  split->SetLeft(160);
  split->OnMoved = TNotifyEvent::Of<&TMiscLog::Moved>(log.get());
  auto* rest = Put<TPanel>();
  rest->SetAlign(alClient);
  EXPECT_EQ(split->Left(), 150);
  EXPECT_EQ(split->ResizedControl(), left);
  form->Show();
  split->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 10));
  // Mouse positions are relative to the splitter. From 1 to 41 is 40 to the right, so the panel
  // grows from 150 to 190, and the 3 wide splitter leaves the rest starting at 193.
  split->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(41, 10));
  EXPECT_EQ(left->Width(), 190);
  EXPECT_EQ(split->Left(), 190);
  EXPECT_EQ(rest->Left(), 193);
  split->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-500, 10));
  EXPECT_EQ(left->Width(), 30);  // not below MinSize
  split->Perform(WM_LBUTTONUP, 0, MakeLParam(-500, 10));
  // Both moves resized the panel at once, yet the whole drag reports a single OnMoved.
  EXPECT_EQ(log->log, std::vector<std::string>{"moved"});
}

TEST_F(MiscTest, StatusBarPanelsArePublishedAsTheirCollection) {
  auto* bar = Put<TStatusBar>();
  EXPECT_EQ(bar->Align(), alBottom);
  bar->Panels()->Add()->SetText("one");
  TStatusPanel* two = bar->Panels()->Add();
  two->SetText("two");
  two->SetWidth(80);
  EXPECT_TRUE(IsPropOfTypeName(bar, "Panels", "TStatusPanels"));
  auto* panels = dynamic_cast<TStatusPanels*>(GetObjectProp(bar, "Panels"));
  ASSERT_NE(panels, nullptr);
  ASSERT_EQ(panels->Count(), 2);
  // Written through the collection found by name and read back through the panel itself, which
  // shows that the property hands out the live collection and not a copy.
  SetStrProp(panels->Items(1), "Text", "deux");
  EXPECT_EQ(two->Text(), "deux");
  TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
  PaintControl(*bar, *canvas);
  std::vector<std::string> texts;
  for (const TCanvasOp& op : canvas->Ops())
    if (op.Op == "DrawText") texts.push_back(op.Text);
  // The panels draw in collection order, with the text as changed by name.
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "deux"}));
}

TEST_F(MiscTest, ImageListsCutStripsAndGiveBitmapsBack) {
  TOwned<TImageList> images(new TImageList(nullptr));
  images->SetWidth(4);
  images->SetHeight(4);
  TOwned<TBitmap> strip(new TBitmap());
  // Three images of 4 by 4 side by side: AddMasked cuts the strip by the list's width, 12 / 4 = 3,
  // and returns the index of the first one.
  strip->SetSize(12, 4);
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 4; ++y) strip->SetPixelColor(x, y, x < 4 ? clRed : x < 8 ? clLime : clBlue);
  // Column 5 of the strip is column 1 of the second image, so this becomes its pixel (1, 1).
  strip->SetPixelColor(5, 1, clFuchsia);
  EXPECT_EQ(images->AddMasked(strip.get(), clFuchsia), 0);
  EXPECT_EQ(images->Count(), 3);
  TOwned<TBitmap> out(new TBitmap());
  // Starts smaller than an image, so GetBitmap has to enlarge it to 4 by 4. The yellow brush must
  // not colour the new area: the masked pixel is expected to be white.
  out->SetSize(1, 1);
  out->Canvas()->Brush()->SetColor(clYellow);
  images->GetBitmap(1, out.get());
  EXPECT_EQ(out->Width(), 4);
  EXPECT_EQ(out->PixelColor(0, 0), clLime);
  EXPECT_EQ(out->PixelColor(1, 1), clWhite);  // the masked pixel leaves what was there
  images->GetBitmap(7, out.get());            // no such image: nothing
  EXPECT_EQ(out->PixelColor(0, 0), clLime);
  images->SetWidth(8);  // a new size empties the list
  EXPECT_EQ(images->Count(), 0);
}

TEST_F(MiscTest, SpinEditsFilterKeysStepAndKeepTheRange) {
  auto* spin = Put<TSpinEdit>();
  spin->SetMinValue(0);
  spin->SetMaxValue(23);
  spin->OnChange = TNotifyEvent::Of<&TMiscLog::Change>(log.get());
  auto* other = Put<TEdit>();
  other->SetTop(100);
  form->Show();
  spin->SetFocus();
  spin->SelectAll();
  // The letter is filtered out, but 25 is accepted although the maximum is 23: typing does not
  // enforce the range.
  TUserDriver::TypeText(form.get(), "2x5");
  EXPECT_EQ(spin->Text(), "25");
  Key(VK_UP);  // 25 is out of the range: the step clamps
  EXPECT_EQ(spin->Value(), 23);
  Key(VK_DOWN);
  EXPECT_EQ(spin->Value(), 22);
  // Setting the text does not clamp either, so the log gets "change 40" before leaving the control
  // brings "change 23".
  spin->SetText("40");
  other->SetFocus();  // leaving clamps
  EXPECT_EQ(spin->Text(), "23");
  spin->SetText("abc");
  EXPECT_EQ(spin->Value(), 0);  // unreadable: MinValue
  // One entry for each change of the text, whether typed, stepped, assigned or clamped. Reading
  // Value from "abc" adds none, so it does not rewrite the text.
  EXPECT_EQ(log->log, (std::vector<std::string>{"change 2", "change 25", "change 23", "change 22", "change 40",
                                                "change 23", "change abc"}));
}

TEST_F(MiscTest, AnimationsStartAndStop) {
  auto* anim = Put<TAnimate>();
  anim->SetActive(true);
  EXPECT_FALSE(anim->Active());  // nothing to play
  // Set by the name of the enumeration value, which gives the control something to play.
  SetEnumProp(anim, "CommonAVI", "aviFindFile");
  anim->SetActive(true);
  EXPECT_TRUE(anim->Active());
  anim->Stop();
  EXPECT_FALSE(anim->Active());
  // Play activates the control by itself, with no SetActive after the Stop.
  anim->Play(1, 10, 0);
  EXPECT_TRUE(anim->Active());
}

TEST_F(MiscTest, TreeNodesByAbsoluteIndexAndRows) {
  auto* tree = Put<TTreeView>();
  tree->SetBounds(0, 0, 200, 200);
  TTreeNodes* nodes = tree->Items();
  int data = 7;
  TTreeNode* a = nodes->Add(nullptr, "a");
  TTreeNode* a1 = nodes->AddChildObject(a, "a1", &data);
  nodes->AddChild(a, "a2");
  // Add takes a sibling, not a parent: "b" lands on the top level beside "a", after the children
  // of "a" in absolute order.
  TTreeNode* b = nodes->Add(a, "b");
  nodes->Insert(b, "before b");
  EXPECT_EQ(nodes->Count(), 5);
  std::vector<std::string> order;
  for (int i = 0; i < nodes->Count(); ++i) order.push_back(nodes->Item(i)->Text());
  // Absolute indexes run depth first and count the children of closed nodes as well.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "a2", "before b", "b"}));
  EXPECT_EQ(a1->AbsoluteIndex(), 1);
  EXPECT_EQ(a1->Data(), &data);
  EXPECT_EQ(a1->Level(), 1);
  SetStrProp(nodes->Item(1), "Text", "renamed");
  EXPECT_EQ(a1->Text(), "renamed");
  // Rows show the open nodes only; the row height is the text's plus 3.
  EXPECT_EQ(tree->GetNodeAt(30, 2 + 15 + 1)->Text(), "before b");
  tree->SetSelected(a1);  // its parent opens
  EXPECT_TRUE(a->Expanded());
  // The same point as before, y = 18 in the second row, now hits "a1" because opening "a" moved
  // "before b" further down.
  EXPECT_EQ(tree->GetNodeAt(30, 2 + 15 + 1), a1);
  // Takes "a1" and "a2" along, leaving 2 of the 5 nodes. The selected node is among them, so the
  // selection must become null.
  a->Delete();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(nodes->Count(), 2);
}

TEST_F(MiscTest, TheButtonComboOwnsItsButtonBesideIt) {
  auto* combo = Put<TKqBtnDBCombo>();
  combo->SetBounds(10, 10, 100, 21);
  TSpeedButton* button = combo->Button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Owner(), combo);
  // Owned by the combo but placed on the combo's parent, since it lies outside the combo's own
  // bounds.
  EXPECT_EQ(button->Parent(), form.get());
  // The combo ends at 10 + 100 = 110. After a gap of 1 the button starts at 111 and is as wide as
  // the combo is high, 21, so it ends at 132.
  EXPECT_EQ(button->BoundsRect(), Rect(111, 10, 132, 31));
  combo->OnButtonClick = TNotifyEvent::Of<&TMiscLog::Button>(log.get());
  form->Show();
  TUserDriver::Click(button);
  combo->SetVisible(false);
  // The button is no child of the combo, so hiding it along with the combo is something the combo
  // has to do itself.
  EXPECT_FALSE(button->Visible());
  EXPECT_EQ(log->log, std::vector<std::string>{"button"});
  EXPECT_TRUE(combo->InheritsFrom(TwwDBCustomComboBox::StaticClass()));
}

TEST_F(MiscTest, NavigatorHintsReplaceTheButtonsOwn) {
  auto* nav = Put<TDBNavigator>();
  nav->Hints()->SetCommaText("Erste,,Next!");
  EXPECT_EQ(nav->ButtonHint(nbFirst), "Erste");
  // An empty entry in the list keeps the built-in hint, and so does a button beyond the list's
  // end, as with nbRefresh below.
  EXPECT_EQ(nav->ButtonHint(nbPrior), "Prior record");
  EXPECT_EQ(nav->ButtonHint(nbNext), "Next!");
  EXPECT_EQ(nav->ButtonHint(nbRefresh), "Refresh data");
  EXPECT_TRUE(IsPropOfTypeName(nav, "Hints", "TStrings"));
  nav->SetVisibleButtons({nbFirst, nbLast});
  // Only the visible buttons share the width: 240 / 2 = 120, so the second one covers 120 to 240.
  // A hidden button has an empty rectangle.
  EXPECT_EQ(nav->ButtonRect(nbLast), Rect(120, 0, 240, 25));
  EXPECT_EQ(nav->ButtonRect(nbNext), TRect{});
}

// What language files and schemes set by name, with the types the code
// converter tests for.
TEST_F(MiscTest, PublishedByNameWithTheirTypeNames) {
  struct Case {
    const char* what;
    // Called inside the loop, so a failure while creating a control falls under its row's trace.
    std::function<TObject*()> make;
    const char* property;
    const char* typeName;
  };
  const Case cases[] = {
      {"label caption", [&] { return Put<TLabel>(); }, "Caption", "TCaption"},
      {"label focus control", [&] { return Put<TLabel>(); }, "FocusControl", "TWinControl"},
      {"edit font", [&] { return Put<TEdit>(); }, "Font", "TFont"},
      {"edit hint", [&] { return Put<TEdit>(); }, "Hint", "string"},
      {"memo lines", [&] { return Put<TMemo>(); }, "Lines", "TStrings"},
      {"check box checked", [&] { return Put<TCheckBox>(); }, "Checked", "Boolean"},
      {"check box alignment", [&] { return Put<TCheckBox>(); }, "Alignment", "TLeftRight"},
      {"check box state", [&] { return Put<TCheckBox>(); }, "State", "TCheckBoxState"},
      {"radio checked", [&] { return Put<TRadioButton>(); }, "Checked", "Boolean"},
      {"list view columns", [&] { return Put<TListView>(); }, "Columns", "TListColumns"},
      {"list view items", [&] { return Put<TListView>(); }, "Items", "TListItems"},
      {"list view style", [&] { return Put<TListView>(); }, "ViewStyle", "TViewStyle"},
      {"tree items", [&] { return Put<TTreeView>(); }, "Items", "TTreeNodes"},
      {"tab set tabs", [&] { return Put<TTabSet>(); }, "Tabs", "TStrings"},
      {"tab set index", [&] { return Put<TTabSet>(); }, "TabIndex", "Integer"},
      {"page control active page", [&] { return Put<TPageControl>(); }, "ActivePage", "TTabSheet"},
      {"tab sheet tab visible", [&] { return Put<TTabSheet>(); }, "TabVisible", "Boolean"},
      {"bit button kind", [&] { return Put<TBitBtn>(); }, "Kind", "TBitBtnKind"},
      {"bit button glyph", [&] { return Put<TBitBtn>(); }, "Glyph", "TBitmap"},
      {"speed button glyphs", [&] { return Put<TSpeedButton>(); }, "NumGlyphs", "Integer"},
      {"spin value", [&] { return Put<TSpinEdit>(); }, "Value", "Integer"},
      {"masked edit mask", [&] { return Put<TMaskEdit>(); }, "EditMask", "string"},
      {"grid options", [&] { return Put<TStringGrid>(); }, "Options", "TGridOptions"},
      {"data edit source", [&] { return Put<TDBEdit>(); }, "DataSource", "TDataSource"},
      {"data edit field", [&] { return Put<TDBEdit>(); }, "DataField", "string"},
      {"tool button menu", [&] { return Put<TToolButton>(); }, "DropdownMenu", "TPopupMenu"},
      {"list box style", [&] { return Put<TListBox>(); }, "Style", "TListBoxStyle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObject* o = c.make();
    // Must stop the test on failure, because the next check's message dereferences the property's
    // info.
    ASSERT_TRUE(IsPublishedProp(o, c.property));
    EXPECT_TRUE(IsPropOfTypeName(o, c.property, c.typeName)) << GetPropInfo(o, c.property)->TypeName();
  }
  auto* box = Put<TCheckBox>();
  SetEnumProp(box, "State", "cbGrayed");
  EXPECT_EQ(box->State(), cbGrayed);
  // A Boolean property is set like an enumeration, by the name "True"; this also takes the box out
  // of its grayed state.
  SetEnumProp(box, "Checked", "True");
  EXPECT_TRUE(box->Checked());
  auto* bar = Put<TStatusBar>();
  // Publishing is a choice made for each property: the list box's ItemIndex cannot be reached by
  // name, while the bar's SimpleText can.
  EXPECT_FALSE(IsPublishedProp(Put<TListBox>(), "ItemIndex"));
  EXPECT_TRUE(IsPublishedProp(bar, "SimpleText"));
}

// Every control paints on a recording canvas and on real pixels, showing
// its text where it has one.
TEST_F(MiscTest, EveryControlPaints) {
  struct Case {
    const char* what;
    std::function<TControl*()> make;
    // Null for controls with no text to look for; these need only draw something.
    const char* text;
  };
  // Some expected texts are not set by the row but come from the control: "OK" from the button's
  // kind, "__" from an empty mask, "0" from the spin edit's starting value.
  const Case cases[] = {
      {"label", [&] { auto* c = Put<TLabel>(); c->SetCaption("lbl"); return c; }, "lbl"},
      {"edit", [&] { auto* c = Put<TEdit>(); c->SetText("ed"); return c; }, "ed"},
      {"masked edit", [&] { auto* c = Put<TMaskEdit>(); c->SetEditMask("99;1;_"); return c; }, "__"},
      {"memo", [&] { auto* c = Put<TMemo>(); c->Lines()->Add("m1"); return c; }, "m1"},
      {"button", [&] { auto* c = Put<TButton>(); c->SetCaption("btn"); return c; }, "btn"},
      {"bit button", [&] { auto* c = Put<TBitBtn>(); c->SetKind(bkOK); return c; }, "OK"},
      {"speed button", [&] { auto* c = Put<TSpeedButton>(); c->SetCaption("sp"); return c; }, "sp"},
      {"check box", [&] { auto* c = Put<TCheckBox>(); c->SetCaption("chk"); return c; }, "chk"},
      {"radio button", [&] { auto* c = Put<TRadioButton>(); c->SetCaption("rad"); return c; }, "rad"},
      {"combo box", [&] { auto* c = Put<TComboBox>(); c->SetText("cmb"); return c; }, "cmb"},
      {"list box", [&] { auto* c = Put<TListBox>(); c->Items()->Add("li"); return c; }, "li"},
      {"panel", [&] { auto* c = Put<TPanel>(); c->SetCaption("pnl"); return c; }, "pnl"},
      {"group box", [&] { auto* c = Put<TGroupBox>(); c->SetCaption("grp"); return c; }, "grp"},
      {"bevel", [&] { return Put<TBevel>(); }, nullptr},
      {"splitter", [&] { return Put<TSplitter>(); }, nullptr},
      {"list view", [&] { auto* c = Put<TListView>(); c->Items()->Add()->SetCaption("it"); return c; }, "it"},
      {"tree view", [&] { auto* c = Put<TTreeView>(); c->Items()->Add(nullptr, "nd"); return c; }, "nd"},
      {"tab set", [&] { auto* c = Put<TTabSet>(); c->Tabs()->Add("tb"); return c; }, "tb"},
      {"string grid", [&] { auto* c = Put<TStringGrid>(); c->SetCells(1, 1, "cl"); return c; }, "cl"},
      {"align grid", [&] { auto* c = Put<TStringAlignGrid>(); c->SetCells(0, 0, "hd"); return c; }, "hd"},
      {"spin edit", [&] { return Put<TSpinEdit>(); }, "0"},
      {"status bar", [&] { auto* c = Put<TStatusBar>(); c->SetSimpleText("st"); return c; }, "st"},
      {"animation", [&] { auto* c = Put<TAnimate>(); c->SetCommonAVI(aviFindFile); return c; }, nullptr},
      {"navigator", [&] { return Put<TDBNavigator>(); }, ">"},
  };
  form->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TControl* control = c.make();
    // The same size as the bitmap below, so the whole control falls on its pixels.
    control->SetBounds(0, 0, 120, 60);
    TOwned<TRecordingCanvas> canvas(new TRecordingCanvas());
    PaintControl(*control, *canvas);
    EXPECT_FALSE(canvas->Ops().empty());
    if (c.text) {
      bool shown = false;
      // An operation must carry the whole text; a caption drawn in pieces would not be found.
      for (const TCanvasOp& op : canvas->Ops()) shown = shown || op.Text == c.text;
      EXPECT_TRUE(shown) << canvas->Dump();
    }
    TOwned<TBitmap> pixels(new TBitmap());
    pixels->SetSize(120, 60);
    // Nothing is compared here: the painting code only has to get through on a real bitmap as
    // well.
    PaintControl(*control, *pixels->Canvas());
    // Freed early although the form owns it, so the rows do not pile up controls on the form.
    control->Free();
  }
}

} // namespace
} // namespace kq
