#pragma once
// The client data set: an in-memory data set filled from a provider of the
// application server, with an index that orders its records.
//
// Opening calls the server object's GetProviderData(ProviderName) and takes
// the answer, a 2-D array whose row 0 holds the field names and whose
// other rows are the records. Without persistent fields the set makes one
// field per column from the values it finds (texts, integers, floats,
// dates, Booleans); persistent fields take the columns of their names.
// Changes stay in the set (nothing goes back to the server).
#include <initializer_list>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Variant.h"
#include "platform/vcl/DB.h"

namespace kq {

// What a client data set reaches its server through. The socket
// connection of the application framework derives from it; the base keeps
// an object handed to it (a server created in-process).
class KQ_API TCustomRemoteServer : public TComponent {
  KQ_CLASS(TCustomRemoteServer, TComponent)
public:
  explicit TCustomRemoteServer(TComponent* AOwner);
  ~TCustomRemoteServer() override;
  // The automation object providers are asked on (Unassigned for none).
  virtual Variant GetServer();
  Variant AppServer() { return GetServer(); }
  void SetAppServer(const Variant& v) { appServer_ = v; }

private:
  Variant appServer_;
};

class KQ_API TCustomClientDataSet : public TDataSet {
  KQ_CLASS(TCustomClientDataSet, TDataSet)
public:
  explicit TCustomClientDataSet(TComponent* AOwner);
  ~TCustomClientDataSet() override;

  const AnsiString& ProviderName() const { return providerName_; }
  void SetProviderName(const AnsiString& v);
  TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
  void SetRemoteServer(TCustomRemoteServer* v);
  // "A;B;C": the records are kept ordered by these fields (texts by their
  // bytes, numbers and dates by value, Null first); FindKey looks them up.
  const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const AnsiString& v);

  // The first record whose leading index fields equal the values; the
  // cursor moves there. False (cursor unchanged) when none does. Raises
  // EDatabaseError without an index.
  bool FindKey(const std::vector<Variant>& KeyValues);
  bool FindKey(std::initializer_list<Variant> KeyValues) { return FindKey(std::vector<Variant>(KeyValues)); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void InternalOpen() override;
  int RecordPosted(int Index) override;

private:
  std::vector<int> IndexColumns() const;
  int CompareRows(const Row& a, const Row& b, const std::vector<int>& columns) const;
  void SortRows();
  AnsiString providerName_;
  TCustomRemoteServer* remoteServer_ = nullptr;
  AnsiString indexFieldNames_;
};

class KQ_API TClientDataSet : public TCustomClientDataSet {
  KQ_CLASS(TClientDataSet, TCustomClientDataSet)
public:
  using TCustomClientDataSet::TCustomClientDataSet;
  ~TClientDataSet() override;
};

} // namespace kq
