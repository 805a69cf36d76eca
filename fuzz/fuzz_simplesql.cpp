// The host's SimpleSQL statement check: any text as a statement on a copy
// of the demo company DEMO01's database (the demo SQL beside the library).
#include <cstdint>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "host/objects/CompanyDatabase.h"
#include "platform/base/Exceptions.h"

namespace {

kq::host::HostConfig MakeDatabase() {
  kq::host::HostConfig config = kq::host::HostConfig::Defaults();
  config.dataDir = kq::fuzz::WorkDir() + "/data";
  // Small limits: a slow statement is a finding only when it ignores them.
  config.sqlTimeLimitMs = 200;
  config.sqlMaxRows = 1000;
  config.sqlMaxResultBytes = 1 << 20;
  kq::host::CreateCompanyDatabase(config, "FUZZ", kq::host::DemoSqlFiles(config, "DEMO01"));
  return config;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kq::host::HostConfig config = MakeDatabase();
  try {
    kq::host::CompanyDatabase db(config, "FUZZ");
    db.Select(kq::fuzz::Text(data, size), {});
  } catch (const kq::Exception&) {
    // EOleError: refused or failed, with the reason.
  }
  return 0;
}
