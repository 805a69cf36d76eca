// Start-up of the hosted options form: one kqhost process per iteration,
// headless, from its start until the started form is ready and has closed:
//
//   EmptyProgram the reference: a program that does nothing, linked to the
//                system libraries kqhost and the journal link (Qt, ICU,
//                SQLite, libxml2)
//   Empty        the contract plug-in TSTG01C: the controller and the base
//                form are built, the start only takes the session
//   Hosted       TSTB01C: host objects, settings and program information,
//                the client INI, the application server in-process
//   HostedSocket TSTB01C over kqappserver on loopback
//   Journal      the journal options form QOPR52C.so, headless
//   JournalBig5  the same with a Big5 database (GB interface)
//
// The difference between Empty and Hosted is what the hosted start costs.
// Times are wall-clock ones (the parent only waits); peak_MiB is the
// largest resident size of a started process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/appserver/ServerProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;


void Write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Runs the program with the extra environment; its exit status. The peak
// resident size of the process, in KiB, goes to peakKiB when given.
int Run(const std::vector<std::string>& args, const std::vector<std::string>& env, long* peakKiB = nullptr) {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  all.insert(all.end(), env.begin(), env.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : all) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (peakKiB) *peakKiB = std::max(*peakKiB, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private client set-up: registry, client INI, the server's COM entry,
// the host configuration and the company database.
class Setup {
public:
  Setup() {
    char pattern[] = "/tmp/kqr-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot create a folder");
    root_ = pattern;
    fs::create_directories(root_ / "client");
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "tmp");
    Write(root_ / "registry.ini",
          "[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\nClientPath=" + (root_ / "client").string() + "\n");
    Write(root_ / "com.ini", std::string("[MortekS.dmMortek]\nLibrary=") + KQ_MORTEKS + "\nFactory=KqCreateObject\n");
    Write(root_ / "kqhost.ini",
          "[Host]\nUser=DEMO\nCompany=DEMO01\nDatabase=DEMO01\nDataDir=" + (root_ / "data").string() + "\n");
    ServerAt("127.0.0.1", 211);
    if (Run({KQ_MAKE_COMPANY, (root_ / "kqhost.ini").string(), "DEMO01"}, Env()) != 0)
      throw std::runtime_error("cannot make the company database");
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // dbCodePage "950": a Big5 database behind the GB interface.
  void ServerAt(const std::string& address, int port, const std::string& dbCodePage = "936") {
    Write(root_ / "client" / "CorvaneC.ini",
          "[Server Information]\nComputerName=" + address + "\nServerPort=" + std::to_string(port) +
              "\n[CodePage]\nUICodePage=936\nDBCodePage=" + dbCodePage + "\n");
  }
  std::vector<std::string> Env() const {
    return {"KQR_REGISTRY=" + (root_ / "registry.ini").string(), "KQR_COM_REGISTRY=" + (root_ / "com.ini").string(),
            "KQR_SERVER_DATA=" + (root_ / "data").string(), "KQR_TEMP_ROOT=" + (root_ / "tmp").string()};
  }
  std::string Config() const { return (root_ / "kqhost.ini").string(); }
  std::string Data() const { return (root_ / "data").string(); }

private:
  fs::path root_;
};

void RunEach(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  long peakKiB = 0;
  for (auto _ : state) {
    if (Run(args, env, &peakKiB) != 0) {
      state.SkipWithError((args[0] + " did not end with 0").c_str());
      break;
    }
  }
  state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

// KQR_BENCH_KQHOST names another kqhost, to measure an earlier build in
// the same run (with LD_LIBRARY_PATH for its libraries).
std::string Host() {
  const char* other = std::getenv("KQR_BENCH_KQHOST");
  return other && *other ? other : KQ_KQHOST;
}

void StartPath(benchmark::State& state, Setup& setup, const std::string& plugin, const std::string& params) {
  RunEach(state, {Host(), "--config", setup.Config(), "--batch", "--params", params, plugin}, setup.Env());
}

void Start(benchmark::State& state, Setup& setup, const std::string& plugin, const std::string& params) {
  StartPath(state, setup, std::string(KQ_TEST_PLUGIN_DIR) + "/" + plugin, params);
}

void EmptyProgram(benchmark::State& state) { RunEach(state, {KQ_EMPTY_PROGRAM}, {}); }

void Empty(benchmark::State& state) {
  Setup setup;
  Start(state, setup, "TSTG01C.so", "2");
}

void Hosted(benchmark::State& state) {
  Setup setup;
  Start(state, setup, "TSTB01C.so", "3,1,edCode");
}

void HostedSocket(benchmark::State& state) {
  Setup setup;
  kq::test::ServerProcess server(KQ_APPSERVER_EXE, setup.Data());
  setup.ServerAt("localhost", server.Port());
  Start(state, setup, "TSTB01C.so", "3,1,edCode");
}

void Journal(benchmark::State& state) {
  Setup setup;
  StartPath(state, setup, std::string(KQ_DELIVER_DIR) + "/QOPR52C.so", "2,1,cbo01");
}

// The same start with a Big5 database: the form's texts go through the
// GB/Big5 converter.
void JournalBig5(benchmark::State& state) {
  Setup setup;
  setup.ServerAt("127.0.0.1", 211, "950");
  StartPath(state, setup, std::string(KQ_DELIVER_DIR) + "/QOPR52C.so", "2,1,cbo01");
}

BENCHMARK(EmptyProgram)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Empty)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Hosted)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HostedSocket)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Journal)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JournalBig5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
