#include "runtime/codepage/FormClassSteps.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/TypInfo.h"
#include "runtime/props/LibRTTI.h"

namespace kqr::form_steps {

namespace {

bool DescendsFrom(const kq::TObject* object, std::string_view className) {
  for (kq::TClass c = object->ClassType(); c; c = c->Parent)
    if (kq::SameText(c->Name, className)) return true;
  return false;
}

// The first list view among the control's children, depth first.
kq::TListView* FindListView(const kq::TWinControl* control) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    kq::TControl* child = control->Controls(i);
    if (auto* listView = dynamic_cast<kq::TListView*>(child)) return listView;
    if (auto* win = dynamic_cast<kq::TWinControl*>(child))
      if (kq::TListView* found = FindListView(win)) return found;
  }
  return nullptr;
}

kq::TStrings* ListProp(const kq::TComponent* component, std::string_view name) {
  const kq::TPropInfo* p = kq::GetPropInfo(component, name);
  return p && p->Kind() == kq::tkClass ? dynamic_cast<kq::TStrings*>(kq::GetObjectProp(component, p)) : nullptr;
}

} // namespace

bool ListViewStep(const StepContext& step, kq::TComponent* component) {
  auto* listView = dynamic_cast<kq::TListView*>(component);
  if (!listView || !step.converts) return false;
  step.converter.ConvertListViewTexts(listView);
  return true;
}

bool TabSetStep(const StepContext&, kq::TComponent*) { return false; }

bool SelectPanelStep(const StepContext& step, kq::TComponent* component) {
  if (!step.converts || !DescendsFrom(component, "TSelectPanel")) return false;
  const TCodeConverter& conv = step.converter;
  if (kq::TStrings* hints = ListProp(component, "ChildHints"))
    for (int i = 0; i < hints->Count(); ++i) hints->Put(i, conv.ConvertUIText(hints->Get(i)));
  for (const char* words : {"BeginWords", "FinalWords"}) {
    kq::TStrings* list = ListProp(component, words);
    if (!list) continue;
    kq::TOwned<kq::TStringList> converted(kq::Create<kq::TStringList>());
    for (int i = 0; i < list->Count(); ++i) converted->Add(conv.ConvertUIText(list->Get(i)));
    if (const kq::TPropInfo* p = kq::GetPropInfo(component, words); p && p->IsWritable())
      kq::SetObjectProp(component, p, converted.get());
  }
  if (HasProperty(component, "HintWord"))
    SetStrPropByName(component, "HintWord", conv.ConvertUIText(GetStrPropByName(component, "HintWord")));
  if (auto* panel = dynamic_cast<kq::TWinControl*>(component))
    if (kq::TListView* listView = FindListView(panel)) conv.ConvertListViewTexts(listView);
  return true;
}

bool DBNavigatorStep(const StepContext&, kq::TComponent*) { return false; }

bool TreeViewStep(const StepContext& step, kq::TComponent* component) {
  auto* treeView = dynamic_cast<kq::TTreeView*>(component);
  if (!treeView || !step.withData || !step.converts) return false;
  kq::TTreeNodes* nodes = treeView->Items();
  for (int i = 0; i < nodes->Count(); ++i) {
    kq::TTreeNode* node = nodes->Item(i);
    node->SetText(step.converter.ConvertUIText(node->Text()));
  }
  return true;
}

bool AlignGridStep(const StepContext&, kq::TComponent*) { return false; }

bool StringGridStep(const StepContext&, kq::TComponent*) { return false; }

} // namespace kqr::form_steps

namespace kqr {

void TCodeConverter::ConvertListViewTexts(kq::TListView* ListView) const {
  if (!ListView) return;
  kq::TListColumns* columns = ListView->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    kq::TListColumn* column = columns->Items(i);
    column->SetCaption(ConvertUIText(column->Caption()));
  }
  kq::TListItems* items = ListView->Items();
  for (int k = 0; k < items->Count(); ++k) {
    kq::TListItem* item = items->Item(k);
    for (int i = 0; i < columns->Count(); ++i) {
      if (i == 0) {
        item->SetCaption(ConvertUIText(item->Caption()));
      } else if (i - 1 < item->SubItems()->Count()) {
        kq::TStrings* sub = item->SubItems();
        sub->Put(i - 1, ConvertUIText(sub->Get(i - 1)));
      }
    }
  }
}

} // namespace kqr
