#pragma once
// TCP sockets for the wire: an owning descriptor, listening, connecting
// with a timeout, and whole frames read and written with deadlines. The
// descriptors are non-blocking; every wait is a poll with a deadline, and
// nothing raises SIGPIPE.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "appserver/wire/Wire.h"

namespace kq::wire {

class Socket {
public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // Wakes a thread blocked on the socket; the descriptor stays ours.
  void Shutdown() const;

private:
  int fd_ = -1;
};

struct Endpoint {
  std::string host;  // a numeric IPv4 or IPv6 address, or "localhost"
  std::uint16_t port = 0;
};

// "ADDR:PORT" or "[IPv6]:PORT".
bool ParseEndpoint(std::string_view text, Endpoint& out);
bool IsLoopback(const std::string& host);

// Raise kq::Exception with the reason when they fail.
Socket Listen(const Endpoint& where, std::uint16_t& boundPort, int backlog = 128);
// Waits up to timeoutMs for the next connection; an empty socket on timeout
// (timedOut set) or when accepting failed or the listener was shut down.
Socket Accept(const Socket& listener, int timeoutMs, bool* timedOut = nullptr);
Socket Connect(const std::string& host, std::uint16_t port, int timeoutMs);

enum class ReadStatus {
  Frame,     // payload holds one frame's payload
  Closed,    // the peer closed between frames
  Timeout,   // no frame started within the idle timeout, or a started frame stalled
  TooLarge,  // the header announced more than the limit (nothing of the body was read)
  Empty,     // the header announced an empty payload
  Failed,    // a socket error, or the peer closed inside a frame
};

// idleMs bounds the wait for a frame to start, bodyMs the rest of it once
// its header began; -1 waits for ever. A header announcing more than
// maxBytes is TooLarge.
ReadStatus ReadFrame(const Socket& s, Bytes& payload, int idleMs, int bodyMs,
                     std::size_t maxBytes = kMaxFrameBytes);
// The frame header and payload; false when the peer is gone or the deadline passed.
bool WriteFrame(const Socket& s, std::span<const std::uint8_t> payload, int timeoutMs);

} // namespace kq::wire
