/*
 * Sets up a way to reach the server and looks into its store behind its back. A session either
 * initialises the library in this process and creates the object there, or starts a child process,
 * connects to the port it reports and takes the remote object; from then on callers use the same
 * Variant. Teardown runs in the opposite order. SQL helpers open the database file afresh for each
 * call, so they share no state with the session.
 */
#include "tests/appserver/Harness.h"

#include <sqlite3.h>

#include <stdexcept>

#include "appserver/server/DmMortek.h"
#include "platform/com/Automation.h"

namespace kq::test {

const char* AppServerExe() { return KQ_APPSERVER_EXE; }

void OpenConnection(appclient::SocketConnection& c, int port, const std::string& tokenFile) {
  c.SetAddress("127.0.0.1");
  c.SetPort(port);
  c.SetServerName("MortekS.dmMortek");
  c.SetTokenFile(tokenFile);
  c.Open();
}

ServerSession::ServerSession(Transport transport, const std::string& dataDir, std::vector<std::string> serverArgs,
                             const std::string& tokenFile)
    : transport_(transport) {
  if (transport == Transport::InProcess) {
    KqMortekInit();
    server_ = Variant(CreateOleObject("MortekS.dmMortek"));
  } else {
    process_ = std::make_unique<ServerProcess>(AppServerExe(), dataDir, std::move(serverArgs));
    OpenConnection(connection_, process_->Port(), tokenFile);
    server_ = connection_.AppServer();
  }
}

ServerSession::~ServerSession() {
  // The object goes first, while the connection or library behind it is still up; the process is
  // stopped only after its client has closed.
  server_ = Variant();
  connection_.Close();
  process_.reset();
  if (transport_ == Transport::InProcess) KqMortekFini();
}

namespace {

struct Db {
  explicit Db(const std::string& file) {
    // Without the create flag a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // A failed open can still leave a handle, and the destructor does not run when the
      // constructor throws.
      sqlite3_close(db);
      throw std::runtime_error("cannot open " + file);
    }
    sqlite3_busy_timeout(db, 10000);
  }
  ~Db() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

Rows Run(const std::string& file, const std::string& sql, const std::vector<std::string>& values) {
  Db d(file);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("bad test query: ") + sqlite3_errmsg(d.db));
  // SQLite numbers parameters from 1, so values[0] binds to the first one.
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i) + 1, values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  Rows rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const void* p = sqlite3_column_blob(st, c);
      int n = sqlite3_column_bytes(st, c);
      // NULL and empty text both come out as "", and an integer 0 as "0".
      row.emplace_back(p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string());
    }
    rows.push_back(std::move(row));
  }
  // Finalized before the throw, since closing the database fails while a statement is open.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error("test query failed");
  return rows;
}

} // namespace

Rows Query(const std::string& file, const std::string& sql, const std::vector<std::string>& values) {
  return Run(file, sql, values);
}

void Execute(const std::string& file, const std::string& sql, const std::vector<std::string>& values) {
  Run(file, sql, values);
}

} // namespace kq::test
