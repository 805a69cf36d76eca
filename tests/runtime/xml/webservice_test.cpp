/*
 * Calls InvokeWebService against a local HTTP server and against scripted libraries, and checks
 * the reply text, the errors and the temporary files. The reply travels through a file: the
 * library writes it, the caller reads it line by line into an AnsiString and removes it. Each test
 * must choose the library folder before its first call. The fixed clock makes the reply file's
 * name predictable, and the recorder shows whether a dialog was raised on the way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "runtime/xml/LibXml.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/runtime/OutsideLibraryTestSupport.h"

namespace kqr {
namespace {

namespace fs = std::filesystem;
using kq::test::LoopbackHttpServer;
using test::DialogRecorder;
using test::fakeDir;
using test::gb;

class WebService : public ::testing::Test {
protected:
  void SetUp() override { fx.setClock(test::fixedNow()); }
  // Replaces the whole search path, so a test sees just the one folder it names.
  void useLibrary(const std::string& dir) { fx.settings().libraryPath = {dir}; }
  // The reply files left in the private temporary folder.
  std::vector<std::string> replyFiles() const {
    std::vector<std::string> names;
    // The folder may not exist yet, which counts as no files; iterating over it would throw.
    if (!fs::exists(fx.privateTempDir())) return names;
    for (const auto& e : fs::directory_iterator(fx.privateTempDir())) names.push_back(e.path().filename());
    return names;
  }

  kq::test::PlatformFixture fx;
  DialogRecorder dialogs;
};

TEST_F(WebService, CallsTheServiceAndReadsTheReplyAsLines) {
  useLibrary(test::outsideDir());
  // The server answers in UTF-8 with bare LF and no final line end. The caller gets code page 936
  // bytes with CR LF after every line, the last one included.
  LoopbackHttpServer server({200, "text/xml; charset=utf-8",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Reply>\n"
                             "<Status code=\"0\"/><Record Name=\"张堃\"/>\n</Reply>"});
  // The user name is in GB bytes although the prolog says UTF-8; the body the server receives must
  // really be UTF-8.
  const std::string request = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request user=\"" + gb("系统") + "\"/>";
  // The old content has to be replaced, not added to.
  AnsiString reply = "stale";
  InvokeWebService(server.url(), "PORTAL.getAllUser", request, reply);

  EXPECT_EQ(reply, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Reply>\r\n<Status code=\"0\"/><Record Name=\"" +
                       gb("张堃") + "\"/>\r\n</Reply>\r\n");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].headers.at("soapaction"), "\"PORTAL.getAllUser\"");
  EXPECT_EQ(server.requests()[0].body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request user=\"系统\"/>");
  EXPECT_TRUE(replyFiles().empty());
  EXPECT_TRUE(dialogs.shown().empty());

  // What the portal lookup then reads.
  XmlDocument doc = LoadXmlFixed(reply);
  // The reply still declares UTF-8 but now holds ANSI bytes. This works because a string is read
  // in the ANSI code page whatever it declares.
  EXPECT_EQ(GetXmlAttr(doc.SelectSingleNode("//Status[@code]"), "code"), "0");
  EXPECT_EQ(GetXmlAttr(doc.SelectSingleNode("//Record"), "Name"), gb("张堃"));
}

TEST_F(WebService, AServiceErrorIsRaisedAndTheFileIsRemoved) {
  useLibrary(test::outsideDir());
  LoopbackHttpServer server({500, "text/xml", "<Fault/>"});
  AnsiString reply;
  try {
    InvokeWebService(server.url(), "m", "<q/>", reply);
    // Reached only if nothing was raised; without it a silent return would pass.
    FAIL() << "no error";
  } catch (const kq::Exception& e) {
    EXPECT_EQ(e.Message(), "the web service answered HTTP status 500");
  }
  EXPECT_EQ(reply, "");
  // The temporary file has to go on the error path too.
  EXPECT_TRUE(replyFiles().empty());
}

TEST_F(WebService, ReplyLinesAndFileNames) {
  useLibrary(fakeDir("quolant-scripted"));
  AnsiString reply;
  // The library writes LF, CR LF and a lone CR. Each counts as one break, so no blank line appears
  // between a and b, and the last line gains its end.
  InvokeWebService("http://portal", "lines", "<q/>", reply);
  EXPECT_EQ(reply, "<R>\r\na\r\nb\r\nc</R>\r\n");

  // Here the library writes the path it was given, so the reply reveals which file was used. Its
  // digits are the fixed time, 2024-03-05 13:04:05.067.
  InvokeWebService("http://portal", "name", "<q/>", reply);
  const std::string expected = (fx.privateTempDir() / "~Zarvo_20240305130405067.tmp").string();
  EXPECT_EQ(reply, expected + "\r\n");
  EXPECT_TRUE(replyFiles().empty());
}

TEST_F(WebService, AFileAlreadyThereIsNeverUsed) {
  useLibrary(fakeDir("quolant-scripted"));
  ASSERT_FALSE(kq::GetTempPath().empty());  // the private folder, as the platform makes it
  const fs::path planted = fx.privateTempDir() / "~Zarvo_20240305130405067.tmp";
  // writeFile takes a path below the fixture's root, hence the relative form.
  fx.writeFile(fs::relative(planted, fx.root()), "planted");
  AnsiString reply;
  InvokeWebService("http://portal", "name", "<q/>", reply);
  // The name is taken, so the next one with "_1" is used.
  EXPECT_EQ(reply, (fx.privateTempDir() / "~Zarvo_20240305130405067_1.tmp").string() + "\r\n");
  EXPECT_EQ(test::readBytes(planted), "planted");
  // Only the call's own file is removed; the one that was there before stays, with its bytes
  // unchanged.
  EXPECT_EQ(replyFiles(), std::vector<std::string>{planted.filename()});
}

TEST_F(WebService, LibraryFailuresReachTheCaller) {
  useLibrary(fakeDir("quolant-scripted"));
  AnsiString reply;
  try {
    InvokeWebService("http://portal", "fail", "<q/>", reply);
    FAIL() << "no error";
  } catch (const kq::Exception& e) {
    // The text is the one the library put into its error buffer, passed on unaltered.
    EXPECT_EQ(e.Message(), "service down at http://portal");
  }
  // The library took the file away: reading it fails as a file error.
  EXPECT_THROW(InvokeWebService("http://portal", "remove", "<q/>", reply), kq::EInOutError);
  EXPECT_TRUE(replyFiles().empty());
}

TEST_F(WebService, MissingLibraryOrProcedureAnswersNothing) {
  // One folder has no library, the other a library without the procedure. Both end quietly: the
  // old reply is cleared, with no exception and no dialog.
  for (const char* dir : {"missing", "quolant-nofx"}) {
    useLibrary(fakeDir(dir));
    AnsiString reply = "stale";
    InvokeWebService("http://portal", "lines", "<q/>", reply);
    EXPECT_EQ(reply, "") << dir;
  }
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(replyFiles().empty());
}

// The argument must be the last one and exactly one letter, in either case: "x T" counts, "T x"
// and "TT" do not.
TEST_F(WebService, TraceMessageForALastArgumentT) {
  const std::string exe = (fx.exeDir() / "kqhost").string();
  struct Row {
    std::vector<std::string> commandLine;
    bool shown;
  } rows[] = {
      {{exe, "t"}, true}, {{exe, "x", "T"}, true}, {{exe}, false}, {{exe, "T", "x"}, false}, {{exe, "TT"}, false},
  };
  useLibrary(fakeDir("missing"));  // shown whether or not the library is there
  for (const Row& r : rows) {
    fx.settings().commandLine = r.commandLine;
    // A new recorder for each row starts the count at zero again.
    DialogRecorder recorder;
    AnsiString reply;
    InvokeWebService("http://portal", "lines", "<q/>", reply);
    // Must stop on a wrong count, since the lines below read the first entry.
    ASSERT_EQ(recorder.shown().size(), r.shown ? 1u : 0u) << r.commandLine.back();
    if (r.shown) {
      EXPECT_EQ(recorder.shown()[0].text, gb("跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。"));
      EXPECT_EQ(recorder.shown()[0].type, -1);
    }
  }
}

} // namespace
} // namespace kqr
