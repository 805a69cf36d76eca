// kqpackdict CONFIGURATION OUT DIR: packs the dictionaries OpenCC's
// configuration ("s2tw" or "tw2s") in DIR reads into OUT, for mapping (see
// PackedDictionary.h); run by the build beside Kqlanguage.so.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/outside/PackedDictionary.h"

int main(int argc, char** argv) {
  const std::string name = argc == 4 ? argv[1] : "";
  const kq::PackedConfiguration* configuration = name == "s2tw"   ? &kq::S2twConfiguration()
                                                 : name == "tw2s" ? &kq::Tw2sConfiguration()
                                                                  : nullptr;
  if (!configuration) {
    std::fprintf(stderr, "usage: %s s2tw|tw2s OUT DIR\n", argv[0]);
    return 2;
  }
  try {
    kq::PackConfiguration(*configuration, argv[2], argv[3]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
}
