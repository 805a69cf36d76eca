// kqpackdict OUT DIR SOURCE...: packs OpenCC's dictionaries for mapping
// (see PackedDictionary.h); run by the build beside Kqlanguage.so.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/outside/PackedDictionary.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s OUT DIR CONFIG DICTIONARY...\n", argv[0]);
    return 2;
  }
  try {
    kq::PackDictionaries(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
}
