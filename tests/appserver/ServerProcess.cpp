/*
 * Spawns the server with its standard output on a pipe, and blocks until the first line tells the
 * port or the pipe ends. From then on the pid is the only link to the child. It is -1 when there
 * is nothing left to signal or reap, and both polling and stopping set it so after collecting the
 * exit status.
 */
#include "tests/appserver/ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace kq::test {

ServerProcess::ServerProcess(const std::string& exe, const std::string& dataDir, std::vector<std::string> extra) {
  // kqappserver serves only a data folder that is there.
  std::filesystem::create_directories(dataDir);
  std::vector<std::string> args = {exe, "--listen", "127.0.0.1:0", "--data", dataDir};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made on stdout stays
  // open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the read below would never see the end of the pipe.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + exe);
  }
  // The first line: "listening 127.0.0.1:PORT". A server that fails to start
  // closes the pipe, and the read ends.
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  unsigned port = 0;
  if (std::sscanf(line.c_str(), "listening 127.0.0.1:%u", &port) != 1 || port == 0) {
    // The destructor does not run after a throw here, so the child is stopped and reaped first.
    Stop();
    throw std::runtime_error("the server did not start: \"" + line + "\"");
  }
  port_ = static_cast<int>(port);
}

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  exitStatus_ = status;
  // The child is reaped now, and its pid may be reused; a later Stop must not signal it.
  pid_ = -1;
  return false;
}

int ServerProcess::Stop(int signal) {
  if (pid_ <= 0) return exitStatus_;
  kill(pid_, signal);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  exitStatus_ = status;
  return status;
}

} // namespace kq::test
