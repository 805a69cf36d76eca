/*
 * Adds rows to a report list and keeps the list regular around them. AddRow first makes enough
 * columns, then fills the row, evens out the sub-item counts, lets an owning TSelectPanel drop
 * duplicates and at last sizes the columns, so the widths are measured on the rows that stayed.
 */
#include "controls/ZelListView.h"

#include <algorithm>

#include "controls/SelectPnl.h"

namespace kqr {

using namespace kq;

KQ_IMPLEMENT_CLASS(TZelListView)

TZelListView::TZelListView(TComponent* AOwner) : TListView(AOwner) {}

TZelListView::~TZelListView() = default;

bool TZelListView::AddRow(const std::vector<AnsiString>& Values) {
  if (Values.empty()) return false;
  try {
    while (Columns()->Count() < static_cast<int>(Values.size())) {
      TListColumn* c = Columns()->Add();
      // The count already includes the new column, so the first one is "Data1".
      c->SetCaption("Data" + IntToStr(Columns()->Count()));
    }
    // The caption goes in first: a sorted list places the row by it before
    // the sub-items exist.
    TListItem* row = Items()->Add();
    row->SetCaption(Values[0]);
    for (size_t i = 1; i < Values.size(); ++i) row->SubItems()->Add(Values[i]);
    PadSubItems();
    if (auto* panel = dynamic_cast<TSelectPanel*>(Owner())) panel->RemoveDuplicateRows();
    if (columnsAutoSize_) AutoSizeColumns();
  } catch (...) {
    return false;
  }
  return true;
}

void TZelListView::PadSubItems() {
  // Takes the longest row in the list, not the new one, since either the new row or the old ones
  // may be short.
  int most = 0;
  for (int i = 0; i < Items()->Count(); ++i) most = std::max(most, Items()->Item(i)->SubItems()->Count());
  for (int i = 0; i < Items()->Count(); ++i) {
    TStrings* sub = Items()->Item(i)->SubItems();
    while (sub->Count() < most) sub->Add("");
  }
}

void TZelListView::ClearRows() { Items()->Clear(); }

void TZelListView::AutoSizeColumns() {
  const int w = TextMetrics().TextExtent(*Font(), "W").cx;
  for (int k = 0; k < Columns()->Count(); ++k) {
    TListColumn* column = Columns()->Items(k);
    // The heading counts too: "Data1" over texts of up to three bytes still gives five times the
    // width of "W".
    size_t longest = column->Caption().size();
    for (int i = 0; i < Items()->Count(); ++i) {
      TListItem* row = Items()->Item(i);
      if (k == 0)
        longest = std::max(longest, row->Caption().size());
      else if (k - 1 < row->SubItems()->Count())
        longest = std::max(longest, row->SubItems()->Get(k - 1).size());
    }
    column->SetWidth(w * static_cast<int>(longest));
  }
}

} // namespace kqr
