// A Quolant whose behaviour the method name picks:
//   "lines"   writes a reply with LF, CR LF and CR line ends, no final one
//   "name"    writes the reply file's own name
//   "fail"    answers failure with a reason
//   "remove"  deletes the reply file and answers success
// Built once more without QuolantFx.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/outside/Quolant.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int FakeQuolantPresent() { return 1; }

#ifndef FAKE_NO_QUOLANTFX
namespace {
bool write(const char* file, const std::string& text) {
  std::FILE* f = std::fopen(file, "wb");
  if (!f) return false;
  std::fwrite(text.data(), 1, text.size(), f);
  return std::fclose(f) == 0;
}
} // namespace

FAKE_EXPORT int QuolantFx(const char* url, const char* method, const char* request,
                          const char* replyFile, char* errorText, size_t errorSize) {
  const std::string m = method;
  if (m == "lines") return write(replyFile, "<R>\na\r\nb\rc</R>") ? 1 : 0;
  if (m == "name") return write(replyFile, replyFile) ? 1 : 0;
  if (m == "remove") return std::remove(replyFile) == 0 ? 1 : 0;
  std::snprintf(errorText, errorSize, "service down at %s", url);
  return 0;
}
#endif
