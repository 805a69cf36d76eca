/*
 * Reads SQLite files into plain rows, leaving every text as the bytes in the column. DatabaseFiles
 * lists a folder's files and a StoreReader opens one of them; its constructor picks the way of
 * opening and runs a first query, so a constructed reader has a connection that has already
 * answered. Jobs and Schemes ask HasTable first, then step one prepared Query and copy its columns
 * by position. Errors while preparing or stepping a statement become Exception.
 */
#include "appserver/kqstore/StoreReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "platform/base/Exceptions.h"

namespace kq::kqstore {
namespace {

// In milliseconds, so a locked database is retried for 10 seconds before Step raises.
constexpr int kBusyTimeoutMs = 10000;

// Owns one prepared statement. Bind comes before the first Step, and the column getters count from
// 0 and hold only after a Step that returned true. It has to die before its connection is closed,
// because sqlite3_close refuses while a statement is open.
class Query {
public:
  // When this throws the destructor does not run, but a failed prepare leaves stmt_ null, so
  // nothing is left to finalize.
  Query(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw Exception(std::string("cannot read the database: ") + sqlite3_errmsg(db));
  }
  ~Query() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement twice.
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Indexes count from 1. SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the
  // text must outlive the stepping.
  void Bind(int index, const char* text) { sqlite3_bind_text(stmt_, index, text, -1, SQLITE_STATIC); }
  void Bind(int index, long long value) { sqlite3_bind_int64(stmt_, index, value); }
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw Exception(std::string("cannot read the database: ") + sqlite3_errmsg(db_));
  }
  // Read as a blob with its byte count, so the bytes come unconverted and a zero byte inside does
  // not cut the text. NULL gives an empty string.
  std::string Text(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
  }
  std::vector<unsigned char> Blob(int column) const {
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
  }
  // SQLite reads a NULL as 0 here and in Real; a caller that must tell them apart asks IsNull
  // first.
  long long Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Real(int column) const { return sqlite3_column_double(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// "file:" and the absolute path, with what a URI reserves escaped.
std::string FileUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  // The unsigned type matters: a negative char is undefined for isalnum and would print more than
  // two hex digits. "/srv/my db.sqlite" becomes "file:/srv/my%20db.sqlite", and a '?' in a name
  // becomes "%3F" rather than starting the parameters.
  for (unsigned char c : std::filesystem::absolute(file).string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

} // namespace

StoreReader::StoreReader(const std::filesystem::path& file) : file_(file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw Exception("no database file " + file.string());
  // A read-only connection to a WAL database would leave a -wal and a -shm
  // file behind. Without a -wal file every commit is in the database file,
  // which is then read as it lies; with one (a server has it open) through
  // the log, as the server sees it.
  std::filesystem::path wal = file;
  wal += "-wal";
  bool logged = std::filesystem::exists(wal, ec);
  // immutable=1 makes SQLite take no locks and look for no changes, which fits only a file without
  // a log. It is a URI parameter, so SQLITE_OPEN_URI has to go with it in the flags.
  std::string name = logged ? file.string() : FileUri(file) + "?immutable=1";
  int flags = SQLITE_OPEN_READONLY | (logged ? 0 : SQLITE_OPEN_URI);
  if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still hands out a connection that must be closed, and the message
    // belongs to it, so it is copied first. The connection is null only when memory ran out.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw Exception("cannot open " + file.string() + ": " + why);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Reading the schema tells a database from any other file.
  try {
    // sqlite3_open_v2 does not yet read the file, so wrong content shows up only at this first
    // query.
    Query probe(db_, "SELECT COUNT(*) FROM sqlite_schema");
    probe.Step();
  } catch (const Exception& e) {
    // Unwinding has finalized probe by now, so the close succeeds. It is done by hand because a
    // throwing constructor never reaches the destructor.
    sqlite3_close(db_);
    db_ = nullptr;
    throw Exception("cannot open " + file.string() + ": " + e.Message());
  }
}

StoreReader::~StoreReader() { sqlite3_close(db_); }

bool StoreReader::HasTable(const char* name) const {
  Query q(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  q.Bind(1, name);
  return q.Step();
}

std::vector<StoredJob> StoreReader::Jobs(std::optional<int> last) const {
  std::vector<StoredJob> jobs;
  if (!HasTable("KQRJOB")) return jobs;
  // The last N by number, printed in ascending order.
  Query q(db_,
          "SELECT * FROM (SELECT JOBNO, MAINJOBNO, KIND, PROGRAM, COMPANY, USERID, DBNAME, SERVEROBJ,"
          " PROGKIND, GENMODE, BUILT, RUNTIME, NOTIFY, ALARMMODE, PERIODIC, OPTIONCOUNT, COMPUTER,"
          " REQUEST, STATUS, STATUSTEXT, STATUSTIME, CREATED FROM KQRJOB ORDER BY JOBNO DESC LIMIT ?1)"
          " ORDER BY JOBNO");
  // A negative LIMIT means no limit in SQLite, and a last of 0 gives no jobs. With jobs 1, 2, 3
  // and last 2, the inner query takes 3, 2 and the outer one returns 2, 3.
  q.Bind(1, last ? static_cast<long long>(*last) : -1LL);
  while (q.Step()) {
    // The numbers below are positions in the SELECT list, 0 for JOBNO to 21 for CREATED; a column
    // added in the middle shifts all that follow.
    StoredJob j;
    j.jobNo = q.Text(0);
    j.mainJobNo = q.Text(1);
    j.kind = q.Text(2);
    j.program = q.Text(3);
    j.company = q.Text(4);
    j.user = q.Text(5);
    j.database = q.Text(6);
    j.serverObject = q.Text(7);
    j.programKind = q.Text(8);
    j.genMode = q.Int(9);
    j.built = q.Real(10);
    j.runTime = q.Real(11);
    j.notify = q.Text(12);
    j.alarmMode = q.Int(13);
    j.periodic = q.Int(14);
    j.optionCount = q.Int(15);
    j.computer = q.Text(16);
    j.request = q.Blob(17);
    j.status = q.Text(18);
    j.statusText = q.Text(19);
    // The type is asked before the value, since reading may convert the column. A NULL leaves
    // statusTime unset instead of 0.
    if (!q.IsNull(20)) j.statusTime = q.Real(20);
    j.created = q.Real(21);
    jobs.push_back(std::move(j));
  }
  return jobs;
}

std::vector<StoredScheme> StoreReader::Schemes() const {
  std::vector<StoredScheme> schemes;
  if (!HasTable("GENES")) return schemes;
  Query q(db_,
          "SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION FROM GENES"
          " ORDER BY PROGRAMME, CREATOR, NCONDITION");
  // The SELECT order is the member order of StoredScheme. All six are strings, so a swap would
  // still compile.
  while (q.Step())
    schemes.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5)});
  return schemes;
}

std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw Exception("no data folder " + folder.string());
  std::vector<std::filesystem::path> files;
  // The extension must match exactly: the log "A.sqlite-wal" has the extension ".sqlite-wal" and
  // is passed over.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".sqlite" && entry.is_regular_file(ec)) files.push_back(entry.path());
  if (ec) throw Exception("cannot read the data folder " + folder.string() + ": " + ec.message());
  if (files.empty()) throw Exception("the data folder " + folder.string() + " holds no database (NAME.sqlite)");
  // Directory order is unspecified; sorting keeps the output the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace kq::kqstore
