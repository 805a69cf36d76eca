/*
 * Loads a shared library at run time and drives its one exported function against small HTTP
 * servers on the loopback interface. Text crosses two conversions: the request goes in as code
 * page bytes and reaches the server as UTF-8, and the reply is decoded by its own character set,
 * then written to a file in the system's ANSI code page. The tests compare what the server
 * received, the bytes and permissions of the reply file, and the reason left in the caller's error
 * buffer. The library handle and function pointer are shared by the whole suite, while the
 * platform fixture, reply path and error buffer are new for each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/outside/Quolant.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Fixture.h"

namespace {

namespace fs = std::filesystem;
using kq::test::HttpAnswer;
using kq::test::LoopbackHttpServer;

// Binary mode keeps the bytes as stored, which the code page comparisons need. A file that cannot
// be opened gives an empty string, so tests that expect no file ask fs::exists instead.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class Quolant : public ::testing::Test {
protected:
  // Runs once, before the first test of the suite. RTLD_NOW resolves the library's functions while
  // it loads, so an unresolved one shows up here as a dlerror text and not in the middle of a
  // test.
  static void SetUpTestSuite() {
    handle = ::dlopen(KQ_OUTSIDE_DIR "/Quolant.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    // dlsym returns an untyped pointer, so the compiler cannot check that QuolantFxFn matches the
    // exported function; the two have to be changed together.
    fx = reinterpret_cast<QuolantFxFn>(::dlsym(handle, "QuolantFx"));
    ASSERT_NE(fx, nullptr);
  }

  // Calls the service; the reason on failure goes to `error`.
  int call(const std::string& url, const std::string& method, const std::string& request) {
    // Some tests call several times with this buffer. Clearing it first keeps the reason of an
    // earlier failure from passing as that of the current call.
    error[0] = '\0';
    return fx(url.c_str(), method.c_str(), request.c_str(), reply.c_str(), error, sizeof error);
  }

  static void* handle;
  static QuolantFxFn fx;
  // Must stay above reply: members are initialised in declaration order, and reply is built from
  // platform.root().
  kq::test::PlatformFixture platform;
  std::string reply = (platform.root() / "reply.tmp").string();
  char error[256] = {};
};
void* Quolant::handle = nullptr;
QuolantFxFn Quolant::fx = nullptr;

TEST_F(Quolant, PostsTheRequestAndWritesTheReplyInTheAnsiCodePage) {
  const std::string replyUtf8 = "<Reply><Record Name=\"张堃\"/></Reply>";
  LoopbackHttpServer server({200, "text/xml; charset=utf-8", replyUtf8});
  const std::string request = kq::Utf8ToBytes(kq::CP_GBK, "<Request user=\"系统\"/>");

  ASSERT_EQ(call(server.url(), "PORTAL.getAllUser", request), 1) << error;

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/service");
  // The action travels inside double quotes, which are part of the header's value.
  EXPECT_EQ(requests[0].headers.at("soapaction"), "\"PORTAL.getAllUser\"");
  EXPECT_EQ(requests[0].headers.at("content-type"), "text/xml; charset=utf-8");
  EXPECT_EQ(requests[0].body, "<Request user=\"系统\"/>");  // sent as UTF-8
  // No code page is set in this test, so the GBK result relies on the fixture starting with 936.
  EXPECT_EQ(readAll(reply), kq::Utf8ToBytes(kq::CP_GBK, replyUtf8));
  EXPECT_EQ(fs::status(reply).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Quolant, ReplyIsDecodedByItsOwnCharset) {
  const std::string text = "<R>現金</R>";
  // The label or mark in the reply picks the decoder and acp picks the encoding of the file. In
  // the second row Big5 bytes are decoded as Big5 and written as GBK. The byte-order mark is
  // dropped, while an XML declaration is copied as it stands, so the last row still says GB2312 in
  // a file that is now Big5.
  struct Row {
    const char* name;
    std::string contentType;
    std::string body;
    unsigned acp;
    std::string expected;
  } rows[] = {
      {"Big5 label, Big5 system", "text/xml; charset=big5", kq::Utf8ToBytes(kq::CP_BIG5, text), 950,
       kq::Utf8ToBytes(kq::CP_BIG5, text)},
      {"Big5 label, GB system", "text/xml; charset=\"Big5\"", kq::Utf8ToBytes(kq::CP_BIG5, text), 936,
       kq::Utf8ToBytes(kq::CP_GBK, text)},
      {"byte-order mark, no label", "text/xml", "\xEF\xBB\xBF" + text, 936,
       kq::Utf8ToBytes(kq::CP_GBK, text)},
      {"declaration, no label", "",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + kq::Utf8ToBytes(kq::CP_GBK, text), 950,
       kq::Utf8ToBytes(kq::CP_BIG5, "<?xml version=\"1.0\" encoding=\"GB2312\"?><R>現金</R>")},
  };
  // The rows share one reply path, so each call after the first also has to replace the content
  // left by the one before.
  for (const Row& r : rows) {
    platform.setCodePage(r.acp);
    LoopbackHttpServer server({200, r.contentType, r.body});
    ASSERT_EQ(call(server.url(), "m", "<q/>"), 1) << r.name << ": " << error;
    EXPECT_EQ(readAll(reply), r.expected) << r.name;
  }
}

TEST_F(Quolant, FailuresLeaveAReasonAndNoReply) {
  LoopbackHttpServer failing({500, "text/xml", "<Fault/>"});
  EXPECT_EQ(call(failing.url(), "m", "<q/>"), 0);
  EXPECT_STREQ(error, "the web service answered HTTP status 500");
  EXPECT_FALSE(fs::exists(reply));

  LoopbackHttpServer strange({200, "text/xml; charset=koi8-r", "<R/>"});
  EXPECT_EQ(call(strange.url(), "m", "<q/>"), 0);
  EXPECT_STREQ(error, "the reply's character set koi8-r is not supported");

  // A method name with a line break would add header lines.
  EXPECT_EQ(call(strange.url(), "m\r\nX-Injected: 1", "<q/>"), 0);
  EXPECT_STREQ(error, "the method name holds a control character");
  // The one request is the koi8-r call; the call with the line break was refused before anything
  // was sent.
  EXPECT_EQ(strange.requests().size(), 1u);

  EXPECT_EQ(call("file:///etc/hostname", "m", "<q/>"), 0);
  EXPECT_NE(error[0], '\0');
  EXPECT_FALSE(fs::exists(reply));
}

TEST_F(Quolant, NothingListensOnThePort) {
  // The port is left at 0, so the system picks a free one and getsockname reads it back. The
  // socket stays open during the call so that no other process can take the port.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  // Bound but not listening: the connection is refused at once.
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  EXPECT_EQ(call(url, "m", "<q/>"), 0);
  ::close(s);
  // Leaving out the first letter accepts both "Connect" and "connect".
  EXPECT_NE(std::string(error).find("onnect"), std::string::npos) << error;
}

TEST_F(Quolant, ReplyFileThatIsALinkIsRefused) {
  const fs::path target = platform.root() / "elsewhere.txt";
  // The temporary stream is closed at the end of this statement, so "keep" is on disk before the
  // call.
  std::ofstream(target) << "keep";
  fs::create_symlink(target, reply);
  LoopbackHttpServer server({200, "text/xml", "<R/>"});
  EXPECT_EQ(call(server.url(), "m", "<q/>"), 0);
  EXPECT_NE(std::string(error).find("cannot open the reply file"), std::string::npos) << error;
  EXPECT_EQ(readAll(target), "keep");
}

TEST_F(Quolant, ErrorTextIsCutToItsBuffer) {
  LoopbackHttpServer failing({503, "text/xml", ""});
  // Filled beforehand so that an untouched buffer fails the test. Eight bytes hold seven
  // characters and the terminator: "the web".
  char small[8] = "xxxxxxx";
  // Calls the function directly because call() passes the 256-byte member buffer.
  EXPECT_EQ(fx(failing.url().c_str(), "m", "", reply.c_str(), small, sizeof small), 0);
  EXPECT_STREQ(small, "the web");
}

} // namespace
