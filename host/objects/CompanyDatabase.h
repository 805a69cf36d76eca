#pragma once
// The company database: one SQLite file per database name, in the host's
// data folder, the same file the application server keeps its jobs and
// schemes in. The host only reads it: a connection is read-only, and every
// statement must be a single read-only SELECT, its values bound, never
// spliced. Texts are the bytes of the database code page; they reach a
// variant as 8-bit strings (widened with the ANSI code page once they are
// put into an array).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/objects/HostApi.h"
#include "host/objects/HostConfig.h"
#include "platform/base/Variant.h"

struct sqlite3;

namespace kq::host {

struct KQHOST_API QueryRows {
  std::vector<std::string> columns;
  std::vector<std::vector<Variant>> rows;  // integers, doubles, 8-bit strings, Null
};

class KQHOST_API CompanyDatabase {
public:
  // Raises EOleError for an unsafe name or a database that does not exist.
  CompanyDatabase(const HostConfig& config, std::string_view name);
  ~CompanyDatabase();
  CompanyDatabase(CompanyDatabase&& other) noexcept;
  CompanyDatabase& operator=(CompanyDatabase&&) = delete;
  CompanyDatabase(const CompanyDatabase&) = delete;
  CompanyDatabase& operator=(const CompanyDatabase&) = delete;

  // Runs one statement after "$$" has become the configured prefix, with
  // binds[i] as parameter i + 1. Refused (EOleError, nothing run): more
  // than one statement, anything but a read-only SELECT, a bind count that
  // differs from the statement's. The answer has the named columns in
  // their order (case-blind, "T.COL" finds COL; all columns when none are
  // named); a name the result lacks raises. A function outside the plain
  // SQL ones is refused when prepared; an answer past the configured rows
  // or bytes, or a statement past the time limit, is refused (EOleError).
  QueryRows Select(std::string_view statement, std::span<const Variant> binds,
                   std::span<const std::string> columns = {}) const;

  // Whether a connection opened now would be this one: the same file
  // (not replaced since) and the same settings.
  bool OpenedAs(const HostConfig& config, std::string_view name) const;

private:
  sqlite3* db_ = nullptr;
  std::string name_;
  std::string file_;
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
  std::string prefix_;
  long long maxRows_;
  long long maxResultBytes_;
  int timeLimitMs_;
};

// "A, B ,C" -> {"A", "B", "C"}; blank items are dropped.
KQHOST_API std::vector<std::string> SplitColumnList(std::string_view list);

// Creates the database file (and the data folder, mode 0700) and runs the
// SQL files into it in one transaction: each file is UTF-8 text, turned
// into the database code page and its "$$" into the table prefix first.
// Raises when the name is unsafe, the file exists already or a statement
// fails (the new file is then removed).
KQHOST_API void CreateCompanyDatabase(const HostConfig& config, std::string_view name,
                                      std::span<const std::string> sqlFiles,
                                      unsigned dbCodePage = 936);
// The demo's SQL files for a database, each folder's in name order: those
// every demo database takes (*.sql of the configured demo folder), then the
// company's own (*.sql of its subfolder named as the database: DEMO01, the
// complete company, and DEMO02, the edge cases). A name without a
// subfolder gets the tables and the system's rows only.
KQHOST_API std::vector<std::string> DemoSqlFiles(const HostConfig& config, std::string_view database = "DEMO01");

} // namespace kq::host
