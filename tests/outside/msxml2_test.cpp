// MSXML2.so, the web report's probe: a synchronous GET over libcurl, any
// answer of the server counts as reached, a failed connection raises, and
// only http and https are sent.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/com/Automation.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using kq::Variant;
using kq::test::LoopbackHttpServer;

class XmlHttp : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    handle = ::dlopen(KQ_OUTSIDE_DIR "/MSXML2.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    // The one exported name: objects are made by passing a class name to this factory, not by a
    // symbol for each class.
    create = reinterpret_cast<kq::ComLibraryFactory>(::dlsym(handle, "KqCreateObject"));
    ASSERT_NE(create, nullptr);
  }
  // open(method, address, false), then send().
  static Variant Probe(const std::string& method, const std::string& address) {
    Variant probe{kq::DispatchPtr(create("MSXML2.XMLHTTP"))};
    // The false asks for a synchronous request, so the status can be read as soon as send returns.
    kq::CallMethod(probe, "open", Variant(method), Variant(address), Variant(false));
    kq::CallMethod(probe, "send");
    return probe;
  }
  static inline void* handle = nullptr;
  static inline kq::ComLibraryFactory create = nullptr;
};

TEST_F(XmlHttp, AnyAnswerCountsAsReached) {
  // A class name the library does not know gives a null pointer and no exception.
  EXPECT_EQ(create("Other.Object"), nullptr);
  for (int status : {200, 404, 500}) {
    LoopbackHttpServer server({status, "text/html", "<html/>"});
    const Variant probe = Probe("Get", server.url("/Server/ReportView.aspx?UserID=DEMO"));
    EXPECT_EQ(kq::GetProperty(probe, "status").AsInteger(), status);
    // Exactly one request: nothing is sent twice, and the assertion also guards the index below.
    ASSERT_EQ(server.requests().size(), 1u);
    // The method was given as "Get" but must go out in capitals, since HTTP method names are
    // case-sensitive.
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/Server/ReportView.aspx?UserID=DEMO");
  }
}

TEST_F(XmlHttp, FailuresRaise) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so bind picks a free one and getsockname then reads it. While the socket is
  // held, no other program can begin listening there.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  // Bound but not listening: refused at once.
  EXPECT_THROW(Probe("Get", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"), kq::EOleError);
  ::close(s);
  // The address names a local file, so the scheme alone must lead to the error.
  EXPECT_THROW(Probe("Get", "file:///etc/passwd"), kq::EOleError);
  EXPECT_THROW(Probe("POST", "http://127.0.0.1/"), kq::EOleError);
}

} // namespace
