// One table of application-server calls, run in-process and over a
// loopback socket, with texts in database code page 936 and 950.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"
#include "tests/appserver/Harness.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/support/Fixture.h"

namespace kq::test {
namespace {

// One run of the whole table. The two code pages are separate because a client may hold texts
// whose bytes belong to another code page than its own.
struct Setup {
  const char* name;
  Transport transport;
  unsigned dbCodePage;  // the bytes the client's texts are in
  unsigned acp;         // the client's ANSI code page
};

// Texts in the database code page, chosen to have trail bytes that are
// ASCII ("\\" and "|" in Big5) where the code page allows it.
struct Texts {
  // Three scheme names, a scheme's stored value and a request caption, all as bytes in the
  // database code page.
  std::string nameA, nameB, nameC, value, caption;
};

// Code page 950 gets traditional characters, any other value the simplified ones. The value text
// carries line ends and the control bytes 1 and 4, which must come back from the store unchanged.
Texts TextsFor(unsigned cp) {
  auto b = [cp](const char* utf8) { return Utf8ToBytes(cp, utf8); };
  if (cp == 950)
    return {b("許功蓋"), b("報表二"), b("園區三"), b("1\r\n" "檢查\x01成本\x04\r\n"), b("製表日期")};
  return {b("制表方案"), b("报表二"), b("园区三"), b("1\r\n" "检查\x01成本\x04\r\n"), b("制表日期")};
}

class AppServerCalls : public ::testing::TestWithParam<Setup> {
public:
  void SetUp() override {
    // The code page is set before the session and before any Variant is made from a text, since
    // the widening depends on it.
    fixture_.setCodePage(GetParam().acp);
    texts_ = TextsFor(GetParam().dbCodePage);
    session_ = std::make_unique<ServerSession>(GetParam().transport, fixture_.settings().serverDataDir);
  }
  // Ends the session while the fixture and its data directory still exist.
  void TearDown() override { session_.reset(); }

  template <class... Args>
  Variant Call(const char* name, Args&&... args) {
    // Arguments are forwarded as they came, so one wrapped in ByRef still refers to the caller's
    // Variant and the test can look at it after the call.
    return CallMethod(session_->Server(), name, std::forward<Args>(args)...);
  }
  // The store of the database DEMO. Steps open it directly to prepare rows and to check what a
  // call really wrote.
  std::string File() { return fixture_.settings().serverDataDir + "/DEMO.sqlite"; }
  // An array element holds an OLE string widened with the ANSI code page,
  // as the form's scheme arrays do.
  static Variant Key(const std::string& name, const std::string& user = "796", const std::string& program = "QOPR52") {
    return VarArrayOf({Variant(name), Variant(user), Variant(program)});
  }
  // The answer as the client reads it back: narrowed with its code page.
  static std::string Text(const Variant& v) { return v.AsAnsiString(); }

  SampleRequest Sample() const {
    SampleRequest r;
    r.captionBytes = texts_.caption;
    return r;
  }

  PlatformFixture fixture_;
  Texts texts_;
  std::unique_ptr<ServerSession> session_;
};

// The text in what appears in the trace of a failure. The function gets the fixture, so the steps
// share its session.
struct Step {
  const char* what;
  std::function<void(AppServerCalls&)> run;
};

// The steps run in order on one session and one store, and later ones depend on what earlier ones
// left: the open database, the job numbers, the stored schemes. A new step that adds a job or a
// scheme can change what the following ones expect. A failed ASSERT leaves only its own step, and
// the rest still run.
TEST_P(AppServerCalls, Table) {
  const Texts& t = texts_;
  Variant firstRequest = BuildRequest(Sample());
  const std::vector<Step> steps = {
      {"SQLType answers SQLite", [](AppServerCalls& s) { EXPECT_EQ(s.Call("SQLType").AsInteger(), 3); }},
      {"a scheme call before any database is refused",
       [&](AppServerCalls& s) {
         // No GetPower has named a database yet, so the call must answer a reason, which is any
         // text that is not empty.
         Variant args = s.Key(t.nameA);
         EXPECT_NE(s.Text(s.Call("DeleteConTable", ByRef(args))), "");
       }},
      {"GetPower of an unknown user has no right at all",
       [](AppServerCalls& s) {
         // This call also opens DEMO for the session; the steps after it rely on that. The user
         // has no row in KQRPOWER yet.
         Variant p = s.Call("GetPower", VarArrayOf({Variant("DEMO"), Variant("796"), Variant("QOPR52"), Variant("")}));
         ASSERT_EQ(VarArrayHighBound(p, 1), 5);
         EXPECT_EQ(s.Text(p[0]), "N");
         // Six fields joined by commas. The first and the last two are empty for a user without
         // rights; the next step shows all six filled.
         EXPECT_EQ(s.Text(p[1]), ",N,N,NNNNNNNN,,");
         EXPECT_EQ(s.Text(p[4]), "");
         // A list of limits starts with its count, so an empty list is an array holding a single
         // 0.
         EXPECT_EQ(p[5], VarArrayOf({Variant(0)}));
       }},
      {"GetPower of a user with rights answers them",
       [&](AppServerCalls& s) {
         // Gives the user a row behind the server's back. The byte 3 separates the entries of
         // LIMITLIST, so "A", 3, nameB is a list of two.
         Execute(s.File(),
                 "INSERT INTO KQRPOWER (USERID, PROGRAM, TOKEN1, FLAG2, FLAG3, RIGHTS, TOKEN5, TOKEN6, VALUE2,"
                 " VALUE3, LIMITTEXT, LIMITLIST) VALUES ('796', 'QOPR52', 'T1', 'Y', 'N', 'YYYYYYNY', 't5', 't6',"
                 " ?1, 'v3', 'L', ?2)",
                 {t.nameA, "A\x03" + t.nameB});
         // The same call as in the step before, on the same session. The different answer shows
         // that rights are read from the store again.
         Variant p = s.Call("GetPower", VarArrayOf({Variant("DEMO"), Variant("796"), Variant("QOPR52"), Variant("")}));
         EXPECT_EQ(s.Text(p[0]), "Y");
         EXPECT_EQ(s.Text(p[1]), "T1,Y,N,YYYYYYNY,t5,t6");
         EXPECT_EQ(s.Text(p[2]), t.nameA);
         EXPECT_EQ(s.Text(p[3]), "v3");
         EXPECT_EQ(s.Text(p[4]), "L");
         Variant limits = p[5];
         // Element 0 holds the count 2 and the entries follow at 1 and 2, hence the upper bound 2.
         ASSERT_EQ(VarArrayHighBound(limits, 1), 2);
         EXPECT_EQ(limits[0].AsInteger(), 2);
         EXPECT_EQ(s.Text(limits[1]), "A");
         EXPECT_EQ(s.Text(limits[2]), t.nameB);
       }},
      {"Request answers the first job number and stores the job",
       [&](AppServerCalls& s) {
         // The first eight digits count the jobs and the last four are 0001 here, so this is job 1
         // and the next accepted one is 000000020001.
         EXPECT_EQ(s.Text(s.Call("Request", firstRequest)), "000000010001");
         Rows rows = Query(s.File(),
                           "SELECT KIND, PROGRAM, COMPANY, USERID, DBNAME, SERVEROBJ, PROGKIND, GENMODE,"
                           " NOTIFY, ALARMMODE, PERIODIC, OPTIONCOUNT, MAINJOBNO, REQUEST FROM KQRJOB"
                           " WHERE JOBNO = '000000010001'");
         ASSERT_EQ(rows.size(), 1u);
         const auto& r = rows[0];
         // Compares the 13 columns before REQUEST, which holds binary data and is checked on its
         // own below. MAINJOBNO is the job's own number.
         EXPECT_EQ((std::vector<std::string>(r.begin(), r.end() - 1)),
                   (std::vector<std::string>{"Q", "QOPR52", "01", "796", "DEMO", "QOPR52S.Class1", "R", "0", "",
                                             "0", "0", "3", "000000010001"}));
         const std::string& blob = r.back();
         // The blob is viewed in place as bytes, without a copy, and must decode to the very
         // request that was sent.
         Variant stored = wire::DecodeVariant(
             std::span(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()));
         EXPECT_EQ(stored, firstRequest);
         // The caption's bytes come back from the 936 widening unchanged.
         EXPECT_EQ(WideToMultiByte(936, stored[1][1][0].AsWideString()), t.caption);
       }},
      {"the next Request answers the next number; its texts are kept as sent",
       [&](AppServerCalls& s) {
         SampleRequest r = s.Sample();
         // Element 12 of the request ends up in the NOTIFY column. The name inside it has to
         // arrive there with its original bytes.
         r.element12 = Widened("<R1>" + t.nameA + "</R1>");
         EXPECT_EQ(s.Text(s.Call("Request", BuildRequest(r))), "000000020001");
         EXPECT_EQ(Query(s.File(), "SELECT NOTIFY FROM KQRJOB WHERE JOBNO = '000000020001'"),
                   (Rows{{"<R1>" + t.nameA + "</R1>"}}));
       }},
      {"a request of another shape is refused with a reason",
       [&](AppServerCalls& s) {
         SampleRequest r = s.Sample();
         // The request is built for 12 and then altered to say 14, so its stated count no longer
         // fits its shape.
         r.envCount = 12;
         Variant bad = BuildRequest(r);
         Variant env = bad[0];
         env.PutElement({2}, Variant(14));
         // The changed array has to be put back into the request; changing env alone would leave
         // the old element in place.
         bad.PutElement({0}, env);
         EXPECT_TRUE(SameText(s.Text(s.Call("Request", bad)), "ERROR"));
         // Request answers just ERROR. The reason is fetched with a second call on the same
         // session and names the offending element.
         EXPECT_NE(s.Text(s.Call("ErrorDescript")).find("element 2 says 14"), std::string::npos);
       }},
      {"Request1 registers a direct run with the computer name",
       [&](AppServerCalls& s) {
         // The number is 3 although this is the fourth request sent: the refused one before it
         // used up none.
         EXPECT_EQ(s.Text(s.Call("Request1", firstRequest, Variant("KQRTESTPC"))), "000000030001");
         Rows rows = Query(s.File(), "SELECT KIND, COMPUTER, STATUS FROM KQRJOB WHERE JOBNO = '000000030001'");
         EXPECT_EQ(rows, (Rows{{"D", "KQRTESTPC", "D"}}));
       }},
      {"UpdateStatus1 records the status and leaves the number as it was",
       [&](AppServerCalls& s) {
         Variant number = Variant(AnsiString("000000030001"));
         // The date is a count of days with the time as the fraction, so 45300.5 is noon on 9
         // January 2024. The store keeps it as that number.
         EXPECT_EQ(s.Text(s.Call("UpdateStatus1", ByRef(number), Variant(t.nameA + ";"), VarFromDateTime(45300.5))), "");
         // The number goes by reference, so the call could change it. Both its type and its text
         // must be the same afterwards.
         EXPECT_EQ(number.Type(), varString);
         EXPECT_EQ(number.AsAnsiString(), "000000030001");
         Rows rows = Query(s.File(), "SELECT STATUS, STATUSTEXT, STATUSTIME FROM KQRJOB WHERE JOBNO = '000000030001'");
         // STATUS was D after Request1 and is S now.
         EXPECT_EQ(rows, (Rows{{"S", t.nameA + ";", "45300.5"}}));
       }},
      {"UpdateStatus1 of an unknown job answers why",
       [](AppServerCalls& s) {
         Variant number = Variant(AnsiString("999999990001"));
         EXPECT_NE(s.Text(s.Call("UpdateStatus1", ByRef(number), Variant(""), VarFromDateTime(45300.5))), "");
       }},
      {"the provider delivers no rows before LoadTable",
       [](AppServerCalls& s) {
         Variant data = s.Call("GetProviderData", Variant("pvdConSave"));
         ASSERT_EQ(VarArrayDimCount(data), 2);
         // Row 0 holds the column names, so an upper bound of 0 means no data rows. The later
         // steps read their rows from 1 on.
         EXPECT_EQ(VarArrayHighBound(data, 1), 0);
         EXPECT_EQ(VarArrayHighBound(data, 2), 5);
         std::vector<std::string> names;
         for (int f = 0; f <= 5; ++f) names.push_back(s.Text(data.GetElement({0, f})));
         EXPECT_EQ(names, (std::vector<std::string>{"NCONDITION", "CREATOR", "PROGRAMME", "CREATE_DATE",
                                                    "SCONDITION", "VCONDITION"}));
       }},
      {"InsertConTable stores new schemes, of this user and of others",
       [&](AppServerCalls& s) {
         // Four schemes, of which three share a name. They do not collide, because they differ in
         // user or program.
         for (const auto& [name, user, program] :
              {std::tuple{t.nameA, "796", "QOPR52"}, std::tuple{t.nameB, "796", "QOPR52"},
               std::tuple{t.nameA, "797", "QOPR52"}, std::tuple{t.nameA, "796", "QOPR53"}}) {
           // The order is name, user, date, program, SCONDITION, VCONDITION and the replace flag.
           // The date stands between user and program, unlike in Key().
           Variant row = VarArrayOf({Variant(name), Variant(user), Variant("20240105"), Variant(program),
                                     Variant("cbo01.itemindex;edDate.text;"), Variant(t.value), Variant(false)});
           // Kept for comparison, since the row goes by reference and must come back as it was
           // sent.
           Variant sent = row;
           EXPECT_EQ(s.Text(s.Call("InsertConTable", ByRef(row))), "");
           EXPECT_EQ(row, sent);
         }
         Rows rows = Query(s.File(), "SELECT VCONDITION, CREATE_DATE FROM GENES WHERE NCONDITION = ?1 AND"
                                     " CREATOR = '796' AND PROGRAMME = 'QOPR52'", {t.nameA});
         EXPECT_EQ(rows, (Rows{{t.value, "20240105"}}));
       }},
      {"an existing name is refused without the replace flag and replaced with it",
       [&](AppServerCalls& s) {
         auto row = [&](bool replace) {
           return VarArrayOf({Variant(t.nameA), Variant("796"), Variant("20240106"), Variant("QOPR52"),
                              Variant("cbo01.itemindex;"), Variant("2\r\n"), Variant(replace)});
         };
         // This name, user and program are stored already, so without the flag the call must
         // answer a reason.
         Variant keep = row(false);
         EXPECT_NE(s.Text(s.Call("InsertConTable", ByRef(keep))), "");
         Variant replace = row(true);
         EXPECT_EQ(s.Text(s.Call("InsertConTable", ByRef(replace))), "");
         // Replacing changes both texts and the date. LoadTable below expects these new values for
         // nameA.
         Rows rows = Query(s.File(), "SELECT SCONDITION, VCONDITION, CREATE_DATE FROM GENES WHERE NCONDITION = ?1"
                                     " AND CREATOR = '796' AND PROGRAMME = 'QOPR52'", {t.nameA});
         EXPECT_EQ(rows, (Rows{{"cbo01.itemindex;", "2\r\n", "20240106"}}));
       }},
      {"a scheme name over 20 bytes or a bad date is refused",
       [&](AppServerCalls& s) {
         // The name takes 8 bytes in code page 936 and 6 in 950, so twice the name and 11 digits
         // make 27 or 23 bytes, over the limit of 20 in both.
         Variant longName = VarArrayOf({Variant(t.nameA + t.nameA + "12345678901"), Variant("796"), Variant("20240106"),
                                        Variant("QOPR52"), Variant(""), Variant(""), Variant(false)});
         EXPECT_NE(s.Text(s.Call("InsertConTable", ByRef(longName))), "");
         // 30 February has the right form but is no day, so checking for eight digits would not be
         // enough.
         Variant badDate = VarArrayOf({Variant(t.nameC), Variant("796"), Variant("20240230"), Variant("QOPR52"),
                                       Variant(""), Variant(""), Variant(false)});
         EXPECT_NE(s.Text(s.Call("InsertConTable", ByRef(badDate))), "");
         EXPECT_EQ(Query(s.File(), "SELECT 1 FROM GENES WHERE NCONDITION = ?1", {t.nameC}).size(), 0u);
       }},
      {"LoadTable scopes the provider to that user's schemes of the program",
       [&](AppServerCalls& s) {
         Variant args = VarArrayOf({Variant("796"), Variant("QOPR52")});
         Variant sent = args;
         EXPECT_EQ(s.Text(s.Call("LoadTable", ByRef(args))), "");
         EXPECT_EQ(args, sent);
         Variant data = s.Call("GetProviderData", Variant("pvdConSave"));
         // The header row and two schemes. Four are stored, but one belongs to user 797 and one to
         // program QOPR53.
         ASSERT_EQ(VarArrayHighBound(data, 1), 2);
         std::vector<std::string> names = {s.Text(data.GetElement({1, 0})), s.Text(data.GetElement({2, 0}))};
         std::vector<std::string> expected = {t.nameA, t.nameB};
         // The provider delivers names in byte order, and which of the two comes first depends on
         // the code page. Sorting the expected names the same way fits both.
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(names, expected);
         for (int r = 1; r <= 2; ++r) {
           EXPECT_EQ(s.Text(data.GetElement({r, 1})), "796");
           EXPECT_EQ(s.Text(data.GetElement({r, 2})), "QOPR52");
         }
         int rowA = names[0] == t.nameA ? 1 : 2;
         EXPECT_EQ(s.Text(data.GetElement({rowA, 3})), "20240106");
         EXPECT_EQ(s.Text(data.GetElement({rowA, 5})), "2\r\n");
         // The data rows are 1 and 2, so 3 - rowA is the other one. Row A shows the replaced
         // values, row B those of its first insert.
         int rowB = 3 - rowA;
         EXPECT_EQ(s.Text(data.GetElement({rowB, 4})), "cbo01.itemindex;edDate.text;");
         EXPECT_EQ(s.Text(data.GetElement({rowB, 5})), t.value);
       }},
      {"ChangeConName onto an existing name changes nothing",
       [&](AppServerCalls& s) {
         Variant from = s.Key(t.nameA), to = s.Key(t.nameB);
         EXPECT_NE(s.Text(s.Call("ChangeConName", ByRef(from), ByRef(to))), "");
         // Both schemes must still be there: a refused rename neither overwrites the target nor
         // removes the source.
         EXPECT_EQ(Query(s.File(), "SELECT NCONDITION FROM GENES WHERE CREATOR = '796' AND PROGRAMME = 'QOPR52'"
                                   " ORDER BY NCONDITION").size(), 2u);
       }},
      {"ChangeConName renames; a missing scheme is refused",
       [&](AppServerCalls& s) {
         // From here nameB is gone and nameC holds its content. The steps below depend on this.
         Variant from = s.Key(t.nameB), to = s.Key(t.nameC);
         EXPECT_EQ(s.Text(s.Call("ChangeConName", ByRef(from), ByRef(to))), "");
         Variant again = s.Key(t.nameB), other = s.Key(t.nameB + "x");
         EXPECT_NE(s.Text(s.Call("ChangeConName", ByRef(again), ByRef(other))), "");
         Variant otherUser = s.Key(t.nameC, "797");
         Variant mine = s.Key(t.nameB);
         EXPECT_NE(s.Text(s.Call("ChangeConName", ByRef(mine), ByRef(otherUser))), "");
         // The value inserted under nameB is found under nameC, so renaming keeps the scheme's
         // content.
         EXPECT_EQ(Query(s.File(), "SELECT VCONDITION FROM GENES WHERE NCONDITION = ?1 AND CREATOR = '796'",
                         {t.nameC}),
                   (Rows{{t.value}}));
       }},
      {"DeleteConTable deletes; a missing scheme is refused",
       [&](AppServerCalls& s) {
         Variant gone = s.Key(t.nameC);
         EXPECT_EQ(s.Text(s.Call("DeleteConTable", ByRef(gone))), "");
         Variant again = s.Key(t.nameC);
         EXPECT_NE(s.Text(s.Call("DeleteConTable", ByRef(again))), "");
         EXPECT_EQ(Query(s.File(), "SELECT 1 FROM GENES WHERE NCONDITION = ?1", {t.nameC}).size(), 0u);
         // Deleting touched none of the schemes called nameA: 796 with QOPR52, 797 with QOPR52 and
         // 796 with QOPR53.
         EXPECT_EQ(Query(s.File(), "SELECT 1 FROM GENES WHERE NCONDITION = ?1", {t.nameA}).size(), 3u);
       }},
      {"the provider follows the store after a delete, still scoped",
       [&](AppServerCalls& s) {
         // LoadTable is not called again. The session remembers user and program, and the rows are
         // read anew, so the deleted scheme is missing.
         Variant data = s.Call("GetProviderData", Variant("pvdConSave"));
         ASSERT_EQ(VarArrayHighBound(data, 1), 1);
         EXPECT_EQ(s.Text(data.GetElement({1, 0})), t.nameA);
       }},
      {"an unknown provider raises",
       [](AppServerCalls& s) { EXPECT_THROW(s.Call("GetProviderData", Variant("pvdOther")), Exception); }},
      {"an unknown member raises",
       [](AppServerCalls& s) { EXPECT_THROW(s.Call("DropTable", Variant("GENES")), Exception); }},
      {"a database name that is no name is refused and names no file",
       [](AppServerCalls& s) {
         SampleRequest r = s.Sample();
         // As part of a path this would lead out of the data directory, so it is refused as a
         // database name.
         r.database = "../DEMO";
         EXPECT_EQ(s.Text(s.Call("Request", BuildRequest(r))), "ERROR");
         Variant p = s.Call("GetPower", VarArrayOf({Variant("../x"), Variant("796"), Variant("QOPR52"), Variant("")}));
         // The same answer as for a user without rights, so GetPower gives no error text for a bad
         // database name.
         EXPECT_EQ(s.Text(p[1]), ",N,N,NNNNNNNN,,");
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run(*this);
  }
}

TEST(ServerStore, ItsFilesAreForTheServersUserAlone) {
  PlatformFixture fixture;
  // With this mask a file made with the usual mode 0666 would get 0644. Finding 0600 therefore
  // shows that the server restricts the mode itself. The session runs in this process, so the mask
  // applies to it.
  mode_t before = umask(022);
  {
    ServerSession session(Transport::InProcess, fixture.settings().serverDataDir);
    CallMethod(session.Server(), "GetPower",
               VarArrayOf({Variant("DEMO"), Variant("796"), Variant("QOPR52"), Variant("")}));
    Variant key = VarArrayOf({Variant("796"), Variant("QOPR52")});
    CallMethod(session.Server(), "LoadTable", ByRef(key));
    const std::string file = fixture.settings().serverDataDir + "/DEMO.sqlite";
    // Checked while the session is open, because SQLite normally removes the -wal file when the
    // last connection closes.
    for (const std::string& f : {file, file + "-wal"}) {
      struct stat st {};
      ASSERT_EQ(stat(f.c_str(), &st), 0) << f;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
  }
  umask(before);
}

// Three pairs of code pages, each run in-process and over a socket. In the middle pair the texts
// are Big5 while the client's code page is 936, so bytes are widened with a code page they were
// not written in and must still come back the same.
INSTANTIATE_TEST_SUITE_P(Transports, AppServerCalls,
                         ::testing::Values(Setup{"InProcess936", Transport::InProcess, 936, 936},
                                           Setup{"Socket936", Transport::Socket, 936, 936},
                                           Setup{"InProcessBig5", Transport::InProcess, 950, 936},
                                           Setup{"SocketBig5", Transport::Socket, 950, 936},
                                           Setup{"InProcessBig5Acp950", Transport::InProcess, 950, 950},
                                           Setup{"SocketBig5Acp950", Transport::Socket, 950, 950}),
                         [](const auto& p) { return p.param.name; });

} // namespace
} // namespace kq::test
