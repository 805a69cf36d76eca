#pragma once
// Reading a server data folder as it lies on disk, for kqstore: each
// database file opened read-only, its jobs and schemes as the server stored
// them. Nothing here writes; a database that another process is writing is
// read as of its last commit.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kq::kqstore {

// One KQRJOB row. Texts are the stored bytes (the database code page).
struct StoredJob {
  std::string jobNo, mainJobNo, kind, program, company, user, database, serverObject, programKind;
  long long genMode = 0, alarmMode = 0, periodic = 0, optionCount = 0;
  double built = 0, runTime = 0, created = 0;
  std::optional<double> statusTime;
  std::string notify, computer, status, statusText;
  std::vector<unsigned char> request;  // the wire encoding of the whole request
};

// One GENES row, bytes as stored.
struct StoredScheme {
  std::string name, creator, programme, createDate, controls, values;
};

class StoreReader {
public:
  // Raises kq::Exception when the file is missing or is no database.
  explicit StoreReader(const std::filesystem::path& file);
  ~StoreReader();
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  // By job number; with last set, only that many of the highest numbers.
  // A database without the job table has no jobs.
  std::vector<StoredJob> Jobs(std::optional<int> last) const;
  // By program, user and name (their bytes).
  std::vector<StoredScheme> Schemes() const;

private:
  bool HasTable(const char* name) const;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
};

// The database files of the folder (NAME.sqlite), by name; raises when the
// folder is missing or holds none.
std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& folder);

} // namespace kq::kqstore
