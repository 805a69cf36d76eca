/*
 * Keeps jobs, saved schemes and rights in one SQLite file, on one shared connection whose calls
 * take turns under mutex_. Open hands out a pooled store, and its constructor brings the schema up
 * before another caller can see it. Writes that first look something up run in a Transaction,
 * which rolls back on an early return or an exception. AddJob queues the job, and one of the
 * waiting threads commits the whole queue through CommitGroup and InsertJob. Each commit reports
 * the log's length through OnWalCommit, and CheckpointIfDue later copies a long log on a second
 * connection without taking mutex_.
 */
#include "appserver/server/Store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "appserver/server/SchemeSchema.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"

namespace kq::mortek {
namespace {

// Ten seconds: how long a statement waits for another process's lock before it fails as a database
// error.
constexpr int kBusyTimeoutMs = 10000;
constexpr long long kLastJob = 99999999;  // eight digits
constexpr int kCheckpointFrames = 1000;   // the library's own default

// With a null db the text goes out without SQLite's own message, for failures SQLite did not
// report, such as the missing sequence row in InsertJob. Step has no return after its call to
// this, so it must stay noreturn.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  std::string text = "database error: ";
  text += what;
  if (db) {
    text += ": ";
    text += sqlite3_errmsg(db);
  }
  throw Exception(text);
}

// A prepared statement; texts are bound as the bytes they are. A statement
// of the store's cache is borrowed: it is reset and unbound afterwards
// instead of finalised.
class Statement {
public:
  // The length is passed along, so the SQL text need not end in a zero byte.
  Statement(sqlite3* db, std::string_view sql) : db_(db), owned_(true) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      Fail(db, "prepare");
  }
  // Borrowing leaves owned_ false. Two live Statements must not share one cached statement, since
  // the second would disturb the first's bindings and position.
  Statement(sqlite3* db, sqlite3_stmt* cached) : db_(db), stmt_(cached) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(stmt_);
    } else {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_STATIC means SQLite keeps the pointer and copies nothing, so the bytes must outlive the
  // statement's last step. Callers bind their parameters or locals declared before the Statement,
  // never temporaries. An empty std::string still has a non-null pointer and is stored as an empty
  // text, not NULL, which the NOT NULL columns need.
  Statement& Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
    return *this;
  }
  Statement& Bind(int index, long long value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  // Without this overload an int argument would be ambiguous between the long long and the double
  // version.
  Statement& Bind(int index, int value) { return Bind(index, static_cast<long long>(value)); }
  Statement& Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
  }
  Statement& BindBlob(int index, const std::vector<std::uint8_t>& bytes) {
    Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC));
    return *this;
  }

  // True while there is a row.
  bool Step() {
    // Anything but a row or the end throws, including a lock that outlasted the busy timeout.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "step");
  }
  // Steps to the end and drops any rows; a write outside a transaction is committed only once its
  // statement has finished.
  void Run() {
    while (Step()) {
    }
  }

  std::string Text(int column) const {
    // The text is fetched before its length, because the length is that of the form last asked
    // for. NULL becomes an empty string, and zero bytes inside the text are kept.
    const auto* p = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
  }
  long long Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool owned_ = false;
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is copied before it is freed, as the exception outlives it.
    std::string text = error ? error : "exec";
    sqlite3_free(error);
    throw Exception("database error: " + text);
  }
}

// Rolls back unless committed, so an exception leaves no open transaction.
class Transaction {
public:
  // IMMEDIATE takes the write lock at the start. A plain BEGIN would start as a reader, and
  // turning into a writer after the first SELECT could fail at once if another process had written
  // meanwhile. Statements are declared after the Transaction, so they are reset before its
  // destructor rolls back.
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    // done_ is set only after COMMIT succeeded; a failed COMMIT throws and the destructor still
    // rolls back.
    Exec(db_, "COMMIT");
    done_ = true;
  }

private:
  sqlite3* db_;
  bool done_ = false;
};

// The job tables; the scheme and rights tables follow from schemes.sql,
// which the host's demo also runs (it fills KQRPOWER before any server
// opens the file).
constexpr const char* kJobSchema = R"sql(
CREATE TABLE IF NOT EXISTS KQRJOBSEQ (
  NAME   TEXT PRIMARY KEY,
  LASTNO INTEGER NOT NULL);
INSERT OR IGNORE INTO KQRJOBSEQ (NAME, LASTNO) VALUES ('JOB', 0);
CREATE TABLE IF NOT EXISTS KQRJOB (
  JOBNO       TEXT PRIMARY KEY,
  MAINJOBNO   TEXT NOT NULL,
  KIND        TEXT NOT NULL,
  PROGRAM     TEXT NOT NULL,
  COMPANY     TEXT NOT NULL,
  USERID      TEXT NOT NULL,
  DBNAME      TEXT NOT NULL,
  SERVEROBJ   TEXT NOT NULL,
  PROGKIND    TEXT NOT NULL,
  GENMODE     INTEGER NOT NULL,
  BUILT       REAL NOT NULL,
  RUNTIME     REAL NOT NULL,
  NOTIFY      TEXT NOT NULL,
  ALARMMODE   INTEGER NOT NULL,
  PERIODIC    INTEGER NOT NULL,
  OPTIONCOUNT INTEGER NOT NULL,
  COMPUTER    TEXT NOT NULL,
  REQUEST     BLOB NOT NULL,
  STATUS      TEXT NOT NULL,
  STATUSTEXT  TEXT NOT NULL DEFAULT '',
  STATUSTIME  REAL,
  CREATED     REAL NOT NULL);
CREATE INDEX IF NOT EXISTS KQRJOB_USER ON KQRJOB (USERID, PROGRAM);
)sql";

// The process's store pool: one open store per file while anyone holds it.
std::mutex& PoolMutex() {
  static std::mutex m;
  return m;
}
// Holds weak pointers, so the pool itself keeps no store open. Touch it only while holding
// PoolMutex.
std::map<std::filesystem::path, std::weak_ptr<Store>>& Pool() {
  static std::map<std::filesystem::path, std::weak_ptr<Store>> pool;
  return pool;
}

// "a\x03b" gives two values and "a\x03" gives "a" and an empty one, so empty values keep their
// position. An empty text gives no values at all, not one empty value.
std::vector<std::string> SplitList(const std::string& text) {
  // LIMITLIST keeps its values separated by character 3, the system's field separator.
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = text.find('\x03', start);
    out.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

} // namespace

std::shared_ptr<Store> Store::Open(const std::filesystem::path& file) {
  // Held until the new store is in the pool, so two threads asking for the same file cannot both
  // open it. Other files wait too while one is being opened.
  std::lock_guard lock(PoolMutex());
  auto& pool = Pool();
  // Makes "data/../x.db" and "x.db" one key. It works on the text alone: symbolic links are not
  // followed, and a relative and an absolute path stay different keys.
  auto key = file.lexically_normal();
  if (auto it = pool.find(key); it != pool.end()) {
    // The entry may outlive its store for a moment; lock() then gives null and a new store takes
    // the entry over.
    if (auto existing = it->second.lock()) return existing;
  }
  std::shared_ptr<Store> store(new Store(key));
  pool[key] = store;
  return store;
}

Store::Store(std::filesystem::path file) : file_(std::move(file)) {
  // One connection shared under our own mutex: the library's serialised mode
  // would only add a second lock.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // Jobs and schemes are for the server's user alone.
  if (!CreatePrivateFile(file_.string()))
    throw Exception("database error: cannot create " + file_.filename().string() + ": " + std::strerror(errno));
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed.
    // The message is copied first because closing frees it.
    std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw Exception("database error: cannot open " + file_.filename().string() + ": " + text);
  }
  try {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    Exec(db_, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL flushes the log at every commit. AddJob relies on it: a number is returned
    // only when its job would survive a power loss.
    Exec(db_, "PRAGMA synchronous=FULL");
    Exec(db_, "PRAGMA foreign_keys=ON");
    CreateSchema();
    // Replaces the library's checkpoint inside the commit.
    sqlite3_wal_hook(db_, &Store::OnWalCommit, this);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the connection is
    // closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Store::~Store() {
  {
    std::lock_guard lock(PoolMutex());
    auto& pool = Pool();
    // While this destructor waited for the lock, Open may have put a new store under the same key.
    // Only an expired entry is removed, so that one stays.
    if (auto it = pool.find(file_); it != pool.end() && it->second.expired()) pool.erase(it);
  }
  sqlite3_close(checkpointDb_);
  // Statements go before their connection: sqlite3_close refuses to close while any are left.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

// SQLite calls this on the committing thread, which holds mutex_, so it only notes the number. A
// result other than SQLITE_OK would be reported as an error of the commit.
int Store::OnWalCommit(void* store, sqlite3*, const char*, int frames) {
  static_cast<Store*>(store)->walFrames_.store(frames, std::memory_order_relaxed);
  return SQLITE_OK;
}

void Store::CheckpointIfDue() {
  // The count is only a hint, so relaxed order is enough. It changes with the next commit, not
  // with a checkpoint, so calls in between may run a further, harmless one.
  if (walFrames_.load(std::memory_order_relaxed) < kCheckpointFrames) return;
  // try_to_lock lets a caller go on with its own work instead of waiting for a checkpoint already
  // under way.
  std::unique_lock lock(checkpointMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  if (!checkpointDb_ &&
      sqlite3_open_v2(file_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    return;
  }
  // A passive checkpoint lets commits go on meanwhile; what it leaves, the
  // next one copies. A failure leaves the log as it was, still valid.
  sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Store::CreateSchema() {
  // Reading the version and creating the tables happen under one write lock, so two processes
  // opening a new file take turns. A newer version throws before anything is changed.
  Transaction tx(db_);
  Statement version(db_, "PRAGMA user_version");
  long long found = version.Step() ? version.Int(0) : 0;
  if (found > kSchemaVersion)
    throw Exception("database error: " + file_.filename().string() + " has a newer schema");
  Exec(db_, kJobSchema);
  Exec(db_, kSchemeSchema);
  // A new file reports 0, gets its tables and is then marked 1. The number is part of the
  // transaction, so it is never set without the tables.
  if (found < kSchemaVersion) {
    std::string sql = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    Exec(db_, sql.c_str());
  }
  tx.Commit();
}

// The map's key is a view of the caller's text, not a copy. Pass only string literals or other
// text that outlives the store; a temporary would leave a dangling key.
sqlite3_stmt* Store::Prepared(std::string_view sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         nullptr) != SQLITE_OK)
    Fail(db_, "prepare");
  statements_.emplace(sql, stmt);
  return stmt;
}

// Lives on the stack of the AddJob call that waits for it. The raw pointers in the queue stay
// valid because that call cannot return before done is set under queueMutex_.
struct Store::PendingJob {
  explicit PendingJob(const JobRecord& j) : job(j) {}
  const JobRecord& job;
  std::string number;
  std::exception_ptr error;
  bool done = false;
};

std::string Store::AddJob(const JobRecord& job) {
  PendingJob mine(job);
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&mine);
  // Whoever finds no group being committed commits everything queued so far,
  // its own job among it; the others wait for the group that holds theirs.
  while (!mine.done) {
    // Example: A commits alone while B and C queue up. When A finishes, both wake; the first to
    // get the lock commits B and C together, and the other finds its job done.
    if (committing_) {
      queueDone_.wait(lock);
      continue;
    }
    committing_ = true;
    std::vector<PendingJob*> group;
    group.swap(queue_);
    // Released during the commit so that further callers can queue up meanwhile; they form the
    // next group.
    lock.unlock();
    // CommitGroup stores failures in the jobs and does not throw them. An exception here would
    // leave committing_ set and every later caller waiting.
    CommitGroup(group);
    lock.lock();
    for (auto* pending : group) pending->done = true;
    committing_ = false;
    queueDone_.notify_all();
  }
  lock.unlock();
  CheckpointIfDue();
  // Each caller gets its own job's failure, on its own thread.
  if (mine.error) std::rethrow_exception(mine.error);
  return mine.number;
}

void Store::CommitGroup(const std::vector<PendingJob*>& group) {
  try {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    // A single job needs no savepoint: if it fails, the whole transaction is rolled back by the
    // outer catch.
    if (group.size() == 1) {
      group.front()->number = InsertJob(group.front()->job);
    } else {
      // Prepared once like the rest: they run once or twice per job.
      auto run = [this](const char* sql) { Statement(db_, Prepared(sql)).Run(); };
      for (auto* pending : group) {
        run("SAVEPOINT job");
        try {
          pending->number = InsertJob(pending->job);
          run("RELEASE job");
        } catch (...) {
          // The sequence step is undone along with the row. With LASTNO at 41, the first job gets
          // 42, a second one fails, and the third gets 43.
          pending->error = std::current_exception();
          run("ROLLBACK TO job");
          // ROLLBACK TO undoes the work but leaves the savepoint open, so it has to be released as
          // well.
          run("RELEASE job");
        }
      }
    }
    tx.Commit();
  } catch (...) {
    // Nothing of the group reached the disk.
    for (auto* pending : group) {
      // A job that failed by itself keeps its own error; the others get the group's. Numbers
      // already given out are cleared because their rows are gone.
      if (!pending->error) pending->error = std::current_exception();
      pending->number.clear();
    }
  }
}

std::string Store::InsertJob(const JobRecord& job) {
  Statement next(db_, Prepared("UPDATE KQRJOBSEQ SET LASTNO = LASTNO + 1 WHERE NAME = 'JOB' RETURNING LASTNO"));
  if (!next.Step()) Fail(nullptr, "job sequence missing");
  long long seq = next.Int(0);
  // Runs the statement to its end after its one row, so the update is finished before the insert
  // starts.
  next.Run();
  if (seq > kLastJob) throw Exception("database error: job numbers are used up");
  char number[32];
  // Eight digits for the sequence and a fixed 0001: sequence 42 gives 000000420001. The main
  // number built below comes out the same. The limit above keeps the length at twelve.
  std::snprintf(number, sizeof number, "%08lld0001", seq);
  std::string jobNo = number;
  std::string mainNo = jobNo.substr(0, 8) + "0001";
  Statement insert(db_, Prepared(
                   "INSERT INTO KQRJOB (JOBNO, MAINJOBNO, KIND, PROGRAM, COMPANY, USERID, DBNAME,"
                   " SERVEROBJ, PROGKIND, GENMODE, BUILT, RUNTIME, NOTIFY, ALARMMODE, PERIODIC,"
                   " OPTIONCOUNT, COMPUTER, REQUEST, STATUS, CREATED)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16,"
                   " ?17, ?18, ?3, ?19)"));
  // jobNo and mainNo are declared before the statement, so the bound bytes outlive it. ?3 is used
  // twice: a new job's STATUS starts as its KIND.
  insert.Bind(1, jobNo).Bind(2, mainNo).Bind(3, job.kind).Bind(4, job.program).Bind(5, job.company);
  insert.Bind(6, job.user).Bind(7, job.database).Bind(8, job.serverObject).Bind(9, job.programKind);
  insert.Bind(10, job.genMode).Bind(11, job.built).Bind(12, job.runTime).Bind(13, job.notify);
  insert.Bind(14, job.alarmMode).Bind(15, job.periodic ? 1 : 0).Bind(16, job.optionCount);
  insert.Bind(17, job.computer).BindBlob(18, job.request).Bind(19, job.created);
  insert.Run();
  return jobNo;
}

Change Store::SetJobStatus(const std::string& jobNo, const std::string& text, double time,
                           const std::string& onlyUser) {
  // Comes before mutex_ is taken, so a copy of the log left by earlier commits does not hold up
  // other callers.
  CheckpointIfDue();
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  Statement find(db_, Prepared("SELECT USERID FROM KQRJOB WHERE JOBNO = ?1"));
  find.Bind(1, jobNo);
  if (!find.Step()) return Change::Missing;
  // Returning here leaves the transaction uncommitted, and nothing is written. An empty onlyUser
  // skips the check.
  if (!onlyUser.empty() && find.Text(0) != onlyUser) return Change::OtherUser;
  Statement update(db_, Prepared("UPDATE KQRJOB SET STATUS = 'S', STATUSTEXT = ?2, STATUSTIME = ?3 WHERE JOBNO = ?1"));
  update.Bind(1, jobNo).Bind(2, text).Bind(3, time).Run();
  tx.Commit();
  return Change::Done;
}

std::optional<PowerRecord> Store::FindPower(const std::string& user, const std::string& program) {
  std::lock_guard lock(mutex_);
  Statement find(db_, Prepared(
                 "SELECT TOKEN1, FLAG2, FLAG3, RIGHTS, TOKEN5, TOKEN6, VALUE2, VALUE3, LIMITTEXT,"
                 " LIMITLIST FROM KQRPOWER WHERE USERID = ?1 AND PROGRAM = ?2"));
  find.Bind(1, user).Bind(2, program);
  if (!find.Step()) return std::nullopt;
  PowerRecord p;
  // The column numbers follow the SELECT list above; change both together.
  p.token1 = find.Text(0);
  p.flag2 = find.Text(1);
  p.flag3 = find.Text(2);
  p.rights = find.Text(3);
  p.token5 = find.Text(4);
  p.token6 = find.Text(5);
  p.value2 = find.Text(6);
  p.value3 = find.Text(7);
  p.limitText = find.Text(8);
  p.limitList = SplitList(find.Text(9));
  return p;
}

std::vector<SchemeRow> Store::Schemes(const std::string& user, const std::string& program) {
  std::lock_guard lock(mutex_);
  Statement list(db_, Prepared(
                 "SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION"
                 " FROM GENES WHERE CREATOR = ?1 AND PROGRAMME = ?2 ORDER BY NCONDITION"));
  list.Bind(1, user).Bind(2, program);
  std::vector<SchemeRow> rows;
  while (list.Step())
    rows.push_back({list.Text(0), list.Text(1), list.Text(2), list.Text(3), list.Text(4), list.Text(5)});
  return rows;
}

Change Store::PutScheme(const SchemeRow& row, bool replace) {
  CheckpointIfDue();
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  Statement find(db_, Prepared("SELECT 1 FROM GENES WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3"));
  find.Bind(1, row.name).Bind(2, row.creator).Bind(3, row.programme);
  // The lookup and the write share one transaction, so no other process can add the same scheme in
  // between. With replace set, an existing row is no obstacle.
  bool exists = find.Step();
  if (exists && !replace) return Change::Exists;
  Statement put(db_, Prepared(
                "INSERT OR REPLACE INTO GENES (NCONDITION, CREATOR, PROGRAMME, CREATE_DATE,"
                " SCONDITION, VCONDITION) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
  put.Bind(1, row.name).Bind(2, row.creator).Bind(3, row.programme).Bind(4, row.createDate);
  put.Bind(5, row.controls).Bind(6, row.values).Run();
  tx.Commit();
  return Change::Done;
}

Change Store::DeleteScheme(const std::string& name, const std::string& user, const std::string& program) {
  CheckpointIfDue();
  std::lock_guard lock(mutex_);
  Statement del(db_, Prepared("DELETE FROM GENES WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3"));
  del.Bind(1, name).Bind(2, user).Bind(3, program).Run();
  // One statement commits by itself, so no Transaction is needed. The count belongs to the
  // connection's latest change and must be read while mutex_ is still held.
  return sqlite3_changes(db_) > 0 ? Change::Done : Change::Missing;
}

Change Store::RenameScheme(const std::string& oldName, const std::string& newName,
                           const std::string& user, const std::string& program) {
  CheckpointIfDue();
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  Statement find(db_, Prepared("SELECT 1 FROM GENES WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3"));
  find.Bind(1, newName).Bind(2, user).Bind(3, program);
  // Renaming an existing scheme to its own name also ends here, because the lookup finds that same
  // row.
  if (find.Step()) return Change::Exists;
  Statement rename(db_, Prepared(
                   "UPDATE GENES SET NCONDITION = ?4 WHERE NCONDITION = ?1 AND CREATOR = ?2"
                   " AND PROGRAMME = ?3"));
  rename.Bind(1, oldName).Bind(2, user).Bind(3, program).Bind(4, newName).Run();
  if (sqlite3_changes(db_) == 0) return Change::Missing;
  tx.Commit();
  return Change::Done;
}

} // namespace kq::mortek
