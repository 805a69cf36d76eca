/*
 * Finds and changes items inside collections, list views and tree views, and the chosen entry of
 * data-aware combo boxes, by testing the runtime class of the object it gets.
 * TComponentRead::ApplyAttribute walks the middle segments of a path with StepIntoIndexed and
 * tries SetItemText on the last. The combo functions let a reader save the chosen index before
 * loading and restore it afterwards.
 */
#include "runtime/lang/LangClasses.h"

#include "platform/vcl/Collection.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/wwControls.h"

namespace kqr::lang_detail {

bool StepIntoIndexed(kq::TObject*& obj, std::string_view name, long long index) {
  const bool columns = kq::SameText(name, "Columns");
  if (auto* collection = dynamic_cast<kq::TCollection*>(obj)) {
    // The index is compared before it is narrowed to int, so an oversized one leaves obj on the
    // container; the caller must rule out negative ones.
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
    // False here sends the caller on to TrySetPropPath.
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

bool IsWwDBCustomComboBox(const kq::TComponent* component) {
  return dynamic_cast<const kq::TwwDBCustomComboBox*>(component) != nullptr;
}

int WwComboItemIndex(const kq::TComponent* component) {
  const auto* combo = dynamic_cast<const kq::TwwDBCustomComboBox*>(component);
  return combo ? combo->ItemIndex() : -1;
}

void SetWwComboItemIndex(kq::TComponent* component, int index) {
  if (auto* combo = dynamic_cast<kq::TwwDBCustomComboBox*>(component)) combo->SetItemIndex(index);
}

} // namespace kqr::lang_detail
