/*
 * Runs the client end of a session. Open checks the settings, connects, greets the server and only
 * then publishes the channel together with a dispatch object that shares it. A call on that object
 * goes through Channel::Call, which sends one frame, reads one back and turns it into a return
 * value, by-reference results or an exception. The channel's mutex lets one exchange run at a
 * time. Since the dispatch object holds its own reference to the channel, one kept after Close
 * still finds it, closed, and raises.
 */
#include "appserver/client/SocketConnection.h"

#include <mutex>

#include "appserver/wire/Socket.h"
#include "appserver/wire/Token.h"
#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"
#include "platform/com/Automation.h"

namespace kq::appclient {

ESocketConnectionError::~ESocketConnectionError() = default;

// One session with the server. Calls are one at a time; after a timeout or
// a broken frame the stream cannot be trusted, so the channel closes and
// every later call raises.
class Channel {
public:
  Channel(wire::Socket socket, int callTimeoutMs) : socket_(std::move(socket)), callTimeoutMs_(callTimeoutMs) {}

  bool IsOpen() {
    std::lock_guard lock(mutex_);
    return socket_.IsOpen();
  }

  void Close(bool sayBye) {
    // The lock is held for a whole exchange, so closing waits for a call in progress to end, by
    // its answer or its timeout.
    std::lock_guard lock(mutex_);
    if (!socket_.IsOpen()) return;
    if (sayBye) {
      wire::Bytes bye = wire::Encode(wire::Bye{}, GetACP());
      // The result is ignored: the socket closes next whether or not the goodbye got out.
      wire::WriteFrame(socket_, bye, 1000);
    }
    socket_.Close();
  }

  // Sends one message and reads the answer; closes and raises on failure.
  wire::Message Exchange(const wire::Message& out, unsigned codePage) {
    // The caller already holds mutex_, as Call and Greet do; locking it here again would deadlock.
    wire::Bytes payload = wire::Encode(out, codePage);  // a ProtocolError leaves the stream intact
    if (!socket_.IsOpen()) throw ESocketConnectionError("the connection to the application server is closed");
    if (!wire::WriteFrame(socket_, payload, callTimeoutMs_)) Broken("cannot send to the application server");
    wire::Bytes answer;
    // The wait for the answer to begin and the wait for its rest each get callTimeoutMs_, so a
    // slow answer can take longer than one timeout. The cases need no break because Broken does
    // not return.
    switch (wire::ReadFrame(socket_, answer, callTimeoutMs_, callTimeoutMs_)) {
      case wire::ReadStatus::Frame: break;
      case wire::ReadStatus::Timeout: Broken("the application server did not answer in time");
      default: Broken("the connection to the application server broke");
    }
    try {
      return wire::Decode(answer);
    } catch (const wire::ProtocolError& e) {
      Broken(std::string("the application server sent a malformed answer: ") + e.what());
    }
  }

  Variant Call(const std::string& name, InvokeKind kind, std::span<VariantArg> args) {
    std::lock_guard lock(mutex_);
    unsigned acp = GetACP();
    wire::Call call;
    // The first call has id 1. With one call outstanding at a time, the id only has to differ from
    // the previous one, so wrapping round does no harm.
    call.id = ++lastId_;
    call.name = name;
    call.kind = static_cast<wire::CallKind>(kind);
    for (const auto& a : args) call.args.push_back({a.Value(), a.IsByRef()});
    wire::Message reply = Exchange(call, acp);
    if (auto* r = std::get_if<wire::Result>(&reply)) {
      if (r->id != call.id) Broken("the application server answered another call");
      for (auto& b : r->byRef) {
        // The index comes from the server, so it is checked before it is used. An entry for an
        // argument passed by value is dropped.
        if (b.index >= args.size() || !args[b.index].IsByRef()) continue;
        // An 8-bit string went out widened; it comes back as one, as the
        // platform's marshalling gives it back.
        if (args[b.index].Value().Type() == varString && b.value.Type() == varOleStr)
          args[b.index].Assign(Variant(WideToMultiByte(acp, b.value.AsWideString())));
        else
          args[b.index].Assign(std::move(b.value));
      }
      return std::move(r->value);
    }
    // A Fault is the method's own failure: the stream is still in step and the channel stays open.
    // An Error or an unexpected message closes it.
    if (auto* f = std::get_if<wire::Fault>(&reply)) RaiseFault(*f);
    if (auto* e = std::get_if<wire::Error>(&reply)) Broken("the application server refused the call: " + e->message);
    Broken("the application server sent an unexpected answer");
  }

  // The greeting; answers the session user.
  std::string Greet(const wire::Hello& hello) {
    std::lock_guard lock(mutex_);
    wire::Message reply = Exchange(hello, hello.clientCodePage);
    if (auto* ok = std::get_if<wire::HelloOk>(&reply)) return ok->sessionUser;
    if (auto* e = std::get_if<wire::Error>(&reply)) Broken(e->message);
    Broken("the application server sent an unexpected greeting");
  }

private:
  [[noreturn]] void Broken(const std::string& why) {
    // Closes the socket directly because the lock is already held here; Close would take it a
    // second time.
    socket_.Close();
    throw ESocketConnectionError(why);
  }

  [[noreturn]] static void RaiseFault(const wire::Fault& f) {
    // Only EOleSysError carries the error code across. A class name not listed here arrives as a
    // plain Exception with the message kept.
    if (f.className == "EOleSysError") throw EOleSysError(f.message, f.errorCode);
    if (f.className == "EOleError") throw EOleError(f.message);
    if (f.className == "EVariantError") throw EVariantError(f.message);
    if (f.className == "EConvertError") throw EConvertError(f.message);
    throw Exception(f.message);
  }

  std::mutex mutex_;
  wire::Socket socket_;
  int callTimeoutMs_;
  std::uint32_t lastId_ = 0;
};

namespace {

// The AppServer of an open connection: every call goes over the channel.
class RemoteDispatch final : public IDispatchObject {
public:
  explicit RemoteDispatch(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  Variant Invoke(const std::string& name, InvokeKind kind, std::span<VariantArg> args) override {
    return channel_->Call(name, kind, args);
  }

private:
  std::shared_ptr<Channel> channel_;
};

} // namespace

SocketConnection::SocketConnection() = default;

SocketConnection::~SocketConnection() {
  try {
    Close();
  } catch (...) {
  }
}

// A channel that broke during a call is still held but no longer open, so it counts as not
// connected and Open may replace it.
bool SocketConnection::Connected() const { return channel_ && channel_->IsOpen(); }

void SocketConnection::SetConnected(bool value) {
  if (value == Connected()) return;
  if (value)
    Open();
  else
    Close();
}

void SocketConnection::Open() {
  if (Connected()) return;
  // Checked while still an int: the cast to 16 bits below would turn 65537 into port 1.
  if (port_ < 1 || port_ > 65535) throw ESocketConnectionError("the port " + std::to_string(port_) + " is not valid");
  if (address_.empty()) throw ESocketConnectionError("no address to connect to");
  wire::Hello hello;
  hello.serverName = serverName_;
  hello.clientCodePage = GetACP();
  try {
    // Only the first entry's secret is sent; its user id stays here, and the server answers with
    // the user it found.
    if (!tokenFile_.empty()) hello.token = wire::ReadTokenFile(tokenFile_).front().secret;
  } catch (const Exception& e) {
    throw ESocketConnectionError(e.Message());
  }
  wire::Socket socket;
  try {
    socket = wire::Connect(address_, static_cast<std::uint16_t>(port_), connectTimeoutMs_);
  } catch (const Exception& e) {
    throw ESocketConnectionError(e.Message());
  }
  auto channel = std::make_shared<Channel>(std::move(socket), callTimeoutMs_);
  // Greets before the members are assigned: a refusal throws here and leaves channel_ and
  // appServer_ as they were.
  channel->Greet(hello);
  channel_ = channel;
  appServer_ = Variant(DispatchPtr(std::make_shared<RemoteDispatch>(channel)));
}

void SocketConnection::Close() {
  // With no channel, an object given through SetAppServer stays in place.
  if (!channel_) return;
  channel_->Close(true);
  channel_.reset();
  appServer_ = Variant();
}

} // namespace kq::appclient
