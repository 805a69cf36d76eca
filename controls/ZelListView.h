#pragma once
// TZelListView: the list part of the selection panel, a report-style list
// that grows its columns to the rows added to it.
#include <vector>

#include "platform/vcl/ComCtrls.h"

namespace kqr {

class TZelListView : public kq::TListView {
  KQ_CLASS(TZelListView, kq::TListView)
public:
  explicit TZelListView(kq::TComponent* AOwner);
  ~TZelListView() override;

  // The columns are sized to their contents after every added row.
  bool ColumnsAutoSize() const { return columnsAutoSize_; }
  void SetColumnsAutoSize(bool v) { columnsAutoSize_ = v; }

  // One row: the caption first, then the sub-items. Missing columns are
  // added ("Data1", "Data2", ...), shorter rows are padded with empty
  // sub-items, duplicates go as the owning panel says. False for an empty
  // row or when anything fails (a half-added row may stay).
  bool AddRow(const std::vector<kq::AnsiString>& Values);
  // Removes every row; no event of the panel fires.
  void ClearRows();
  // Each column as wide as "W" times the longest text in it (bytes).
  void AutoSizeColumns();

private:
  void PadSubItems();
  bool columnsAutoSize_ = true;
};

} // namespace kqr
