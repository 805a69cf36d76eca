/*
 * Fills an in-memory data set from a two-dimensional variant array that a server object returns,
 * and keeps the rows in index order. Opening turns the array's top row into names, maps fields to
 * array columns, converts the cells into rows_ and sorts them. IndexColumns and CompareRows are
 * shared by sorting, by the re-placing of a posted row and by key lookup, so the three agree on
 * what order and equality mean. Anything that moves rows must also keep the cursor on the same
 * record.
 */
#include "platform/vcl/DBClient.h"

#include <algorithm>
#include <numeric>

#include "platform/com/Automation.h"
#include "platform/vcl/NameText.h"

namespace kq {

namespace {

[[noreturn]] void DatabaseError(const std::string& message) { throw EDatabaseError(message); }

bool Blank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

bool IsText(const Variant& v) { return v.Type() == varString || v.Type() == varOleStr; }

// The sample's type picks the field class. An unassigned sample, which is what a column of blanks
// gives, falls to the default and becomes a string field.
TClass FieldClassFor(const Variant& v) {
  switch (v.Type()) {
    case varSmallint:
    case varInteger:
    case varByte: return TIntegerField::StaticClass();
    case varInt64: return TLargeintField::StaticClass();
    case varSingle:
    case varDouble: return TFloatField::StaticClass();
    case varCurrency: return TCurrencyField::StaticClass();
    case varDate: return TDateTimeField::StaticClass();
    case varBoolean: return TBooleanField::StaticClass();
    default: return TStringField::StaticClass();
  }
}

} // namespace

// ---- TCustomRemoteServer -----------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomRemoteServer)

TCustomRemoteServer::TCustomRemoteServer(TComponent* AOwner) : TComponent(AOwner) {}
TCustomRemoteServer::~TCustomRemoteServer() = default;

// AppServer() goes through this virtual, so InternalOpen sees whatever an override returns.
// SetAppServer feeds only this base version.
Variant TCustomRemoteServer::GetServer() { return appServer_; }

// ---- TCustomClientDataSet ----------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TCustomClientDataSet)

TCustomClientDataSet::TCustomClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TCustomClientDataSet::~TCustomClientDataSet() = default;

void TCustomClientDataSet::SetProviderName(const AnsiString& v) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
  providerName_ = v;
}

void TCustomClientDataSet::SetRemoteServer(TCustomRemoteServer* v) {
  if (v == remoteServer_) return;
  // The old server's notification is withdrawn before the new one is registered. remoteServer_ is
  // not owned, and Notification clears it when the server goes away.
  if (remoteServer_) remoteServer_->RemoveFreeNotification(this);
  remoteServer_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomClientDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == remoteServer_) remoteServer_ = nullptr;
}

void TCustomClientDataSet::InternalOpen() {
  if (providerName_.empty() || !remoteServer_) DatabaseError("Missing data provider or data packet");
  const Variant server = remoteServer_->AppServer();
  if (!server.IsDispatch()) DatabaseError("Remote server is not connected");
  const Variant data = CallMethod(server, "GetProviderData", Variant(providerName_));
  if (!data.IsArray() || VarArrayDimCount(data) != 2) DatabaseError("Invalid data packet");
  // Bounds are read from the array, so it may start at 0 or 1. A packet with only the name row
  // opens with no records, and its dynamic fields are strings of size 1.
  const int r0 = VarArrayLowBound(data, 1);
  const int r1 = VarArrayHighBound(data, 1);
  const int c0 = VarArrayLowBound(data, 2);
  const int c1 = VarArrayHighBound(data, 2);
  std::vector<AnsiString> names;
  for (int c = c0; c <= c1; ++c) names.push_back(data.GetElement({r0, c}).AsAnsiString());

  // The column each field reads.
  std::vector<int> columnOf;
  if (!HasPersistentFields()) {
    for (int c = c0; c <= c1; ++c) {
      Variant sample;
      int longest = 0;
      for (int r = r0 + 1; r <= r1; ++r) {
        const Variant v = data.GetElement({r, c});
        if (Blank(v)) continue;
        // The first value that isn't blank decides the field's type for the whole column. Blank,
        // 7, 2.5 gives an integer field because of the 7, and ConvertValue handles the later
        // values.
        if (sample.IsEmpty()) sample = v;
        if (IsText(v)) longest = std::max(longest, static_cast<int>(v.AsAnsiString().size()));
      }
      TField* f = CreateDynamicField(FieldClassFor(sample), names[static_cast<size_t>(c - c0)]);
      // The size is the longest text found, but at least 1 for a column without text.
      if (dynamic_cast<TStringField*>(f)) f->SetSize(std::max(longest, 1));
      columnOf.push_back(c);
    }
  } else {
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields().Fields(i);
      int found = -1;
      // The loop has no early exit, so with duplicate column names the last one wins. With c0 = 1,
      // a match at k = 2 reads array column 3.
      for (size_t k = 0; k < names.size(); ++k)
        if (vcl_detail::SameName(names[k], f->FieldName())) found = c0 + static_cast<int>(k);
      if (found < 0) DatabaseError("Field '" + f->FieldName() + "' not found");
      columnOf.push_back(found);
    }
  }
  for (int r = r0 + 1; r <= r1; ++r) {
    // Cells are stored by field index, not by array column. IndexColumns and CompareRows depend on
    // that layout.
    Row row(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i)
      row[static_cast<size_t>(i)] = ConvertValue(Fields().Fields(i), data.GetElement({r, columnOf[static_cast<size_t>(i)]}));
    rows_.push_back(std::move(row));
  }
  SortRows();
}

std::vector<int> TCustomClientDataSet::IndexColumns() const {
  std::vector<int> out;
  size_t start = 0;
  const std::string_view names = indexFieldNames_;
  // A name list of "A;B" has length 3: start goes 0, 2, then 4, which ends the loop. Empty parts,
  // as after a trailing semicolon, are skipped.
  while (start <= names.size()) {
    size_t semi = names.find(';', start);
    if (semi == std::string_view::npos) semi = names.size();
    const std::string_view part = vcl_detail::TrimView(names.substr(start, semi - start));
    if (!part.empty()) out.push_back(FieldByName(part)->Index());
    start = semi + 1;
  }
  return out;
}

int TCustomClientDataSet::CompareRows(const Row& a, const Row& b, const std::vector<int>& columns) const {
  for (int c : columns) {
    const Variant& x = a[static_cast<size_t>(c)];
    const Variant& y = b[static_cast<size_t>(c)];
    const bool bx = Blank(x);
    const bool by = Blank(y);
    // A blank sorts before any value. Two blanks count as equal, and the next column decides.
    if (bx || by) {
      if (bx != by) return bx ? -1 : 1;
      continue;
    }
    // One text operand is enough to compare both as text, so "10" comes before "9" here, while the
    // numbers 9 and 10 compare by value below.
    if (IsText(x) || IsText(y)) {
      const int r = x.AsAnsiString().compare(y.AsAnsiString());
      if (r != 0) return r < 0 ? -1 : 1;
      continue;
    }
    const double dx = x.AsDouble();
    const double dy = y.AsDouble();
    if (dx != dy) return dx < dy ? -1 : 1;
  }
  return 0;
}

void TCustomClientDataSet::SortRows() {
  // Loaded rows alone are enough to go on, so the call from InternalOpen doesn't depend on what
  // Active() reports during opening. A closed, empty set never has its index names looked up.
  if (!Active() && rows_.empty()) return;
  const std::vector<int> columns = IndexColumns();
  if (columns.empty() || rows_.size() < 2) return;
  std::vector<size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Positions are sorted instead of rows so that the cursor can be followed. Stability keeps
  // records with equal keys in their earlier order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareRows(rows_[a], rows_[b], columns) < 0; });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  int cursor = cursor_;
  for (size_t i = 0; i < order.size(); ++i) {
    // The test reads cursor_, which stays unchanged during the loop. With order {2, 0, 1} and
    // cursor_ 0, the record is found at i = 1 and the cursor becomes 1.
    if (static_cast<int>(order[i]) == cursor_) cursor = static_cast<int>(i);
    sorted.push_back(std::move(rows_[order[i]]));
  }
  rows_.swap(sorted);
  cursor_ = cursor;
}

void TCustomClientDataSet::SetIndexFieldNames(const AnsiString& v) {
  if (indexFieldNames_ == v) return;
  indexFieldNames_ = v;
  if (Active()) {
    // Runs before the sort, so rows are not reordered in the middle of an edit. On a closed set
    // the names are only stored, and the next opening sorts by them.
    CheckBrowseMode();
    SortRows();
    DataEvent(deDataSetChange);
  }
}

int TCustomClientDataSet::RecordPosted(int Index) {
  const std::vector<int> columns = IndexColumns();
  if (columns.empty()) return Index;
  // The posted row is taken out before the scan so it isn't compared with itself. It goes in after
  // rows with an equal key: if the first of keys 1, 3, 3, 5 is changed to 3, the scan over 3, 3, 5
  // stops at 2, and 2 is returned as its new index.
  Row posted = std::move(rows_[static_cast<size_t>(Index)]);
  rows_.erase(rows_.begin() + Index);
  size_t at = 0;
  while (at < rows_.size() && CompareRows(rows_[at], posted, columns) <= 0) ++at;
  rows_.insert(rows_.begin() + static_cast<long>(at), std::move(posted));
  return static_cast<int>(at);
}

bool TCustomClientDataSet::FindKey(const std::vector<Variant>& KeyValues) {
  const std::vector<int> columns = IndexColumns();
  if (columns.empty()) DatabaseError("No index currently active");
  CheckBrowseMode();
  // Fewer values than index fields match on the leading fields, and surplus values are ignored.
  // With no values at all, the first record matches.
  const size_t n = std::min(KeyValues.size(), columns.size());
  // The key is a full-width row because CompareRows indexes by field. Only the columns listed in
  // used are filled and compared, after the same conversion as loaded cells.
  Row key(static_cast<size_t>(FieldCount()));
  std::vector<int> used(columns.begin(), columns.begin() + static_cast<long>(n));
  for (size_t k = 0; k < n; ++k)
    key[static_cast<size_t>(columns[k])] = ConvertValue(Fields().Fields(columns[k]), KeyValues[k]);
  for (int r = 0; r < RecordCount(); ++r) {
    if (CompareRows(rows_[static_cast<size_t>(r)], key, used) == 0) {
      MoveCursorTo(r);
      return true;
    }
  }
  return false;
}

KQ_IMPLEMENT_CLASS(TClientDataSet, [](TClassBuilder<TClientDataSet>& c) {
  c.Property("Active", &TDataSet::Active, &TDataSet::SetActive);
  c.Property("IndexFieldNames", &TCustomClientDataSet::IndexFieldNames, &TCustomClientDataSet::SetIndexFieldNames);
  c.Property("ProviderName", &TCustomClientDataSet::ProviderName, &TCustomClientDataSet::SetProviderName);
  c.Property("RemoteServer", &TCustomClientDataSet::RemoteServer, &TCustomClientDataSet::SetRemoteServer);
})
TClientDataSet::~TClientDataSet() = default;

} // namespace kq
