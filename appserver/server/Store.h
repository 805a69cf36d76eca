#pragma once
// The server's SQLite store: one file per database name, holding the jobs,
// the saved condition schemes and the program rights. Every text column
// holds the bytes as the client's database code page has them (bound as
// TEXT, never checked as UTF-8), so the host's validator reads the same
// bytes. The schema is documented in docs/appserver.md.
//
// One connection per file is shared by every server object of the process
// (the store pool); its own mutex serialises the calls, and a busy timeout
// covers the other processes that open the file (the host, another server).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kq::mortek {

struct JobRecord {
  std::string kind;           // "Q" queued by Request, "D" direct run by Request1
  std::string program;        // env 1
  std::string company;        // env 4
  std::string user;           // env 5
  std::string database;       // env 6
  std::string serverObject;   // env 8
  std::string programKind;    // env 9 as sent ("r" for a periodic job)
  int genMode = 0;            // env 10
  double built = 0;           // env 7, TDateTime
  double runTime = 0;         // env 11, TDateTime
  std::string notify;         // env 12 when it is the notify list
  int alarmMode = 0;          // env 12 when it is the older build's alarm mode, else 0
  bool periodic = false;      // request elements 3 and 4 present
  int optionCount = 0;        // env 3
  std::string computer;       // Request1's computer name
  std::vector<std::uint8_t> request;  // the whole request in the wire encoding
  double created = 0;         // server clock, TDateTime
};

struct SchemeRow {
  std::string name;        // NCONDITION
  std::string creator;     // CREATOR
  std::string programme;   // PROGRAMME
  std::string createDate;  // CREATE_DATE "YYYYMMDD"
  std::string controls;    // SCONDITION
  std::string values;      // VCONDITION
};

struct PowerRecord {
  std::string token1, flag2, flag3, rights, token5, token6;  // the comma text
  std::string value2, value3;                                 // reply elements 2, 3
  std::string limitText;                                      // reply element 4
  std::vector<std::string> limitList;                         // reply element 5
};

enum class Change { Done, Exists, Missing, OtherUser };

class Store {
public:
  // The pool's store for the file, opened (and the schema created) when no
  // object of the process holds it yet.
  static std::shared_ptr<Store> Open(const std::filesystem::path& file);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Allocates the next job number and stores the job in one transaction;
  // the number is answered only after the commit reached the disk.
  std::string AddJob(const JobRecord& job);
  // The job's status text and time. With onlyUser set, a job of another
  // user is left alone (OtherUser).
  Change SetJobStatus(const std::string& jobNo, const std::string& text, double time,
                      const std::string& onlyUser);

  std::optional<PowerRecord> FindPower(const std::string& user, const std::string& program);

  // The user's schemes of the program, by name.
  std::vector<SchemeRow> Schemes(const std::string& user, const std::string& program);
  Change PutScheme(const SchemeRow& row, bool replace);
  Change DeleteScheme(const std::string& name, const std::string& user, const std::string& program);
  Change RenameScheme(const std::string& oldName, const std::string& newName,
                      const std::string& user, const std::string& program);

  const std::filesystem::path& File() const { return file_; }

private:
  explicit Store(std::filesystem::path file);
  void CreateSchema();

  std::filesystem::path file_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

// The schema version this server writes (PRAGMA user_version).
constexpr int kSchemaVersion = 1;

} // namespace kq::mortek
