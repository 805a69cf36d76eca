/*
 * Exposes one MortekServer to late-bound callers and hands out such objects by program name. The
 * constructor ties each method name to a lambda that unpacks the argument span and forwards to
 * server_, which holds the session's state. The C functions at the end count registrations, so the
 * COM factory exists from the first init to the matching last fini; KqCreateObject builds its
 * object without needing that registration.
 */
#include "appserver/server/DmMortek.h"

#include <mutex>

#include "platform/base/Strings.h"

namespace kq::mortek {

DmMortek::DmMortek(ServerOptions options) : server_(std::move(options)) {
  // Indexes without a bounds check, so the count given last to RegisterMethod must cover the
  // highest index its lambda reads: arg(a, 2) needs 3.
  auto arg = [](std::span<VariantArg> args, std::size_t i) -> const Variant& { return args[i].Value(); };
  RegisterMethod("Request", [this, arg](std::span<VariantArg> a) { return server_.Request(arg(a, 0)); }, 1);
  RegisterMethod("Request1",
                 [this, arg](std::span<VariantArg> a) { return server_.Request1(arg(a, 0), arg(a, 1)); }, 2);
  RegisterMethod("ErrorDescript", [this](std::span<VariantArg>) { return server_.ErrorDescript(); }, 0);
  RegisterMethod("UpdateStatus1",
                 [this, arg](std::span<VariantArg> a) {
                   return server_.UpdateStatus1(arg(a, 0), arg(a, 1), arg(a, 2));
                 },
                 3);
  RegisterMethod("SQLType", [this](std::span<VariantArg>) { return server_.SQLType(); }, 0);
  RegisterMethod("GetPower", [this, arg](std::span<VariantArg> a) { return server_.GetPower(arg(a, 0)); }, 1);
  RegisterMethod("LoadTable", [this, arg](std::span<VariantArg> a) { return server_.LoadTable(arg(a, 0)); }, 1);
  RegisterMethod("InsertConTable",
                 [this, arg](std::span<VariantArg> a) { return server_.InsertConTable(arg(a, 0)); }, 1);
  RegisterMethod("DeleteConTable",
                 [this, arg](std::span<VariantArg> a) { return server_.DeleteConTable(arg(a, 0)); }, 1);
  RegisterMethod("ChangeConName",
                 [this, arg](std::span<VariantArg> a) { return server_.ChangeConName(arg(a, 0), arg(a, 1)); },
                 2);
  RegisterMethod("GetProviderData",
                 [this, arg](std::span<VariantArg> a) { return server_.GetProviderData(arg(a, 0)); }, 1);
}

DmMortek::~DmMortek() = default;

void DmMortek::SetClientCodePage(unsigned codePage) { server_.SetClientCodePage(codePage); }

void DmMortek::SetSessionUser(std::string user) { server_.SetSessionUser(std::move(user)); }

namespace {
// The library's registration count: init and fini pair up.
std::mutex registrationMutex;
int registrations = 0;
} // namespace

} // namespace kq::mortek

extern "C" {

void KqMortekInit() {
  using namespace kq::mortek;
  std::lock_guard lock(registrationMutex);
  // Two inits followed by two finis count 1, 2, 1, 0: the factory is registered at the first and
  // removed at the last.
  if (registrations++ == 0)
    kq::RegisterComFactory(kProgId, [] { return std::make_shared<DmMortek>(); });
}

void KqMortekFini() {
  using namespace kq::mortek;
  std::lock_guard lock(registrationMutex);
  // Testing for more than zero keeps a surplus fini from driving the count to -1, where the next
  // init would not see 0 and would skip registering.
  if (registrations > 0 && --registrations == 0) kq::UnregisterComFactory(kProgId);
}

kq::IDispatchObject* KqCreateObject(const char* progId) {
  using namespace kq::mortek;
  if (!progId || !kq::SameText(progId, kProgId)) return nullptr;
  return new DmMortek();
}
}
