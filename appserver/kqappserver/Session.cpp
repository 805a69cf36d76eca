/*
 * Serves one connection on the calling thread, from greeting to end. Greet settles the code page,
 * the user and the server object; after it, Run reads a frame, Serve decodes it, Invoke calls the
 * object and Send writes the answer before the next frame is read. A false result from Greet or
 * Serve ends the session. Failures inside a call travel back as Fault messages, protocol errors as
 * Error messages. The socket is left for the caller to close.
 */
#include "appserver/kqappserver/Session.h"

#include <deque>

#include "appserver/server/DmMortek.h"
#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"

namespace kq::appserver {
namespace {

class Connection {
public:
  // Both are kept as references and must outlive the connection.
  Connection(const wire::Socket& socket, const SessionConfig& config) : socket_(socket), config_(config) {}

  void Run() {
    if (!Greet()) return;
    wire::Bytes payload;
    for (;;) {
      // The idle timeout covers the wait for a frame to begin, the frame timeout the rest of it.
      switch (wire::ReadFrame(socket_, payload, config_.idleTimeoutMs, config_.frameTimeoutMs)) {
        case wire::ReadStatus::Frame:
          if (!Serve(payload)) return;
          break;
        case wire::ReadStatus::Empty:
          // The frame's bounds are intact: refuse it and go on.
          if (!Send(wire::Error{"an empty frame"})) return;
          break;
        case wire::ReadStatus::TooLarge:
          // Its body cannot be skipped safely: say why and close.
          Send(wire::Error{"a frame may hold at most 16 MiB"});
          return;
        case wire::ReadStatus::Timeout:
          Send(wire::Error{"the frame did not arrive in time, or the session was idle too long"});
          return;
        case wire::ReadStatus::Closed:
        case wire::ReadStatus::Failed:
          return;
      }
    }
  }

private:
  bool Send(const wire::Message& m) {
    wire::Bytes bytes;
    try {
      bytes = wire::Encode(m, codePage_);
    } catch (const wire::ProtocolError& e) {
      // An answer that cannot cross (an object, a text past the frame size)
      // fails its call, not the session.
      if (auto* r = std::get_if<wire::Result>(&m))
        bytes = wire::Encode(wire::Fault{r->id, "EOleError", e.what(), 0}, codePage_);
      else
        bytes = wire::Encode(wire::Error{e.what()}, codePage_);
    }
    return wire::WriteFrame(socket_, bytes, config_.frameTimeoutMs);
  }

  bool Greet() {
    wire::Bytes payload;
    // The idle timeout is not used yet: it may be endless, and a connection that never greets
    // would then hold its thread for ever.
    auto status =
        wire::ReadFrame(socket_, payload, config_.frameTimeoutMs, config_.frameTimeoutMs, wire::kMaxGreetingBytes);
    if (status != wire::ReadStatus::Frame) {
      if (status == wire::ReadStatus::TooLarge || status == wire::ReadStatus::Empty)
        Send(wire::Error{"the greeting is not a frame of this protocol"});
      return false;
    }
    wire::Hello hello;
    try {
      auto message = wire::Decode(payload);
      auto* h = std::get_if<wire::Hello>(&message);
      if (!h) return Refuse("a session starts with a greeting");
      hello = std::move(*h);
    } catch (const wire::ProtocolError& e) {
      return Refuse(std::string("a malformed greeting: ") + e.what());
    }
    // Refusals up to here are encoded with code page 0, as the client's is not yet accepted.
    if (hello.version != wire::kProtocolVersion) return Refuse("another protocol version");
    // Texts are narrowed with it: one we cannot convert would empty them all.
    if (!IsKnownCodePage(hello.clientCodePage)) return Refuse("the client's code page is not one this server knows");
    codePage_ = hello.clientCodePage;

    std::string user;
    if (!config_.tokens.empty()) {
      const wire::TokenEntry* match = nullptr;
      // The loop does not stop at a match, so if two entries share a secret, the later one names
      // the user. Entries with an empty secret are skipped.
      for (const auto& t : config_.tokens)
        if (!t.secret.empty() && wire::SameSecret(hello.token, t.secret)) match = &t;
      if (!match || hello.token.empty()) return Refuse("the greeting lacks a known token");
      user = match->user;
    }
    try {
      // Created only after the token check, so a client refused there never causes a server object
      // to be made.
      object_ = CreateOleObject(hello.serverName);
    } catch (const std::exception& e) {
      return Refuse(e.what());
    }
    // With tokens configured, an object of another class is refused, since it could not be told
    // whose session it serves. Without tokens it is served as it is.
    auto* server = dynamic_cast<mortek::DmMortek*>(object_.get());
    if (server) {
      server->SetClientCodePage(codePage_);
      server->SetSessionUser(user);
    } else if (!config_.tokens.empty()) {
      return Refuse("this server object cannot hold a session user");
    }
    return Send(wire::HelloOk{user});
  }

  bool Refuse(const std::string& why) {
    // The session ends either way, so a failed write changes nothing.
    Send(wire::Error{why});
    return false;
  }

  // One frame; false ends the session.
  bool Serve(const wire::Bytes& payload) {
    wire::Message message;
    try {
      message = wire::Decode(payload);
    } catch (const wire::ProtocolError& e) {
      // The frame was read whole, so the next one can still be found: the session goes on unless
      // this answer cannot be written.
      return Send(wire::Error{std::string("a malformed frame: ") + e.what()});
    }
    if (std::holds_alternative<wire::Bye>(message)) return false;
    auto* call = std::get_if<wire::Call>(&message);
    if (!call) return Send(wire::Error{"only calls are taken after the greeting"});
    return Send(Invoke(*call));
  }

  wire::Message Invoke(wire::Call& call) {
    // By-reference arguments refer to variants of ours, sent back after the call.
    std::deque<Variant> refs;
    std::vector<VariantArg> args;
    args.reserve(call.args.size());
    for (auto& a : call.args) {
      if (a.byRef) {
        refs.push_back(std::move(a.value));
        args.push_back(ByRef(refs.back()));
      } else {
        args.emplace_back(std::move(a.value));
      }
    }
    try {
      wire::Result result;
      result.id = call.id;
      result.value = object_->Invoke(call.name, static_cast<InvokeKind>(call.kind), args);
      // The position in args is the position in the client's call: for (5, ref x) the one entry
      // sent back has index 1. If the call throws, no by-reference values are returned.
      for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].IsByRef()) result.byRef.push_back({static_cast<std::uint16_t>(i), args[i].Value()});
      return result;
    } catch (const EOleSysError& e) {
      // Handled ahead of the general Exception case, which sends 0 as the error code.
      return wire::Fault{call.id, e.ClassName(), e.Message(), static_cast<std::int32_t>(e.ErrorCode())};
    } catch (const Exception& e) {
      return wire::Fault{call.id, e.ClassName(), e.Message(), 0};
    } catch (const std::exception& e) {
      // Such an exception has no class name of the platform's; under this one the client raises a
      // plain Exception.
      return wire::Fault{call.id, "Exception", e.what(), 0};
    }
  }

  const wire::Socket& socket_;
  const SessionConfig& config_;
  unsigned codePage_ = 0;
  // Belongs to this session alone and is released with the connection.
  DispatchPtr object_;
};

} // namespace

void RunSession(const wire::Socket& socket, const SessionConfig& config) {
  try {
    Connection(socket, config).Run();
  } catch (const std::exception&) {
    // Out of memory or the like: this session ends, the others go on.
  }
}

} // namespace kq::appserver
