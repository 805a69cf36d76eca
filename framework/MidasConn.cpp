/*
 * Keeps one connected state over two sources of a server object: an open socket, or an object
 * passed to HandServer. SetConnected acts when the wanted state differs from Connected, so once an
 * object has been handed over, opening does nothing and fires no events. GetServer prefers the
 * socket while that is open.
 */
#include "framework/MidasConn.h"

#include "platform/base/FileSystem.h"
#include "runtime/LibStrs.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TSimpleObjectBroker)

TSimpleObjectBroker::TSimpleObjectBroker(kq::TComponent* AOwner) : kq::TComponent(AOwner) {}

TSimpleObjectBroker::~TSimpleObjectBroker() = default;

KQ_IMPLEMENT_CLASS(TSocketConnection, [](kq::TClassBuilder<TSocketConnection>& c) {
  c.Property("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
  c.Property("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker);
  c.Property("Port", &TSocketConnection::Port, &TSocketConnection::SetPort);
  c.Property("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
  c.Property("SupportCallbacks", &TSocketConnection::SupportCallbacks, &TSocketConnection::SetSupportCallbacks);
  c.Property("AfterConnect", &TSocketConnection::AfterConnect);
  c.Property("AfterDisconnect", &TSocketConnection::AfterDisconnect);
  c.Property("BeforeConnect", &TSocketConnection::BeforeConnect);
  c.Property("BeforeDisconnect", &TSocketConnection::BeforeDisconnect);
})

TSocketConnection::TSocketConnection(kq::TComponent* AOwner) : kq::TCustomRemoteServer(AOwner) {}

TSocketConnection::~TSocketConnection() = default;

void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* v) {
  if (objectBroker_ == v) return;
  // The free notification moves along with the pointer, so that Notification can clear
  // objectBroker_ when the broker is destroyed before the connection.
  if (objectBroker_) objectBroker_->RemoveFreeNotification(this);
  objectBroker_ = v;
  if (v) v->FreeNotification(this);
}

void TSocketConnection::Notification(kq::TComponent* AComponent, kq::TOperation Operation) {
  kq::TCustomRemoteServer::Notification(AComponent, Operation);
  if (Operation == kq::opRemove && AComponent == objectBroker_) objectBroker_ = nullptr;
}

bool TSocketConnection::Connected() const { return conn_.Connected() || handed_.IsDispatch(); }

void TSocketConnection::SetConnected(bool v) {
  if (v == Connected()) return;
  if (v) {
    BeforeConnect(this);
    // The token file has to be known before Open, since the greeting presents its secret. An empty
    // name skips the path search.
    conn_.SetTokenFile(tokenFile_.empty() ? std::string() : kq::FindNativePath(tokenFile_));
    try {
      conn_.Open();
    } catch (const kq::Exception& e) {
      // The start only says that there is no server; the log says why.
      WriteLog("MidasConn",
               "cannot connect to " + ServerName() + " at " + Address() + ":" + kq::IntToStr(Port()) + ": " +
                   e.Message(),
               "D");
      // Passing the error on skips AfterConnect, although BeforeConnect has already fired.
      throw;
    }
    AfterConnect(this);
  } else {
    BeforeDisconnect(this);
    conn_.Close();
    // The handed object must go too; otherwise Connected would still answer true after a close.
    handed_ = Variant();
    AfterDisconnect(this);
  }
}

void TSocketConnection::HandServer(const Variant& server) { handed_ = server; }

Variant TSocketConnection::GetServer() {
  if (conn_.Connected()) return conn_.AppServer();
  return handed_;
}

} // namespace kqr
