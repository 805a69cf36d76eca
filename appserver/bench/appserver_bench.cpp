// One Request in-process and over a loopback socket. Not a test: run
// bin/kqappserver_bench by hand.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "appserver/client/SocketConnection.h"
#include "appserver/server/DmMortek.h"
#include "platform/base/Settings.h"
#include "platform/com/Automation.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/appserver/ServerProcess.h"

namespace {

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
BENCHMARK(BM_RequestInProcess)->Unit(benchmark::kMicrosecond);

void BM_RequestLoopback(benchmark::State& state) {
  DataFolder data;
  kq::test::ServerProcess process(KQ_APPSERVER_EXE, data.Path());
  kq::appclient::SocketConnection connection;
  connection.SetAddress("127.0.0.1");
  connection.SetPort(process.Port());
  connection.SetServerName("MortekS.dmMortek");
  connection.Open();
  Submit(state, connection.AppServer());
  connection.Close();
}
BENCHMARK(BM_RequestLoopback)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
