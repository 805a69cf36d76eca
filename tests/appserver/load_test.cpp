// Many clients at once: every job number the server answered is on disk,
// even when the server is killed right afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "appserver/client/SocketConnection.h"
#include "platform/com/Automation.h"
#include "tests/appserver/Harness.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/support/Fixture.h"

namespace kq::test {
namespace {

// Client c's session: requests of user "U<c>" one after the other, each
// answered number handed to onAnswer, until count were answered (-1: until
// the connection fails). "" when all were answered; else "refused: " and
// the server's reason, or the connection's failure.
std::string SubmitAsClient(int port, int c, int count, const std::function<void(const std::string&)>& onAnswer) {
  try {
    appclient::SocketConnection connection;
    OpenConnection(connection, port);
    SampleRequest r;
    r.user = "U" + std::to_string(c);
    Variant request = BuildRequest(r);
    for (int i = 0; count < 0 || i < count; ++i) {
      std::string number = CallMethod(connection.AppServer(), "Request", request).AsAnsiString();
      if (number == "ERROR") return "refused: " + CallMethod(connection.AppServer(), "ErrorDescript").AsAnsiString();
      onAnswer(number);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ServerLoad, FiftyClientsTimesTwoHundredRequestsLoseNoAcknowledgedJob) {
  constexpr int kClients = 50;
  constexpr int kRequests = 200;
  PlatformFixture fixture;
  ServerProcess server(AppServerExe(), fixture.settings().serverDataDir);

  std::vector<std::vector<std::string>> answered(kClients);
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      failures[c] = SubmitAsClient(server.Port(), c, kRequests, [&](const std::string& n) { answered[c].push_back(n); });
    });
  }
  for (auto& t : clients) t.join();
  // No clean shutdown: what was acknowledged must already be on disk.
  server.Stop(SIGKILL);

  for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[c], "") << "client " << c;
  Rows rows = Query(fixture.settings().serverDataDir + "/DEMO.sqlite", "SELECT JOBNO, USERID FROM KQRJOB");
  std::set<std::pair<std::string, std::string>> stored;
  for (const auto& r : rows) stored.insert({r[0], r[1]});
  std::set<std::string> numbers;
  for (int c = 0; c < kClients; ++c) {
    ASSERT_EQ(answered[c].size(), static_cast<std::size_t>(kRequests)) << "client " << c;
    for (const auto& n : answered[c]) {
      EXPECT_EQ(n.size(), 12u);
      EXPECT_EQ(n.substr(8), "0001");
      EXPECT_TRUE(numbers.insert(n).second) << n << " answered twice";
      EXPECT_TRUE(stored.count({n, "U" + std::to_string(c)})) << n << " is not on disk";
    }
  }
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kClients * kRequests));
}

// Killed while every client waits for its answer, so a group of jobs is being
// committed: what was answered is on disk, what is on disk beyond it is at
// most the one unanswered job of each client, the numbers have no gap, and
// a restarted server numbers on from the last stored job.
TEST(ServerLoad, KilledInTheMiddleOfAGroupKeepsEveryAcknowledgedJob) {
  constexpr int kClients = 50;
  constexpr int kAnsweredBeforeKill = 1000;
  PlatformFixture fixture;
  const std::string dataDir = fixture.settings().serverDataDir;
  auto server = std::make_unique<ServerProcess>(AppServerExe(), dataDir);

  std::mutex mutex;
  std::condition_variable answeredEnough;
  int answeredCount = 0;
  std::vector<std::vector<std::string>> answered(kClients);
  std::vector<std::string> ends(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      // Until the server is gone.
      ends[c] = SubmitAsClient(server->Port(), c, -1, [&](const std::string& n) {
        std::lock_guard lock(mutex);
        answered[c].push_back(n);
        if (++answeredCount == kAnsweredBeforeKill) answeredEnough.notify_one();
      });
    });
  }
  {
    std::unique_lock lock(mutex);
    answeredEnough.wait(lock, [&] { return answeredCount >= kAnsweredBeforeKill; });
  }
  server->Stop(SIGKILL);
  for (auto& t : clients) t.join();

  const std::string file = dataDir + "/DEMO.sqlite";
  EXPECT_EQ(Query(file, "PRAGMA integrity_check"), Rows{{"ok"}});
  Rows rows = Query(file, "SELECT JOBNO, USERID FROM KQRJOB ORDER BY JOBNO");
  std::set<std::pair<std::string, std::string>> stored;
  for (const auto& r : rows) stored.insert({r[0], r[1]});
  std::size_t answeredTotal = 0;
  for (int c = 0; c < kClients; ++c) {
    EXPECT_EQ(ends[c].rfind("refused", 0), std::string::npos) << "client " << c << ": " << ends[c];
    answeredTotal += answered[c].size();
    for (const auto& n : answered[c])
      EXPECT_TRUE(stored.count({n, "U" + std::to_string(c)})) << n << " is not on disk";
  }
  EXPECT_GE(answeredTotal, static_cast<std::size_t>(kAnsweredBeforeKill));
  EXPECT_GE(rows.size(), answeredTotal);
  EXPECT_LE(rows.size(), answeredTotal + kClients);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%08zu0001", i + 1);
    ASSERT_EQ(rows[i][0], expected) << "the numbers have a gap";
  }

  server = std::make_unique<ServerProcess>(AppServerExe(), dataDir);
  appclient::SocketConnection connection;
  OpenConnection(connection, server->Port());
  char next[32];
  std::snprintf(next, sizeof next, "%08zu0001", rows.size() + 1);
  EXPECT_EQ(CallMethod(connection.AppServer(), "Request", BuildRequest({})).AsAnsiString(), next);
  connection.Close();
}

} // namespace
} // namespace kq::test
