#pragma once
// One connection of kqappserver: the greeting, then calls on the session's
// own server object until the client says goodbye or goes away. Nothing a
// client sends can end more than its own session.
#include <string>
#include <vector>

#include "appserver/wire/Socket.h"
#include "appserver/wire/Token.h"

namespace kq::appserver {

struct SessionConfig {
  std::vector<wire::TokenEntry> tokens;  // empty: no token, no session user
  int idleTimeoutMs = -1;                // wait for the next frame; -1 for ever
  int frameTimeoutMs = 30000;            // the rest of a frame once it began
};

void RunSession(const wire::Socket& socket, const SessionConfig& config);

} // namespace kq::appserver
