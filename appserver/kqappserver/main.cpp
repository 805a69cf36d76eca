// kqappserver: MortekS.dmMortek over TCP, one session per connection on its
// own thread. See docs/appserver.md.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "appserver/kqappserver/Session.h"
#include "appserver/server/DmMortek.h"
#include "appserver/wire/Socket.h"
#include "appserver/wire/Token.h"
#include "platform/base/Settings.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t listenerFd = -1;

extern "C" void OnStopSignal(int) {
  stopRequested = 1;
  // shutdown is async-signal-safe; it wakes the accept loop.
  if (listenerFd >= 0) ::shutdown(listenerFd, SHUT_RDWR);
}

struct Options {
  std::string listen = "127.0.0.1:0";
  std::string data;
  std::string tokenFile;
  bool allowRemote = false;
  // Twelve hours: a form left open over a working day keeps its session (the
  // client does not reconnect); the connection cap bounds idle sessions.
  int idleTimeoutMs = 43200000;  // -1: never
  int frameTimeoutMs = 30000;
  int maxConnections = 128;
};

const char* const kUsage =
    "usage: kqappserver [--listen ADDR:PORT] --data DIR [--token FILE] [--allow-remote]\n"
    "                   [--idle-timeout MS|never] [--frame-timeout MS] [--max-connections N]\n"
    "       kqappserver --help\n"
    "  --listen ADDR:PORT   where to listen (default 127.0.0.1:0, port 0: a free\n"
    "                       one); the first line printed is \"listening ADDR:PORT\"\n"
    "  --data DIR           the data folder (DIR/NAME.sqlite per database); it\n"
    "                       must exist and be writable\n"
    "  --token FILE         USERID:SECRET lines: a greeting must carry a known\n"
    "                       secret, and its user is the session's\n"
    "  --allow-remote       allow an address other than loopback\n"
    "  --idle-timeout MS    close a greeted connection that sends no frame for that\n"
    "                       long (default 43200000; never or 0: keep it open)\n"
    "  --frame-timeout MS   how long the rest of a frame may take once its first\n"
    "                       byte arrived (default 30000)\n"
    "  --max-connections N  connections served at once (default 128); one more is\n"
    "                       told so and closed\n"
    "SIGINT or SIGTERM stops it. exit: 0 stopped, 1 could not start, 2 command line\n";

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "kqappserver: %s\n%s", why.c_str(), kUsage);
  std::exit(2);
}

// The store is made and written there: a folder that is not there or not
// writable is refused now rather than at the first session.
void CheckDataFolder(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) Usage("--data " + dir + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) Usage("--data " + dir + ": not a folder");
  if (::access(dir.c_str(), W_OK | X_OK) != 0) Usage("--data " + dir + ": not writable: " + std::strerror(errno));
}

int Milliseconds(const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 86400000) Usage("a timeout is a number of milliseconds");
  return static_cast<int>(v);
}

int Count(const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 1 || v > 100000) Usage("--max-connections takes a number from 1 to 100000");
  return static_cast<int>(v);
}

// Said to a connection beyond the cap, then it is closed; the sessions
// already open go on.
void RefuseBusy(kq::wire::Socket& s) {
  kq::wire::Bytes bytes =
      kq::wire::Encode(kq::wire::Error{"the server has as many connections as it takes; try again later"}, 0);
  kq::wire::WriteFrame(s, bytes, 100);
  ::shutdown(s.Fd(), SHUT_WR);
  // Whatever the client sent already is read, so closing sends no reset
  // that could throw away the answer before the client read it.
  std::uint8_t sink[4096];
  while (::recv(s.Fd(), sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  s.Close();
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage("missing value after " + a);
      return argv[++i];
    };
    if (a == "--listen") o.listen = value();
    else if (a == "--data") o.data = value();
    else if (a == "--token") o.tokenFile = value();
    else if (a == "--allow-remote") o.allowRemote = true;
    else if (a == "--idle-timeout") {
      const char* v = value();
      o.idleTimeoutMs = std::strcmp(v, "never") == 0 ? -1 : Milliseconds(v);
      if (o.idleTimeoutMs == 0) o.idleTimeoutMs = -1;
    }
    else if (a == "--max-connections") o.maxConnections = Count(value());
    else if (a == "--frame-timeout") o.frameTimeoutMs = Milliseconds(value());
    else Usage("unknown option " + a);
  }
  if (o.data.empty()) Usage("--data DIR is required");
  CheckDataFolder(o.data);
  return o;
}

// A session's thread closes its own socket when it ends; the main thread
// only wakes it (shutdown) on stop, under the same lock, so it never
// touches a descriptor number that was closed and reused.
struct LiveSession {
  std::mutex mutex;
  kq::wire::Socket socket;
  bool done = false;
  std::thread thread;

  void Finish() {
    std::lock_guard lock(mutex);
    socket.Close();
    done = true;
  }
  void Wake() {
    std::lock_guard lock(mutex);
    if (!done) socket.Shutdown();
  }
  bool Done() {
    std::lock_guard lock(mutex);
    return done;
  }
};

void Reap(std::list<std::unique_ptr<LiveSession>>& sessions) {
  for (auto it = sessions.begin(); it != sessions.end();) {
    if ((*it)->Done()) {
      (*it)->thread.join();
      it = sessions.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  kq::wire::Endpoint where;
  if (!kq::wire::ParseEndpoint(options.listen, where)) Usage("--listen takes ADDR:PORT");
  if (!options.allowRemote && !kq::wire::IsLoopback(where.host))
    Usage("a non-loopback address needs --allow-remote");

  kq::appserver::SessionConfig config;
  config.idleTimeoutMs = options.idleTimeoutMs;
  config.frameTimeoutMs = options.frameTimeoutMs;
  try {
    if (!options.tokenFile.empty()) config.tokens = kq::wire::ReadServerTokenFile(options.tokenFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kqappserver: %s\n", e.what());
    return 1;
  }

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // Set before any session thread reads it.
  kq::platformSettings().serverDataDir = options.data;
  KqMortekInit();

  kq::wire::Socket listener;
  std::uint16_t port = 0;
  try {
    listener = kq::wire::Listen(where, port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kqappserver: %s\n", e.what());
    return 1;
  }
  listenerFd = listener.Fd();
  bool v6 = where.host.find(':') != std::string::npos;
  std::printf("listening %s%s%s:%u\n", v6 ? "[" : "", where.host.c_str(), v6 ? "]" : "", port);
  std::fflush(stdout);

  std::list<std::unique_ptr<LiveSession>> sessions;
  int failures = 0;
  while (!stopRequested) {
    // Wakes now and then to join the threads of finished sessions.
    bool timedOut = false;
    kq::wire::Socket accepted = kq::wire::Accept(listener, 1000, &timedOut);
    Reap(sessions);
    if (!accepted.IsOpen()) {
      if (timedOut || stopRequested) continue;
      // Out of descriptors or the like: wait a little instead of spinning.
      if (++failures > 3) ::poll(nullptr, 0, 100);
      continue;
    }
    failures = 0;
    if (sessions.size() >= static_cast<std::size_t>(options.maxConnections)) {
      RefuseBusy(accepted);
      continue;
    }
    auto session = std::make_unique<LiveSession>();
    session->socket = std::move(accepted);
    LiveSession* s = session.get();
    s->thread = std::thread([s, &config] {
      kq::appserver::RunSession(s->socket, config);
      s->Finish();
    });
    sessions.push_back(std::move(session));
  }

  listenerFd = -1;
  for (auto& s : sessions) s->Wake();
  for (auto& s : sessions) s->thread.join();
  sessions.clear();
  KqMortekFini();
  return 0;
}
