/*
 * Sends and receives length-prefixed frames over TCP sockets that are non-blocking underneath but
 * look blocking with a time limit to the caller. Reads, writes and accepts try the system call
 * first and go to poll only when it would block. Timeouts become fixed deadlines on the steady
 * clock, so retries and partial transfers do not extend them; a negative timeout means no limit.
 * Listen and Connect throw on failure, while Accept, ReadFrame and WriteFrame report it in their
 * result.
 */
#include "appserver/wire/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/base/Exceptions.h"

namespace kq::wire {
namespace {

using Clock = std::chrono::steady_clock;

std::string ErrnoText(int err) { return std::strerror(err); }

// Accept needs this on the listener: a connection can vanish between poll and accept, and a
// blocking accept would then hang past its deadline.
void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
    throw Exception("socket error: " + ErrnoText(errno));
}

// The time left until the deadline in milliseconds; -1 for no deadline.
int Remaining(const Clock::time_point* deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  // A passed deadline gives 0, which makes poll check once without waiting; a negative number
  // would make it wait forever. Parts of a millisecond are dropped, so 1.9 ms counts as 1.
  return left < 0 ? 0 : static_cast<int>(left);
}

// 1 ready, 0 deadline passed, -1 error.
int WaitFor(int fd, short events, const Clock::time_point* deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = poll(&p, 1, Remaining(deadline));
    if (rc > 0) return 1;
    if (rc == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

enum class Fill { Done, Closed, Timeout, Failed };

// The deadline is looked at only when no bytes are waiting, so data that has already arrived is
// still taken after it. On any result but Done the count of bytes read is lost and the caller
// cannot resume.
Fill ReadExactly(int fd, std::uint8_t* out, std::size_t n, const Clock::time_point* deadline) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t rc = recv(fd, out + got, n - got, 0);
    if (rc > 0) {
      got += static_cast<std::size_t>(rc);
      continue;
    }
    // An end before the first byte is an orderly close; one in the middle of the wanted bytes is a
    // failure.
    if (rc == 0) return got == 0 ? Fill::Closed : Fill::Failed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Fill::Failed;
    int w = WaitFor(fd, POLLIN, deadline);
    if (w == 0) return Fill::Timeout;
    if (w < 0) return Fill::Failed;
  }
  return Fill::Done;
}

// False may come after part of the data went out, so the peer can be left with half a frame.
// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the process.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n, const Clock::time_point* deadline,
              int flags = 0) {
  std::size_t sent = 0;
  while (sent < n) {
    ssize_t rc = send(fd, data + sent, n - sent, MSG_NOSIGNAL | flags);
    if (rc > 0) {
      sent += static_cast<std::size_t>(rc);
      continue;
    }
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (WaitFor(fd, POLLOUT, deadline) <= 0) return false;
  }
  return true;
}

struct AddrList {
  addrinfo* head = nullptr;
  ~AddrList() {
    if (head) freeaddrinfo(head);
  }
};

AddrList Resolve(const std::string& host, std::uint16_t port, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  // Apart from localhost, only numeric addresses are accepted. No name server is asked, which
  // could block for a time no deadline here covers.
  if (host != "localhost") hints.ai_flags |= AI_NUMERICHOST;
  AddrList list;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list.head);
  if (rc != 0) throw Exception("cannot resolve address " + host + ": " + gai_strerror(rc));
  return list;
}

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the new one is taken, and the source is left at -1 so
    // that just one object closes it. Without the self check an object moved onto itself would
    // close its own socket.
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void Socket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Ends the traffic but keeps the descriptor, so a thread waiting on the connection wakes up while
// the number cannot yet be reused for another file.
void Socket::Shutdown() const {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

bool ParseEndpoint(std::string_view text, Endpoint& out) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string_view host = text.substr(0, colon);
  std::string_view port = text.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return false;
  }
  unsigned long value = 0;
  // Five digits at most keep the value under 100000, so it cannot overflow before the range check.
  // Port 0 passes; Listen then lets the system choose one.
  if (port.size() > 5) return false;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value > 65535) return false;
  out.host = std::string(host);
  out.port = static_cast<std::uint16_t>(value);
  return true;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr a{};
  return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// Listens on the first address that can be bound, not on all of them. If none works, the exception
// carries the last error.
Socket Listen(const Endpoint& where, std::uint16_t& boundPort, int backlog) {
  AddrList list = Resolve(where.host, where.port, true);
  std::string lastError = "no address";
  for (addrinfo* ai = list.head; ai; ai = ai->ai_next) {
    Socket s(::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol));
    if (!s.IsOpen()) {
      lastError = ErrnoText(errno);
      continue;
    }
    int one = 1;
    // Lets a restarted server bind its port again while old connections to it are still in
    // TIME_WAIT.
    setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(s.Fd(), ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(s.Fd(), backlog) != 0) {
      lastError = ErrnoText(errno);
      continue;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    // Asks for the port really bound: with port 0 in the request, this is the one the system
    // picked.
    getsockname(s.Fd(), reinterpret_cast<sockaddr*>(&bound), &len);
    boundPort = bound.ss_family == AF_INET6
                    ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                    : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    SetNonBlocking(s.Fd());
    return s;
  }
  throw Exception("cannot listen on " + where.host + ":" + std::to_string(where.port) + ": " + lastError);
}

// Both a timeout and an error return a closed Socket; timedOut tells them apart.
Socket Accept(const Socket& listener, int timeoutMs, bool* timedOut) {
  if (timedOut) *timedOut = false;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int fd = ::accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      int one = 1;
      // Small frames go out at once instead of waiting for the peer to acknowledge earlier ones.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return Socket(fd);
    }
    // A client that gave up while still in the queue is no fault of the listener; the next one is
    // tried.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Socket();
    int w = WaitFor(listener.Fd(), POLLIN, timeoutMs < 0 ? nullptr : &deadline);
    if (w == 0 && timedOut) *timedOut = true;
    if (w <= 0) return Socket();
  }
}

Socket Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
  AddrList list = Resolve(host, port, false);
  // One deadline for all addresses: with 5000 ms, a first address that uses up 3000 leaves 2000
  // for the second.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const Clock::time_point* dl = timeoutMs < 0 ? nullptr : &deadline;
  std::string lastError = "no address";
  for (addrinfo* ai = list.head; ai; ai = ai->ai_next) {
    Socket s(::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
    if (!s.IsOpen()) {
      lastError = ErrnoText(errno);
      continue;
    }
    int rc = ::connect(s.Fd(), ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      int w = WaitFor(s.Fd(), POLLOUT, dl);
      if (w == 0) {
        lastError = "timed out";
        continue;
      }
      int err = 0;
      socklen_t len = sizeof err;
      // Writable only means the attempt has ended; SO_ERROR says how. The result goes into errno
      // so that the branch below reports both kinds of failure, with EIO standing in when poll
      // failed and the socket shows no error.
      getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &err, &len);
      rc = (w < 0 || err != 0) ? -1 : 0;
      if (rc != 0) errno = err ? err : EIO;
    }
    if (rc != 0) {
      lastError = ErrnoText(errno);
      continue;
    }
    int one = 1;
    setsockopt(s.Fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
  }
  throw Exception("cannot connect to " + host + ":" + std::to_string(port) + ": " + lastError);
}

// Only Frame and Empty leave the stream at the start of the next frame. After TooLarge the payload
// is still unread, and after a timeout or failure part of a frame may be gone, so reading on would
// take payload bytes for a header.
ReadStatus ReadFrame(const Socket& s, Bytes& payload, int idleMs, int bodyMs, std::size_t maxBytes) {
  std::uint8_t header[kFrameHeaderBytes];
  Clock::time_point idle = Clock::now() + std::chrono::milliseconds(idleMs);
  // The first byte under the idle deadline, the rest of the frame under the body deadline.
  switch (ReadExactly(s.Fd(), header, 1, idleMs < 0 ? nullptr : &idle)) {
    case Fill::Done: break;
    case Fill::Closed: return ReadStatus::Closed;
    case Fill::Timeout: return ReadStatus::Timeout;
    case Fill::Failed: return ReadStatus::Failed;
  }
  // Starts once the first byte is in and covers the rest of the header and the whole payload
  // together, so a peer sending byte by byte gains no extra time.
  Clock::time_point body = Clock::now() + std::chrono::milliseconds(bodyMs);
  const Clock::time_point* dl = bodyMs < 0 ? nullptr : &body;
  switch (ReadExactly(s.Fd(), header + 1, kFrameHeaderBytes - 1, dl)) {
    case Fill::Done: break;
    case Fill::Timeout: return ReadStatus::Timeout;
    default: return ReadStatus::Failed;
  }
  std::size_t n = ReadFrameHeader(header);
  if (n > std::min(maxBytes, kMaxFrameBytes)) return ReadStatus::TooLarge;
  if (n == 0) return ReadStatus::Empty;
  // The buffer grows with the bytes that came, not with what the header
  // promised: a header alone costs the server no memory.
  constexpr std::size_t kFirstChunk = 64 * 1024;
  // Results returned before this point leave the caller's buffer as it was; a later timeout or
  // failure leaves an incomplete payload in it.
  payload.clear();
  std::size_t got = 0;
  while (got < n) {
    // The buffer at most doubles each round after the first. A frame of 300 KB is read as 64, 64,
    // 128 and 44 KB.
    std::size_t chunk = std::min(n - got, std::max(kFirstChunk, got));
    payload.resize(got + chunk);
    switch (ReadExactly(s.Fd(), payload.data() + got, chunk, dl)) {
      case Fill::Done: break;
      case Fill::Timeout: return ReadStatus::Timeout;
      default: return ReadStatus::Failed;
    }
    got += chunk;
  }
  return ReadStatus::Frame;
}

bool WriteFrame(const Socket& s, std::span<const std::uint8_t> payload, int timeoutMs) {
  // Refused before anything is sent, so the connection can still be used. A false from the writes
  // below gives no such promise.
  if (payload.size() > kMaxFrameBytes) return false;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const Clock::time_point* dl = timeoutMs < 0 ? nullptr : &deadline;
  std::uint8_t header[kFrameHeaderBytes];
  PutFrameHeader(header, payload.size());
  // MSG_MORE keeps the header and the payload in one segment.
  return WriteAll(s.Fd(), header, sizeof header, dl, MSG_MORE) && WriteAll(s.Fd(), payload.data(), payload.size(), dl);
}

} // namespace kq::wire
