/*
 * Gives the host tests a context whose databases lie in the platform fixture's data folder, and
 * short ways to drive the host's objects through it. The database helpers turn SQL text into
 * numbered files and build company databases from them; CreateDatabase alone also makes its
 * database the session's. Catalogue and script are put into the shared context from which Host
 * makes the application object. The free functions turn results into plain values that a test can
 * compare.
 */
#include "tests/host/HostFixture.h"

#include <sqlite3.h>
#include <gtest/gtest.h>

#include <vector>

namespace kq::test {

HostFixture::HostFixture() {
  host::HostConfig config = host::HostConfig::Defaults();
  config.dataDir = platform.settings().serverDataDir;
  config.user = "DEMO";
  config.company = "DEMO01";
  context = std::make_shared<host::HostContext>(config);
}

// The counter is shared with UseCatalogue, so no two files of a fixture get the same number:
// sql/1.sql may be followed by catalogue-2.ini.
std::string HostFixture::WriteSql(const std::string& sql) {
  return platform.writeFile("sql/" + std::to_string(++sqlFiles_) + ".sql", sql).string();
}

// Uses DEMO01's files whatever the name, and puts the extra SQL last so that it can build on the
// demo tables. The session moves only after creation has succeeded.
void HostFixture::CreateDatabase(const std::string& name, const std::string& extraSql, unsigned dbCodePage) {
  std::vector<std::string> files = host::DemoSqlFiles(context->config, "DEMO01");
  if (!extraSql.empty()) files.push_back(WriteSql(extraSql));
  host::CreateCompanyDatabase(context->config, name, files, dbCodePage);
  context->session.database = name;
}

// Unlike CreateDatabase, picks the demo files by the given name and leaves the session where it
// was.
void HostFixture::CreateDemoDatabase(const std::string& name) {
  host::CreateCompanyDatabase(context->config, name, host::DemoSqlFiles(context->config, name));
}

void HostFixture::CreateBareDatabase(const std::string& name, const std::string& sql, unsigned dbCodePage) {
  std::vector<std::string> files{WriteSql(sql)};
  host::CreateCompanyDatabase(context->config, name, files, dbCodePage);
}

void HostFixture::UseCatalogue(const std::string& iniText) {
  auto file = platform.writeFile("catalogue-" + std::to_string(++sqlFiles_) + ".ini", iniText);
  context->SetCatalogue(host::Catalogue::Load(file.string()));
}

// The reference points into the script the context holds. Another call replaces that script, so
// fetch the reference anew afterwards.
host::HostScript& HostFixture::UseScript(const std::string& scriptText) {
  context->script = std::make_shared<host::HostScript>(host::HostScript::Parse(scriptText));
  return *context->script;
}

Variant HostFixture::Host() {
  // Made on first use and then kept, so all calls of one fixture reach the same host object.
  if (host_.IsEmpty()) host_ = Variant(host::CreateHostApplication(context));
  return host_;
}

Variant HostFixture::SimpleSql(const Variant& params, const std::string& database) {
  // ByRef needs a variant it may change, so the call works on a copy and the caller's parameters
  // stay as they were.
  Variant p = params;
  return CallMethod(Counter(), "GetCounter", Variant("SIMPLESQL"), ByRef(p),
                    VarArrayOf({Variant("DEMO01"), Variant(database)}));
}

bool HostFixture::Check(const std::string& table, const std::string& kind, const Variant& params, Variant& row,
                        const std::string& database, const char* member) {
  // Only row carries a result back to the caller; what the method writes to the other by-reference
  // arguments ends in these copies.
  Variant t(table), k(kind), db(database), p(params);
  return CallMethod(Validator(), member, ByRef(t), ByRef(k), ByRef(db), ByRef(p), ByRef(row)).AsBoolean();
}

std::vector<int> RecordingPickDialog::PickRows(const host::PickList& list) {
  lists.push_back(list);
  return rows;
}

std::string RecordingPickDialog::PickDate(std::string_view start, bool yearsFrom1911) {
  dates.emplace_back(std::string(start), yearsFrom1911);
  return date;
}

// EXPECT does not stop the function, hence the guards beside it. A row that is no array yields an
// empty entry, which keeps the indexes aligned: {{"A", 1}, "x"} becomes {{"A", "1"}, {}}.
std::vector<std::vector<std::string>> RowTexts(const Variant& rows) {
  std::vector<std::vector<std::string>> out;
  EXPECT_TRUE(rows.IsArray()) << rows;
  if (!rows.IsArray()) return out;
  EXPECT_EQ(VarArrayDimCount(rows), 1);
  EXPECT_EQ(VarArrayLowBound(rows, 1), 0);
  for (int r = 0; r <= VarArrayHighBound(rows, 1); ++r) {
    Variant row = rows.GetElement({r});
    EXPECT_TRUE(row.IsArray()) << row;
    std::vector<std::string> texts;
    if (row.IsArray()) {
      EXPECT_EQ(VarArrayLowBound(row, 1), 0);
      for (int c = 0; c <= VarArrayHighBound(row, 1); ++c) texts.push_back(VarToStr(row.GetElement({c})));
    }
    out.push_back(std::move(texts));
  }
  return out;
}

// Returns -1 when the file or table cannot be read, as distinct from 0 for an empty table. Opening
// read-only keeps a missing file from being created.
int CountRows(const std::string& file, const std::string& table) {
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "SELECT COUNT(*) FROM " + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  // Needed after a failed open too, as SQLite usually hands out a handle even then.
  sqlite3_close(db);
  return n;
}

Variant LookupRequest(const std::string& code, const std::string& kind, const Variant& params, bool multiple,
                      const std::string& extra, const std::string& database) {
  // Nineteen slots, 0 to 18; slot 17 is not filled and stays as VarArrayCreate leaves it.
  Variant r = VarArrayCreate({0, 18});
  r.PutElement({0}, Variant(code));
  r.PutElement({1}, Variant(kind));
  r.PutElement({2}, params);
  r.PutElement({3}, Variant(multiple));
  r.PutElement({4}, Variant(extra));
  r.PutElement({5}, Variant("DEMO01"));
  r.PutElement({6}, Variant(database));
  r.PutElement({7}, Variant(static_cast<long long>(4242)));
  r.PutElement({8}, Variant(1));
  r.PutElement({9}, Variant(false));
  r.PutElement({10}, Variant(1));
  for (int i : {11, 12, 13}) r.PutElement({i}, Variant(""));
  r.PutElement({14}, Variant(""));
  r.PutElement({15}, Variant(true));
  r.PutElement({16}, Variant(true));
  r.PutElement({18}, Variant("DEMO"));
  return r;
}

} // namespace kq::test
