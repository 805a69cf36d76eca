#include "runtime/lang/LangClasses.h"

#include "platform/vcl/Collection.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/TypInfo.h"

namespace kqr::lang_detail {

bool StepIntoIndexed(kq::TObject*& obj, std::string_view name, long long index) {
  const bool columns = kq::SameText(name, "Columns");
  if (auto* collection = dynamic_cast<kq::TCollection*>(obj)) {
    if (index < collection->Count()) obj = collection->Items(static_cast<int>(index));
    return true;
  }
  if (auto* listView = dynamic_cast<kq::TListView*>(obj)) {
    if (columns) {
      if (index < listView->Columns()->Count()) obj = listView->Columns()->Items(static_cast<int>(index));
    } else if (index < listView->Items()->Count()) {
      obj = listView->Items()->Item(static_cast<int>(index));
    }
    return true;
  }
  if (dynamic_cast<kq::TListItems*>(obj)) return true;
  if (auto* treeView = dynamic_cast<kq::TTreeView*>(obj)) {
    if (!columns && index < treeView->Items()->Count()) obj = treeView->Items()->Item(static_cast<int>(index));
    return true;
  }
  return false;
}

bool SetItemText(kq::TObject* obj, std::string_view name, const kq::AnsiString& value) {
  if (auto* item = dynamic_cast<kq::TListItem*>(obj)) {
    if (!kq::SameText(name, "Caption")) return false;
    item->SetCaption(value);
    return true;
  }
  if (auto* node = dynamic_cast<kq::TTreeNode*>(obj)) {
    if (!kq::SameText(name, "Text")) return false;
    node->SetText(value);
    return true;
  }
  return false;
}

namespace {

bool DescendsFrom(const kq::TObject* object, std::string_view className) {
  for (kq::TClass c = object ? object->ClassType() : nullptr; c; c = c->Parent)
    if (kq::SameText(c->Name, className)) return true;
  return false;
}

} // namespace

bool IsWwDBCustomComboBox(const kq::TComponent* component) { return DescendsFrom(component, "TwwDBCustomComboBox"); }

int WwComboItemIndex(const kq::TComponent* component) {
  const kq::TPropInfo* p = kq::GetPropInfo(component, "ItemIndex");
  return p ? static_cast<int>(kq::GetOrdProp(component, p)) : -1;
}

void SetWwComboItemIndex(kq::TComponent* component, int index) {
  if (const kq::TPropInfo* p = kq::GetPropInfo(component, "ItemIndex")) kq::SetOrdProp(component, p, index);
}

} // namespace kqr::lang_detail
