#pragma once
// MidasConn: the connection components the options form's description
// holds. TSocketConnection reaches the application server over the socket
// stand-in (kq::appclient::SocketConnection) or keeps a server object
// created in-process; the form's client data set asks its providers
// through it. TSimpleObjectBroker is only held: the form detaches it before
// connecting.
#include <memory>

#include "appserver/client/SocketConnection.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/DBClient.h"

namespace kqr {

using kq::AnsiString;
using kq::Variant;

class TSimpleObjectBroker : public kq::TComponent {
  KQ_CLASS(TSimpleObjectBroker, kq::TComponent)
public:
  explicit TSimpleObjectBroker(kq::TComponent* AOwner);
  ~TSimpleObjectBroker() override;
};

class TSocketConnection : public kq::TCustomRemoteServer {
  KQ_CLASS(TSocketConnection, kq::TCustomRemoteServer)
public:
  explicit TSocketConnection(kq::TComponent* AOwner);
  ~TSocketConnection() override;

  const AnsiString& Address() const { return conn_.Address(); }
  void SetAddress(const AnsiString& v) { conn_.SetAddress(v); }
  int Port() const { return conn_.Port(); }
  void SetPort(int v) { conn_.SetPort(v); }
  const AnsiString& ServerName() const { return conn_.ServerName(); }
  void SetServerName(const AnsiString& v) { conn_.SetServerName(v); }
  TSimpleObjectBroker* ObjectBroker() const { return objectBroker_; }
  void SetObjectBroker(TSimpleObjectBroker* v);
  bool SupportCallbacks() const { return supportCallbacks_; }
  void SetSupportCallbacks(bool v) { supportCallbacks_ = v; }
  // The user's token file ("USERID:SECRET", mode 0600) whose secret the
  // greeting presents; "" for none. A path text of the platform's form.
  const AnsiString& TokenFile() const { return tokenFile_; }
  void SetTokenFile(const AnsiString& v) { tokenFile_ = v; }

  // Open over the socket, or holding a server object handed to it.
  bool Connected() const;
  // True opens the socket (raising when it cannot, after one line in the
  // "MidasConn" alert log saying why); false lets go of the socket and of a
  // handed server object. Nothing happens when the state
  // does not change; the Before/After events fire when it does.
  void SetConnected(bool v);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  // A server object created elsewhere (in-process) becomes the one the
  // connection answers.
  void HandServer(const Variant& server);
  // The socket's server while it is open, else the handed object.
  Variant GetServer() override;

  void Notification(kq::TComponent* AComponent, kq::TOperation Operation) override;

  kq::TNotifyEvent BeforeConnect;
  kq::TNotifyEvent AfterConnect;
  kq::TNotifyEvent BeforeDisconnect;
  kq::TNotifyEvent AfterDisconnect;

private:
  kq::appclient::SocketConnection conn_;
  Variant handed_;
  AnsiString tokenFile_;
  TSimpleObjectBroker* objectBroker_ = nullptr;
  bool supportCallbacks_ = true;
};

} // namespace kqr
