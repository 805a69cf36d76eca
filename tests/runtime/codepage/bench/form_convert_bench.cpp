// Converting a whole form GB -> Big5 (UI mode 2) with the real conversion
// library: captions, hints, lists, a memo, a list view, a tree and a string
// grid, about 1,200 texts; and a language file growing a memo.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Settings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/codepage/CodeConverter.h"
#include "runtime/lang/LanguageController.h"
#include "runtime/xml/XmlDom.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed when the statement ends and the next
// reader finds the whole file. Binary mode keeps the CR LF pairs of the INI texts as written.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A private platform folder whose client INI names a Big5 interface.
class Big5Platform {
public:
  Big5Platform() {
    std::string pattern = (fs::temp_directory_path() / "kqr-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, not a literal.
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "client");
    fs::create_directories(root_ / "tmp");
    WriteFile(root_ / "registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\r\nClientPath=" +
                                          (root_ / "client").string() + "\r\n");
    WriteFile(root_ / "client" / "CorvaneC.ini", "[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n");
    kq::PlatformSettings& s = *settings_;
    // The system and database pages are GB and the interface page is Big5, the combination that
    // gives UI mode 2. These settings must be in place before a converter is created.
    s.ansiCodePage = 936;
    s.registryFile = (root_ / "registry.ini").string();
    s.tempRoot = (root_ / "tmp").string();
    s.libraryPath = {KQ_OUTSIDE_DIR};
  }
  ~Big5Platform() {
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

private:
  fs::path root_;
  kq::ScopedSettings settings_;
};

const char* const kWords[] = {"现金日记账", "银行存款", "会计科目", "头发", "乾坤", "总账", "备注", "用户名称"};

// The number keeps texts that share a word apart: Word(1) and Word(9) both use kWords[1] but end
// in 1 and 9.
std::string Word(int i) { return kq::GB(kWords[i % 8]) + std::to_string(i); }

// Builds the input of one iteration: 1 form caption, 80 label texts, 200 combo items, 50 memo
// lines, 505 list view texts, 100 tree nodes and 300 cells, 1,236 in all. The controls are owned
// by the form; the form itself has no owner, so the caller must take it over.
kq::TForm* NewForm() {
  auto* form = kq::Create<kq::TForm>(nullptr, 0);
  form->SetCaption(Word(0));
  for (int i = 0; i < 40; ++i) {
    auto* l = new kq::TLabel(form);
    l->SetParent(form);
    l->SetCaption(Word(i));
    l->SetHint(Word(i + 1));
  }
  for (int i = 0; i < 10; ++i) {
    auto* c = new kq::TComboBox(form);
    c->SetParent(form);
    for (int k = 0; k < 20; ++k) c->Items()->Add(Word(k));
  }
  auto* memo = new kq::TMemo(form);
  memo->SetParent(form);
  for (int i = 0; i < 50; ++i) memo->Lines()->Add(Word(i));
  auto* lv = new kq::TListView(form);
  lv->SetParent(form);
  // Five columns cover an item's caption and its four sub-items, so no sub-item is left without a
  // column, which the conversion would skip.
  for (int i = 0; i < 5; ++i) lv->Columns()->Add()->SetCaption(Word(i));
  for (int i = 0; i < 100; ++i) {
    kq::TListItem* item = lv->Items()->Add();
    item->SetCaption(Word(i));
    for (int k = 0; k < 4; ++k) item->SubItems()->Add(Word(i + k));
  }
  auto* tv = new kq::TTreeView(form);
  tv->SetParent(form);
  for (int i = 0; i < 100; ++i) tv->Items()->Add(nullptr, Word(i));
  auto* grid = new kq::TStringGrid(form);
  grid->SetParent(form);
  grid->SetColCount(6);
  grid->SetRowCount(50);
  // Numbers the cells column by column from 0, so cell (5, 49) gets Word(299).
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 50; ++r) grid->SetCells(c, r, Word(c * 50 + r));
  return form;
}

void BM_ConvertFormGBToBig5(benchmark::State& state) {
  Big5Platform platform;
  kq::TOwned<kqr::TCodeConverter> converter(kq::Create<kqr::TCodeConverter>(nullptr));
  // In another mode the loop would time a form whose texts stay as they are, so the run ends with
  // an error instead of a misleading figure.
  if (converter->UIConvertMode() != 2) {
    state.SkipWithError("the client INI did not give UI mode 2");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // A converted form can't be used again, since a second pass would read Big5 bytes as GB. Each
    // iteration builds a new one while the timer stands.
    kq::TOwned<kq::TForm> form(NewForm());
    state.ResumeTiming();
    converter->ConvertForm(form.get(), true);
    benchmark::DoNotOptimize(form->Caption());
    state.PauseTiming();
    // Destroying the form is kept out of the time. The timer must run again before the loop takes
    // its next step.
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConvertFormGBToBig5)->Unit(benchmark::kMillisecond);

// A language file that places one line 9,999 lines down a memo: the
// growth is one new text, not one per line.
void BM_LanguageFileGrowsAMemo(benchmark::State& state) {
  // Parsed once, before the loop, so the time covers applying the package and not reading its XML.
  kqr::XmlDocument doc;
  if (!doc.LoadXml("<TfrmGrow><memNote Lines_9999=\"last\"/></TfrmGrow>")) {
    state.SkipWithError("the package does not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    kq::TOwned<kq::TForm> form{kq::Create<kq::TForm>(nullptr, 0)};
    auto* memo = new kq::TMemo(form.get());
    // The same name as the element in the package, which addresses the memo by it.
    memo->SetName("memNote");
    memo->SetParent(form.get());
    state.ResumeTiming();
    // The temporary reader lives to the end of this statement; creating it is part of the measured
    // time.
    std::make_shared<kqr::TLangReader>(doc)->LoadComponent(form.get());
    benchmark::DoNotOptimize(memo->Lines()->Count());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LanguageFileGrowsAMemo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
