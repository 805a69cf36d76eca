/*
 * Checks the conversions of Kqlanguage.so between GBK and Big5 bytes, called through dlsym. Input
 * and expected output are written as UTF-8 and turned into code page bytes by gb and big5, while
 * the library hands back its result through a callback that supplies a buffer of the size it asks
 * for. Other tests cover refused buffers, the procedures that name the tables, and conversion from
 * several threads. The last test opens three libraries from two delivery folders and looks up
 * their procedures.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/outside/Kqlanguage.h"

namespace {

using kq::CP_BIG5;
using kq::CP_GBK;

class Kqlanguage : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    handle = ::dlopen(KQ_OUTSIDE_DIR "/Kqlanguage.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
  }
  static void TearDownTestSuite() { ::dlclose(handle); }

  template <class Fn>
  static Fn proc(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(handle, name));
  }

  // The library's buffer callback: context is the std::string that receives the result. The
  // pointer stays valid until that string is resized again.
  static char* grow(void* context, size_t size) {
    auto* out = static_cast<std::string*>(context);
    out->resize(size);
    return out->data();
  }

  static std::string convert(const char* name, const std::string& in) {
    // The starting text shows whether the callback ran: even an empty result must resize the
    // string to 0, or "untouched" would remain.
    std::string out = "untouched";
    EXPECT_EQ(proc<KqlConvertFn>(name)(in.data(), in.size(), grow, &out), 1) << name;
    return out;
  }

  static void* handle;
};
void* Kqlanguage::handle = nullptr;

std::string gb(const char* utf8) { return kq::Utf8ToBytes(CP_GBK, utf8); }
std::string big5(const char* utf8) { return kq::Utf8ToBytes(CP_BIG5, utf8); }

TEST_F(Kqlanguage, GBToBig5MapsCharactersNotVocabulary) {
  // The first row spells out its Big5 bytes, so the test does not rest on the big5 helper alone.
  struct Row {
    const char* gb;
    std::string big5;
  } rows[] = {
      {"现金日记账", "\xB2\x7B\xAA\xF7\xA4\xE9\xB0\x4F\xBD\xE3"},
      {"乾坤", big5("乾坤")},           // never 干坤
      {"头发", big5("頭髮")},           // the phrase decides 髮, not 發
      {"为了后台里面", big5("為了後臺裡面")},
      {"系统用户", big5("系統用戶")},   // no vocabulary rewrite to 使用者
      {"镕", big5("鎔")},               // a GBK-only character with a Big5 form
      {"张堃", big5("張") + "?"},       // 堃 has no Big5 form
      {"AB 12", "AB 12"},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(convert("GBtoBIG5", gb(r.gb)), r.big5) << r.gb;
}

TEST_F(Kqlanguage, Big5ToGBMapsBack) {
  struct Row {
    const char* big5;
    const char* gb;
  } rows[] = {
      {"現金日記賬", "现金日记账"},
      {"乾坤", "乾坤"},
      {"頭髮", "头发"},
      {"系統用戶", "系统用户"},
  };
  for (const Row& r : rows) EXPECT_EQ(convert("BIG5toGB", big5(r.big5)), gb(r.gb)) << r.gb;
}

TEST_F(Kqlanguage, NulBytesAndBrokenSequencesKeepTheirPlace) {
  // The length 1 is needed: a string built from the literal alone would end at the NUL and be
  // empty.
  const std::string in = gb("现金") + std::string("\0", 1) + gb("账");
  EXPECT_EQ(convert("GBtoBIG5", in), big5("現金") + std::string("\0", 1) + big5("賬"));
  // A lone lead byte cannot be read: one '?', the rest converts.
  EXPECT_EQ(convert("GBtoBIG5", "A\xB2"), "A?");
}

TEST_F(Kqlanguage, RefusedBufferWritesNothing) {
  const auto refuse = [](void*, size_t) -> char* { return nullptr; };
  const std::string in = gb("现金");
  EXPECT_EQ(proc<KqlConvertFn>("GBtoBIG5")(in.data(), in.size(), refuse, nullptr), 0);
  // A null input with a length of 3 must be refused before the callback is used, because grow
  // would write through its null context.
  EXPECT_EQ(proc<KqlConvertFn>("BIG5toGB")(nullptr, 3, grow, nullptr), 0);
}

TEST_F(Kqlanguage, DataProceduresNameTheirTables) {
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(proc<KqlDataFn>("GetBIG5Data")(buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "s2tw");
  // Three bytes hold "tw" and the NUL, yet the answer is still 4, the full length of the name, so
  // a caller can tell that it was cut.
  EXPECT_EQ(proc<KqlDataFn>("GetGBData")(buffer, 3), 4u);
  EXPECT_STREQ(buffer, "tw");
  EXPECT_EQ(proc<KqlSaveOrderFn>("SaveOrder")(), 0);
}

TEST_F(Kqlanguage, ThreadsConvertAtTheSameTime) {
  const std::string in = gb("现金日记账头发乾坤");
  const std::string expected = big5("現金日記賬頭髮乾坤");
  // Sized before the threads start and not changed later, so each thread's reference stays valid,
  // and no two threads write the same string.
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::string& r : results)
    threads.emplace_back([&r, &in] {
      // The rounds make the threads overlap; the result compared afterwards is that of the last
      // one.
      for (int i = 0; i < 50; ++i) r = convert("GBtoBIG5", in);
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, expected);
}

TEST(OutsideLayout, BothFlavoursHaveEveryProcedure) {
  const std::pair<const char*, std::vector<const char*>> libraries[] = {
      {"Kqlanguage.so", {"GBtoBIG5", "BIG5toGB", "GetBIG5Data", "GetGBData", "SaveOrder"}},
      {"Quolant.so", {"QuolantFx"}},
      {"KQDownLoad.so", {"KQDownLoadFileEx", "UnZipFilesOrDir", "CompareFileToDown",
                         "CompareFileToDownEx", "NeedDownLoad", "UnZipFilesList", "UnZipFilesXML",
                         "GetFileList"}},
  };
  // Both folders must offer the same procedures. Each library is closed before the next is opened,
  // and a name is looked up through its own handle.
  for (const char* dir : {KQ_OUTSIDE_DIR, KQ_OUTSIDE_OLDER_DIR}) {
    for (const auto& [file, procs] : libraries) {
      const std::string path = std::string(dir) + "/" + file;
      void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      ASSERT_NE(h, nullptr) << path << ": " << ::dlerror();
      for (const char* p : procs) EXPECT_NE(::dlsym(h, p), nullptr) << path << " " << p;
      ::dlclose(h);
    }
  }
}

} // namespace
