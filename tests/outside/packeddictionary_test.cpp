// The packed dictionaries must convert exactly as OpenCC's own "s2tw" and
// "tw2s" do, and a packed file that is missing, stale or damaged must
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
#include <map>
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

using Configuration = kq::PackedConfiguration;
// These are the configuration objects themselves, not copies, because the code page helpers tell
// them apart by address.
const Configuration* const kConfigurations[] = {&kq::S2twConfiguration(), &kq::Tw2sConfiguration()};

std::string PackedPath(const Configuration& c, const std::string& dir = KQ_OUTSIDE_DIR) {
  return dir + "/" + c.PackedFile();
}

// The configuration's source code page: the text it is made for.
unsigned SourceCodePage(const Configuration& c) { return &c == &kq::S2twConfiguration() ? CP_GBK : CP_BIG5; }
// Compares addresses, so c must be the very object S2twConfiguration returns; a copy of it would
// be taken for the opposite direction.
unsigned TargetCodePage(const Configuration& c) { return &c == &kq::S2twConfiguration() ? CP_BIG5 : CP_GBK; }

// Converts with OpenCC's own configuration file and serves as the measure for the packed
// converter. Each configuration is opened once and kept in a static map until the program ends,
// since opening it for thousands of texts would be slow.
std::string Reference(const Configuration& c, const std::string& utf8) {
  struct Handle {
    explicit Handle(const std::string& path) : h(opencc_open(path.c_str())) {}
    ~Handle() {
      // OpenCC reports a failed open with -1 cast to its handle type, not with null, so that value
      // must not be closed.
      if (h != reinterpret_cast<opencc_t>(-1)) opencc_close(h);
    }
    opencc_t h;
  };
  static std::map<std::string, std::unique_ptr<Handle>> handles;
  std::unique_ptr<Handle>& opened = handles[c.name];
  if (!opened) opened = std::make_unique<Handle>(kOpenccDir + "/" + c.ConfigFile());
  const opencc_t handle = opened->h;
  EXPECT_NE(handle, reinterpret_cast<opencc_t>(-1));
  char* converted = opencc_convert_utf8(handle, utf8.data(), utf8.size());
  EXPECT_NE(converted, nullptr);
  if (!converted) return {};
  // Copies up to the first NUL, so a text holding NULs must be split beforehand, as ReferenceBytes
  // does.
  std::string out = converted;
  opencc_convert_utf8_free(converted);
  return out;
}

// Opens the built file once per configuration and hands out a reference that stays good until the
// program ends. It throws when the file does not open, since there is no converter to refer to;
// the empty slot stays in the map and the next call tries again.
const opencc::Converter& Packed(const Configuration& c) {
  static std::map<std::string, std::unique_ptr<opencc::Converter>> converters;
  auto& converter = converters[c.name];
  if (!converter) converter = kq::OpenPacked(c, PackedPath(c), kOpenccDir);
  if (!converter) throw std::runtime_error("the build's packed " + c.name + " does not open");
  return *converter;
}

opencc::MarisaDictPtr Marisa(const std::string& name) {
  // fclose is the deleter and runs on each way out, including an exception from NewFromFile;
  // unique_ptr does not call it for a null pointer.
  std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen((kOpenccDir + "/" + name).c_str(), "rb"), std::fclose);
  if (!fp) throw std::runtime_error("cannot open " + name);
  return opencc::MarisaDict::NewFromFile(fp.get());
}

// Every key of the dictionaries the configuration reads.
const std::vector<std::string>& Keys(const Configuration& c) {
  static std::map<std::string, std::vector<std::string>> keys;
  // References into a std::map stay valid when other keys are added, so the keys returned for one
  // configuration survive a call for the other.
  std::vector<std::string>& all = keys[c.name];
  if (all.empty()) {
    for (const std::string& name : c.dictionaries) {
      // Held in a variable because the entries walked below belong to the lexicon; the keys are
      // copied out before it goes.
      const opencc::LexiconPtr lexicon = Marisa(name)->GetLexicon();
      for (const auto& entry : *lexicon) all.push_back(entry->Key());
    }
  }
  return all;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The flush brings out write errors, such as a full disk, before the file is used; without it
  // they would pass unseen when the stream closes.
  ASSERT_TRUE(out.flush()) << p;
}

// Texts made of whole keys, halves of keys, random double-byte characters
// of the configuration's code page, characters outside it and ASCII, in a
// seeded order.
std::vector<std::string> RandomTexts(const Configuration& c, unsigned seed, size_t count, size_t maxPieces) {
  std::mt19937 random(seed);
  // Gives a number from 0 to n - 1, so n must be at least 1: for 0 the upper bound would wrap
  // round to the largest size_t.
  const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::vector<std::string>& keys = Keys(c);
  const char* extras[] = {"𠀀", "😀", "ａ", "·", "—", "々", "〇"};
  std::vector<std::string> texts;
  for (size_t t = 0; t < count; ++t) {
    std::string text;
    const size_t pieces = 1 + below(maxPieces);
    for (size_t p = 0; p < pieces; ++p) {
      // Six equal chances: two for a whole key and one for each other kind, so dictionary matches
      // stay frequent among the disturbances.
      switch (below(6)) {
      case 0:
      case 1: text += keys[below(keys.size())]; break;
      case 2: {
        // the first half of a key's characters
        const std::string& key = keys[below(keys.size())];
        // Halving may fall inside a UTF-8 character, so the loop below steps back over
        // continuation bytes. Three characters of 3 bytes give 9 / 2 = 4, moved back to 3: one
        // whole character. A single such character gives 1, moved back to 0, and adds nothing.
        size_t cut = key.size() / 2;
        while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
        text += key.substr(0, cut);
        break;
      }
      case 3: {
        // The lead byte runs from 0x81 to 0xFE and the trail byte from 0x40 to 0xFE. The trail
        // 0x7F is skipped below, as neither code page uses it.
        const char pair[2] = {static_cast<char>(0x81 + below(0x7E)), static_cast<char>(0x40 + below(0xBF))};
        if (pair[1] != 0x7F) text += kq::BytesToUtf8(SourceCodePage(c), std::string_view(pair, 2));
        break;
      }
      // One to three copies of one ASCII character between '0' and 'z', since 48 + 74 is 122.
      case 4: text += std::string(1 + below(3), static_cast<char>('0' + below(75))); break;
      default: text += extras[below(std::size(extras))]; break;
      }
    }
    texts.push_back(text);
  }
  return texts;
}

// The texts where the packed converter and OpenCC's differ, at most a few.
std::vector<std::string> Differences(const Configuration& c, const std::vector<std::string>& texts) {
  std::vector<std::string> differ;
  for (const std::string& text : texts) {
    const std::string packed = Packed(c).Convert(text);
    const std::string reference = Reference(c, text);
    // Keeps the first five differences so that a broken dictionary does not flood the report; an
    // empty result still means that no text differed.
    if (packed != reference && differ.size() < 5)
      differ.push_back(c.name + ": " + text + " -> " + packed + " not " + reference);
  }
  return differ;
}

TEST(PackedDictionaries, EachBuiltCopyIsCurrentAndOpens) {
  for (const Configuration* c : kConfigurations)
    for (const char* dir : {KQ_OUTSIDE_DIR, KQ_OUTSIDE_OLDER_DIR})
      EXPECT_NE(kq::OpenPacked(*c, PackedPath(*c, dir), kOpenccDir), nullptr) << c->name << " in " << dir;
}

TEST(PackedDictionaries, EveryKeyAloneConvertsAsOpenCC) {
  // A key alone is the plainest lookup, so a failure here points to the dictionary data and not to
  // how texts are cut into matches.
  for (const Configuration* c : kConfigurations) EXPECT_EQ(Differences(*c, Keys(*c)), std::vector<std::string>{});
}

TEST(PackedDictionaries, MixedTextsConvertAsOpenCC) {
  for (const Configuration* c : kConfigurations) {
    EXPECT_EQ(Differences(*c, RandomTexts(*c, 20261219, 4000, 12)), std::vector<std::string>{});
    // Besides the empty text, these try one character that also begins a phrase, the same phrase
    // twice in a row, and a long run that no dictionary entry should change.
    EXPECT_EQ(Differences(*c, {"", "A", "头", "頭", "头发头发", "頭髮頭髮", std::string(100, ' ')}),
              std::vector<std::string>{});
  }
}

TEST(PackedDictionaries, LongTextsConvertAsOpenCC) {
  for (const Configuration* c : kConfigurations) {
    std::string joined;
    // Joining the texts lets matches run across their borders and gives one input far longer than
    // those of the mixed test.
    for (const std::string& text : RandomTexts(*c, 7, 3000, 20)) joined += text;
    EXPECT_EQ(Differences(*c, {joined}), std::vector<std::string>{});
  }
}

// The queries a conversion makes, against OpenCC's own dictionaries.
TEST(PackedDictionaries, DictionaryQueriesAnswerAsOpenCCs) {
  // The two sides hold entries of their own, so the answers are compared by key and not by
  // pointer. Order counts as well: lists of prefixes must agree place by place.
  const auto keysOf = [](const std::vector<const opencc::DictEntry*>& entries) {
    std::vector<std::string> keys;
    for (const auto* e : entries) keys.push_back(e->Key());
    return keys;
  };
  const auto keyOf = [](const opencc::Optional<const opencc::DictEntry*>& e) {
    return e.IsNull() ? std::string("(none)") : e.Get()->Key();
  };
  for (const Configuration* c : kConfigurations) {
    const auto file = kq::PackedDictionaries::Open(PackedPath(*c), kOpenccDir, c->Sources());
    ASSERT_NE(file, nullptr) << c->name;
    // Fatal, because the loop uses the same index for the file's dictionaries and for the
    // configuration's names.
    ASSERT_EQ(file->Count(), c->dictionaries.size());
    for (size_t d = 0; d < file->Count(); ++d) {
      const std::string& name = c->dictionaries[d];
      const opencc::DictPtr packed = file->Dict(d);
      const opencc::DictPtr marisa = Marisa(name);
      EXPECT_EQ(packed->KeyMaxLength(), marisa->KeyMaxLength()) << name;
      size_t differ = 0;
      const opencc::LexiconPtr lexicon = marisa->GetLexicon();
      for (const auto& entry : *lexicon) {
        const std::string& key = entry->Key();
        // A text that goes on after the key. Match must find nothing for it as a whole, while the
        // prefix queries must still find the key or whatever OpenCC's dictionary finds.
        const std::string longer = key + "头發x";
        const auto exact = packed->Match(key);
        // The query of size() - 1 bytes ends inside the key's last character when that takes
        // several bytes, so the packed lookup must respect the length given and not read on to the
        // NUL.
        bool same = !exact.IsNull() && exact.Get()->Values() == entry->Values() &&
                    exact.Get()->GetDefault() == entry->GetDefault() && packed->Match(longer).IsNull() &&
                    keyOf(packed->MatchPrefix(longer)) == keyOf(marisa->MatchPrefix(longer)) &&
                    keyOf(packed->MatchPrefix(key.c_str(), key.size() - 1)) ==
                        keyOf(marisa->MatchPrefix(key.c_str(), key.size() - 1)) &&
                    keysOf(packed->MatchAllPrefixes(longer)) == keysOf(marisa->MatchAllPrefixes(longer));
        if (!same && ++differ <= 5) ADD_FAILURE() << name << ": " << key;
      }
      // The loop above starts from OpenCC's entries and would not notice extra ones in the packed
      // dictionary; equal lengths rule those out.
      EXPECT_EQ(packed->GetLexicon()->Length(), lexicon->Length()) << name;
    }
  }
}

// A private copy of the sources, packed: stamps that match that copy only.
struct PackedCopy {
  // The body runs after all members are set, so dir and packed are ready here although they are
  // declared below. The sources are copied first, because packing records their stamps.
  explicit PackedCopy(const Configuration& c = kq::S2twConfiguration()) : sources(c.Sources()) {
    fs::create_directories(dir);
    for (const std::string& name : sources) fs::copy_file(kOpenccDir + "/" + name, dir / name);
    kq::PackDictionaries(packed.string(), dir.string(), sources);
  }
  bool opens() const { return kq::PackedDictionaries::Open(packed, dir, sources) != nullptr; }

  kq::test::PlatformFixture platform;
  std::vector<std::string> sources;
  // Built from platform, which must therefore stay declared above it; the same holds for packed.
  fs::path dir = platform.root() / "opencc";
  fs::path packed = platform.root() / "copy.kqdict";
};

TEST(PackedDictionaries, ASourceChangedSincePackingIsNotUsed) {
  for (const std::string& name : kq::S2twConfiguration().Sources()) {
    // Each source is changed in two ways, each time in a fresh copy, so one single change must be
    // enough to make the packed file unusable.
    for (bool grow : {false, true}) {
      PackedCopy copy;
      ASSERT_TRUE(copy.opens());
      const fs::path source = copy.dir / name;
      if (grow) {
        std::ofstream(source, std::ios::binary | std::ios::app) << ' ';
      } else {
        struct stat st {};
        ASSERT_EQ(::stat(source.c_str(), &st), 0);
        // Keeps the access time and moves the modification time back by a minute, with size and
        // content unchanged. An older time must count as a change too, so a check for newer files
        // only would not do.
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 60, st.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
      }
      EXPECT_FALSE(copy.opens()) << name << (grow ? " grown" : " touched");
    }
  }
  PackedCopy copy;
  // No file has changed here; asking with another list of sources than the one packed is enough to
  // be refused.
  EXPECT_EQ(kq::PackedDictionaries::Open(copy.packed, copy.dir, {"s2tw.json", "STPhrases.ocd2"}), nullptr);
  fs::remove(copy.dir / "TWVariants.ocd2");
  EXPECT_FALSE(copy.opens());
  // The same missing source that makes opening answer null makes packing throw, as there is
  // nothing to fall back on.
  EXPECT_THROW(kq::PackDictionaries((copy.platform.root() / "again").string(), copy.dir, copy.sources),
               std::runtime_error);
}

template <class T>
T At(const std::string& bytes, size_t at) {
  T value;
  // Copying the bytes avoids reading through a misaligned pointer. T must be trivially copyable,
  // and the caller must make sure that at plus its size lies within bytes.
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <class T>
void Set(std::string& bytes, size_t at, const T& value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A damaged file opens nothing, whether its checksum still holds or not.
TEST(PackedDictionaries, DamagedFilesAreRefused) {
  PackedCopy copy;
  const std::string good = ReadFile(copy.packed);
  const auto header = At<kq::PackedHeader>(good, 0);
  // The file begins with the header, followed by the source records and then the table records.
  // Entries and values are found through offsets in the table records, counted from the start of
  // the file.
  const size_t sourcesAt = sizeof(kq::PackedHeader);
  const size_t tablesAt = sourcesAt + header.sourceCount * sizeof(kq::PackedSource);
  const auto table = [&](size_t d) { return At<kq::PackedTable>(good, tablesAt + d * sizeof(kq::PackedTable)); };
  // Entries and values of the second table, index 1. The entry helpers below work on this table
  // only.
  const size_t entriesAt = table(1).entriesOffset, valuesAt = table(1).valuesOffset;
  const auto entry = [&](size_t i) { return At<kq::PackedEntry>(good, entriesAt + i * sizeof(kq::PackedEntry)); };
  using Edit = std::function<void(std::string&)>;
  // Builds an edit that replaces one field of table d. It captures by copy, because it runs long
  // after this call has returned, and it reads the record from the bytes given to it.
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
  // Without resum the old checksum stays, so size or checksum can give the damage away. With resum
  // the checksum agrees and the field's own check has to refuse it. Several values aim at sums
  // that wrap in 32 bits: a first value of 1 plus a count of 4294967295 gives 0, which would look
  // in range.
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
  };
  const auto write = [&](const Edit& edit, bool resum) {
    // Each edit starts from the undamaged bytes, so damages do not add up.
    std::string bytes = good;
    edit(bytes);
    if (resum && bytes.size() >= sizeof(kq::PackedHeader))
      Set(bytes, 16, kq::PackedChecksum(reinterpret_cast<const unsigned char*>(bytes.data()) + 32, bytes.size() - 32));
    WriteFile(copy.packed, bytes);
  };
  for (const Row& row : rows) {
    write(row.edit, row.resum);
    EXPECT_FALSE(copy.opens()) << row.what;
  }
  WriteFile(copy.packed, good);
  // The good bytes open again, which shows that the refusals came from the edits and not from
  // rewriting the file.
  EXPECT_TRUE(copy.opens());

  // Keys out of the packer's order, the checksum made to match: the results
  // are anybody's, but every text still converts.
  const size_t lastPhrase = table(0).entryCount - 1;
  const size_t phrasesAt = table(0).entriesOffset;
  // Three disorders: the first two entries of table 1 swapped, the first and last entries of table
  // 0 swapped, and entries 100 to 299 of table 0 all replaced by one entry of table 1. Each record
  // stays valid in itself; only the order that a search depends on is broken.
  const Edit reorders[] = {
      [&](std::string& b) {
        // entry() reads from the undamaged bytes, so this write does not spoil the value needed
        // for the next one.
        Set(b, entriesAt, entry(1));
        Set(b, entriesAt + sizeof(kq::PackedEntry), entry(0));
      },
      [&](std::string& b) {
        const auto first = At<kq::PackedEntry>(b, phrasesAt);
        Set(b, phrasesAt, At<kq::PackedEntry>(b, phrasesAt + lastPhrase * sizeof first));
        Set(b, phrasesAt + lastPhrase * sizeof first, first);
      },
      [&](std::string& b) {
        for (size_t i = 0; i < 200; ++i) Set(b, phrasesAt + (100 + i) * sizeof(kq::PackedEntry), entry(3));
      },
  };
  const std::vector<std::string> texts = RandomTexts(kq::S2twConfiguration(), 5, 200, 10);
  for (const Edit& edit : reorders) {
    write(edit, true);
    const auto converter = kq::OpenPacked(kq::S2twConfiguration(), copy.packed, copy.dir);
    // Such a file does open, so lookups must cope with keys out of order by themselves.
    ASSERT_NE(converter, nullptr);
    // The result is dropped on purpose: the test asks only that each conversion comes to an end
    // without a crash or an exception.
    for (const std::string& text : texts) converter->Convert(text);
  }
}

// Buffer callback for the library: context must point to the std::string that takes the result.
char* Grow(void* context, size_t size) {
  auto* out = static_cast<std::string*>(context);
  out->resize(size);
  return out->data();
}

// The library's result as OpenCC's own configuration gives it, segment by
// segment between NULs.
std::string ReferenceBytes(const Configuration& c, const std::string& bytes) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t nul = bytes.find('\0', from);
    // Without a further NUL the segment runs to the end. A text that is a single NUL gives two
    // empty segments with the NUL put back between them, and an empty text gives one.
    const std::string segment = bytes.substr(from, nul == std::string::npos ? std::string::npos : nul - from);
    // From source bytes to UTF-8, through OpenCC, and on to the target code page, so characters
    // the target lacks are treated by the same Utf8ToBytes as elsewhere.
    out += kq::Utf8ToBytes(TargetCodePage(c), Reference(c, kq::BytesToUtf8(SourceCodePage(c), segment)));
    if (nul == std::string::npos) return out;
    out.push_back('\0');
    from = nul + 1;
  }
}

// Kqlanguage.so copied into a folder with packed files as given: its
// results stay OpenCC's whatever the files are.
TEST(PackedDictionaries, TheLibraryConvertsAlikeWithAnyPackedFile) {
  // One direction of conversion with its inputs, the expected bytes, the current packed file and
  // an outdated one. All of it is prepared once and shared by the rows, since only the packed
  // files differ between them.
  struct Direction {
    const Configuration* configuration;
    const char* procedure;
    std::vector<std::string> texts, expected;
    std::string current;
    std::unique_ptr<PackedCopy> stale;  // stamps of another copy of the sources
  } directions[] = {{&kq::S2twConfiguration(), "GBtoBIG5", {}, {}, {}, {}},
                    {&kq::Tw2sConfiguration(), "BIG5toGB", {}, {}, {}, {}}};
  for (Direction& d : directions) {
    const unsigned codePage = SourceCodePage(*d.configuration);
    for (const std::string& utf8 : RandomTexts(*d.configuration, 99, 300, 8))
      d.texts.push_back(kq::Utf8ToBytes(codePage, utf8));
    // Two NULs side by side leave an empty segment in the middle, which must come out as two NULs
    // again.
    d.texts.push_back(kq::Utf8ToBytes(codePage, "头发") + std::string("\0\0", 2) + kq::Utf8ToBytes(codePage, "後臺"));
    d.texts.push_back(std::string("\0", 1));
    d.texts.push_back("");
    for (const std::string& text : d.texts) d.expected.push_back(ReferenceBytes(*d.configuration, text));
    d.current = ReadFile(PackedPath(*d.configuration));
    d.stale = std::make_unique<PackedCopy>(*d.configuration);
  }
  struct Row {
    const char* what;
    std::function<void(const fs::path&, const Direction&)> place;
    // Whether the packed file is expected to open. The converted texts must be the same either
    // way.
    bool used;
  } rows[] = {
      {"current", [](const fs::path& p, const Direction& d) { WriteFile(p, d.current); }, true},
      {"missing", [](const fs::path&, const Direction&) {}, false},
      {"truncated",
       [](const fs::path& p, const Direction& d) { WriteFile(p, d.current.substr(0, d.current.size() - 100)); },
       false},
      {"damaged",
       [](const fs::path& p, const Direction& d) {
         std::string bytes = d.current;
         bytes[bytes.size() / 2] ^= 0x20;
         WriteFile(p, bytes);
       },
       false},
      {"stale", [](const fs::path& p, const Direction& d) { WriteFile(p, ReadFile(d.stale->packed)); }, false},
  };
  for (const Row& row : rows) {
    // A new folder for each row, so no packed file of an earlier row is found by a later one.
    kq::test::PlatformFixture platform;
    const fs::path folder = platform.root() / "deliver";
    fs::create_directories(folder);
    fs::copy_file(std::string(KQ_OUTSIDE_DIR) + "/Kqlanguage.so", folder / "Kqlanguage.so");
    // Both packed files are put in place before the library is loaded, so it cannot meet a
    // half-prepared folder.
    for (const Direction& d : directions) {
      const fs::path packed = PackedPath(*d.configuration, folder.string());
      row.place(packed, d);
      // Confirms that the row really sets up its case: a damaged file that still opened would
      // leave the conversion without it untested.
      EXPECT_EQ(kq::PackedDictionaries::Open(packed, kOpenccDir, d.configuration->Sources()) != nullptr, row.used)
          << row.what << " " << d.configuration->name;
    }
    // Each row's copy has a path of its own, so the loader treats it as a separate library and
    // dictionaries kept in memory by an earlier one are not reused.
    void* library = ::dlopen((folder / "Kqlanguage.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const Direction& d : directions) {
      const auto convert = reinterpret_cast<KqlConvertFn>(::dlsym(library, d.procedure));
      ASSERT_NE(convert, nullptr);
      size_t differ = 0;
      for (size_t i = 0; i < d.texts.size(); ++i) {
        std::string out = "untouched";
        // The result must be 1 and the bytes must match; if the callback was never called, out
        // still says "untouched" and the text counts as different.
        const bool same = convert(d.texts[i].data(), d.texts[i].size(), Grow, &out) == 1 && out == d.expected[i];
        // Reports at most three texts per direction and row, by index, since the bytes are not
        // UTF-8 and would print badly.
        if (!same && ++differ <= 3) ADD_FAILURE() << row.what << " " << d.procedure << ": text " << i;
      }
    }
    ::dlclose(library);
  }
}

} // namespace
