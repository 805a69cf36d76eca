#pragma once
// TCollection and TCollectionItem: an owned, ordered list of persistent
// items of one class (list-view columns, status-bar panels). The language
// reader addresses an item by its position ("Columns.Items_2").
#include <functional>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Classes.h"

namespace kq {

class TCollection;

class KQ_API TCollectionItem : public TPersistent {
  KQ_CLASS(TCollectionItem, TPersistent)
public:
  // Added to the collection (when given) at its end.
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item to another collection (nullptr: none).
  void SetCollection(TCollection* Value);
  int Index() const;
  // Moves the item within its collection.
  void SetIndex(int Value);
  // A number unique within the collection, never reused.
  int ID() const { return id_; }
  virtual AnsiString DisplayName() const;
  AnsiString GetNamePath() const override;

protected:
  TPersistent* GetOwner() const override;
  // Tells the collection the item changed (AllItems: more than the item).
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class KQ_API TCollection : public TPersistent {
  KQ_CLASS(TCollection, TPersistent)
public:
  using ItemFactory = std::function<TCollectionItem*(TCollection*)>;
  // factory makes one item of the collection's item class.
  explicit TCollection(ItemFactory factory, TPersistent* Owner = nullptr);
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError outside 0..Count-1.
  TCollectionItem* Items(int Index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(int ID) const;
  // Changes wait for the outermost EndUpdate, which tells Update(nullptr).
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  TPersistent* Owner() const { return owner_; }

  // Items of the same count and values (each item assigns its own).
  void Assign(TPersistent* Source) override;
  AnsiString GetNamePath() const override;

protected:
  TPersistent* GetOwner() const override { return owner_; }
  // After an item changed (nullptr: the whole collection).
  virtual void Update(TCollectionItem* Item);
  // After an item joined (Added true) or before it leaves (false).
  virtual void Notify(TCollectionItem* Item, bool Added);
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  ItemFactory factory_;
  TPersistent* owner_ = nullptr;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
};

} // namespace kq
