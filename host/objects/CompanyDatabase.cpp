/*
 * Opens company databases read-only, runs one bound SELECT at a time within limits on rows, bytes
 * and time, and builds new databases from SQL scripts. The constructor puts an authorizer on the
 * connection; Select expands the prefix, prepares under that authorizer, binds the values, maps
 * the wanted columns to result positions and then steps through the rows. Copies of the settings
 * and the file's identity are kept so that OpenedAs can tell whether a connection is still
 * current. Creation works on a writable connection of its own without the authorizer, which would
 * deny its statements.
 */
#include "host/objects/CompanyDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"

namespace kq::host {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 10000;  // as the application server waits

[[noreturn]] void Refuse(const std::string& why) { throw EOleError("statement refused: " + why); }

// The text is that of the connection's latest SQLite call, so no other call on db may come between
// the failing one and this.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw EOleError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The plain SQL functions a statement may call. Others, fts3_tokenizer
// above all (it hands out native pointers), are refused when prepared.
bool IsPlainFunction(const char* name) {
  static constexpr std::string_view kAllowed[] = {
      "abs", "avg", "char", "coalesce", "count", "date", "datetime", "dense_rank", "first_value", "format",
      "glob", "group_concat", "hex", "ifnull", "iif", "instr", "julianday", "lag", "last_value", "lead",
      "length", "like", "likely", "lower", "ltrim", "max", "min", "nth_value", "ntile", "nullif", "printf",
      "quote", "rank", "replace", "round", "row_number", "rtrim", "sign", "strftime", "substr", "substring",
      "sum", "time", "total", "trim", "typeof", "unicode", "unlikely", "upper"};
  if (!name) return false;
  for (std::string_view allowed : kAllowed)
    if (SameText(allowed, name)) return true;
  return false;
}

// Only reading is let through, whatever the statement's text says: no
// writes, no ATTACH, no PRAGMA, no transaction control, only plain
// functions.
// The context, when set, is a std::string that gets the refused function.
int AuthorizeRead(void* context, int action, const char*, const char* function, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (IsPlainFunction(function)) return SQLITE_OK;
      // Copied, since SQLite lends the name for this call only; Select uses it to name the
      // function in its refusal.
      if (context && function) *static_cast<std::string*>(context) = function;
      return SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

// How long the running statement may still take; its progress handler
// interrupts it past the deadline.
struct Deadline {
  std::chrono::steady_clock::time_point at;
};

// SQLite calls this while a statement runs; 1 makes sqlite3_step stop with SQLITE_INTERRUPT, 0
// lets it go on.
int PastDeadline(void* context) {
  return std::chrono::steady_clock::now() > static_cast<Deadline*>(context)->at ? 1 : 0;
}

// What a value counts towards the byte limit: a string its length, any other value 8 bytes, so a
// row of "ABC", 7 and Null counts 3 + 8 + 8 = 19.
std::size_t ValueBytes(const Variant& v) {
  return v.Type() == varString ? v.AsAnsiString().size() : sizeof(double);
}

// Finalizes on each way out, a throw included; sqlite3_close refuses while a statement is left.
struct StatementGuard {
  sqlite3_stmt* stmt = nullptr;
  ~StatementGuard() { sqlite3_finalize(stmt); }
};

// True when text holds nothing but blanks and comments.
bool OnlyCommentsLeft(sqlite3* db, const char* text, const char* end) {
  // SQLite prepares blanks or a comment without error but gives no statement. After "SELECT 1;" a
  // rest of " -- end" is therefore let through, while " SELECT 2" yields a statement, or broken
  // text an error, and the answer is false.
  while (text < end) {
    StatementGuard next;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text, static_cast<int>(end - text), &next.stmt, &tail);
    if (rc != SQLITE_OK || next.stmt) return false;
    if (!tail || tail <= text) break;
    text = tail;
  }
  return true;
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& v) {
  int rc = SQLITE_OK;
  switch (v.Type()) {
    case varEmpty:
    case varNull:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
      rc = sqlite3_bind_int64(stmt, index, v.AsInt64());
      break;
    case varBoolean:
      rc = sqlite3_bind_int(stmt, index, v.AsBoolean() ? 1 : 0);
      break;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
      rc = sqlite3_bind_double(stmt, index, v.AsDouble());
      break;
    case varString:
    case varOleStr: {
      AnsiString bytes = v.AsAnsiString();
      // bytes ends with this block, before the statement runs, so SQLITE_TRANSIENT has SQLite take
      // its own copy.
      rc = sqlite3_bind_text(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      break;
    }
    default:
      Refuse("value " + std::to_string(index) + " is not a single value");
  }
  if (rc != SQLITE_OK) Fail(db, "bind");
}

Variant ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      long long n = sqlite3_column_int64(stmt, column);
      // 2147483647 still becomes a 32-bit integer, 2147483648 a 64-bit one.
      if (n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int>(n));
      return Variant(n);
    }
    case SQLITE_FLOAT:
      return Variant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
      return Null();
    default: {
      // Text and blobs are both taken as raw bytes with a counted length, so a zero byte inside
      // does not cut them. A value of no length gives a null pointer here and becomes an empty
      // string.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      int n = sqlite3_column_bytes(stmt, column);
      return Variant(AnsiString(p ? p : "", p ? static_cast<std::size_t>(n) : 0));
    }
  }
}

bool SameColumn(std::string_view resultName, std::string_view wanted) {
  if (SameText(resultName, wanted)) return true;
  // Only the wanted name loses its qualifier: "ADMMB.MB002" is compared again as "MB002".
  std::size_t dot = wanted.rfind('.');
  return dot != std::string_view::npos && SameText(resultName, wanted.substr(dot + 1));
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "exec";
    sqlite3_free(error);
    throw Exception("database setup: " + text);
  }
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception("cannot read " + file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A regular file's device and inode: a file put in the place of another
// under the same name is another database.
bool FileIdentity(const std::string& file, unsigned long long& device, unsigned long long& inode) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

void RemoveDatabaseFiles(const std::string& file) {
  // Errors are dropped: a side file is often not there, and the caller is already raising the
  // error that matters.
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file + suffix, ec);
}

} // namespace

// DatabaseFile raises for an unsafe name before a file is touched. A constructor that throws gets
// no destructor call, so a failed open closes its handle below.
CompanyDatabase::CompanyDatabase(const HostConfig& config, std::string_view name)
    : name_(name),
      file_(DatabaseFile(config, name)),
      prefix_(config.tablePrefix),
      maxRows_(config.sqlMaxRows),
      maxResultBytes_(config.sqlMaxResultBytes),
      timeLimitMs_(config.sqlTimeLimitMs) {
  const std::string& file = file_;
  if (!IsSafeTablePrefix(prefix_)) throw EOleError("the configured table prefix is not a plain name");
  if (!fs::is_regular_file(file)) throw EOleError("database \"" + name_ + "\" does not exist");
  // Taken before the open: if the file is replaced in between, the older identity is kept and
  // OpenedAs will find a difference.
  if (!FileIdentity(file, device_, inode_)) throw EOleError("database \"" + name_ + "\" does not exist");
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw EOleError("cannot open database \"" + name_ + "\": " + text);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  // No single value may be larger than a whole answer.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH,
                static_cast<int>(std::clamp<long long>(config.sqlMaxResultBytes, 1, INT32_MAX)));
  sqlite3_set_authorizer(db_, AuthorizeRead, nullptr);
}

CompanyDatabase::~CompanyDatabase() { sqlite3_close(db_); }

// name == name_ is tested before DatabaseFile, which would raise for an unsafe name; only a name
// the constructor accepted gets that far. A file that is gone counts as changed.
bool CompanyDatabase::OpenedAs(const HostConfig& config, std::string_view name) const {
  unsigned long long device = 0, inode = 0;
  return db_ && name == name_ && config.tablePrefix == prefix_ && config.sqlMaxRows == maxRows_ &&
         config.sqlMaxResultBytes == maxResultBytes_ && config.sqlTimeLimitMs == timeLimitMs_ &&
         DatabaseFile(config, name) == file_ && FileIdentity(file_, device, inode) && device == device_ &&
         inode == inode_;
}

CompanyDatabase::CompanyDatabase(CompanyDatabase&& other) noexcept
    : db_(other.db_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      device_(other.device_),
      inode_(other.inode_),
      prefix_(std::move(other.prefix_)),
      maxRows_(other.maxRows_),
      maxResultBytes_(other.maxResultBytes_),
      timeLimitMs_(other.timeLimitMs_) {
  // Without this both destructors would close the same connection. Its authorizer holds no pointer
  // to the object, so it works on after the move.
  other.db_ = nullptr;
}

// Nothing is stepped until the statement, its bind count and its columns have passed, so a refusal
// there has read no row. The connection's handlers are swapped for the run, so two calls on one
// object must not overlap.
QueryRows CompanyDatabase::Select(std::string_view statement, std::span<const Variant> binds,
                                  std::span<const std::string> columns) const {
  // tail and end point into this text, so it must not change before OnlyCommentsLeft has run.
  std::string sql = ExpandTablePrefix(statement, prefix_);
  const char* end = sql.data() + sql.size();
  StatementGuard guard;
  const char* tail = nullptr;
  std::string deniedFunction;
  // Takes deniedFunction's address off the connection again; declared after that string, the guard
  // is destroyed before it.
  struct AuthorizerGuard {
    sqlite3* db;
    ~AuthorizerGuard() { sqlite3_set_authorizer(db, AuthorizeRead, nullptr); }
  } authorizer{db_};
  sqlite3_set_authorizer(db_, AuthorizeRead, &deniedFunction);
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &guard.stmt, &tail);
  if (rc != SQLITE_OK && !deniedFunction.empty())
    Refuse("the function " + deniedFunction + " is not one of the plain SQL functions");
  if (rc == SQLITE_AUTH) Refuse("only a read-only SELECT is accepted");
  if (rc != SQLITE_OK) Fail(db_, "statement error");
  if (!guard.stmt) Refuse("there is no statement");
  if (tail && !OnlyCommentsLeft(db_, tail, end)) Refuse("only one statement is accepted");
  if (!sqlite3_stmt_readonly(guard.stmt)) Refuse("only a read-only SELECT is accepted");
  sqlite3_stmt* stmt = guard.stmt;

  // This is the highest parameter number, not the number of places: "A = ?1 OR B = ?1" takes one
  // value, a lone "?3" takes three.
  int wanted = sqlite3_bind_parameter_count(stmt);
  if (static_cast<std::size_t>(wanted) != binds.size())
    Refuse("the statement takes " + std::to_string(wanted) + " values, " + std::to_string(binds.size()) +
           " given");
  for (std::size_t i = 0; i < binds.size(); ++i) Bind(db_, stmt, static_cast<int>(i + 1), binds[i]);

  QueryRows out;
  int count = sqlite3_column_count(stmt);
  // pick[k] is the result position of answer column k: for a result A, B, C and the wanted names
  // C, T.A it is {2, 0}. Of two result columns with one name the first is found.
  std::vector<int> pick;
  if (columns.empty()) {
    for (int i = 0; i < count; ++i) {
      pick.push_back(i);
      out.columns.emplace_back(sqlite3_column_name(stmt, i));
    }
  } else {
    for (const std::string& name : columns) {
      int found = -1;
      for (int i = 0; i < count && found < 0; ++i)
        if (SameColumn(sqlite3_column_name(stmt, i), name)) found = i;
      if (found < 0) throw EOleError("column " + name + " is not in the result");
      pick.push_back(found);
      out.columns.push_back(name);
    }
  }
  Deadline deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs_)};
  struct ProgressGuard {
    sqlite3* db;
    ~ProgressGuard() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
  } progress{db_};
  // Asked about every 1000 SQLite instructions, so a scan that finds no row is stopped too.
  sqlite3_progress_handler(db_, 1000, PastDeadline, &deadline);
  long long resultBytes = 0;
  for (;;) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_INTERRUPT)
      Refuse("the statement ran longer than " + std::to_string(timeLimitMs_) + " ms");
    if (rc == SQLITE_TOOBIG) Refuse("a value is larger than " + std::to_string(maxResultBytes_) + " bytes");
    if (rc != SQLITE_ROW) Fail(db_, "query on \"" + name_ + "\"");
    // With a limit of 3 the third row is taken and a fourth raises: an answer is whole or refused,
    // never cut short.
    if (static_cast<long long>(out.rows.size()) >= maxRows_)
      Refuse("the answer has more than " + std::to_string(maxRows_) + " rows");
    std::vector<Variant> row;
    row.reserve(pick.size());
    for (int i : pick) {
      row.push_back(ColumnValue(stmt, i));
      resultBytes += static_cast<long long>(ValueBytes(row.back()));
    }
    if (resultBytes > maxResultBytes_)
      Refuse("the answer is larger than " + std::to_string(maxResultBytes_) + " bytes");
    out.rows.push_back(std::move(row));
  }
  return out;
}

// Every comma splits, one inside brackets too, so items must be plain names. A blank list gives no
// items, which Select takes as all columns.
std::vector<std::string> SplitColumnList(std::string_view list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = list.find(',', start);
    AnsiString item = Trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!item.empty()) out.push_back(std::move(item));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

void CreateCompanyDatabase(const HostConfig& config, std::string_view name,
                           std::span<const std::string> sqlFiles, unsigned dbCodePage) {
  std::string file = DatabaseFile(config, name);
  if (!IsSafeTablePrefix(config.tablePrefix)) throw Exception("the configured table prefix is not a plain name");
  if (fs::exists(file)) throw Exception("database \"" + std::string(name) + "\" exists already");
  fs::path dir(config.dataDir);
  if (!fs::exists(dir)) {
    fs::create_directories(dir);
    // Only a folder made here gets this mode; create_directories leaves it to the umask.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  }
  // Read everything first: a missing file leaves no half-made database.
  std::vector<std::string> scripts;
  for (const std::string& sqlFile : sqlFiles)
    scripts.push_back(ExpandTablePrefix(Utf8ToBytes(dbCodePage, ReadFile(sqlFile)), config.tablePrefix));

  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (!CreatePrivateFile(file)) throw Exception("cannot create database \"" + std::string(name) + "\"");
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    RemoveDatabaseFiles(file);
    throw Exception("cannot create database \"" + std::string(name) + "\": " + text);
  }
  try {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Must come before BEGIN: the journal mode cannot be switched to WAL inside a transaction.
    Exec(db, "PRAGMA journal_mode=WAL");
    // A script must hold no BEGIN, which fails inside this transaction, and no COMMIT, which would
    // end it early.
    Exec(db, "BEGIN IMMEDIATE");
    for (const std::string& sql : scripts) Exec(db, sql);
    Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_close(db);
    RemoveDatabaseFiles(file);
    throw;
  }
  sqlite3_close(db);
}

std::vector<std::string> DemoSqlFiles(const HostConfig& config, std::string_view database) {
  auto sqlFilesOf = [](const fs::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path().string());
    // A folder is listed in no fixed order, but scripts run in the order of this list.
    std::sort(files.begin(), files.end());
    return files;
  };
  std::vector<std::string> files = sqlFilesOf(config.demoDir);
  // The name picks a folder only when it is a plain database name.
  if (IsSafeDatabaseName(database)) {
    std::vector<std::string> own = sqlFilesOf(fs::path(config.demoDir) / std::string(database));
    files.insert(files.end(), own.begin(), own.end());
  }
  return files;
}

} // namespace kq::host
