#pragma once
// What a kqhost run needs before it starts a form: the client set-up the
// plug-in reads (the registry file with the platform's key, the client INI
// it names) and the host's own (the data folder and the company database,
// where the host's message texts live). scripts/hosted-env.sh makes all of
// it for the demo.
#include <string>

#include "host/objects/HostConfig.h"

namespace kqhost {

// The first thing missing, as one line naming it; "" when all is there.
std::string MissingSetup(const kq::host::HostConfig& config, const std::string& database);

} // namespace kqhost
