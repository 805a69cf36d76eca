// Many clients at once: every job number the server answered is on disk,
// even when the server is killed right afterwards.
#include <gtest/gtest.h>

#include <signal.h>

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
      try {
        appclient::SocketConnection connection;
        OpenConnection(connection, server.Port());
        SampleRequest r;
        r.user = "U" + std::to_string(c);
        Variant request = BuildRequest(r);
        for (int i = 0; i < kRequests; ++i) {
          std::string number = CallMethod(connection.AppServer(), "Request", request).AsAnsiString();
          if (number == "ERROR") {
            failures[c] = CallMethod(connection.AppServer(), "ErrorDescript").AsAnsiString();
            return;
          }
          answered[c].push_back(number);
        }
      } catch (const std::exception& e) {
        failures[c] = e.what();
      }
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

} // namespace
} // namespace kq::test
