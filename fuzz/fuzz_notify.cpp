// The notify list as the dialog reads it: any text loaded into the grid of
// the notify dialog, portal off and portal on. What it accepted is built
// back, and loading that again must give the same recipients and the same
// text; a text that is not a list leaves one empty row.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/KqNotify.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Settings.h"
#include "runtime/xml/LibXml.h"

namespace {

using kq::AnsiString;
using Rows = std::vector<std::vector<AnsiString>>;

constexpr int kColumns = 8;
constexpr int kColCode = 0, kColType = 4, kColMessage = 5;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "notify: %s\n", what);
  __builtin_trap();
}

// The data rows of the grid, the header left out.
Rows GridRows(kqr::TfrmNotify& dialog) {
  Rows rows;
  for (int r = 1; r < dialog.grReceive->RowCount(); ++r) {
    std::vector<AnsiString>& cells = rows.emplace_back();
    for (int c = 0; c < kColumns; ++c) cells.push_back(dialog.grReceive->Cells(c, r));
  }
  return rows;
}

const Rows kEmptyGrid{std::vector<AnsiString>(kColumns)};

// The dialogs live for the whole process: making one reads its form
// description, which would cost more than the input.
struct Dialogs {
  kq::ScopedSettings settings;
  kq::TOwned<kqr::TfrmNotify> portalOff;
  kq::TOwned<kqr::TfrmNotify> portalOn;

  Dialogs() {
    settings->ansiCodePage = 936;
    const std::string& dir = kq::fuzz::WorkDir();
    // Nothing outside the private folder is read, and no outside library
    // is found: the portal address below is never called.
    settings->registryFile = dir + "/registry.ini";
    settings->comRegistryFile = dir + "/com-registry.ini";
    settings->tempRoot = dir;
    settings->executableDir = dir;
    settings->currentDir = dir;
    settings->libraryPath.clear();
    settings->commandLine = {dir + "/kqfuzz"};
    settings->clock = [] { return 46000.5; };
    settings->opener = [](const kq::OpenRequest&) { return false; };
    portalOff.reset(kq::Create<kqr::TfrmNotify>(nullptr, AnsiString("N"), AnsiString()));
    portalOn.reset(kq::Create<kqr::TfrmNotify>(nullptr, AnsiString("Y"), AnsiString("http://127.0.0.1:9/")));
  }
};

void Check(kqr::TfrmNotify& dialog, const AnsiString& text) {
  dialog.LoadNotifyXml(text);
  const Rows loaded = GridRows(dialog);
  if (loaded.empty()) Fail("no data row after loading");
  if (!kqr::LoadXmlText(text).DocumentElement() && loaded != kEmptyGrid) Fail("a refused text left rows");

  // The cells the dialog offers choices for hold one of them.
  kq::TStrings* types = dialog.me01->Lines();
  for (const std::vector<AnsiString>& row : loaded) {
    if (!row[kColType].empty() && types->IndexOf(row[kColType]) < 0) Fail("a type no line offers");
    for (int c = kColMessage; c < kColumns; ++c)
      if (!row[static_cast<size_t>(c)].empty() && row[static_cast<size_t>(c)] != "Y") Fail("a flag not Y");
  }

  // Rows without a recipient code are not written; the others come back.
  Rows kept;
  for (const std::vector<AnsiString>& row : loaded)
    if (!row[kColCode].empty()) kept.push_back(row);
  const AnsiString built = dialog.BuildNotifyXml();
  if (kept.empty()) {
    if (built != "N") Fail("nobody written as a list");
    kept = kEmptyGrid;
  } else if (built.compare(0, std::char_traits<char>::length(kqr::kNotifyProlog), kqr::kNotifyProlog) != 0) {
    Fail("a list without its prolog");
  }
  dialog.LoadNotifyXml(built);
  if (GridRows(dialog) != kept) Fail("the built list loads other rows");
  if (dialog.BuildNotifyXml() != built) Fail("the built list builds another text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Dialogs dialogs;
  const AnsiString text(kq::fuzz::Text(data, size));
  Check(*dialogs.portalOff, text);
  Check(*dialogs.portalOn, text);
  return 0;
}
