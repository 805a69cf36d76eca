// QOPR52S.so, the journal's report library, on the demo company: the
// entries of the chosen accounts and dates as an HTML file in the private
// temporary folder, the result text naming it.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/DLLSvrCtrller.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are for the exact comparison with the stored page. A file
// that cannot be opened gives an empty string, not an exception.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Variant Wide(const char* text) { return Variant(kq::AnsiToWide(text)); }

// The report form's 12 run parameters around the journal's options 2
// (accounts) and 3 (dates).
Variant Params(const char* job, const char* database, const Variant& accounts, const Variant& dates) {
  // The bounds run from 1 to 3 so that an index is the option's own number: element 2 holds the
  // accounts and element 3 the dates.
  Variant values = VarArrayCreate({1, 3});
  values.PutElement({1}, Variant(1));
  values.PutElement({2}, accounts);
  values.PutElement({3}, dates);
  // The job number goes in twice, as the first and the ninth element. Only the fifth element
  // follows the database argument; the third stays DEMO01, so a bad database name is tested by
  // itself.
  return VarArrayOf({Wide(job), Wide("A"), Wide("DEMO01"), Wide("DEMO"), Wide(database), values, Variant(1),
                     Wide("R"), Wide(job), Variant(1), Variant(1), Wide("936")});
}

// The leading \x04 marks a range with a first and a last value; the list in the second test starts
// with \x05 instead. Two empty ends set no limit, which is how that test asks for all dates.
Variant Range(const char* first, const char* last) { return VarArrayOf({Wide("\x04"), Wide(first), Wide(last)}); }

class ReportLibraryTest : public ::testing::Test {
protected:
  ReportLibraryTest() {
    host.CreateDatabase();
    // RTLD_NOW resolves the library's symbols here, so a missing one fails the load instead of a
    // later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
    handle_ = ::dlopen(KQ_QOPR52S_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // A failed load or lookup leaves make_ null. The tests therefore assert make_ before calling
    // Run, which uses it unchecked.
    if (handle_) make_ = reinterpret_cast<kqr::TGetSvrControllerProc>(::dlsym(handle_, "GetSvrController"));
  }
  ~ReportLibraryTest() override {
    // The controller's code lives in the library, so no controller may be left at this point. Run
    // sees to that by destroying its own before it returns.
    if (handle_) ::dlclose(handle_);
  }
  // The result text of a run.
  std::string Run(const Variant& params) {
    // The unique_ptr owns the controller and frees it even when RunJob raises, which the failure
    // test depends on. The result text is converted to a separate string while the controller
    // still exists.
    std::unique_ptr<kqr::TDLLSvrController> c(make_());
    c->RunJob(params);
    return kq::WideToAnsi(c->GetResultText());
  }

  HostFixture host;
  void* handle_ = nullptr;
  kqr::TGetSvrControllerProc make_ = nullptr;
};

TEST_F(ReportLibraryTest, TheCashAndBankEntriesOfMay) {
  ASSERT_TRUE(make_) << ::dlerror();
  const fs::path file = host.platform.privateTempDir() / "QOPR52-000000070001.html";
  EXPECT_EQ(Run(Params("000000070001", "DEMO01", Range("100101", "10020101"), Range("20240501", "20240531"))),
            "The journal report of 5 entries is in " + file.string());
  // The page is compared byte for byte with the stored one, so a deliberate change to the layout
  // or the demo rows needs that file renewed too.
  EXPECT_EQ(ReadFile(file), ReadFile(fs::path(KQ_TEST_SOURCE_DIR) / "reportlib" / "cash_and_bank_may.html"));
  // Neither group nor others may have a single permission bit on the report.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(ReportLibraryTest, AListOfAccountsOverEveryDate) {
  ASSERT_TRUE(make_) << ::dlerror();
  // Each account after the marker stands in a one-element array of its own.
  const Variant list = VarArrayOf({Wide("\x05"), VarArrayOf({Wide("1122")}), VarArrayOf({Wide("220201")})});
  // A query without a job number, and a quote in the list that binds as a value.
  const Variant quoted = VarArrayOf({Wide("\x05"), VarArrayOf({Wide("1122' OR '1'='1")})});
  EXPECT_EQ(Run(Params("", "DEMO01", list, Range("", ""))),
            "The journal report of 3 entries is in " + (host.platform.privateTempDir() / "QOPR52-query.html").string());
  // Spliced into the statement, the quote would close the literal and '1'='1' would hold for any
  // row. Bound, the whole text is one account number that does not exist, hence 0 entries.
  EXPECT_EQ(Run(Params("", "DEMO01", quoted, Range("", ""))),
            "The journal report of 0 entries is in " + (host.platform.privateTempDir() / "QOPR52-query.html").string());
}

TEST_F(ReportLibraryTest, FailuresRaiseWithTheirReason) {
  ASSERT_TRUE(make_) << ::dlerror();
  // Each row breaks one thing: a database name with a path, a database that is not there, a job
  // number unfit for a file name, and an array of 1 element where 12 are expected. The reason is a
  // piece of the message that must come back.
  struct Row {
    Variant params;
    const char* reason;
  } rows[] = {
      {Params("1", "../DEMO01", Range("", ""), Range("", "")), "../DEMO01"},
      {Params("1", "NODB", Range("", ""), Range("", "")), "NODB"},
      {Params("../x", "DEMO01", Range("", ""), Range("", "")), "names no file"},
      {VarArrayOf({Wide("1")}), "the run parameters"},
  };
  // The exception starts inside the loaded library and must still be caught here as kq::Exception,
  // with its message intact.
  for (const Row& r : rows) {
    try {
      Run(r.params);
      ADD_FAILURE() << r.reason;
    } catch (const kq::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
    }
  }
}

} // namespace
} // namespace kq::test
