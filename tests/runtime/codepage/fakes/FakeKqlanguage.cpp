// A Kqlanguage that marks the direction instead of mapping ("@B" towards
// Big5, "@G" towards GB; empty stays empty), counts its calls, and fails on the text "FAIL".
// Built once more without BIG5toGB.
#include <cstring>
#include <string>

#include "platform/outside/Kqlanguage.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int calls = 0;

int mark(const char* source, size_t length, KqlAllocFn alloc, void* context, const char* suffix) {
  ++calls;
  const std::string in(source ? source : "", length);
  if (in == "FAIL") return 0;
  const std::string out = in.empty() ? in : in + suffix;
  char* buffer = alloc(context, out.size());
  if (!buffer) return 0;
  std::memcpy(buffer, out.data(), out.size());
  return 1;
}
} // namespace

FAKE_EXPORT int FakeKqlanguageCalls() { return calls; }

FAKE_EXPORT int GBtoBIG5(const char* source, size_t length, KqlAllocFn alloc, void* context) {
  return mark(source, length, alloc, context, "@B");
}

#ifndef FAKE_ONLY_GB_TO_BIG5
FAKE_EXPORT int BIG5toGB(const char* source, size_t length, KqlAllocFn alloc, void* context) {
  return mark(source, length, alloc, context, "@G");
}
#endif
