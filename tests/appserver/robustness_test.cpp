// What a client can do to kqappserver: die in the middle of a frame, send
// a frame too large, garbage, or malformed messages. Each ends at most its
// own connection; the server keeps serving the others.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>

#include "appserver/client/SocketConnection.h"
#include "appserver/wire/Socket.h"
#include "appserver/wire/Wire.h"
#include "platform/com/Automation.h"
#include "tests/appserver/Harness.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/support/Fixture.h"

namespace kq::test {
namespace {

// Writes the payload's size into the header and appends the payload behind it. An empty payload
// gives a bare header that announces zero bytes.
wire::Bytes Framed(const wire::Bytes& payload) {
  wire::Bytes out(wire::kFrameHeaderBytes);
  wire::PutFrameHeader(out.data(), payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A greeting the server accepts: Greeted() expects HelloOk in answer to these bytes. The 936
// appears twice, once as a field of the message and once as the code page Encode works with.
wire::Bytes HelloFrame() {
  return Framed(wire::Encode(wire::Hello{wire::kProtocolVersion, "MortekS.dmMortek", "", 936}, 936));
}

// MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of killing the test
// process with SIGPIPE. A short send counts as a failure too. The ASSERT leaves only this
// function, so the calling test runs on after a failed send.
void SendRaw(const wire::Socket& s, const wire::Bytes& bytes) {
  ASSERT_EQ(::send(s.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// The next message the server sends, or nullopt when it closed.
std::optional<wire::Message> Next(const wire::Socket& s) {
  wire::Bytes payload;
  // Any status other than Frame gives nullopt, so an empty result alone does not prove a close.
  // Tests that need the close itself ask ClosedByServer.
  if (wire::ReadFrame(s, payload, 10000, 10000) != wire::ReadStatus::Frame) return std::nullopt;
  return wire::Decode(payload);
}

// Reads once more from the connection, so the expected messages must have been taken with Next
// first: one more frame makes this false. Failed counts as closed as well, because closing a TCP
// socket that still has unread input can reach the peer as a reset instead of an orderly end.
bool ClosedByServer(const wire::Socket& s) {
  wire::Bytes payload;
  auto status = wire::ReadFrame(s, payload, 10000, 10000);
  return status == wire::ReadStatus::Closed || status == wire::ReadStatus::Failed;
}

// Gives each test its own server process and a second client, the bystander, whose session is
// opened before the test misbehaves on a connection of its own. ExpectStillServing() then calls
// through that older session.
class ServerRobustness : public ::testing::Test {
protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(AppServerExe(), fixture_.settings().serverDataDir);
    OpenConnection(bystander_, server_->Port());
    // The bystander's session holds state that must survive the others' trouble.
    Variant key = VarArrayOf({Variant("796"), Variant("QOPR52")});
    // GetPower names the database DEMO for this session. It has to come before LoadTable, which
    // works on that database's schemes.
    CallMethod(bystander_.AppServer(), "GetPower",
               VarArrayOf({Variant("DEMO"), Variant("796"), Variant("QOPR52"), Variant("")}));
    // An empty text means success. A failure here is fatal in SetUp, so the test body does not
    // run.
    ASSERT_EQ(CallMethod(bystander_.AppServer(), "LoadTable", ByRef(key)).AsAnsiString(), "");
  }

  // A connection on which no greeting has been sent.
  wire::Socket Raw() { return wire::Connect("127.0.0.1", static_cast<std::uint16_t>(server_->Port()), 10000); }

  // A connection past its greeting. HelloOk is read here, so the next message a test reads answers
  // what the test itself sent. The check is an EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  wire::Socket Greeted() {
    wire::Socket s = Raw();
    SendRaw(s, HelloFrame());
    auto reply = Next(s);
    EXPECT_TRUE(reply && std::holds_alternative<wire::HelloOk>(*reply));
    return s;
  }

  // The bystander's session and a new client both still work.
  void ExpectStillServing() {
    ASSERT_TRUE(server_->Running());
    // This call goes over the connection made in SetUp, so an answer shows that the old session
    // lived on. The upper bound 5 stands for six columns, counted from 0.
    Variant data = CallMethod(bystander_.AppServer(), "GetProviderData", Variant("pvdConSave"));
    EXPECT_EQ(VarArrayHighBound(data, 2), 5);
    appclient::SocketConnection fresh;
    OpenConnection(fresh, server_->Port());
    // Only the length is compared, since the number depends on the requests made before. A job
    // number such as 000000010001 has 12 characters, while the refusal text ERROR has 5.
    EXPECT_EQ(CallMethod(fresh.AppServer(), "Request", BuildRequest({})).AsAnsiString().size(), 12u);
  }

  // Members are destroyed in reverse order: the bystander first, then the server, and last the
  // fixture that supplied the server's data directory.
  PlatformFixture fixture_;
  std::unique_ptr<ServerProcess> server_;
  appclient::SocketConnection bystander_;
};

TEST_F(ServerRobustness, AClientKilledInsideAFrameEndsOnlyItsSession) {
  // Both byte buffers and the address are built before the fork, so the child has nothing left to
  // allocate.
  wire::Bytes hello = HelloFrame();
  // A call frame that announces 100 bytes and sends 10.
  wire::Bytes partial = {0, 0, 0, 100, 3, 1, 0, 0, 0, 7, 0, 0, 0, 'R'};
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The pipe tells the parent when the child has written its partial frame. Without it the kill
  // could come before the connection was even made.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls from here on: the child of a threaded process.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // _exit ends the child without running exit handlers or destructors, which would otherwise act
    // on its copies of the parent's server and connections.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) _exit(1);
    if (::write(fd, hello.data(), hello.size()) < 0 || ::write(fd, partial.data(), partial.size()) < 0) _exit(1);
    char c = 'x';
    // Sent after both writes, so the byte's arrival means the partial frame has been handed to the
    // kernel.
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    // Keeps the socket open in the middle of the frame until the parent's SIGKILL ends the
    // process.
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that exits early makes the read below
  // return 0. Otherwise the read would wait forever.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells a child killed in its pause from one that gave up with _exit(1).
  EXPECT_TRUE(WIFSIGNALED(status));
  ExpectStillServing();
}

TEST_F(ServerRobustness, AnOversizedFrameIsRefusedAndItsConnectionClosed) {
  // One refused length for each stage of a connection; greeted chooses between Greeted() and
  // Raw().
  struct Case {
    const char* what;
    bool greeted;
    std::size_t announced;
  };
  // Before the greeting the cap is small, and no body needs to follow for
  // the answer to come.
  for (const Case& c : {Case{"after the greeting", true, wire::kMaxFrameBytes + 1},
                        Case{"before the greeting", false, wire::kMaxGreetingBytes + 1}}) {
    SCOPED_TRACE(c.what);
    wire::Socket s = c.greeted ? Greeted() : Raw();
    wire::Bytes header(wire::kFrameHeaderBytes);
    // The length is one byte over the cap for that stage. Only the header goes out, so the refusal
    // has to come from the announced length alone.
    wire::PutFrameHeader(header.data(), c.announced);
    SendRaw(s, header);
    auto reply = Next(s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(std::holds_alternative<wire::Error>(*reply));
    EXPECT_TRUE(ClosedByServer(s));
  }
  ExpectStillServing();
}

TEST(ServerLimits, AConnectionBeyondTheCapIsToldWhyAndClosed) {
  PlatformFixture fixture;
  ServerProcess server(AppServerExe(), fixture.settings().serverDataDir, {"--max-connections", "1"});
  appclient::SocketConnection first;
  // Opened before the second connection, so it holds the one place that --max-connections 1
  // allows.
  OpenConnection(first, server.Port());
  wire::Socket second = wire::Connect("127.0.0.1", static_cast<std::uint16_t>(server.Port()), 10000);
  SendRaw(second, HelloFrame());
  auto reply = Next(second);
  ASSERT_TRUE(reply);
  auto* error = std::get_if<wire::Error>(&*reply);
  ASSERT_NE(error, nullptr);
  // Looks for one word of the reason, so the rest of the wording may change freely.
  EXPECT_NE(error->message.find("connections"), std::string::npos) << error->message;
  EXPECT_TRUE(ClosedByServer(second));
  // The session inside the cap goes on.
  EXPECT_EQ(CallMethod(first.AppServer(), "SQLType").AsInteger(), 3);
}

TEST(ServerLimits, AGreetedSessionThatStaysIdleIsClosed) {
  PlatformFixture fixture;
  ServerProcess server(AppServerExe(), fixture.settings().serverDataDir, {"--idle-timeout", "200"});
  wire::Socket s = wire::Connect("127.0.0.1", static_cast<std::uint16_t>(server.Port()), 10000);
  SendRaw(s, HelloFrame());
  // Takes the greeting's answer off the connection. From here the client sends nothing, and the
  // next message must be the Error that announces the idle close.
  auto hello = Next(s);
  ASSERT_TRUE(hello && std::holds_alternative<wire::HelloOk>(*hello));
  auto bye = Next(s);
  ASSERT_TRUE(bye);
  EXPECT_TRUE(std::holds_alternative<wire::Error>(*bye));
  EXPECT_TRUE(ClosedByServer(s));
}

TEST(ServerLimits, IdleSessionsStayOnlyWhenAskedFor) {
  PlatformFixture fixture;
  // Starting the server is the whole check. Each ServerProcess is a temporary that is gone at the
  // end of its statement, and a value the server refuses shows as std::runtime_error from the
  // constructor.
  for (const char* value : {"never", "0", "5000"})
    EXPECT_NO_THROW(ServerProcess(AppServerExe(), fixture.settings().serverDataDir, {"--idle-timeout", value}))
        << value;
  EXPECT_THROW(ServerProcess(AppServerExe(), fixture.settings().serverDataDir, {"--idle-timeout", "sometimes"}),
               std::runtime_error);
}

// The header announces the largest frame allowed, but only 100 bytes follow before the writer goes
// away. A reader that reserved the announced size at once would exceed the bound checked at the
// end, 1024 * 1024 = 1048576 bytes.
TEST(ReadFrame, TheBufferGrowsWithTheBytesThatCame) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  wire::Socket reader(fds[0]);
  {
    // The writer lives only in this block, so the reader meets the end of the stream inside the
    // frame and reports Failed. The few bytes fit in the socket buffer, so one thread can write
    // first and read afterwards.
    wire::Socket writer(fds[1]);
    wire::Bytes bytes(wire::kFrameHeaderBytes);
    wire::PutFrameHeader(bytes.data(), wire::kMaxFrameBytes);
    bytes.insert(bytes.end(), 100, 'x');
    SendRaw(writer, bytes);
  }
  wire::Bytes payload;
  EXPECT_EQ(wire::ReadFrame(reader, payload, 10000, 10000), wire::ReadStatus::Failed);
  EXPECT_LE(payload.capacity(), 1024u * 1024u);
}

// The bytes go on the wire exactly as given, so an input that is meant to be a frame brings its
// own header.
struct Garbage {
  const char* name;
  wire::Bytes bytes;
};

class ServerGarbage : public ServerRobustness, public ::testing::WithParamInterface<Garbage> {};

TEST_P(ServerGarbage, BeforeTheGreetingClosesOnlyThatConnection) {
  wire::Socket s = Raw();
  SendRaw(s, GetParam().bytes);
  // Nothing more comes: a frame the noise began ends here.
  ::shutdown(s.Fd(), SHUT_WR);
  // Whatever the server answers, it is at most an Error, then the end.
  for (;;) {
    // An input may draw an Error or no answer at all, so the loop reads until the connection ends
    // and checks each frame on the way.
    wire::Bytes payload;
    auto status = wire::ReadFrame(s, payload, 10000, 10000);
    if (status != wire::ReadStatus::Frame) {
      EXPECT_TRUE(status == wire::ReadStatus::Closed || status == wire::ReadStatus::Failed);
      break;
    }
    EXPECT_TRUE(std::holds_alternative<wire::Error>(wire::Decode(payload)));
  }
  ExpectStillServing();
}

// The length comes from strlen, so the text must not contain a zero byte.
wire::Bytes Text(const char* s) { return wire::Bytes(s, s + std::strlen(s)); }

// A generator with a fixed seed, so a failing run can be repeated with the same 256 bytes.
// Unsigned overflow wraps, as the formula needs. The first step gives x = 3554416254, and bits 16
// to 23 of that make the first byte 220.
wire::Bytes Noise() {
  wire::Bytes out;
  unsigned x = 12345;
  for (int i = 0; i < 256; ++i) {
    x = x * 1103515245u + 12345u;
    out.push_back(static_cast<std::uint8_t>(x >> 16));
  }
  return out;
}

// The lambda at the end turns name into the test's suffix, so names must be unique and made of
// letters, digits and underscores. In HttpRequest the four characters "GET " stand where the
// length belongs and read as 1195725856.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ServerGarbage,
    ::testing::Values(Garbage{"HttpRequest", Text("GET / HTTP/1.1\r\nHost: x\r\n\r\n")},
                      Garbage{"SmallFrameOfNoise", Framed(Text("\x01\x02\x03noise"))},
                      Garbage{"EmptyFrameThenNothing", wire::Bytes{0, 0, 0, 0}},
                      Garbage{"CallBeforeGreeting",
                              Framed(wire::Encode(wire::Call{1, "SQLType", wire::CallKind::Method, {}}, 936))},
                      Garbage{"OtherProtocolVersion",
                              Framed(wire::Encode(wire::Hello{99, "MortekS.dmMortek", "", 936}, 936))},
                      Garbage{"UnknownCodePage",
                              Framed(wire::Encode(wire::Hello{1, "MortekS.dmMortek", "", 12345}, 936))},
                      Garbage{"Noise", Noise()}),
    [](const auto& p) { return p.param.name; });

// Here payload gives the message without a header; the test adds the header. As a function it is
// run inside the test body, not when the tests are registered.
struct BadFrame {
  const char* name;
  std::function<wire::Bytes()> payload;
};

class ServerBadFrames : public ServerRobustness, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(ServerBadFrames, AfterTheGreetingAreRefusedAndTheConnectionKept) {
  wire::Socket s = Greeted();
  // Framed writes the true size of the payload, so the frame itself is complete and the fault lies
  // in the message. That is why the server can find the next frame and keep the connection.
  SendRaw(s, Framed(GetParam().payload()));
  auto reply = Next(s);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(std::holds_alternative<wire::Error>(*reply));
  // The same connection still takes a call.
  SendRaw(s, Framed(wire::Encode(wire::Call{2, "SQLType", wire::CallKind::Method, {}}, 936)));
  reply = Next(s);
  ASSERT_TRUE(reply);
  auto* result = std::get_if<wire::Result>(&*reply);
  ASSERT_NE(result, nullptr);
  // The id ties the answer to this call; the bad calls in the table carry id 1.
  EXPECT_EQ(result->id, 2u);
  EXPECT_EQ(result->value.AsInteger(), 3);
  ExpectStillServing();
}

wire::Bytes DeepCall() {
  // A call whose argument nests 40 arrays deep.
  wire::Bytes out = {3, 1, 0, 0, 0, 7, 0, 0, 0, 'R', 'e', 'q', 'u', 'e', 's', 't', 1, 1, 0, 0};
  // Each turn adds 11 bytes for one more level, so the message has 20 + 40 * 11 + 2 = 462 bytes.
  // Its size is small; the depth is what must be refused.
  for (int i = 0; i < 40; ++i) out.insert(out.end(), {0x0C, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.insert(out.end(), {0, 0});
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, ServerBadFrames,
    ::testing::Values(BadFrame{"Noise", [] { return Text("\x63noise"); }},
                      BadFrame{"TruncatedCall",
                               [] {
                                 wire::Bytes b = wire::Encode(
                                     wire::Call{1, "Request", wire::CallKind::Method, {{Variant(u"x"), false}}}, 936);
                                 // Cuts the end off a valid call before it is framed, so the
                                 // message stops short while the frame's length is right.
                                 b.resize(b.size() - 3);
                                 return b;
                               }},
                      BadFrame{"TooDeep", [] { return DeepCall(); }},
                      BadFrame{"SecondGreeting",
                               [] { return wire::Encode(wire::Hello{1, "MortekS.dmMortek", "", 936}, 936); }},
                      BadFrame{"ServerMessage", [] { return wire::Encode(wire::HelloOk{"x"}, 936); }},
                      // 2-D, [0..-1] x [INT_MIN..INT_MAX]: no elements, but a dimension no array can have.
                      BadFrame{"EmptyDimensionBesideAHugeOne",
                               [] {
                                 // The second dimension would have 2147483647 + 2147483648 + 1 =
                                 // 4294967296 elements, more than 32 bits can count. Multiplied by
                                 // the empty dimension the total is 0, so a check of the total
                                 // alone would miss it.
                                 return wire::Bytes{3, 1, 0, 0, 0, 1, 0, 0, 0, 'X', 1, 1, 0, 0, 0x0C, 0x20, 2, 0, 0, 0,
                                                    0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x80, 0xff, 0xff, 0xff, 0x7f};
                               }}),
    [](const auto& p) { return p.param.name; });

TEST_F(ServerRobustness, AnEmptyFrameAfterTheGreetingIsRefusedAndTheConnectionKept) {
  wire::Socket s = Greeted();
  // A header announcing zero bytes is a complete frame with no message in it, so the stream stays
  // in step and the call below can be read.
  SendRaw(s, wire::Bytes{0, 0, 0, 0});
  auto reply = Next(s);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(std::holds_alternative<wire::Error>(*reply));
  SendRaw(s, Framed(wire::Encode(wire::Call{5, "SQLType", wire::CallKind::Method, {}}, 936)));
  reply = Next(s);
  ASSERT_TRUE(reply && std::holds_alternative<wire::Result>(*reply));
}

TEST_F(ServerRobustness, AnUnknownProgIdIsRefusedAtOpen) {
  appclient::SocketConnection c;
  c.SetAddress("127.0.0.1");
  c.SetPort(server_->Port());
  c.SetServerName("Other.Thing");
  // The server is reachable, so the refusal concerns the name. Open raises and leaves the object
  // unconnected, with an empty AppServer.
  EXPECT_THROW(c.Open(), appclient::ESocketConnectionError);
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(c.AppServer().IsEmpty());
  ExpectStillServing();
}

TEST_F(ServerRobustness, StoppingTheServerEndsItCleanlyAndTheClientsCallsRaise) {
  // Keeps the server object in a variable of its own, so the calls below go through the channel
  // that was open before the stop.
  Variant server = bystander_.AppServer();
  int status = server_->Stop();
  // The exit code has a meaning only when the process exited by itself, so this is checked before
  // WEXITSTATUS.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THROW(CallMethod(server, "SQLType"), appclient::ESocketConnectionError);
  EXPECT_FALSE(bystander_.Connected());
  // Once broken, the channel stays closed.
  EXPECT_THROW(CallMethod(server, "SQLType"), appclient::ESocketConnectionError);
}

TEST_F(ServerRobustness, ClosingTheConnectionMakesItsAppServerRaise) {
  // This reference outlives Close(). The connection's own AppServer becomes empty, while a call
  // through the kept one raises.
  Variant server = bystander_.AppServer();
  bystander_.Close();
  EXPECT_FALSE(bystander_.Connected());
  EXPECT_TRUE(bystander_.AppServer().IsEmpty());
  EXPECT_THROW(CallMethod(server, "SQLType"), appclient::ESocketConnectionError);
}

TEST(SocketConnection, OpenRaisesWhenNothingListens) {
  std::uint16_t port = 0;
  {
    // Port 0 lets the system pick a free port, which Listen stores in port. The listener is gone
    // at the end of the block, so the port then refuses connections.
    wire::Socket probe = wire::Listen({"127.0.0.1", 0}, port);
  }
  appclient::SocketConnection c;
  c.SetAddress("127.0.0.1");
  c.SetPort(port);
  c.SetServerName("MortekS.dmMortek");
  EXPECT_THROW(c.Open(), appclient::ESocketConnectionError);
  EXPECT_FALSE(c.Connected());
}

TEST(SocketConnection, OpenRaisesWhenTheServerNeverAnswers) {
  std::uint16_t port = 0;
  wire::Socket silent = wire::Listen({"127.0.0.1", 0}, port);  // accepts in the kernel, answers nothing
  appclient::SocketConnection c;
  c.SetAddress("127.0.0.1");
  c.SetPort(port);
  c.SetServerName("MortekS.dmMortek");
  // The TCP connection succeeds because silent is still listening, so Open waits for a greeting
  // that does not come. This limit ends the wait.
  c.SetCallTimeout(200);
  EXPECT_THROW(c.Open(), appclient::ESocketConnectionError);
  EXPECT_FALSE(c.Connected());
}

TEST(SocketConnection, KeepsItsPropertiesAndTakesALocalAppServer) {
  PlatformFixture fixture;
  // Declared before the connection, so it is destroyed after it and outlives the AppServer
  // reference the connection holds.
  ServerSession local(Transport::InProcess, fixture.settings().serverDataDir);
  appclient::SocketConnection c;
  EXPECT_EQ(c.Port(), 211);
  int broker = 0;
  c.SetObjectBroker(&broker);
  EXPECT_EQ(c.ObjectBroker(), &broker);
  c.SetObjectBroker(nullptr);
  c.SetAppServer(local.Server());
  // A local server makes AppServer usable without a socket, so Connected stays false.
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(CallMethod(c.AppServer(), "SQLType").AsInteger(), 3);
  // Closing a connection that never opened keeps the local server.
  c.Close();
  EXPECT_EQ(CallMethod(c.AppServer(), "SQLType").AsInteger(), 3);
}

} // namespace
} // namespace kq::test
