/*
 * Text lists in two layers. TStrings builds name=value lookup, whole-text and delimited
 * conversion, copying and moving from a few primitives its descendants supply (Count, Get, Insert,
 * Delete, Clear), so a descendant overrides the rest only to do it faster or differently.
 * TStringList does so over a vector of text and object pairs, adding sorted order, duplicate rules
 * and object ownership. Its edits run between Changing and Changed, which stay silent inside
 * BeginUpdate and EndUpdate, so a bulk operation reports one change. While the list is sorted,
 * binary search relies on the order given by CompareStrings.
 */
#include "platform/vcl/StringList.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"

namespace kq {

namespace {

// The byte length of the character at text[i] in the ANSI code page.
size_t CharLength(std::string_view text, size_t i, unsigned codePage) {
  // A lead byte that ends the text counts as one byte, so callers that step by this length never
  // run past the end.
  return (i + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[i]))) ? 2 : 1;
}

// The cast keeps bytes from 0x80 up from counting as blanks where char is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// NUL is a blank that forces quoting in JoinDelimited, but it is not skipped between items.
bool IsSkippedBlank(char c) { return c != '\0' && IsBlank(c); }

AnsiString QuotedString(std::string_view s, char quote, unsigned codePage) {
  AnsiString out(1, quote);
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharLength(s, i, codePage);
    // Only a single-byte character can be the quote. The second byte of a double-byte character
    // may have the same value and must not be doubled.
    if (n == 1 && s[i] == quote) out += quote;
    out.append(s.substr(i, n));
    i += n;
  }
  out += quote;
  return out;
}

// The quoted text starting at text[pos] (a quote character), doubled
// quotes undone; pos moves past the closing quote (or to the end).
AnsiString ExtractQuoted(std::string_view text, size_t& pos, char quote, unsigned codePage) {
  // With "a""b",c and pos at 0, the result is a"b and pos ends at 6, on the comma. When the
  // closing quote is missing, the rest of the text is taken.
  AnsiString out;
  ++pos;
  while (pos < text.size()) {
    const size_t n = CharLength(text, pos, codePage);
    if (n == 1 && text[pos] == quote) {
      if (pos + 1 < text.size() && text[pos + 1] == quote) {
        out += quote;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    out.append(text.substr(pos, n));
    pos += n;
  }
  return out;
}

[[noreturn]] void SortedListError() { throw EStringListError("Operation not allowed on sorted string list"); }

} // namespace

KQ_IMPLEMENT_CLASS(TStrings)

TStrings::TStrings() = default;
TStrings::~TStrings() = default;

void TStrings::IndexError(int index) {
  throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

// The object is read before the line goes, so the new line keeps it. A descendant that can
// overwrite in place overrides this.
void TStrings::Put(int index, const AnsiString& s) {
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

// Lists that carry no objects read as null and drop what is written, so AddObject and InsertObject
// work on them too.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  // The index comes from Add, because a descendant may place the line elsewhere than at the end.
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  try {
    const AnsiString s = Get(index1);
    TObject* object = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, object);
  } catch (...) {
    // The update count has to be balanced on failure too, or the list would stay silent from then
    // on. The other bulk operations do the same.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    const AnsiString s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    // newIndex counts positions after the removal: moving 0 to 2 in a, b, c leaves b, c, and
    // inserting at 2 gives b, c, a.
    InsertObject(newIndex, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::AddStrings(TStrings* strings) {
  if (!strings) return;
  BeginUpdate();
  try {
    // The count is taken once, so a list added to itself is doubled instead of growing without
    // end.
    const int n = strings->Count();
    for (int i = 0; i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(TPersistent* Source) {
  if (auto* strings = dynamic_cast<TStrings*>(Source)) {
    // Clearing first would destroy the source when a list is assigned to itself.
    if (strings == this) return;
    BeginUpdate();
    try {
      Clear();
      AddStrings(strings);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  inherited::Assign(Source);
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return CompareText(a, b); }

int TStrings::IndexOf(std::string_view s) const {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const AnsiString line = Get(i);
    const size_t eq = line.find('=');
    // Lines without '=' have no name and are passed over, even when the name looked for is empty.
    if (eq != AnsiString::npos && CompareStrings(std::string_view(line).substr(0, eq), name) == 0) return i;
  }
  return -1;
}

AnsiString TStrings::Names(int index) const {
  const AnsiString line = Get(index);
  const size_t eq = line.find('=');
  return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
}

AnsiString TStrings::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  // Skips the name and the '=': for "Color=Red" and the name "color" the value starts at byte 6,
  // "Red".
  return index < 0 ? AnsiString() : Get(index).substr(name.size() + 1);
}

// An empty value removes the line. Otherwise the first line with that name is replaced, taking the
// spelling of the name passed in, or a new line is added.
void TStrings::SetValues(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (!value.empty()) {
    AnsiString line(name);
    line += '=';
    line.append(value);
    if (index < 0)
      Add(line);
    else
      Put(index, line);
  } else if (index >= 0) {
    Delete(index);
  }
}

AnsiString TStrings::ValueFromIndex(int index) const {
  const AnsiString line = Get(index);
  const size_t eq = line.find('=');
  // A line without '=' counts as all value, while Names gives it an empty name.
  return eq == AnsiString::npos ? line : line.substr(eq + 1);
}

void TStrings::SetValueFromIndex(int index, std::string_view value) {
  if (!value.empty()) {
    AnsiString line = Names(index);
    line += '=';
    line.append(value);
    Put(index, line);
  } else {
    Delete(index);
  }
}

AnsiString TStrings::Text() const {
  AnsiString out;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    out += Get(i);
    // The last line gets a line break too. SetText starts no line after a final break, so the text
    // reads back with the same count.
    out += "\r\n";
  }
  return out;
}

void TStrings::SetText(std::string_view text) {
  // The text ends at a NUL byte, as the platform reads it.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  BeginUpdate();
  try {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
      // CR, LF and CR LF each end one line: "a\r\n\r\nb" gives a, an empty line and b.
      const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
      Add(AnsiString(text.substr(pos, end - pos)));
      pos = end;
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::JoinDelimited(char delimiter, char quoteChar) const {
  const int n = Count();
  // A single empty line is written as two quote characters, since an empty result already stands
  // for an empty list.
  if (n == 1 && Get(0).empty()) return AnsiString(2, quoteChar);
  const unsigned codePage = GetACP();
  AnsiString out;
  for (int i = 0; i < n; ++i) {
    const AnsiString s = Get(i);
    bool quote = false;
    for (size_t p = 0; p < s.size() && !quote;) {
      const size_t len = CharLength(s, p, codePage);
      if (len == 1 && (IsBlank(s[p]) || s[p] == quoteChar || s[p] == delimiter)) quote = true;
      p += len;
    }
    if (i > 0) out += delimiter;
    out += quote ? QuotedString(s, quoteChar, codePage) : s;
  }
  return out;
}

// Blanks around items are dropped and an unquoted item ends at a blank as well as at the
// delimiter. With a comma and double quotes, the text a b, "c d", gives a, b, c d and an empty
// item.
void TStrings::SplitDelimited(std::string_view text, char delimiter, char quoteChar) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const unsigned codePage = GetACP();
  BeginUpdate();
  try {
    Clear();
    size_t p = 0;
    while (p < text.size() && IsSkippedBlank(text[p])) ++p;
    while (p < text.size()) {
      AnsiString item;
      if (text[p] == quoteChar) {
        item = ExtractQuoted(text, p, quoteChar, codePage);
      } else {
        const size_t start = p;
        while (p < text.size() && !IsBlank(text[p]) && text[p] != delimiter) p += CharLength(text, p, codePage);
        item = AnsiString(text.substr(start, p - start));
      }
      Add(item);
      while (p < text.size() && IsSkippedBlank(text[p])) ++p;
      if (p < text.size() && text[p] == delimiter) {
        // A delimiter at the very end has an empty item after it, which the loop would not reach.
        // This lets a list ending in an empty line survive the round trip.
        if (p + 1 == text.size()) Add(AnsiString());
        do {
          ++p;
        } while (p < text.size() && IsSkippedBlank(text[p]));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::DelimitedText() const { return JoinDelimited(delimiter_, quoteChar_); }
void TStrings::SetDelimitedText(std::string_view text) { SplitDelimited(text, delimiter_, quoteChar_); }
AnsiString TStrings::CommaText() const { return JoinDelimited(',', '"'); }
void TStrings::SetCommaText(std::string_view text) { SplitDelimited(text, ',', '"'); }

void TStrings::BeginUpdate() {
  // Called before the count rises, and in EndUpdate after it falls, so that a descendant sees a
  // count of zero and its change events get through. Nested calls only count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // A call without a matching BeginUpdate is ignored.
  if (updateCount_ == 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TStringList)

TStringList::TStringList() = default;

TStringList::~TStringList() {
  // The handlers go first, so none can be called on a list that is being destroyed. Each slot is
  // emptied before its object is freed.
  OnChange.Clear();
  OnChanging.Clear();
  for (auto& item : items_) FreeObject(std::exchange(item.object, nullptr));
}

void TStringList::FreeObject(TObject* object) const {
  if (ownsObjects_ && object) object->Free();
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  if (!caseSensitive_) return CompareText(a, b);
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const AnsiString& s) {
  // A new text could break the order, so sorted lists refuse it. The checks come before Changing,
  // so a refused call fires no event.
  if (sorted_) SortedListError();
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* object) {
  int index = Count();
  // Find leaves in index the place where the line belongs, whether or not it is there already. An
  // unsorted list skips the search and appends.
  if (sorted_ && Find(s, index)) {
    // The existing line is kept as it is, and the object passed in is not stored.
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* object) {
  if (sorted_) SortedListError();
  if (index < 0 || index > Count()) IndexError(index);
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* object = items_[static_cast<size_t>(index)].object;
  items_.erase(items_.begin() + index);
  // Freed only after the line is gone, so code run by the object's destructor no longer finds it
  // in the list.
  FreeObject(object);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  // The items are moved out first, so the list is already empty while the owned objects are being
  // freed.
  std::vector<Item> old = std::move(items_);
  items_.clear();
  for (auto& item : old) FreeObject(item.object);
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  if (sorted_) SortedListError();
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Changing();
  Item item = std::move(items_[static_cast<size_t>(curIndex)]);
  items_.erase(items_.begin() + curIndex);
  // The erase has shortened the list by one, so the last valid newIndex is now its end and the
  // insert appends.
  items_.insert(items_.begin() + newIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(std::string_view s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = -1;
  return Find(s, index) ? index : -1;
}

// Binary search, valid only while the items are in CompareStrings order. Returns whether s is
// there; index gets its position, or where it would have to be inserted.
bool TStringList::Find(std::string_view s, int& index) const {
  bool found = false;
  int low = 0, high = Count() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        // Setting low to mid, with high already below it, ends the loop at this match. When
        // duplicates are accepted the search goes on to the left and stops at the first equal
        // line: looking for b in a, b, b, c gives 1.
        if (duplicates_ != dupAccept) low = mid;
      }
    }
  }
  index = low;
  return found;
}

void TStringList::SortBy(const TStringListSortCompare& compare) {
  // Sorts indexes, not items, because compare reads the list by index and needs every item in
  // place until the sort is done. Equal lines keep their order.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
  items_ = std::move(sorted);
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A sorted list keeps its own order, so a custom one is refused silently.
  if (sorted_ || Count() < 2) return;
  Changing();
  SortBy(compare);
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList& list, int a, int b) {
    return list.CompareStrings(list.items_[static_cast<size_t>(a)].text, list.items_[static_cast<size_t>(b)].text);
  });
}

void TStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  // Must come before the flag is set, as CustomSort does nothing on a sorted list.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  if (sorted_) {
    // The comparison has changed, so the old order may no longer suit Find. The flag is dropped
    // for the moment because Sort skips sorted lists.
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

} // namespace kq
