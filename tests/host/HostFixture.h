#pragma once
// A per-test host: the platform fixture, a host configuration whose data
// folder is the test's own, the shipped catalogue, and company databases
// made from the demo SQL plus the test's own rows.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/objects/CompanyDatabase.h"
#include "host/objects/HostObjects.h"
#include "host/objects/PickDialog.h"
#include "platform/com/Automation.h"
#include "tests/support/Fixture.h"

namespace kq::test {

class HostFixture {
public:
  HostFixture();

  // The demo company DEMO01's rows, under any name, plus `extraSql` (UTF-8, "$$" for the prefix), texts
  // in the code page; the session then names it.
  void CreateDatabase(const std::string& name = "DEMO01", const std::string& extraSql = {},
                      unsigned dbCodePage = 936);
  // A demo database as the demo makes it (DEMO01, DEMO02: their own rows).
  void CreateDemoDatabase(const std::string& name);
  // Only the given SQL (no demo rows).
  void CreateBareDatabase(const std::string& name, const std::string& sql, unsigned dbCodePage = 936);
  // Replaces the catalogue with this text (the shipped one otherwise).
  void UseCatalogue(const std::string& iniText);
  // A batch run: the script's answers.
  host::HostScript& UseScript(const std::string& scriptText = {});

  Variant Host();
  Variant Counter() { return CallMethod(Host(), "Com_Counter"); }
  Variant Validator() { return CallMethod(Host(), "Com_Validator"); }
  Variant Lookup() { return CallMethod(Host(), "Com_F2Window"); }

  // The answer of the counter's SimpleSQL for [statement, columns(, values, flag)].
  Variant SimpleSql(const Variant& params, const std::string& database = "DEMO01");
  // The validator's CheckValue: the answer and the row.
  bool Check(const std::string& table, const std::string& kind, const Variant& params, Variant& row,
             const std::string& database = "DEMO01", const char* member = "CheckValue");

  PlatformFixture platform;
  std::shared_ptr<host::HostContext> context;

private:
  std::string WriteSql(const std::string& sql);
  int sqlFiles_ = 0;
  Variant host_;
};

// A pick dialog that keeps what it was offered and answers as it is told.
class RecordingPickDialog : public host::PickDialog {
public:
  std::vector<int> PickRows(const host::PickList& list) override;
  std::string PickDate(std::string_view start, bool yearsFrom1911) override;
  std::vector<host::PickList> lists;
  std::vector<std::pair<std::string, bool>> dates;
  std::vector<int> rows;
  std::string date;
};

// An answer of rows as texts (narrowed with the ANSI code page), checking
// the shape on the way: a 1-D array from 0 of 1-D arrays from 0.
std::vector<std::vector<std::string>> RowTexts(const Variant& rows);
// A row count of a table, read past the host (its own connection).
int CountRows(const std::string& file, const std::string& table);

// The 19-element lookup request of the current build.
Variant LookupRequest(const std::string& code, const std::string& kind, const Variant& params,
                      bool multiple, const std::string& extra, const std::string& database = "DEMO01");

} // namespace kq::test
