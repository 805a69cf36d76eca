/*
 * Rewrites the visible texts of one component in place, through the converter in StepContext. Each
 * step follows one pattern: test the component's class, test the context flags, convert, then
 * answer true; false means nothing was touched and the caller may try another step. The tree and
 * grid steps also need withData. ListViewStep and SelectPanelStep share
 * TCodeConverter::ConvertListViewTexts, which is defined at the end.
 */
#include "runtime/codepage/FormClassSteps.h"

#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TypInfo.h"
#include "runtime/props/LibRTTI.h"

namespace kqr::form_steps {

namespace {

// Climbs from the object's own class through its Parent links, so a class derived from className
// matches as well. Comparing names spares this unit a compile-time dependency on the class.
bool DescendsFrom(const kq::TObject* object, std::string_view className) {
  for (kq::TClass c = object->ClassType(); c; c = c->Parent)
    if (kq::SameText(c->Name, className)) return true;
  return false;
}

// The first list view among the control's children, depth first.
kq::TListView* FindListView(const kq::TWinControl* control) {
  // The control passed in is not tested itself. A child that holds no list view yields null from
  // the recursion, and the search goes on with the next sibling.
  for (int i = 0; i < control->ControlCount(); ++i) {
    kq::TControl* child = control->Controls(i);
    if (auto* listView = dynamic_cast<kq::TListView*>(child)) return listView;
    if (auto* win = dynamic_cast<kq::TWinControl*>(child))
      if (kq::TListView* found = FindListView(win)) return found;
  }
  return nullptr;
}

kq::TStrings* ListProp(const kq::TComponent* component, std::string_view name) {
  // Null covers three cases: no such property, a property that is not of class kind, or an object
  // that is not a TStrings. The kind is checked before the value is read as an object; callers
  // skip the list on null.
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

bool TabSetStep(const StepContext& step, kq::TComponent* component) {
  auto* tabSet = dynamic_cast<kq::TTabSet*>(component);
  if (!tabSet || !step.converts) return false;
  // The selected tab is noted first because replacing the whole text rebuilds the tab list and can
  // move the selection. It is put back only if it changed and still exists: index 2 is restored
  // with 3 tabs, since 2 < 3, but not with 2.
  const int index = tabSet->TabIndex();
  kq::TStrings* tabs = tabSet->Tabs();
  tabs->SetText(step.converter.ConvertUIText(tabs->Text()));
  if (tabSet->TabIndex() != index && index < tabs->Count()) tabSet->SetTabIndex(index);
  return true;
}

bool SelectPanelStep(const StepContext& step, kq::TComponent* component) {
  if (!step.converts || !DescendsFrom(component, "TSelectPanel")) return false;
  const TCodeConverter& conv = step.converter;
  if (kq::TStrings* hints = ListProp(component, "ChildHints"))
    for (int i = 0; i < hints->Count(); ++i) hints->Put(i, conv.ConvertUIText(hints->Get(i)));
  for (const char* words : {"BeginWords", "FinalWords"}) {
    // These words are collected in a separate list and handed over through the property's setter,
    // instead of being edited in place. If the property is read-only, the converted list is
    // dropped and the old words stay.
    kq::TStrings* list = ListProp(component, words);
    if (!list) continue;
    kq::TOwned<kq::TStringList> converted(kq::Create<kq::TStringList>());
    for (int i = 0; i < list->Count(); ++i) converted->Add(conv.ConvertUIText(list->Get(i)));
    if (const kq::TPropInfo* p = kq::GetPropInfo(component, words); p && p->IsWritable())
      kq::SetObjectProp(component, p, converted.get());
  }
  // The property is optional, so its presence is tested before the access by name.
  if (HasProperty(component, "HintWord"))
    SetStrPropByName(component, "HintWord", conv.ConvertUIText(GetStrPropByName(component, "HintWord")));
  if (auto* panel = dynamic_cast<kq::TWinControl*>(component))
    if (kq::TListView* listView = FindListView(panel)) conv.ConvertListViewTexts(listView);
  // The answer depends on the class and the converts flag alone; a panel with none of these lists
  // still counts as handled.
  return true;
}

bool DBNavigatorStep(const StepContext& step, kq::TComponent* component) {
  auto* navigator = dynamic_cast<kq::TDBNavigator*>(component);
  if (!navigator || !step.converts) return false;
  kq::TStrings* hints = navigator->Hints();
  // Put replaces each hint at its own index, so the number and order of the hints stay as they
  // were.
  for (int i = 0; i < hints->Count(); ++i) hints->Put(i, step.converter.ConvertUIText(hints->Get(i)));
  return true;
}

bool TreeViewStep(const StepContext& step, kq::TComponent* component) {
  auto* treeView = dynamic_cast<kq::TTreeView*>(component);
  // Node texts count as data: without withData the tree is left alone and the step reports that it
  // did not apply.
  if (!treeView || !step.withData || !step.converts) return false;
  kq::TTreeNodes* nodes = treeView->Items();
  // Items is the flat list of the nodes at all levels, so child nodes are reached without
  // recursion.
  for (int i = 0; i < nodes->Count(); ++i) {
    kq::TTreeNode* node = nodes->Item(i);
    node->SetText(step.converter.ConvertUIText(node->Text()));
  }
  return true;
}

namespace {

// An editor's pick list, as one text.
void ConvertEditorList(const TCodeConverter& conv, const kq::TCellEditor* editor) {
  // The grid step passes its lookup results straight in, so a cell, column or row without an
  // editor, or an editor without a list, ends here.
  if (!editor || !editor->Items()) return;
  kq::TStrings* items = editor->Items();
  items->SetText(conv.ConvertUIText(items->Text()));
}

} // namespace

bool AlignGridStep(const StepContext& step, kq::TComponent* component) {
  auto* grid = dynamic_cast<kq::TStringAlignGrid*>(component);
  if (!grid || !step.withData || !step.converts) return false;
  const TCodeConverter& conv = step.converter;
  // Read once, as the same mode applies to the fonts of all cells, columns and rows below.
  const std::uint8_t mode = conv.UIConvertMode();
  for (int c = 0; c < grid->ColCount(); ++c) {
    for (int r = 0; r < grid->RowCount(); ++r) {
      grid->SetCells(c, r, conv.ConvertUIText(grid->Cells(c, r)));
      // A cell without a hint of its own shows the grid's, which the hint
      // step has converted already: it is stored as it is, not converted
      // a second time.
      grid->SetCellHint(c, r, grid->HasCellHint(c, r) ? conv.ConvertUIText(grid->CellHint(c, r)) : grid->CellHint(c, r));
      conv.SetFontCharset(mode, grid->CellFont(c, r));
      ConvertEditorList(conv, grid->FindCellEditor(c, r));
    }
    // Column fonts and the column editor are handled once per column, after its cells.
    conv.SetFontCharset(mode, grid->ColFont(c));
    conv.SetFontCharset(mode, grid->FixedColFont(c));
    ConvertEditorList(conv, grid->FindColEditor(c));
  }
  // Rows get a loop of their own so that each row editor's list is converted once. In a grid of 3
  // columns and 4 rows, doing this inside the cell loops would convert each row's list 3 times,
  // feeding converted text back to the converter.
  for (int r = 0; r < grid->RowCount(); ++r) {
    conv.SetFontCharset(mode, grid->RowFont(r));
    conv.SetFontCharset(mode, grid->FixedRowFont(r));
    ConvertEditorList(conv, grid->FindRowEditor(r));
  }
  return true;
}

bool StringGridStep(const StepContext& step, kq::TComponent* component) {
  auto* grid = dynamic_cast<kq::TStringGrid*>(component);
  if (!grid || !step.withData || !step.converts) return false;
  // Both loops start at 0, so the fixed heading rows and columns are converted along with the data
  // cells.
  for (int c = 0; c < grid->ColCount(); ++c)
    for (int r = 0; r < grid->RowCount(); ++r) grid->SetCells(c, r, step.converter.ConvertUIText(grid->Cells(c, r)));
  return true;
}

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
      // Column 0 shows the item's caption and column i shows sub-item i - 1. An item may have
      // fewer sub-items than there are columns: with 3 columns and 1 sub-item, i = 1 converts
      // sub-item 0, while i = 2 fails the test 1 < 1 and is skipped.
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
