#pragma once
// kqappserver as a child process on a free loopback port: started with
// port 0, its port read from the first line it prints, stopped by its pid.
#include <sys/types.h>

#include <string>
#include <vector>

namespace kq::test {

class ServerProcess {
public:
  // Extra arguments follow "--listen 127.0.0.1:0 --data DIR"; DIR is made
  // when it is not there.
  ServerProcess(const std::string& exe, const std::string& dataDir, std::vector<std::string> extra = {});
  ~ServerProcess();  // Stop()
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  bool Running();
  // Signals the server and waits; the exit status as waitpid gives it
  // (the earlier one when it is no longer running).
  int Stop(int signal = 15 /* SIGTERM */);

private:
  pid_t pid_ = -1;
  int port_ = 0;
  int exitStatus_ = -1;
};

} // namespace kq::test
