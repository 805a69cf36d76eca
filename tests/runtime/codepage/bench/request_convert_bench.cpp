// A 500-string job request converted GB -> Big5 by the converter (through
// the Kqlanguage library it loads), beside ICU and OpenCC called directly
// on the same texts.
#include <benchmark/benchmark.h>
#include <opencc.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Settings.h"
#include "platform/base/Variant.h"
#include "runtime/codepage/CodeConverter.h"

namespace {

namespace fs = std::filesystem;

// Gives both benchmarks the same 500 GBK texts, each a phrase with its index, so the ten phrases
// recur with different endings: text 12 is phrase 2 followed by 12.
std::vector<std::string> requestTexts() {
  const char* phrases[] = {"现金日记账", "会计科目代码", "起始日期", "截止日期", "部门名称",
                           "是否包含未记账凭证", "币别", "打印格式一", "系统用户", "头发乾坤"};
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i)
    texts.push_back(kq::Utf8ToBytes(kq::CP_GBK, phrases[i % 10]) + std::to_string(i));
  return texts;
}

// A GB interface over a Big5 database, in a folder of its own.
class Environment {
public:
  Environment() {
    std::string pattern = (fs::temp_directory_path() / "kqr-bench-XXXXXX").string();
    // Replaces the X's of the pattern in place, hence the modifiable string.
    root_ = ::mkdtemp(pattern.data());
    fs::create_directories(root_ / "client");
    std::ofstream(root_ / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\n"
                                          << "ClientPath=" << (root_ / "client").string() << "\n";
    std::ofstream(root_ / "client" / "CorvaneC.ini") << "[CodePage]\nUICodePage=936\nDBCodePage=950\n";
    // With system and interface on 936 and the database on 950, the UI mode is 0 and the DB mode
    // 1, so ConvertUIToDB maps GB to Big5.
    kq::PlatformSettings& s = *settings_;
    s.ansiCodePage = 936;
    s.registryFile = (root_ / "registry.ini").string();
    s.tempRoot = root_.string();
    s.libraryPath = {KQ_OUTSIDE_DIR};
  }
  ~Environment() { fs::remove_all(root_); }

private:
  fs::path root_;
  kq::ScopedSettings settings_;
};

void ConverterRequest500(benchmark::State& state) {
  // Created before the loop, so loading the library is not part of the time. The environment of
  // main must already stand, because the converter takes its code pages from there.
  const kqr::TCodeConverter converter;
  std::vector<kq::Variant> values;
  for (const std::string& t : requestTexts()) values.emplace_back(t);
  const kq::Variant request = kq::VarArrayOf(values);
  // The request is const and the result is a new value, so every iteration converts the same GB
  // texts.
  for (auto _ : state) benchmark::DoNotOptimize(converter.ConvertUIToDB(request));
  // Counts texts, not requests, so the rate can be compared with the direct run below.
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(ConverterRequest500)->Unit(benchmark::kMicrosecond);

void RawIcuOpenCC500(benchmark::State& state) {
  // Opened once for the whole run, which keeps loading the dictionaries out of the measured time.
  const opencc_t cc = opencc_open(KQ_OPENCC_DIR "/s2tw.json");
  const std::vector<std::string> texts = requestTexts();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      // OpenCC works on UTF-8, so each text takes three steps: GBK to UTF-8, simplified to
      // traditional, UTF-8 to Big5.
      const std::string utf8 = kq::BytesToUtf8(kq::CP_GBK, t);
      char* mapped = opencc_convert_utf8(cc, utf8.data(), utf8.size());
      std::string big5 = kq::Utf8ToBytes(kq::CP_BIG5, mapped);
      // The mapped text is a buffer allocated by OpenCC and must go back through its own free
      // function, but only after the Big5 string has been made from it.
      opencc_convert_utf8_free(mapped);
      benchmark::DoNotOptimize(big5);
    }
  }
  opencc_close(cc);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(RawIcuOpenCC500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // Declared ahead of the runs so that it outlives them: ConverterRequest500 sets up no platform
  // of its own and finds its INI, registry and library path through this object.
  Environment environment;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
