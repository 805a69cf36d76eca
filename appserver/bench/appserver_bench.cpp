// The server's costs, each beside its reference in the same run:
// - BM_BareTransactionPerJob: one job per SQLite transaction on a file set
//   up as the server's (WAL, synchronous=FULL), no server around it;
// - BM_RequestInProcess and BM_RequestLoopback: one Request of one client;
// - BM_FiftyClients: 50 clients over loopback at once; jobs_per_s against
//   the bare transaction's rate, and the answer times' p50 and p99.
// Not a test: run bin/kqappserver_bench by hand (bench/README.md); ctest
// runs one iteration of each as a smoke (--benchmark_min_time=0).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appserver/client/SocketConnection.h"
#include "appserver/server/DmMortek.h"
#include "appserver/wire/Wire.h"
#include "platform/base/Settings.h"
#include "platform/com/Automation.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/appserver/ServerProcess.h"

namespace {

// KQR_BENCH_SERVER names another kqappserver, to measure an earlier build
// in the same run (with LD_LIBRARY_PATH for its libMortekS.so).
std::string ServerExe() {
  const char* other = std::getenv("KQR_BENCH_SERVER");
  return other && *other ? other : KQ_APPSERVER_EXE;
}

// A private data folder for one benchmark, removed afterwards.
class DataFolder {
public:
  DataFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kqr-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The reference: the job sequence and a job row of the same width and
// request size, one transaction each, statements prepared once.
void BM_BareTransactionPerJob(benchmark::State& state) {
  DataFolder data;
  sqlite3* db = nullptr;
  Check(db, sqlite3_open((data.Path() + "/BARE.sqlite").c_str(), &db));
  Check(db, sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE SEQ (NAME TEXT PRIMARY KEY, LASTNO INTEGER NOT NULL);"
                         "INSERT INTO SEQ VALUES ('JOB', 0);"
                         "CREATE TABLE JOB (JOBNO TEXT PRIMARY KEY, C2, C3, C4, C5, C6, C7, C8, C9, C10,"
                         " C11, C12, C13, C14, C15, C16, C17, C18, C19, C20);"
                         "CREATE INDEX JOB_USER ON JOB (C6, C4);",
                         nullptr, nullptr, nullptr));
  auto prepare = [db](const char* sql) {
    sqlite3_stmt* s = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr));
    return s;
  };
  sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* commit = prepare("COMMIT");
  sqlite3_stmt* next = prepare("UPDATE SEQ SET LASTNO = LASTNO + 1 WHERE NAME = 'JOB' RETURNING LASTNO");
  sqlite3_stmt* insert = prepare(
      "INSERT INTO JOB VALUES (?1, ?2, 'Q', 'QOPR52', '01', '796', 'DEMO', 'SRV', 'r', 0, 45000.5,"
      " 45000.5, '', 0, 0, 3, '', ?3, 'Q', 45000.5)");
  std::vector<std::uint8_t> request = kq::wire::EncodeVariant(kq::test::BuildRequest({}), 936);
  auto run = [db](sqlite3_stmt* s) {
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    Check(db, sqlite3_reset(s));
  };
  for (auto _ : state) {
    run(begin);
    Check(db, sqlite3_step(next));
    char number[32];
    std::snprintf(number, sizeof number, "%08lld0001", static_cast<long long>(sqlite3_column_int64(next, 0)));
    run(next);
    sqlite3_bind_text(insert, 1, number, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, number, -1, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 3, request.data(), static_cast<int>(request.size()), SQLITE_STATIC);
    run(insert);
    run(commit);
  }
  state.counters["jobs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  for (auto* s : {begin, commit, next, insert}) sqlite3_finalize(s);
  sqlite3_close(db);
}
// Waiting for the disk is the cost: rates and times are wall-clock ones.
BENCHMARK(BM_BareTransactionPerJob)->UseRealTime()->Unit(benchmark::kMicrosecond);

void Submit(benchmark::State& state, const kq::Variant& server) {
  kq::Variant request = kq::test::BuildRequest({});
  for (auto _ : state) {
    kq::Variant number = kq::CallMethod(server, "Request", request);
    if (number.AsWideString().size() != 12) state.SkipWithError("the request was refused");
    benchmark::DoNotOptimize(number);
  }
}

void BM_RequestInProcess(benchmark::State& state) {
  DataFolder data;
  kq::ScopedSettings settings;
  settings->serverDataDir = data.Path();
  KqMortekInit();
  {
    kq::Variant server(kq::CreateOleObject("MortekS.dmMortek"));
    Submit(state, server);
  }
  KqMortekFini();
}
BENCHMARK(BM_RequestInProcess)->UseRealTime()->Unit(benchmark::kMicrosecond);

void Open(kq::appclient::SocketConnection& connection, int port) {
  connection.SetAddress("127.0.0.1");
  connection.SetPort(port);
  connection.SetServerName("MortekS.dmMortek");
  connection.Open();
}

void BM_RequestLoopback(benchmark::State& state) {
  DataFolder data;
  kq::test::ServerProcess process(ServerExe(), data.Path());
  kq::appclient::SocketConnection connection;
  Open(connection, process.Port());
  Submit(state, connection.AppServer());
  connection.Close();
}
BENCHMARK(BM_RequestLoopback)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Every client sends its requests one after the other, as an options form
// does; an iteration is all of them, timed from the first send to the last
// answer.
void BM_FiftyClients(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int requests = static_cast<int>(state.range(1));
  DataFolder data;
  kq::test::ServerProcess process(ServerExe(), data.Path());
  std::vector<std::unique_ptr<kq::appclient::SocketConnection>> connections;
  for (int c = 0; c < clients; ++c) {
    connections.push_back(std::make_unique<kq::appclient::SocketConnection>());
    Open(*connections.back(), process.Port());
  }
  kq::Variant request = kq::test::BuildRequest({});
  std::vector<double> answerMs;
  std::atomic<bool> refused = false;
  for (auto _ : state) {
    std::vector<std::vector<double>> times(clients);
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        ready.fetch_add(1);
        while (ready.load() < clients) std::this_thread::yield();
        const kq::Variant& server = connections[c]->AppServer();
        for (int i = 0; i < requests; ++i) {
          auto sent = std::chrono::steady_clock::now();
          kq::Variant number = kq::CallMethod(server, "Request", request);
          times[c].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
          if (number.AsWideString().size() != 12) refused = true;
        }
      });
      if (c == 0) start = std::chrono::steady_clock::now();
    }
    for (auto& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (auto& t : times) answerMs.insert(answerMs.end(), t.begin(), t.end());
  }
  if (refused) state.SkipWithError("a request was refused");
  std::sort(answerMs.begin(), answerMs.end());
  auto at = [&](double q) { return answerMs.empty() ? 0.0 : answerMs[static_cast<std::size_t>(q * (answerMs.size() - 1))]; };
  state.counters["jobs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * clients * requests, benchmark::Counter::kIsRate);
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  for (auto& c : connections) c->Close();
}

BENCHMARK(BM_FiftyClients)->Args({50, 40})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
