// Which events a value set from code fires, control by control: the
// platform's own controls fire some (an edit's Text, a check box's
// Checked), most fire nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Tabs.h"

namespace kq {
namespace {

// A null sender, or one that is not a component, makes the cast yield null and is written as "?".
std::string NameOf(TObject* o) {
  auto* c = dynamic_cast<TComponent*>(o);
  return c ? c->Name() : std::string("?");
}

// Handlers that write what reached them.
class TRecorder : public TComponent {
  KQ_CLASS(TRecorder, TComponent)
public:
  using TComponent::TComponent;
  // One entry per event, in order of arrival. A case compares the whole list, so an extra, missing
  // or misplaced event fails it.
  std::vector<std::string> log;
  void Change(TObject* s) { log.push_back("change " + NameOf(s)); }
  void Click(TObject* s) { log.push_back("click " + NameOf(s)); }
  void Show(TObject* s) { log.push_back("show " + NameOf(s)); }
  void Hide(TObject* s) { log.push_back("hide " + NameOf(s)); }
  // The flag is left as it came, here and in the other asking handlers, so the recorder does not
  // veto a change and the event that follows can be seen too.
  void Changing(TObject* s, bool&) { log.push_back("changing " + NameOf(s)); }
  // Writes the tab that is being asked for, which the handler receives as an argument.
  void TabChange(TObject* s, int tab, bool&) { log.push_back("tabchange " + NameOf(s) + " " + std::to_string(tab)); }
  void SelectCell(TObject* s, int c, int r, bool&) {
    log.push_back("selectcell " + NameOf(s) + " " + std::to_string(c) + "," + std::to_string(r));
  }
  // Names three kinds of change; whatever is neither ctText nor ctState comes out as "image".
  static const char* ChangeName(TItemChange c) { return c == ctText ? "text" : c == ctState ? "state" : "image"; }
  // The caption is read when the event arrives, so this shows the new one while ItemChanging still
  // shows the old one.
  void ItemChange(TObject*, TListItem* i, TItemChange c) { log.push_back("itemchange " + i->Caption() + " " + ChangeName(c)); }
  void ItemChanging(TObject*, TListItem* i, TItemChange c, bool&) {
    log.push_back("itemchanging " + i->Caption() + " " + ChangeName(c));
  }
  void SelectItem(TObject*, TListItem* i, bool sel) { log.push_back("selectitem " + i->Caption() + (sel ? " on" : " off")); }
  // A null node is allowed and leaves the name after "nodechange" empty.
  void NodeChange(TObject*, TTreeNode* n) { log.push_back("nodechange " + (n ? n->Text() : std::string())); }
  void NodeChanging(TObject*, TTreeNode* n, bool&) { log.push_back("nodechanging " + (n ? n->Text() : std::string())); }
};
KQ_IMPLEMENT_CLASS(TRecorder)

template <class T>
T* Put(TForm* f, const char* name, TWinControl* parent = nullptr) {
  // The form owns the control even when another parent is given. That is what lets Find reach it
  // by name through the form.
  auto* c = new T(f);
  c->SetName(name);
  c->SetParent(parent ? parent : f);
  return c;
}

// One row of the table. The two functions share nothing but the form: setUp gives the controls
// their names and act finds them again by those names.
struct Case {
  const char* what;
  // Builds the controls on the shown form and binds the recorder.
  std::function<void(TForm*, TRecorder*)> setUp;
  // The value set from code.
  std::function<void(TForm*)> act;
  // The complete log after act, in order. An empty list means that nothing may fire.
  std::vector<std::string> expected;
};

template <class T>
T* Find(TForm* f, const char* name) {
  // Gives null when the name is unknown or belongs to another type, so the name and type used in
  // act must match those used in setUp.
  return dynamic_cast<T*>(f->FindComponent(name));
}

const std::vector<Case>& Cases() {
  // Built on the first call and kept until the program ends, so returning a reference is sound.
  // The functions capture nothing and can run against a fresh form.
  static const std::vector<Case> cases = {
      {"edit Text fires OnChange once",
       [](TForm* f, TRecorder* r) { Put<TEdit>(f, "ed")->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r); },
       [](TForm* f) { Find<TEdit>(f, "ed")->SetText("abc"); }, {"change ed"}},
      {"edit Text set to what it holds fires nothing",
       [](TForm* f, TRecorder* r) {
         auto* e = Put<TEdit>(f, "ed");
         // Set before the handler is bound, so the edit already holds "same" when act writes it
         // again.
         e->SetText("same");
         e->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r);
       },
       [](TForm* f) { Find<TEdit>(f, "ed")->SetText("same"); }, {}},
      {"masked edit Text fires OnChange",
       [](TForm* f, TRecorder* r) {
         auto* e = Put<TMaskEdit>(f, "me");
         e->SetEditMask("999;0;_");
         e->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r);
       },
       [](TForm* f) { Find<TMaskEdit>(f, "me")->SetText("12"); }, {"change me"}},
      {"memo Lines.Add fires OnChange",
       [](TForm* f, TRecorder* r) { Put<TMemo>(f, "mm")->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r); },
       [](TForm* f) { Find<TMemo>(f, "mm")->Lines()->Add("line"); }, {"change mm"}},
      {"spin edit Value fires OnChange",
       [](TForm* f, TRecorder* r) { Put<TSpinEdit>(f, "se")->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r); },
       [](TForm* f) { Find<TSpinEdit>(f, "se")->SetValue(7); }, {"change se"}},
      {"check box Checked fires OnClick",
       [](TForm* f, TRecorder* r) { Put<TCheckBox>(f, "cb")->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r); },
       [](TForm* f) { Find<TCheckBox>(f, "cb")->SetChecked(true); }, {"click cb"}},
      {"check box State fires OnClick, an unchanged Checked nothing",
       [](TForm* f, TRecorder* r) { Put<TCheckBox>(f, "cb")->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r); },
       [](TForm* f) {
         auto* cb = Find<TCheckBox>(f, "cb");
         // Three calls, two clicks: setting a state the box already has, as the second cbGrayed
         // does, is silent.
         cb->SetState(cbGrayed);
         cb->SetState(cbGrayed);
         cb->SetChecked(false);
       },
       {"click cb", "click cb"}},
      {"check box with clicks disabled fires nothing",
       [](TForm* f, TRecorder* r) {
         auto* cb = Put<TCheckBox>(f, "cb");
         cb->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
         // The handler stays bound, so the silence expected here comes from this switch and not
         // from a missing handler.
         cb->SetClicksDisabled(true);
       },
       [](TForm* f) { Find<TCheckBox>(f, "cb")->SetChecked(true); }, {}},
      {"radio button Checked fires OnClick when it becomes checked only",
       [](TForm* f, TRecorder* r) {
         auto* r1 = Put<TRadioButton>(f, "r1");
         auto* r2 = Put<TRadioButton>(f, "r2");
         // r1 starts out checked. Both buttons have the form as parent and so make one group,
         // which means checking r2 has something to switch off.
         r1->SetChecked(true);
         r1->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
         r2->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
       },
       [](TForm* f) {
         Find<TRadioButton>(f, "r2")->SetChecked(true);  // r1 goes off silently
         // Going off is no click, so the list holds r2 once although its Checked was set twice.
         Find<TRadioButton>(f, "r2")->SetChecked(false);
       },
       {"click r2"}},
      {"combo box ItemIndex and Text fire nothing",
       [](TForm* f, TRecorder* r) {
         auto* cb = Put<TComboBox>(f, "co");
         cb->Items()->SetCommaText("a,b,c");
         cb->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r);
         cb->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
       },
       [](TForm* f) {
         auto* cb = Find<TComboBox>(f, "co");
         cb->SetItemIndex(1);
         cb->SetText("typed");
         // The same two setters run again as a drop-down list, where the text comes from the
         // items; the rule has to hold in both styles.
         cb->SetStyle(csDropDownList);
         cb->SetItemIndex(2);
         cb->SetText("a");
       },
       {}},
      {"list box ItemIndex fires nothing",
       [](TForm* f, TRecorder* r) {
         auto* lb = Put<TListBox>(f, "lb");
         lb->Items()->SetCommaText("a,b");
         lb->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
       },
       [](TForm* f) { Find<TListBox>(f, "lb")->SetItemIndex(1); }, {}},
      {"page control ActivePage runs the sheets' OnShow and OnHide only",
       [](TForm* f, TRecorder* r) {
         auto* pc = Put<TPageControl>(f, "pc");
         auto* p1 = new TTabSheet(f);
         p1->SetName("p1");
         p1->SetPageControl(pc);
         auto* p2 = new TTabSheet(f);
         p2->SetName("p2");
         p2->SetPageControl(pc);
         // Made active before the handlers are bound, so that act is a real switch from p1 to p2.
         pc->SetActivePage(p1);
         pc->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r);
         // OnChange and OnChanging are bound only to show that they stay silent; neither appears
         // in the expected list.
         pc->OnChanging = TTabChangingEvent::Of<&TRecorder::Changing>(r);
         // Both sheets log under their own names, which shows the order: p2 is shown before p1 is
         // hidden.
         for (TTabSheet* p : {p1, p2}) {
           p->OnShow = TNotifyEvent::Of<&TRecorder::Show>(r);
           p->OnHide = TNotifyEvent::Of<&TRecorder::Hide>(r);
         }
       },
       [](TForm* f) { Find<TPageControl>(f, "pc")->SetActivePage(Find<TTabSheet>(f, "p2")); },
       {"show p2", "hide p1"}},
      {"page control ActivePageIndex fires no OnChange either",
       [](TForm* f, TRecorder* r) {
         auto* pc = Put<TPageControl>(f, "pc");
         for (const char* n : {"p1", "p2"}) {
           auto* p = new TTabSheet(f);
           p->SetName(n);
           p->SetPageControl(pc);
         }
         // Only the page control's events are bound here. The empty list therefore says nothing
         // about the sheets' own OnShow and OnHide.
         pc->OnChange = TNotifyEvent::Of<&TRecorder::Change>(r);
         pc->OnChanging = TTabChangingEvent::Of<&TRecorder::Changing>(r);
       },
       [](TForm* f) { Find<TPageControl>(f, "pc")->SetActivePageIndex(1); }, {}},
      {"tab set TabIndex asks OnChange and tells OnClick",
       [](TForm* f, TRecorder* r) {
         auto* ts = Put<TTabSet>(f, "ts");
         ts->Tabs()->SetCommaText("x,y");
         // For a tab set OnChange is the question, with the wanted tab and a flag to refuse it,
         // and OnClick is the report afterwards. Hence "tabchange ts 1" comes before "click ts".
         ts->OnChange = TTabChangeEvent::Of<&TRecorder::TabChange>(r);
         ts->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
       },
       [](TForm* f) { Find<TTabSet>(f, "ts")->SetTabIndex(1); }, {"tabchange ts 1", "click ts"}},
      {"string grid Col asks OnSelectCell and tells OnClick",
       [](TForm* f, TRecorder* r) {
         auto* g = Put<TStringGrid>(f, "sg");
         // Only the column is set, but the question names the whole cell: column 3 in row 1, the
         // row that is current already.
         g->OnSelectCell = TSelectCellEvent::Of<&TRecorder::SelectCell>(r);
         g->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
       },
       [](TForm* f) { Find<TStringGrid>(f, "sg")->SetCol(3); }, {"selectcell sg 3,1", "click sg"}},
      {"list view selection asks, tells OnChange, then OnSelectItem",
       [](TForm* f, TRecorder* r) {
         auto* lv = Put<TListView>(f, "lv");
         lv->Items()->Add()->SetCaption("one");
         lv->OnChange = TLVChangeEvent::Of<&TRecorder::ItemChange>(r);
         lv->OnChanging = TLVChangingEvent::Of<&TRecorder::ItemChanging>(r);
         // Selecting one item yields three entries: the question, the change of state, and then
         // the selection itself.
         lv->OnSelectItem = TLVSelectItemEvent::Of<&TRecorder::SelectItem>(r);
       },
       [](TForm* f) { Find<TListView>(f, "lv")->Items()->Item(0)->SetSelected(true); },
       {"itemchanging one state", "itemchange one state", "selectitem one on"}},
      {"list view caption from code tells ctText",
       [](TForm* f, TRecorder* r) {
         auto* lv = Put<TListView>(f, "lv");
         lv->Items()->Add()->SetCaption("one");
         // The two entries differ in the caption, "one" and then "uno", because the question comes
         // before the new caption is stored and the report after it.
         lv->OnChange = TLVChangeEvent::Of<&TRecorder::ItemChange>(r);
         lv->OnChanging = TLVChangingEvent::Of<&TRecorder::ItemChanging>(r);
       },
       [](TForm* f) { Find<TListView>(f, "lv")->Items()->Item(0)->SetCaption("uno"); },
       {"itemchanging one text", "itemchange uno text"}},
      {"tree view Selected asks OnChanging and tells OnChange",
       [](TForm* f, TRecorder* r) {
         auto* tv = Put<TTreeView>(f, "tv");
         // A null parent puts the node at the top level, where it is item 0 for act.
         tv->Items()->Add(nullptr, "root");
         tv->OnChange = TTVChangedEvent::Of<&TRecorder::NodeChange>(r);
         tv->OnChanging = TTVChangingEvent::Of<&TRecorder::NodeChanging>(r);
       },
       [](TForm* f) {
         auto* tv = Find<TTreeView>(f, "tv");
         tv->SetSelected(tv->Items()->Item(0));
       },
       {"nodechanging root", "nodechange root"}},
      {"speed button Down and tool button Down fire nothing",
       [](TForm* f, TRecorder* r) {
         auto* sb = Put<TSpeedButton>(f, "sb");
         // A speed button stays down only as part of a group, so without a group index SetDown
         // would have no effect to watch.
         sb->SetGroupIndex(1);
         sb->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
         auto* bar = Put<TToolBar>(f, "bar");
         // The bar is the parent and the form still the owner, so Find gets to this button through
         // the form as well.
         auto* tb = Put<TToolButton>(f, "tb", bar);
         tb->SetStyle(tbsCheck);
         tb->OnClick = TNotifyEvent::Of<&TRecorder::Click>(r);
       },
       [](TForm* f) {
         Find<TSpeedButton>(f, "sb")->SetDown(true);
         Find<TToolButton>(f, "tb")->SetDown(true);
       },
       {}},
  };
  return cases;
}

TEST(ControlsFiring, ValuesSetFromCodeFireWhatThePlatformFires) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Each case gets a form and a recorder of its own, so names such as "ed" or "cb" can be used
    // again in other rows.
    TOwned<TForm> form(Create<TForm>(nullptr, 0));
    form->SetBounds(0, 0, 400, 300);
    TOwned<TRecorder> rec(new TRecorder(nullptr));
    // The controls are built and bound before the form is shown.
    c.setUp(form.get(), rec.get());
    form->Show();
    // Building and showing may fire events of their own. Clearing here leaves act as the only
    // source of what is compared.
    rec->log.clear();
    c.act(form.get());
    EXPECT_EQ(rec->log, c.expected);
  }
}

TEST(ControlsFiring, ClicksByTheUserFireWhereCodeDoesNot) {
  // The same controls, driven by the user, do fire: the rule is about
  // values set from code only.
  TOwned<TForm> form(Create<TForm>(nullptr, 0));
  form->SetBounds(0, 0, 400, 300);
  TOwned<TRecorder> rec(new TRecorder(nullptr));
  auto* co = Put<TComboBox>(form.get(), "co");
  co->SetStyle(csDropDownList);
  co->Items()->SetCommaText("a,b,c");
  co->OnChange = TNotifyEvent::Of<&TRecorder::Change>(rec.get());
  co->OnClick = TNotifyEvent::Of<&TRecorder::Click>(rec.get());
  form->Show();
  co->SetFocus();
  // The key reaches the combo box through the focus. Nothing is selected yet, so Down goes from -1
  // to item 0.
  form->DispatchKeyDown(VK_DOWN, {});
  EXPECT_EQ(co->ItemIndex(), 0);
  // The user's choice fires both events, the click first. The table's combo box case binds the
  // same two and expects neither.
  EXPECT_EQ(rec->log, (std::vector<std::string>{"click co", "change co"}));
}

} // namespace
} // namespace kq
