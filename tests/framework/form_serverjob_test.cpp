// The report generated in-process on the TSTU01 test form: the report
// library TSTR01S.so found in the work folders of the server INI, fetched
// or refreshed from the host's copy through the download library, loaded,
// run and unloaded again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FormTestSupport.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/DB.h"
#include "platform/base/Exceptions.h"
#include "tests/outside/ZipWriter.h"

namespace kqtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLibrary = "TSTR01S.so";

// All kinds carry the same file name in folders of their own, so any of them can take the place of
// the report library.
fs::path ReportLibrary(const char* kind) { return fs::path(KQ_REPORTLIB_DIR) / kind / kLibrary; }

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  // Copying the stream buffer needs no file size, which matters for /proc/self/maps as it reports
  // 0. A file that cannot be opened gives an empty string.
  s << in.rdbuf();
  return s.str();
}

// Whether any library of that file name is mapped into the process.
bool Mapped(const char* name) { return ReadBytes("/proc/self/maps").find(name) != std::string::npos; }

// Writable by the owner alone, whatever the umask.
void Trust(const fs::path& p) {
  using fs::perms;
  // The bits are replaced and not added, which removes write access for group and others left by
  // the umask: folders end at 755 and files at 644.
  fs::permissions(p, fs::is_directory(p) ? perms::owner_all | perms::group_read | perms::group_exec |
                                                 perms::others_read | perms::others_exec
                                           : perms::owner_read | perms::owner_write | perms::group_read |
                                                 perms::others_read);
}

void SetOld(const fs::path& file) {
  std::tm t{};
  // The zeroed structure already means January, but the day must be 1 because days count from 1.
  // The -1 lets mktime work out daylight saving, so the stamp is local midnight of 1 January 2020.
  t.tm_year = 2020 - 1900;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  // ASSERT_EQ leaves only this function when it fails; the calling test goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Fixture with the server folder, the host's update folder and the steps of a run. A test first
// calls Folders, then Place for a copy on the server, or OpenGate and Publish for one to be
// fetched, and then Run. The folders must exist before Place copies into them.
class ServerJobTest : public FormTest {
protected:
  ServerJobTest() {
    platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
    for (const fs::path& p : {platform.serverDir(), update}) {
      fs::create_directories(p);
      Trust(p);
    }
  }

  // The work folders of the server INI, made and trusted.
  void Folders(const std::vector<fs::path>& folders) {
    std::string ini = "[WorkDLLPath]\r\n";
    // The folders are listed under the keys A, B and so on in the order given. That order matters:
    // without an S_PKG folder a fetched library goes into the first one.
    char key = 'A';
    for (const fs::path& f : folders) {
      fs::create_directories(f);
      Trust(f);
      ini += std::string(1, key++) + "=" + f.string() + "\r\n";
    }
    platform.writeFile("server/CorvaneS.ini", ini);
  }
  void OpenGate() {
    // GoAhead=1 is what lets a library be fetched. A test that leaves this call out can only run a
    // copy already in a work folder.
    platform.writeRegistry("[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\r\nClientPath=" +
                           platform.clientDir().string() + "\r\nServerPath=" + platform.serverDir().string() +
                           "\r\n[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\r\nGoAhead=1\r\n");
  }
  void Place(const char* kind, const fs::path& folder) {
    fs::copy_file(ReportLibrary(kind), folder / kLibrary, fs::copy_options::overwrite_existing);
    Trust(folder / kLibrary);
  }
  // The host's copy: the library of that kind, stamped as given.
  void Publish(const char* kind, const std::string& modify) {
    // The host's entry names the library without .zip, while the file in the update folder has
    // that ending. The entry is found under the file name in lower case.
    const fs::path zip = update / "TSTR01S.so.zip";
    kq::test::writeZip(zip, {{kLibrary, ReadBytes(ReportLibrary(kind))}});
    Trust(zip);
    host.fileList["tstr01s.so"] =
        "<Modify>" + modify + "</Modify><Path>" + (update / kLibrary).string() + "</Path>";
  }
  bool Run(kqr::TfrmBaseGene* form, const AnsiString& kind = "R", const AnsiString& job = "000000010001") {
    // The array starts at 1, and its two values come back in the echo as [8=first,8=second].
    Variant values = kq::VarArrayCreate({1, 2});
    values.PutElement({1}, Variant("first"));
    values.PutElement({2}, Variant("second"));
    const bool ran = form->RunServerJob(job, "TSTR01", "A", "DEMO01", "U796", "MortekS.dmMortek", kind, "DB01",
                                        values, 1, job.substr(0, 8) + "0001");
    // Checked after each run that returns. When RunServerJob raises, this line is skipped and the
    // test has to check for itself.
    EXPECT_FALSE(Mapped(kLibrary)) << "the library stays loaded";
    return ran;
  }

  fs::path update = platform.root() / "update";
  fs::path plain1 = platform.serverDir() / "pkg1";
  fs::path plain2 = platform.serverDir() / "pkg2";
  fs::path package = platform.serverDir() / "S_PKG";
};

// The echo library's text for the run parameters of Run.
const char* const kEchoed12 =
    "0:8=000000010001\n1:8=A\n2:8=DEMO01\n3:8=U796\n4:8=DB01\n5:[8=first,8=second]\n6:3=1\n7:8=R\n"
    "8:8=000000010001\n9:3=3\n10:3=0\n11:8=936; ";

TEST_F(ServerJobTest, TheFolderTable) {
  struct Row {
    const char* name;
    std::vector<fs::path> folders;
    std::vector<std::pair<const char*, fs::path>> placed;  // kind, folder
    bool oldCopies;          // the placed copies are older than the host's
    const char* published;   // the host's copy, stamped 2024-03-05 12:00
    fs::path expectEcho;     // the folder that holds the echo library afterwards
    fs::path expectAbsent;   // a folder that must hold no library afterwards
  };
  // The copy placed in the third case is newer than the host's stamp of 2024 and must stay; the
  // host offers the throwing library there, so a needless fetch would show. In the fourth the copy
  // is dated 2020 and is replaced in its own folder, not in the S_PKG folder.
  const Row rows[] = {
      {"no copy: fetched into the S_PKG folder", {plain1, package}, {}, false, "echo", package, plain1},
      {"no copy, no S_PKG folder: fetched into the first", {plain1, plain2}, {}, false, "echo", plain1, plain2},
      {"a current copy in the second folder", {plain1, package}, {{"echo", package}}, false, "throws", package,
       plain1},
      {"a newer copy on the server", {plain1, package}, {{"throws", plain1}}, true, "echo", plain1, package},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows share the fixture, so a library left by the row before has to go first. The folder
    // made anew needs its access bits set again.
    fs::remove_all(platform.serverDir());
    fs::create_directories(platform.serverDir());
    Trust(platform.serverDir());
    Folders(r.folders);
    OpenGate();
    for (const auto& [kind, folder] : r.placed) {
      Place(kind, folder);
      if (r.oldCopies) SetOld(folder / kLibrary);
    }
    Publish(r.published, "2024-03-05 12:00");
    auto form = NewForm();
    EXPECT_TRUE(Run(form->get()));
    EXPECT_EQ((*form)->FMsgTexts, kEchoed12);
    // Comparing the bytes shows which library lies in the folder, as all kinds have the same name.
    EXPECT_EQ(ReadBytes(r.expectEcho / kLibrary), ReadBytes(ReportLibrary("echo")));
    EXPECT_FALSE(fs::exists(r.expectAbsent / kLibrary));
    EXPECT_EQ(host.fileListCalls.back(), "tstr01s.so");
  }
}

TEST_F(ServerJobTest, TheParametersOfTheKindB) {
  // The gate stays closed and nothing is published: a copy in a work folder is enough for a run.
  Folders({package});
  Place("echo", package);
  for (const char* kind : {"b", "B"}) {
    auto form = NewForm();
    EXPECT_TRUE(Run(form->get(), kind));
    // Kind B takes fewer parameters in another order, without the kind itself, and the small
    // letter has the same effect.
    EXPECT_EQ((*form)->FMsgTexts,
              "0:8=000000010001\n1:8=DEMO01\n2:8=U796\n3:[8=first,8=second]\n4:8=DB01\n5:8=000000010001\n6:3=3; ")
        << kind;
  }
}

TEST_F(ServerJobTest, AFolderOthersMayWriteIsRefused) {
  Folders({package});
  Place("echo", package);
  // Only the folder is opened to the group; the library keeps its own bits. That is enough for a
  // refusal, because whoever may write the folder can exchange the file.
  fs::permissions(package, fs::perms::group_write, fs::perm_options::add);
  auto form = NewForm();
  EXPECT_FALSE(Run(form->get()));
  EXPECT_EQ((*form)->FMsgTexts, "The report library " + (package / kLibrary).string() +
                                    " is not loaded: group or others may write it or its folder; ");
  EXPECT_EQ((*form)->FMsgCodes, "E;-1; ");
}

TEST_F(ServerJobTest, LibraryFailures) {
  Folders({package});
  {
    SCOPED_TRACE("RunJob raises: its message, then the result text");
    Place("throws", package);
    auto form = NewForm();
    EXPECT_FALSE(Run(form->get()));
    // The exception of the job does not leave RunServerJob. It becomes the first message, and the
    // result text is still fetched after it.
    EXPECT_EQ((*form)->FMsgTexts, "no entries for the accounts; partial result; ");
  }
  {
    SCOPED_TRACE("the result text raises: carried out after the library is gone");
    // The library of the block above is still in the folder; the job name RESULT makes its result
    // text raise.
    auto form = NewForm();
    try {
      Run(form->get(), "R", "RESULT");
      ADD_FAILURE() << "nothing raised";
    } catch (const kq::Exception& e) {
      EXPECT_STREQ(e.what(), "the result text is lost");
    }
    // The exception skipped the check in Run, so it is repeated here: the library must be unloaded
    // although the error came out of it.
    EXPECT_FALSE(Mapped(kLibrary));
  }
  {
    SCOPED_TRACE("no GetSvrController: false and nothing recorded");
    Place("noexport", package);
    auto form = NewForm();
    EXPECT_FALSE(Run(form->get()));
    EXPECT_EQ((*form)->FMsgTexts, "");
  }
  {
    SCOPED_TRACE("no library and the gate closed: false and nothing recorded");
    // With the file gone and OpenGate never called in this test, there is nothing to load and
    // nothing may be fetched.
    fs::remove(package / kLibrary);
    auto form = NewForm();
    EXPECT_FALSE(Run(form->get()));
    EXPECT_EQ((*form)->FMsgTexts, "");
  }
}

} // namespace
} // namespace kqtest

#if KQ_GEN >= 9
namespace kqtest {
namespace {

// The string and memo fields of the form's client data sets show database
// texts in the user's code page and store typed ones back in the
// database's; a field with handlers of its own keeps them.
TEST_F(FormTest, DataSetFieldsAreHookedForTheUserInterfaceCodePage) {
  platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  // The interface uses Big5 and the database GB, so the two code pages differ and the fields need
  // converting.
  WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n");
  auto form = NewForm();
  kqr::TfrmBaseGene* g = form->get();
  kq::TwwClientDataSet* data = g->ClientDataSet1;
  // The data set is passed as the owner of each field and frees it, so the test deletes none of
  // them.
  auto* name = new kq::TStringField(data);
  name->SetFieldName("NAME");
  name->SetDisplayLabel(kq::GB("现金"));
  name->SetDataSet(data);
  auto* notes = new kq::TMemoField(data);
  notes->SetFieldName("NOTES");
  notes->SetDataSet(data);
  auto* count = new kq::TIntegerField(data);
  count->SetFieldName("COUNT");
  count->SetDataSet(data);
  auto* own = new kq::TStringField(data);
  own->SetFieldName("OWN");
  own->SetDataSet(data);
  // This field has a handler for reading and none for storing. The hook must keep the first and
  // fill in only the second.
  own->OnGetText = kq::TFieldGetTextEvent::Of<&kqr::TfrmBaseGene::DataSetFieldGetText>(g);
  const kq::TMethod ownHandler = own->OnGetText.Method;
  own->OnSetText.Clear();
  // The fields have to be in the data set by now, as the hook works on those it finds there.
  g->HookDataSetFields();

  const AnsiString big5 = kq::WideToMultiByte(950, u"現金");
  // The label is converted as well, from the simplified characters in GB to the traditional ones
  // in Big5.
  EXPECT_EQ(name->DisplayLabel(), big5);
  EXPECT_TRUE(name->OnGetText && name->OnSetText);
  EXPECT_TRUE(notes->OnGetText && notes->OnSetText);
  // A number has no text to convert, so the integer field gets no handlers.
  EXPECT_FALSE(count->OnGetText || count->OnSetText);
  EXPECT_TRUE(own->OnGetText.Method == ownHandler);
  EXPECT_TRUE(own->OnSetText);

}

} // namespace
} // namespace kqtest
#endif
