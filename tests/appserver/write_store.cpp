// kqtest_write_store DIR [APPSERVER]: fills a server data folder through
// the server itself (in-process, or over a kqappserver it starts on DIR),
// for kqstore's expected files: database DEMO with code page 936 texts and
// BIG5DB with code page 950 texts, each with a queued, a direct and a
// periodic job, a reported status and three schemes. The jobs' CREATED time
// is the server's clock (KQR_NOW pins it).
#include <cstdio>
#include <memory>
#include <string>

#include "appserver/server/DmMortek.h"
#include "platform/base/CodePage.h"
#include "platform/base/Settings.h"
#include "platform/com/Automation.h"
#include "tests/appserver/Harness.h"
#include "tests/appserver/SampleRequest.h"

namespace {

using kq::Variant;

struct Database {
  std::string name;
  unsigned codePage;
  const char* caption;   // UTF-8
  const char* company;
  const char* scheme1;
  const char* scheme2;
  const char* value;     // the value text of the first scheme, UTF-8
};

void Expect(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

void Fill(const Variant& server, const Database& db) {
  auto bytes = [&](const char* utf8) { return kq::Utf8ToBytes(db.codePage, utf8); };
  kq::test::SampleRequest r;
  r.database = db.name;
  r.company = bytes(db.company);
  r.captionBytes = bytes(db.caption);
  r.envCount = 12;
  Variant queued = CallMethod(server, "Request", kq::test::BuildRequest(r));
  Expect(queued.AsAnsiString().size() == 12, "Request answered " + queued.AsAnsiString());

  r.envCount = 14;
  r.numbersAsTexts = db.codePage == 950;
  Variant direct = CallMethod(server, "Request1", kq::test::BuildRequest(r), Variant("KQRTESTPC"));
  Expect(direct.AsAnsiString().size() == 12, "Request1 answered " + direct.AsAnsiString());
  Variant number = direct;
  Variant status = CallMethod(server, "UpdateStatus1", kq::ByRef(number), Variant(bytes(db.scheme1) + ";"),
                              kq::VarFromDateTime(45300.5));
  Expect(status.AsAnsiString().empty(), "UpdateStatus1 answered " + status.AsAnsiString());

  r.envCount = 12;
  r.numbersAsTexts = false;
  r.periodic = true;
  Variant periodic = CallMethod(server, "Request", kq::test::BuildRequest(r));
  Expect(periodic.AsAnsiString().size() == 12, "Request (periodic) answered " + periodic.AsAnsiString());

  // Scheme texts go out widened with the client's ANSI code page and are
  // stored as the database code page's bytes.
  struct Scheme {
    const char* name;
    const char* user;
    const char* program;
    std::string values;
  };
  const Scheme schemes[] = {
      {db.scheme1, "796", "QOPR52", bytes(db.value)},
      {db.scheme2, "796", "QOPR52", "2\r\n\r\n"},
      {db.scheme1, "797", "QOPR52", "\"quoted\"\\\r\n"},
  };
  for (const auto& s : schemes) {
    Variant row = kq::VarArrayOf({Variant(bytes(s.name)), Variant(s.user), Variant("20240105"), Variant(s.program),
                                  Variant("edCode.Text;cbo01.itemindex;spDate.Style;"), Variant(s.values),
                                  Variant(false)});
    Variant answer = CallMethod(server, "InsertConTable", kq::ByRef(row));
    Expect(answer.AsAnsiString().empty(), "InsertConTable answered " + answer.AsAnsiString());
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kqtest_write_store DIR [APPSERVER]\n");
    return 1;
  }
  try {
    kq::platformSettings().serverDataDir = argv[1];
    std::unique_ptr<kq::test::ServerProcess> process;
    kq::appclient::SocketConnection connection;
    Variant server;
    if (argc == 3) {
      process = std::make_unique<kq::test::ServerProcess>(argv[2], argv[1]);
      kq::test::OpenConnection(connection, process->Port());
      server = connection.AppServer();
    } else {
      KqMortekInit();
      server = Variant(kq::CreateOleObject("MortekS.dmMortek"));
    }
    const Database databases[] = {
        {"DEMO", 936, "制表日期", "总公司", "制表方案", "报表二", "1\r\n检查\x01成本\x04\r\nsp_Range\x03" "20240101\x03" "20240131\r\n"},
        {"BIG5DB", 950, "製表日期", "臺北總公司", "許功蓋", "報表二", "1\r\n檢查\x01成本\x04\r\nsp_Range\x03" "20240101\x03" "20240131\r\n"},
    };
    for (const auto& db : databases) Fill(server, db);
    server = Variant();
    connection.Close();
    if (argc == 2) KqMortekFini();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kqtest_write_store: %s\n", e.what());
    return 1;
  }
}
