// A KQDownLoad driven by the test: FakeScript sets what CompareFileToDown
// answers and how many downloads and unpacks fail before one succeeds;
// FakeCalls gives the calls made, one line each. Built once more without
// CompareFileToDown.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/outside/KQDownLoad.h"

// Exports each function under its plain, unmangled name, so a loader can look it up by that text.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int compareAnswer = 1;
int downloadFailures = 0;
int unzipFailures = 0;
int downloads = 0;
int unzips = 0;
std::string calls;
} // namespace

// Starts a new script: zeroing both counters and the log lets one loaded library serve several
// cases.
FAKE_EXPORT void FakeScript(int compare, int failedDownloads, int failedUnzips) {
  compareAnswer = compare;
  downloadFailures = failedDownloads;
  unzipFailures = failedUnzips;
  downloads = unzips = 0;
  calls.clear();
}

// The pointer is into the log's own buffer: the next logged call or FakeScript may invalidate it,
// so copy the text first.
FAKE_EXPORT const char* FakeCalls() { return calls.c_str(); }

#ifndef FAKE_NO_COMPARE
FAKE_EXPORT int CompareFileToDown(const char* modify, const char* localFile) {
  calls += std::string("compare ") + modify + " | " + localFile + "\n";
  return compareAnswer;
}
#endif

FAKE_EXPORT int KQDownLoadFileEx(int mode, const char* server, const char* vendor,
                                 const char* timeout, const char* remoteFile,
                                 const char* localFile, int32_t* progress, char* errorText,
                                 void* bytes, unsigned char flags) {
  ++downloads;
  // Logged before the outcome is chosen, so failed attempts show too; progress is dereferenced and
  // must not be null.
  calls += "download " + std::to_string(mode) + " '" + server + "' " + vendor + " " + timeout +
           " " + remoteFile + " | " + localFile + " " + std::to_string(*progress) + " " +
           std::to_string(flags) + "\n";
  // With downloadFailures at 2, calls 1 and 2 return 0 with "net down 1" and "net down 2", and
  // call 3 returns 1.
  if (downloads <= downloadFailures) {
    std::snprintf(errorText, KQDL_ERROR_SIZE, "net down %d", downloads);
    return 0;
  }
  return 1;
}

FAKE_EXPORT int UnZipFilesOrDir(const char* zipFile, const char* targetDir, char* errorText,
                                void* bytes) {
  ++unzips;
  calls += std::string("unzip ") + zipFile + " | " + targetDir + "\n";
  // Unpacks have their own count, so earlier downloads do not use up these failures.
  if (unzips <= unzipFailures) {
    std::snprintf(errorText, KQDL_ERROR_SIZE, "disk full %d", unzips);
    return 0;
  }
  return 1;
}
