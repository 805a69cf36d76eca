/*
 * Answers HTTP requests on a background thread, so a test can call a real socket from its own
 * thread. The constructor binds, listens and starts serve(), which accepts connections one at a
 * time and passes each to handle(). That method reads and parses the request, records it, asks the
 * handler for an answer and sends it. The recorded list is shared between the two threads under
 * mutex_, while the handler runs on the server thread and must guard any state it shares with the
 * test.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 (a free port) for the web-service tests:
// one thread, one request per connection, a canned answer (or one a
// function gives per request), and the requests recorded for the test to
// inspect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kq::test {

struct HttpAnswer {
  int status = 200;
  std::string contentType = "text/xml; charset=utf-8";  // "" for none
  std::string body;
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class LoopbackHttpServer {
public:
  using Handler = std::function<HttpAnswer(const HttpRequest&)>;

  // Wraps the fixed answer in a handler that returns a copy of it for each request, so both
  // constructors share one serving path.
  explicit LoopbackHttpServer(HttpAnswer answer)
      : LoopbackHttpServer([answer = std::move(answer)](const HttpRequest&) { return answer; }) {}
  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back the number that url()
    // needs.
    address.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 8) != 0)
      throw std::runtime_error("bind");
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when the socket already listens and port_ is set, so a client may connect as
    // soon as the constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() {
    // The flag is set before the shutdown so that the woken thread sees it and leaves its loop.
    // The descriptor is closed only after the join, when serve() can no longer use it.
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);  // wakes the blocked accept
    thread_.join();
    ::close(listen_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string url(const std::string& path = "/service") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<HttpRequest> requests() const {
    // Returns a copy made under the lock, which stays valid while the server thread goes on
    // recording.
    std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  void serve() {
    while (!stopping_) {
      const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (stopping_ || errno == EINVAL) return;
        continue;
      }
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string data;
    char chunk[4096];
    size_t headerEnd = std::string::npos;
    // Headers may arrive in several pieces. Searching all the data gathered so far also finds a
    // blank line split between two reads. A peer that closes before then gets no answer and leaves
    // no record.
    while (headerEnd == std::string::npos) {
      const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      data.append(chunk, static_cast<size_t>(n));
      headerEnd = data.find("\r\n\r\n");
    }
    HttpRequest request;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    request.method = first.substr(0, first.find(' '));
    // The target lies between the first and last space: in "POST /service HTTP/1.1" these are at 4
    // and 13, giving 8 characters from position 5.
    request.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
      size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(at, end - at);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Spaces after the colon are skipped, and a value of nothing but spaces becomes empty. A
        // repeated header name keeps its last value.
        size_t v = line.find_first_not_of(' ', colon + 1);
        request.headers[name] = v == std::string::npos ? "" : line.substr(v);
      }
      at = end + 2;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
      length = std::stoul(it->second);
    // The reads above may already have taken in part or all of the body; the loop below fetches
    // only what Content-Length says is still due.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
      const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      request.body.append(chunk, static_cast<size_t>(n));
    }
    {
      // Recorded before the answer is sent, so a client that has its reply will find its request
      // in requests(). The lock ends before the handler runs, so a handler may call requests()
      // without deadlock.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const HttpAnswer answer = handler_(request);
    std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Status\r\n";
    if (!answer.contentType.empty()) reply += "Content-Type: " + answer.contentType + "\r\n";
    reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    reply += answer.body;
    size_t sent = 0;
    while (sent < reply.size()) {
      // send may accept only part of the reply, hence the running offset. MSG_NOSIGNAL turns a
      // closed peer into an error return instead of a SIGPIPE that would end the test process.
      const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  // Mutable so that the const requests() can lock it.
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
};

} // namespace kq::test
