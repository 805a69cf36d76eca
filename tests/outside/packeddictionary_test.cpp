// The packed s2tw dictionaries must convert exactly as OpenCC's own
// "s2tw" does, and a packed file that is missing, stale or damaged must
// change nothing but the time the first conversion takes.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <opencc.h>
#include <opencc/Converter.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/outside/Kqlanguage.h"
#include "platform/outside/PackedDictionary.h"
#include "tests/support/Fixture.h"

namespace {

namespace fs = std::filesystem;
using kq::CP_BIG5;
using kq::CP_GBK;

const std::string kOpenccDir = KQ_OPENCC_DIR;
const std::string kPacked = std::string(KQ_OUTSIDE_DIR) + "/" + kq::kS2twPackedName;

std::string Reference(const std::string& utf8) {
  static opencc_t handle = opencc_open((kOpenccDir + "/s2tw.json").c_str());
  EXPECT_NE(handle, reinterpret_cast<opencc_t>(-1));
  char* converted = opencc_convert_utf8(handle, utf8.data(), utf8.size());
  EXPECT_NE(converted, nullptr);
  if (!converted) return {};
  std::string out = converted;
  opencc_convert_utf8_free(converted);
  return out;
}

const opencc::Converter& Packed() {
  static const std::unique_ptr<opencc::Converter> converter = kq::OpenPackedS2tw(kPacked, kOpenccDir);
  if (!converter) throw std::runtime_error("the build's packed dictionaries do not open");
  return *converter;
}

opencc::MarisaDictPtr Marisa(const std::string& name) {
  std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen((kOpenccDir + "/" + name).c_str(), "rb"), std::fclose);
  if (!fp) throw std::runtime_error("cannot open " + name);
  return opencc::MarisaDict::NewFromFile(fp.get());
}

// Every key of the dictionaries s2tw reads, STPhrases first.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (const char* name : {"STPhrases.ocd2", "STCharacters.ocd2", "TWVariants.ocd2"}) {
      const opencc::LexiconPtr lexicon = Marisa(name)->GetLexicon();
      for (const auto& entry : *lexicon) all.push_back(entry->Key());
    }
    return all;
  }();
  return keys;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.flush()) << p;
}

// Texts made of whole keys, halves of phrases, random GBK characters,
// characters outside GBK and ASCII, in a seeded order.
std::vector<std::string> RandomTexts(unsigned seed, size_t count, size_t maxPieces) {
  std::mt19937 random(seed);
  const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::vector<std::string>& keys = Keys();
  const char* extras[] = {"𠀀", "😀", "ａ", "·", "—", "々", "〇"};
  std::vector<std::string> texts;
  for (size_t t = 0; t < count; ++t) {
    std::string text;
    const size_t pieces = 1 + below(maxPieces);
    for (size_t p = 0; p < pieces; ++p) {
      switch (below(6)) {
      case 0:
      case 1: text += keys[below(keys.size())]; break;
      case 2: {
        // the first half of a key's characters
        const std::string& key = keys[below(keys.size())];
        size_t cut = key.size() / 2;
        while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
        text += key.substr(0, cut);
        break;
      }
      case 3: {
        const char gbk[2] = {static_cast<char>(0x81 + below(0x7E)), static_cast<char>(0x40 + below(0xBF))};
        if (gbk[1] != 0x7F) text += kq::BytesToUtf8(CP_GBK, std::string_view(gbk, 2));
        break;
      }
      case 4: text += std::string(1 + below(3), static_cast<char>('0' + below(75))); break;
      default: text += extras[below(std::size(extras))]; break;
      }
    }
    texts.push_back(text);
  }
  return texts;
}

// The texts where the packed converter and OpenCC's differ, at most a few.
std::vector<std::string> Differences(const std::vector<std::string>& texts) {
  std::vector<std::string> differ;
  for (const std::string& text : texts) {
    const std::string packed = Packed().Convert(text);
    const std::string reference = Reference(text);
    if (packed != reference && differ.size() < 5) differ.push_back(text + " -> " + packed + " not " + reference);
  }
  return differ;
}

TEST(PackedS2tw, EachBuiltCopyIsCurrentAndOpens) {
  for (const char* dir : {KQ_OUTSIDE_DIR, KQ_OUTSIDE_OLDER_DIR})
    EXPECT_NE(kq::OpenPackedS2tw(std::string(dir) + "/" + kq::kS2twPackedName, kOpenccDir), nullptr) << dir;
}

TEST(PackedS2tw, EveryKeyAloneConvertsAsOpenCC) {
  EXPECT_EQ(Differences(Keys()), std::vector<std::string>{});
}

TEST(PackedS2tw, MixedTextsConvertAsOpenCC) {
  EXPECT_EQ(Differences(RandomTexts(20261219, 4000, 12)), std::vector<std::string>{});
  EXPECT_EQ(Differences({"", "A", "头", "头发头发", std::string(100, ' ')}), std::vector<std::string>{});
}

TEST(PackedS2tw, LongTextsConvertAsOpenCC) {
  std::string joined;
  for (const std::string& text : RandomTexts(7, 3000, 20)) joined += text;
  EXPECT_EQ(Differences({joined}), std::vector<std::string>{});
}

// The queries the conversion makes, against OpenCC's own dictionary.
TEST(PackedS2tw, DictionaryQueriesAnswerAsOpenCCs) {
  const auto file = kq::PackedDictionaries::Open(kPacked, kOpenccDir, kq::S2twSources());
  ASSERT_NE(file, nullptr);
  const char* names[] = {"STPhrases.ocd2", "STCharacters.ocd2", "TWVariants.ocd2"};
  ASSERT_EQ(file->Count(), std::size(names));
  const auto keysOf = [](const std::vector<const opencc::DictEntry*>& entries) {
    std::vector<std::string> keys;
    for (const auto* e : entries) keys.push_back(e->Key());
    return keys;
  };
  const auto keyOf = [](const opencc::Optional<const opencc::DictEntry*>& e) {
    return e.IsNull() ? std::string("(none)") : e.Get()->Key();
  };
  for (size_t d = 0; d < file->Count(); ++d) {
    const opencc::DictPtr packed = file->Dict(d);
    const opencc::DictPtr marisa = Marisa(names[d]);
    EXPECT_EQ(packed->KeyMaxLength(), marisa->KeyMaxLength()) << names[d];
    size_t differ = 0;
    const opencc::LexiconPtr lexicon = marisa->GetLexicon();
    for (const auto& entry : *lexicon) {
      const std::string& key = entry->Key();
      const std::string longer = key + "头发x";
      const auto exact = packed->Match(key);
      bool same = !exact.IsNull() && exact.Get()->Values() == entry->Values() &&
                  exact.Get()->GetDefault() == entry->GetDefault() && packed->Match(longer).IsNull() &&
                  keyOf(packed->MatchPrefix(longer)) == keyOf(marisa->MatchPrefix(longer)) &&
                  keyOf(packed->MatchPrefix(key.c_str(), key.size() - 1)) ==
                      keyOf(marisa->MatchPrefix(key.c_str(), key.size() - 1)) &&
                  keysOf(packed->MatchAllPrefixes(longer)) == keysOf(marisa->MatchAllPrefixes(longer));
      if (!same && ++differ <= 5) ADD_FAILURE() << names[d] << ": " << key;
    }
    EXPECT_EQ(packed->GetLexicon()->Length(), marisa->GetLexicon()->Length()) << names[d];
  }
}

// A private copy of the sources, packed: stamps that match that copy only.
struct PackedCopy {
  kq::test::PlatformFixture platform;
  fs::path dir = platform.root() / "opencc";
  fs::path packed = platform.root() / "copy.kqdict";
  PackedCopy() {
    fs::create_directories(dir);
    for (const std::string& name : kq::S2twSources()) fs::copy_file(kOpenccDir + "/" + name, dir / name);
    kq::PackDictionaries(packed.string(), dir.string(), kq::S2twSources());
  }
  bool opens() const { return kq::PackedDictionaries::Open(packed, dir, kq::S2twSources()) != nullptr; }
};

TEST(PackedS2tw, ASourceChangedSincePackingIsNotUsed) {
  for (const std::string& name : kq::S2twSources()) {
    for (bool grow : {false, true}) {
      PackedCopy copy;
      ASSERT_TRUE(copy.opens());
      const fs::path source = copy.dir / name;
      if (grow) {
        std::ofstream(source, std::ios::binary | std::ios::app) << ' ';
      } else {
        struct stat st {};
        ASSERT_EQ(::stat(source.c_str(), &st), 0);
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 60, st.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
      }
      EXPECT_FALSE(copy.opens()) << name << (grow ? " grown" : " touched");
    }
  }
  PackedCopy copy;
  EXPECT_EQ(kq::PackedDictionaries::Open(copy.packed, copy.dir, {"s2tw.json", "STPhrases.ocd2"}), nullptr);
  fs::remove(copy.dir / "TWVariants.ocd2");
  EXPECT_FALSE(copy.opens());
  EXPECT_THROW(kq::PackDictionaries((copy.platform.root() / "again").string(), copy.dir, kq::S2twSources()),
               std::runtime_error);
}

template <class T>
T At(const std::string& bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <class T>
void Set(std::string& bytes, size_t at, const T& value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A damaged file opens nothing, whether its checksum still holds or not.
TEST(PackedS2tw, DamagedFilesAreRefused) {
  PackedCopy copy;
  const std::string good = ReadFile(copy.packed);
  const auto header = At<kq::PackedHeader>(good, 0);
  const size_t sourcesAt = sizeof(kq::PackedHeader);
  const size_t tablesAt = sourcesAt + header.sourceCount * sizeof(kq::PackedSource);
  const auto table = [&](size_t d) { return At<kq::PackedTable>(good, tablesAt + d * sizeof(kq::PackedTable)); };
  const size_t entriesAt = table(1).entriesOffset, valuesAt = table(1).valuesOffset;
  const auto entry = [&](size_t i) { return At<kq::PackedEntry>(good, entriesAt + i * sizeof(kq::PackedEntry)); };
  using Edit = std::function<void(std::string&)>;
  const auto tableField = [&](size_t d, auto kq::PackedTable::*field, auto value) -> Edit {
    return [=](std::string& b) {
      kq::PackedTable t = At<kq::PackedTable>(b, tablesAt + d * sizeof t);
      t.*field = value;
      Set(b, tablesAt + d * sizeof t, t);
    };
  };
  const auto entryField = [&](size_t i, uint32_t kq::PackedEntry::*field, uint32_t value) -> Edit {
    return [=](std::string& b) {
      kq::PackedEntry e = At<kq::PackedEntry>(b, entriesAt + i * sizeof e);
      e.*field = value;
      Set(b, entriesAt + i * sizeof e, e);
    };
  };
  struct Row {
    const char* what;
    Edit edit;
    bool resum;  // the checksum made to match the damage
  } rows[] = {
      {"empty", [](std::string& b) { b.clear(); }, false},
      {"header cut", [](std::string& b) { b.resize(sizeof(kq::PackedHeader) - 1); }, false},
      {"half", [](std::string& b) { b.resize(b.size() / 2); }, false},
      {"last byte missing", [](std::string& b) { b.pop_back(); }, false},
      {"a byte more", [](std::string& b) { b.push_back('x'); }, false},
      {"last byte changed", [](std::string& b) { b.back() ^= 1; }, false},
      {"an entry changed", [&](std::string& b) { b[entriesAt + 5] ^= 0x40; }, false},
      {"magic", [](std::string& b) { b[0] = 'X'; }, true},
      {"file size", [](std::string& b) { Set(b, 8, At<uint64_t>(b, 8) + 1); }, true},
      {"source count", [](std::string& b) { Set(b, 24, At<uint32_t>(b, 24) + 1); }, true},
      {"table count", [](std::string& b) { Set(b, 28, At<uint32_t>(b, 28) - 1); }, true},
      {"source name", [&](std::string& b) { b[sourcesAt + sizeof(kq::PackedSource) + 2] = 'x'; }, true},
      {"unterminated name", [&](std::string& b) { std::memset(&b[sourcesAt], 'a', 64); }, true},
      {"entry count", tableField(1, &kq::PackedTable::entryCount, UINT32_MAX), true},
      {"value count", tableField(1, &kq::PackedTable::valueCount, table(1).valueCount + 1000000), true},
      {"entries at the end", tableField(0, &kq::PackedTable::entriesOffset, uint64_t{good.size()}), true},
      {"entries misaligned", tableField(0, &kq::PackedTable::entriesOffset, table(0).entriesOffset + 4), true},
      {"values far away", tableField(2, &kq::PackedTable::valuesOffset, uint64_t{1} << 62), true},
      {"no key length", tableField(0, &kq::PackedTable::keyMaxLength, 0u), true},
      {"keys longer than the longest", tableField(0, &kq::PackedTable::keyMaxLength, 3u), true},
      {"key past the end", entryField(0, &kq::PackedEntry::keyOffset, UINT32_MAX - 2), true},
      {"key running over", entryField(0, &kq::PackedEntry::keyLength, uint32_t(good.size())), true},
      {"empty key", entryField(3, &kq::PackedEntry::keyLength, 0), true},
      {"values past the table", entryField(0, &kq::PackedEntry::firstValue, table(1).valueCount), true},
      {"value count wraps", entryField(1, &kq::PackedEntry::valueCount, UINT32_MAX), true},
      {"value past the end",
       [&](std::string& b) { Set(b, valuesAt, kq::PackedValue{uint32_t(good.size() - 1), 2}); }, true},
      {"keys out of order",
       [&](std::string& b) {
         Set(b, entriesAt, entry(1));
         Set(b, entriesAt + sizeof(kq::PackedEntry), entry(0));
       },
       true},
      {"a key twice", [&](std::string& b) { Set(b, entriesAt + sizeof(kq::PackedEntry), entry(0)); }, true},
  };
  for (const Row& row : rows) {
    std::string bytes = good;
    row.edit(bytes);
    if (row.resum && bytes.size() >= sizeof(kq::PackedHeader))
      Set(bytes, 16, kq::PackedChecksum(reinterpret_cast<const unsigned char*>(bytes.data()) + 32, bytes.size() - 32));
    WriteFile(copy.packed, bytes);
    EXPECT_FALSE(copy.opens()) << row.what;
  }
  WriteFile(copy.packed, good);
  EXPECT_TRUE(copy.opens());
}

char* Grow(void* context, size_t size) {
  auto* out = static_cast<std::string*>(context);
  out->resize(size);
  return out->data();
}

// GBtoBIG5 as OpenCC's own s2tw gives it, segment by segment between NULs.
std::string ReferenceBig5(const std::string& gb) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t nul = gb.find('\0', from);
    const std::string segment = gb.substr(from, nul == std::string::npos ? std::string::npos : nul - from);
    out += kq::Utf8ToBytes(CP_BIG5, Reference(kq::BytesToUtf8(CP_GBK, segment)));
    if (nul == std::string::npos) return out;
    out.push_back('\0');
    from = nul + 1;
  }
}

// Kqlanguage.so copied into a folder with a packed file as given: its
// results stay OpenCC's whatever the file is.
TEST(PackedS2tw, TheLibraryConvertsAlikeWithAnyPackedFile) {
  std::vector<std::string> texts;
  for (const std::string& utf8 : RandomTexts(99, 300, 8)) texts.push_back(kq::Utf8ToBytes(CP_GBK, utf8));
  texts.push_back(kq::Utf8ToBytes(CP_GBK, "头发") + std::string("\0\0", 2) + kq::Utf8ToBytes(CP_GBK, "后台"));
  texts.push_back(std::string("\0", 1));
  texts.push_back("");
  std::vector<std::string> expected;
  for (const std::string& gb : texts) expected.push_back(ReferenceBig5(gb));

  PackedCopy stale;  // stamps of another copy of the sources
  const std::string current = ReadFile(kPacked);
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> place;
    bool used;
  } rows[] = {
      {"current", [&](const fs::path& p) { WriteFile(p, current); }, true},
      {"missing", [](const fs::path&) {}, false},
      {"truncated", [&](const fs::path& p) { WriteFile(p, current.substr(0, current.size() - 100)); }, false},
      {"damaged", [&](const fs::path& p) { WriteFile(p, current.substr(0, 4000) + 'x' + current.substr(4001)); },
       false},
      {"stale", [&](const fs::path& p) { WriteFile(p, ReadFile(stale.packed)); }, false},
  };
  for (const Row& row : rows) {
    kq::test::PlatformFixture platform;
    const fs::path folder = platform.root() / "deliver";
    fs::create_directories(folder);
    fs::copy_file(std::string(KQ_OUTSIDE_DIR) + "/Kqlanguage.so", folder / "Kqlanguage.so");
    const fs::path packed = folder / kq::kS2twPackedName;
    row.place(packed);
    EXPECT_EQ(kq::PackedDictionaries::Open(packed, kOpenccDir, kq::S2twSources()) != nullptr, row.used) << row.what;

    void* library = ::dlopen((folder / "Kqlanguage.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto convert = reinterpret_cast<KqlConvertFn>(::dlsym(library, "GBtoBIG5"));
    ASSERT_NE(convert, nullptr);
    size_t differ = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string out = "untouched";
      const bool same = convert(texts[i].data(), texts[i].size(), Grow, &out) == 1 && out == expected[i];
      if (!same && ++differ <= 3) ADD_FAILURE() << row.what << ": text " << i;
    }
    ::dlclose(library);
  }
}

} // namespace
