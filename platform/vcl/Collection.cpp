/*
 * Keeps an ordered list of items that the collection owns, with membership recorded on both sides:
 * the list here and a back pointer in the item. Joining and leaving go through SetCollection,
 * which calls InsertItem or RemoveItem to update both together. Changes are reported through
 * Update, held back while updateCount_ is above zero.
 */
#include "platform/vcl/Collection.h"

#include <algorithm>

namespace kq {

KQ_IMPLEMENT_CLASS(TCollectionItem)

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

// Leaving the collection here is what shrinks items_, so the loops that free items_.back() until
// the list is empty depend on it.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& v = collection_->items_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || Value == cur) return;
  auto& v = collection_->items_;
  if (Value < 0) Value = 0;
  // Value is the final position, counted after the item is taken out. With A B C D, moving A to 2
  // gives B C D, then B C A D; a Value of 9 becomes 3.
  if (Value >= static_cast<int>(v.size())) Value = static_cast<int>(v.size()) - 1;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed(true);
}

AnsiString TCollectionItem::DisplayName() const { return ClassName(); }

AnsiString TCollectionItem::GetNamePath() const {
  if (!collection_) return ClassName();
  return collection_->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool AllItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(AllItems ? nullptr : this);
}

KQ_IMPLEMENT_CLASS(TCollection)

TCollection::TCollection(ItemFactory factory, TPersistent* Owner) : factory_(std::move(factory)), owner_(Owner) {}

TCollection::~TCollection() {
  // Never lowered again, so freeing the items triggers no Update on a collection being destroyed.
  ++updateCount_;
  while (!items_.empty()) {
    TCollectionItem* item = items_.back();
    item->Free();
  }
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return items_[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = factory_(this);
  // The factory's item may already have joined through its constructor; joining twice would list
  // it twice.
  if (item->collection_ != this) item->SetCollection(this);
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { Items(Index)->Free(); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) items_.back()->Free();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* i : items_)
    if (i->id_ == ID) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  // Blocks nest, and only the outermost end reports. In Assign, Clear's own EndUpdate takes the
  // count from 2 to 1 and stays silent. A surplus call at zero does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* i : src->items_) Add()->Assign(i);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TCollection::GetNamePath() const {
  if (owner_) return owner_->GetNamePath();
  return ClassName();
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, bool) {}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  Item->collection_ = this;
  // Moving an item keeps its ID; joining again gives it a new one.
  Item->id_ = nextId_++;
  Notify(Item, true);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Notify comes before the erase, so the item's Index is still valid there.
  Notify(Item, false);
  std::erase(items_, Item);
  Item->collection_ = nullptr;
  Changed();
}

} // namespace kq
