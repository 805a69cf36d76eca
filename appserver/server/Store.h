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
// Jobs submitted at the same time are committed together (group commit):
// one flush for the whole group, and each caller answered after it. The
// log is copied into the file (checkpoint) on a second connection after a
// call was answered, so no commit waits for it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

  // Allocates the next job number and stores the job; the number is
  // answered only after the commit that holds it reached the disk. Jobs of
  // concurrent callers share one transaction, each in its own savepoint, so
  // a job that fails leaves the others of its group stored.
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
  struct PendingJob;

  explicit Store(std::filesystem::path file);
  void CreateSchema();
  // The connection's statement for the text, prepared on first use and kept
  // until the store closes. Callers hold mutex_.
  sqlite3_stmt* Prepared(std::string_view sql);
  void CommitGroup(const std::vector<PendingJob*>& group);
  // Copies the log into the file once it has grown past a threshold,
  // unless another call is doing so. Callers hold no lock.
  void CheckpointIfDue();
  static int OnWalCommit(void* store, sqlite3* db, const char* name, int frames);
  std::string InsertJob(const JobRecord& job);

  std::filesystem::path file_;
  std::mutex mutex_;  // the connection and its statements
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string_view, sqlite3_stmt*> statements_;
  std::atomic<int> walFrames_ = 0;  // the log's length after the last commit

  std::mutex checkpointMutex_;  // the checkpoint connection
  sqlite3* checkpointDb_ = nullptr;

  std::mutex queueMutex_;  // the jobs waiting for the next group
  std::condition_variable queueDone_;
  std::vector<PendingJob*> queue_;
  bool committing_ = false;
};

// The schema version this server writes (PRAGMA user_version).
constexpr int kSchemaVersion = 1;

} // namespace kq::mortek
