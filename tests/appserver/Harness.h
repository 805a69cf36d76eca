#pragma once
// What the server's tests share: a session with the server in-process or
// over a loopback socket (kqappserver as a child process on port 0), and a
// reader of the store's SQLite file.
#include <memory>
#include <string>
#include <vector>

#include "appserver/client/SocketConnection.h"
#include "platform/base/Variant.h"
#include "tests/appserver/ServerProcess.h"

namespace kq::test {

enum class Transport { InProcess, Socket };

class ServerSession {
public:
  // Socket: a server on the data folder, with the extra arguments; the
  // connection presents the token file when one is given.
  ServerSession(Transport transport, const std::string& dataDir, std::vector<std::string> serverArgs = {},
                const std::string& tokenFile = "");
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  const Variant& Server() const { return server_; }
  Transport Kind() const { return transport_; }
  ServerProcess& Process() { return *process_; }
  appclient::SocketConnection& Connection() { return connection_; }

private:
  Transport transport_;
  std::unique_ptr<ServerProcess> process_;
  appclient::SocketConnection connection_;
  Variant server_;
};

// A client connection to a running server process.
void OpenConnection(appclient::SocketConnection& c, int port, const std::string& tokenFile = "");

// Rows of a query on the file, every column as its bytes; the values bind
// as texts.
using Rows = std::vector<std::vector<std::string>>;
Rows Query(const std::string& file, const std::string& sql, const std::vector<std::string>& values = {});
void Execute(const std::string& file, const std::string& sql, const std::vector<std::string>& values = {});

const char* AppServerExe();

} // namespace kq::test
