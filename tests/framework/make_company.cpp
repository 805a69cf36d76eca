// kqtest_make_company CONFIG NAME [SQL...]: creates the company database
// NAME from the demo's SQL files for NAME (DEMO01, DEMO02), then the SQL
// files given, in the data folder the host configuration CONFIG names (the
// kqhost runs of the hosted tests and scripts/demo use it).
// Exit 0 when made or already there.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/objects/CompanyDatabase.h"
#include "host/objects/HostConfig.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: kqtest_make_company CONFIG NAME [SQL...]\n", stderr);
    return 1;
  }
  try {
    const kq::host::HostConfig config = kq::host::HostConfig::Load(argv[1]);
    if (std::filesystem::exists(kq::host::DatabaseFile(config, argv[2]))) return 0;
    std::vector<std::string> files = kq::host::DemoSqlFiles(config, argv[2]);
    files.insert(files.end(), argv + 3, argv + argc);
    kq::host::CreateCompanyDatabase(config, argv[2], files);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kqtest_make_company: %s\n", e.what());
    return 1;
  }
  return 0;
}
