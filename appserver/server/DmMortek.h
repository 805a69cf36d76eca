#pragma once
// MortekS.dmMortek, the application server's automation object: the
// server's methods by name, as the options forms call them late-bound.
// libMortekS.so exports it (and its init, fini and factory functions), so
// kqappserver can set what it learns from a connection's greeting.
#include <memory>
#include <string>

#include "appserver/server/MortekServer.h"
#include "platform/com/Automation.h"

#define MORTEK_API __attribute__((visibility("default")))

namespace kq::mortek {

inline constexpr const char* kProgId = "MortekS.dmMortek";

class MORTEK_API DmMortek : public AutomationObject {
public:
  explicit DmMortek(ServerOptions options = {});
  ~DmMortek() override;

  // The connection's client code page and token user (kqappserver).
  void SetClientCodePage(unsigned codePage);
  void SetSessionUser(std::string user);

private:
  MortekServer server_;
};

} // namespace kq::mortek

extern "C" {
// Registers the factory under kProgId; KqMortekFini removes it. Both may be
// called more than once; the registration counts.
MORTEK_API void KqMortekInit();
MORTEK_API void KqMortekFini();
// The mapping file's factory: a new object for kProgId, else nullptr.
MORTEK_API kq::IDispatchObject* KqCreateObject(const char* progId);
}
