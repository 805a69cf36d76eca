#pragma once
// The socket connection to the application server: the stand-in of the
// platform's socket connection component, as a plain class. Open connects
// to Address:Port, greets the server with ServerName (a ProgID) and makes
// AppServer a dispatch object that forwards every call over the socket.
// AppServer can also be set, so a local object created in-process can be
// handed to the connection.
#include <memory>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"

namespace kq::appclient {

// The connection failed, was refused, or broke during a call.
class ESocketConnectionError : public Exception {
public:
  using Exception::Exception;
  ~ESocketConnectionError() override;
  const char* ClassName() const noexcept override { return "ESocketConnectionError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<ESocketConnectionError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
};

class Channel;

class SocketConnection {
public:
  SocketConnection();
  ~SocketConnection();  // closes
  SocketConnection(const SocketConnection&) = delete;
  SocketConnection& operator=(const SocketConnection&) = delete;

  const AnsiString& Address() const { return address_; }
  void SetAddress(AnsiString address) { address_ = std::move(address); }
  int Port() const { return port_; }
  void SetPort(int port) { port_ = port; }
  const AnsiString& ServerName() const { return serverName_; }
  void SetServerName(AnsiString name) { serverName_ = std::move(name); }
  // The object broker is accepted and kept as set; the connection never
  // asks one (the options form detaches it before connecting).
  const void* ObjectBroker() const { return objectBroker_; }
  void SetObjectBroker(const void* broker) { objectBroker_ = broker; }
  // A file "USERID:SECRET" whose secret the greeting presents; "" for none.
  const std::string& TokenFile() const { return tokenFile_; }
  void SetTokenFile(std::string path) { tokenFile_ = std::move(path); }
  // Milliseconds; -1 waits for ever.
  int ConnectTimeout() const { return connectTimeoutMs_; }
  void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
  int CallTimeout() const { return callTimeoutMs_; }
  void SetCallTimeout(int ms) { callTimeoutMs_ = ms; }

  bool Connected() const;
  // true opens, false closes.
  void SetConnected(bool value);
  // Raises ESocketConnectionError when it cannot connect or the server
  // refuses the greeting; the connection then stays closed.
  void Open();
  // Ends the session; an AppServer from Open raises on any later call.
  void Close();

  // Unassigned until Open or SetAppServer.
  const Variant& AppServer() const { return appServer_; }
  void SetAppServer(Variant server) { appServer_ = std::move(server); }

private:
  AnsiString address_;
  int port_ = 211;
  AnsiString serverName_;
  const void* objectBroker_ = nullptr;
  std::string tokenFile_;
  int connectTimeoutMs_ = 10000;
  int callTimeoutMs_ = 300000;
  std::shared_ptr<Channel> channel_;
  Variant appServer_;
};

} // namespace kq::appclient
