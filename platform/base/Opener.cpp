/*
 * Hands a request to open something to the opener held in the settings or, when there is none, to
 * a spawned desktop program. An installed opener decides alone: the checks on verb, address and
 * file apply only on the spawning route. There, true means that the program was started, not that
 * it managed to open the target.
 */
#include "platform/base/Opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"

extern char** environ;

namespace kq {
namespace {

bool isWebAddress(std::string_view target) {
  return SameText(target.substr(0, 7), "http://") || SameText(target.substr(0, 8), "https://");
}

bool spawnOpener(const std::string& target) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Descriptors from 3 up are closed in the child, so a long-lived opener cannot keep the host's
  // files or sockets open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // The opener may outlive the call; reap it without blocking the caller.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the finished child as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

} // namespace

bool ShellOpen(const OpenRequest& request) {
  // A copy: the opener may change the settings while it runs.
  if (Opener opener = platformSettings().opener) return opener(request);
  if (!request.verb.empty() && !SameText(request.verb, "open")) return false;
  if (isWebAddress(request.target)) return spawnOpener(request.target);
  if (!FileExists(request.target)) return false;
  return spawnOpener(FindNativePath(request.target));
}

Opener LoggingOpener(std::string file) {
  return [file = std::move(file)](const OpenRequest& request) {
    std::string line = (request.verb.empty() ? std::string("open") : request.verb) + " " + request.target + "\n";
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) return false;
    bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands first
    // so that the file is closed even after a short write.
    return std::fclose(out) == 0 && written;
  };
}

} // namespace kq
