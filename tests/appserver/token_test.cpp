// A token file fixes the session user: a greeting needs a known secret,
// and every call that names another user is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "appserver/client/SocketConnection.h"
#include "appserver/wire/Token.h"
#include "platform/com/Automation.h"
#include "tests/appserver/Harness.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/support/Fixture.h"

namespace kq::test {
namespace {

// A fresh server and data folder serve each test, and client_ is the session of user 796. Members
// are destroyed in reverse order, so the connection goes first, then the server process, then the
// fixture that owns their files.
class TokenRule : public ::testing::Test {
public:
  void SetUp() override {
    tokens_ = Private("server.tokens", "796:s3cret-796\n797:s3cret-797\n");
    mine_ = Private("client796.token", "796:s3cret-796\n");
    server_ = std::make_unique<ServerProcess>(AppServerExe(), Data(), std::vector<std::string>{"--token", tokens_});
    OpenConnection(client_, server_->Port(), mine_);
    // Keep this ahead of the insert below: it is the session's first call naming DEMO, and the
    // insert needs DEMO.sqlite to hold a GENES table already.
    Call("GetPower", VarArrayOf({Variant("DEMO"), Variant("796"), Variant("QOPR52"), Variant("")}));
    // A scheme of the other user, and one of this user's jobs and one of the other's.
    Execute(File(), "INSERT INTO GENES VALUES ('theirs', '797', 'QOPR52', '20240101', 'a.text;', 'x\r\n')");
  }

  // Mode 0600 matters: the server does not start on a token file that others may read.
  std::string Private(const char* name, const std::string& content) {
    auto path = fixture_.writeFile(name, content);
    chmod(path.c_str(), 0600);
    return path.string();
  }
  std::string Data() { return fixture_.settings().serverDataDir; }
  std::string File() { return Data() + "/DEMO.sqlite"; }

  // Everything sent here travels over client_, so it is judged as a call of user 796 whatever user
  // its arguments name.
  template <class... Args>
  Variant Call(const char* name, Args&&... args) {
    return CallMethod(client_.AppServer(), name, std::forward<Args>(args)...);
  }
  // The reason for a refusal is fetched by a call of its own, so ask right after the refused call
  // and before the next one.
  std::string Why() { return Call("ErrorDescript").AsAnsiString(); }

  PlatformFixture fixture_;
  std::string tokens_, mine_;
  std::unique_ptr<ServerProcess> server_;
  appclient::SocketConnection client_;
};

TEST_F(TokenRule, AGreetingWithoutAKnownSecretIsRefused) {
  // The second token names a real user with a secret the server does not hold, so knowing the user
  // name alone must not open a session.
  for (const std::string& token : {std::string(), Private("wrong.token", "796:guess\n")}) {
    // A new connection per token keeps one failed greeting from affecting the next.
    appclient::SocketConnection c;
    EXPECT_THROW(OpenConnection(c, server_->Port(), token), appclient::ESocketConnectionError) << token;
    EXPECT_FALSE(c.Connected());
  }
}

TEST_F(TokenRule, CallsNamingAnotherUserAreRefused) {
  struct Case {
    const char* what;
    // The calls signal refusal differently, so each lambda maps its answer to one convention:
    // non-empty text means refused, an empty string means the call was taken.
    std::function<std::string(TokenRule&)> call;  // the answer as text
  };
  const std::vector<Case> cases = {
      {"GetPower",
       [](TokenRule& t) {
         Variant p = t.Call("GetPower", VarArrayOf({Variant("DEMO"), Variant("797"), Variant("QOPR52"), Variant("")}));
         // A refused GetPower still answers with an array, so the refusal has to be read from
         // element 1. The comparison is exact: an answer differing in one character gives the
         // empty string and fails the case.
         return p[1].AsAnsiString() == ",N,N,NNNNNNNN,," ? std::string("refused") : std::string();
       }},
      {"LoadTable",
       [](TokenRule& t) {
         Variant a = VarArrayOf({Variant("797"), Variant("QOPR52")});
         return t.Call("LoadTable", ByRef(a)).AsAnsiString();
       }},
      {"InsertConTable",
       [](TokenRule& t) {
         // The user is the second element here and in the delete and rename calls, but the first
         // in LoadTable's array, so the check has to look in a different place for each call.
         Variant a = VarArrayOf({Variant("mine"), Variant("797"), Variant("20240101"), Variant("QOPR52"),
                                 Variant(""), Variant(""), Variant(true)});
         return t.Call("InsertConTable", ByRef(a)).AsAnsiString();
       }},
      {"DeleteConTable",
       [](TokenRule& t) {
         // The row exists since SetUp, so a delete that slipped past the user check would really
         // remove it and show in the query after the loop.
         Variant a = VarArrayOf({Variant("theirs"), Variant("797"), Variant("QOPR52")});
         return t.Call("DeleteConTable", ByRef(a)).AsAnsiString();
       }},
      {"ChangeConName",
       [](TokenRule& t) {
         Variant from = VarArrayOf({Variant("theirs"), Variant("797"), Variant("QOPR52")});
         Variant to = VarArrayOf({Variant("stolen"), Variant("797"), Variant("QOPR52")});
         return t.Call("ChangeConName", ByRef(from), ByRef(to)).AsAnsiString();
       }},
      {"Request",
       [](TokenRule& t) {
         SampleRequest r;
         // Only the user differs from the sample request that TheSessionUsersOwnCallsAreTaken
         // sends successfully, so nothing else can be the ground for refusing it.
         r.user = "797";
         return t.Call("Request", BuildRequest(r)).AsAnsiString() == "ERROR" ? std::string("refused")
                                                                              : std::string();
       }},
      {"Request1",
       [](TokenRule& t) {
         SampleRequest r;
         r.user = "797";
         return t.Call("Request1", BuildRequest(r), Variant("PC")).AsAnsiString() == "ERROR" ? std::string("refused")
                                                                                              : std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(c.call(*this), "");
    // A non-empty answer could also come from an unrelated error, so the reason must name the user
    // rule.
    EXPECT_NE(Why().find("another user"), std::string::npos) << Why();
  }
  // The refusals must also leave no trace. A stored insert would add 'mine', a delete would empty
  // the result, a rename would show 'stolen', and a taken Request or Request1 would leave a row in
  // KQRJOB.
  EXPECT_EQ(Query(File(), "SELECT NCONDITION FROM GENES"), (Rows{{"theirs"}}));
  EXPECT_TRUE(Query(File(), "SELECT 1 FROM KQRJOB").empty());
}

TEST_F(TokenRule, TheSessionUsersOwnCallsAreTaken) {
  SampleRequest r;
  std::string number = Call("Request", BuildRequest(r)).AsAnsiString();
  // The exact number can be expected because the data folder is new for each test and this is its
  // first job.
  EXPECT_EQ(number, "000000010001");
  Variant a = VarArrayOf({Variant("mine"), Variant("796"), Variant("20240101"), Variant("QOPR52"), Variant(""),
                          Variant(""), Variant(false)});
  EXPECT_EQ(Call("InsertConTable", ByRef(a)).AsAnsiString(), "");
  // UpdateStatus1 takes the job number by reference, so it needs a named Variant to refer to.
  Variant n = Variant(AnsiString(number));
  EXPECT_EQ(Call("UpdateStatus1", ByRef(n), Variant("done"), VarFromDateTime(45300.0)).AsAnsiString(), "");
}

TEST_F(TokenRule, UpdateStatus1RefusesAJobOfAnotherUser) {
  // A second session on the same server, greeted as 797, creates a job the first session does not
  // own.
  appclient::SocketConnection other;
  OpenConnection(other, server_->Port(), Private("client797.token", "797:s3cret-797\n"));
  SampleRequest r;
  r.user = "797";
  std::string theirs = CallMethod(other.AppServer(), "Request", BuildRequest(r)).AsAnsiString();
  // Stop here if the job was not created: an answer of "ERROR" has 5 characters, and the refusal
  // below would then prove nothing about ownership.
  ASSERT_EQ(theirs.size(), 12u);
  Variant n = Variant(AnsiString(theirs));
  // The call carries a job number but no user, so the server can refuse it only by finding out
  // whose job it is.
  EXPECT_NE(Call("UpdateStatus1", ByRef(n), Variant("mine now"), VarFromDateTime(45300.0)).AsAnsiString(), "");
  EXPECT_EQ(Query(File(), "SELECT STATUSTEXT FROM KQRJOB WHERE JOBNO = ?1", {theirs}), (Rows{{""}}));
}

TEST(TokenFile, ATokenFileOthersMayReadStopsTheServer) {
  PlatformFixture fixture;
  auto path = fixture.writeFile("open.tokens", "796:s3cret\n");
  // The content is well formed, so the mode alone has to keep the server from starting. The
  // failure surfaces in the ServerProcess constructor.
  chmod(path.c_str(), 0644);
  EXPECT_THROW(ServerProcess(AppServerExe(), fixture.settings().serverDataDir, {"--token", path.string()}),
               std::runtime_error);
}

// One file the reader must refuse. The file is made inside the fixture passed in, so it lives only
// as long as that case.
struct BadTokenFile {
  const char* name;
  std::function<std::string(PlatformFixture&)> make;  // the file's path
  const char* why;                                     // part of the message
};

// With mode 0600 set, a refusal in these tests has to come from the content, the link or the
// owner, not from the permissions.
std::string PrivateFile(PlatformFixture& f, const char* name, const std::string& content) {
  auto path = f.writeFile(name, content);
  chmod(path.c_str(), 0600);
  return path.string();
}

TEST(TokenFile, TheServerRefusesAFileItCannotTrust) {
  const std::vector<BadTokenFile> cases = {
      {"a shared secret", [](auto& f) { return PrivateFile(f, "t", "796:same\n797:same\n"); },
       "the same secret as an earlier entry"},
      {"a secret alone", [](auto& f) { return PrivateFile(f, "t", "796:a\nlonely\n"); }, "a secret without a user"},
      {"an empty user", [](auto& f) { return PrivateFile(f, "t", ":lonely\n"); }, "a secret without a user"},
      {"a user without a secret", [](auto& f) { return PrivateFile(f, "t", "796:a\n797:\n"); }, "has no secret"},
      {"a link",
       [](auto& f) {
         // The target would be accepted by itself, which leaves the link as the only ground for
         // refusal.
         std::string target = PrivateFile(f, "real", "796:a\n");
         std::filesystem::create_symlink(target, target + ".link");
         return target + ".link";
       },
       "symbolic link"},
      {"another user's file",
       [](auto& f) {
         // Only root can give a file away, so other users fall back on a file that root owns. That
         // file is normally readable by all, so the expected message also needs ownership to be
         // judged before the mode.
         if (geteuid() != 0) return std::string("/etc/passwd");
         std::string path = PrivateFile(f, "t", "796:a\n");
         EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
         return path;
       },
       "belongs to another user"},
  };
  for (const auto& c : cases) {
    // Several cases write a file named "t", so each gets its own fixture.
    PlatformFixture fixture;
    std::string path = c.make(fixture);
    try {
      // Reading in-process instead of starting a server gives access to the message, which must
      // match the case's own reason.
      wire::ReadServerTokenFile(path);
      ADD_FAILURE() << c.name << " was taken";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(TokenFile, TheServerTakesDistinctSecretsOfNamedUsers) {
  PlatformFixture fixture;
  // Blanks around the user and the secret, the carriage return and the empty line must all drop
  // out: " 796 : a \r\n\n797:b\n" gives the entries 796/a and 797/b.
  auto entries = wire::ReadServerTokenFile(PrivateFile(fixture, "t", " 796 : a \r\n\n797:b\n"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].user, "796");
  EXPECT_EQ(entries[0].secret, "a");
  EXPECT_EQ(entries[1].secret, "b");
  // A client's own file may hold its secret alone.
  EXPECT_EQ(wire::ReadTokenFile(PrivateFile(fixture, "mine", "s3cret\n")).front().secret, "s3cret");
}

TEST(TokenFile, AServerStartedWithAFileItRefusesDoesNotListen) {
  PlatformFixture fixture;
  // The shared secret that the reader refuses above must also stop a real server process.
  std::string path = PrivateFile(fixture, "dup.tokens", "796:same\n797:same\n");
  EXPECT_THROW(ServerProcess(AppServerExe(), fixture.settings().serverDataDir, {"--token", path}), std::runtime_error);
}

} // namespace
} // namespace kq::test
