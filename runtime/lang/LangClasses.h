#pragma once
// The reader's steps for the classes a property path treats specially:
// collections, list views and their items, tree views and their nodes,
// and the data-aware combo boxes.
#include <string_view>

#include "platform/base/Strings.h"
#include "platform/vcl/Classes.h"

namespace kqr::lang_detail {

// A middle segment "Items_N" or "Columns_N" on a container: true when obj
// is one (a collection, a list view, a list-item list or a tree view), and
// then obj is the item N when there is one, else it stays the container.
// False for any other object.
bool StepIntoIndexed(kq::TObject*& obj, std::string_view name, long long index);
// The caption of a list item or the text of a tree node: true when obj is
// one of them and name is the property that holds its text (then set).
bool SetItemText(kq::TObject* obj, std::string_view name, const kq::AnsiString& value);

bool IsWwDBCustomComboBox(const kq::TComponent* component);
int WwComboItemIndex(const kq::TComponent* component);
void SetWwComboItemIndex(kq::TComponent* component, int index);

} // namespace kqr::lang_detail
