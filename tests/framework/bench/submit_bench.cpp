// OK to job number on the generation-level test form: the click on OK, the
// required-field gate, the request built from the controls (captions,
// values, environment, code pages), the widening, the server's Request
// and the job-number dialog (answered by a scripted driver). The form
// stays open between iterations ("stay after OK").
//
//   Embedded  MortekS.dmMortek in-process ("127.0.0.1")
//   Loopback  the same server behind kqappserver on a loopback port
//
// bin/kqappserver_bench times the bare Request call of the same server
// beside it. Not a test: run bin/kqframework_submit_bench by hand.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FakeHost.h"
#include "OptForm.h"
#include "appserver/server/DmMortek.h"
#include "platform/vcl/UserDriver.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/support/Fixture.h"

namespace {

// The client set-up, the host object and a started form that stays open
// after OK.
class Bench {
public:
  explicit Bench(const std::string& address, int port = 211) {
    platform_.writeCorvaneRegistry();
    platform_.writeFile("client/CorvaneC.ini", "[Server Information]\r\nComputerName=" + address +
                                                   "\r\nServerPort=" + std::to_string(port) + "\r\n");
    platform_.settings().serverDataDir = DataDir();
    KqMortekInit();
    form_ = kq::Create<kqtest::TfrmTstOpt>(nullptr);
    form_->FHostObj = host_.Object();
    form_->SetModuleFileName("/opt/kqr/TSTO01C.so");
    kq::Variant start = kq::VarArrayOf({kq::Variant("U796"), kq::Variant("DEMO01"), kq::Variant("DB01"),
                                        kq::Variant(0), kq::Variant()});
    started_ = form_->Initialize(start);
    form_->FCloseAfterOk = false;
    form_->edCode->SetText("1001");
    form_->spDate->edBegin->SetText("2026/12/01");
    form_->spDate->edFinal->SetText("2026/12/31");
  }
  ~Bench() {
    form_->Free();
    kq::Application()->ClearMessages();
    KqMortekFini();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  std::string DataDir() const { return (platform_.root() / "data").string(); }

  void Run(benchmark::State& state) {
    if (!started_) {
      state.SkipWithError("the form did not start");
      return;
    }
    for (auto _ : state) {
      modal_.Answer(kq::mrOk);
      form_->btnOk->Click();
      if (form_->FResultCode != 1 || kq::VarToStr(form_->FResultValue).size() != 12) {
        state.SkipWithError("no job number");
        break;
      }
    }
  }

private:
  kq::test::PlatformFixture platform_;
  kq::TScriptedModalDriver modal_;
  kqtest::FakeHost host_;
  kqtest::TfrmTstOpt* form_ = nullptr;
  bool started_ = false;
};

void Embedded(benchmark::State& state) {
  Bench bench("127.0.0.1");
  bench.Run(state);
}

void Loopback(benchmark::State& state) {
  // The server keeps its data beside the client's; started before the form
  // connects.
  char pattern[] = "/tmp/kqr-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("cannot create a folder");
    return;
  }
  const std::string data = pattern;
  {
    kq::test::ServerProcess server(KQ_APPSERVER_EXE, data);
    Bench bench("localhost", server.Port());
    bench.Run(state);
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

BENCHMARK(Embedded)->Unit(benchmark::kMicrosecond);
BENCHMARK(Loopback)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
