/*
 * Packs several OpenCC dictionaries into one sorted binary file and later maps that file
 * read-only, so that a converter can start without building the lexicons. The file holds a header,
 * the stamps of the sources, the table records, each table's entries and values, and last the text
 * they refer to by offsets from the file's start. PackDictionaries writes it;
 * PackedDictionaries::Open maps it and lets Validate check it before a table is used; OpenPacked
 * joins the tables into OpenCC's segmentation and conversion chain. Structures are stored as raw
 * memory, so writer and reader must change together.
 */
#include "platform/outside/PackedDictionary.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace kq {

// Finds damage, not tampering: four word-wise multiply-xor lanes (four, so
// the multiplications overlap), each step a bijection, so any one changed
// word changes its lane and with it the sum.
uint64_t PackedChecksum(const unsigned char* p, size_t n) {
  constexpr uint64_t kPrime = 0x100000001B3ull;
  // The memcpy allows a word at any alignment. The multiplier must stay odd: only then can the
  // multiplication be undone modulo 2^64, which the bijection rests on.
  const auto step = [](uint64_t h, const unsigned char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return std::rotl((h ^ w) * kPrime, 29);
  };
  // The length is mixed into the first lane, so inputs of different lengths start from different
  // states.
  uint64_t a = 0x9E3779B97F4A7C15ull ^ n, b = 0xC2B2AE3D27D4EB4Full, c = 0x165667B19E3779F9ull,
           d = 0x27D4EB2F165667C5ull;
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    a = step(a, p + i);
    b = step(b, p + i + 8);
    c = step(c, p + i + 16);
    d = step(d, p + i + 24);
  }
  uint64_t h = a ^ std::rotl(b, 16) ^ std::rotl(c, 32) ^ std::rotl(d, 48);
  // The remaining 0 to 31 bytes go in one at a time: 70 bytes make two rounds of 32 and leave 6
  // for this loop.
  for (; i < n; ++i) h = (h ^ p[i]) * kPrime;
  return h;
}

// A view of one dictionary inside the mapping, usable only while the file stays mapped. Key and
// Values check no bounds; they rely on Validate having tested each entry and value beforehand.
struct PackedDictionaries::Table {
  const unsigned char* base;
  const PackedEntry* entries;
  const PackedValue* values;
  uint32_t entryCount;
  uint32_t keyMaxLength;

  std::string_view Key(uint32_t i) const {
    return {reinterpret_cast<const char*>(base) + entries[i].keyOffset, entries[i].keyLength};
  }
  std::vector<std::string> Values(uint32_t i) const {
    std::vector<std::string> out;
    out.reserve(entries[i].valueCount);
    for (uint32_t v = 0; v < entries[i].valueCount; ++v) {
      // firstValue counts within this table's own values, while value.offset counts bytes from the
      // start of the file.
      const PackedValue& value = values[entries[i].firstValue + v];
      out.emplace_back(reinterpret_cast<const char*>(base) + value.offset, value.length);
    }
    return out;
  }
};

namespace {

// Fills in size and modification time but not the name, which PackDictionaries copies itself. A
// path that is not a regular file after links are followed is refused.
bool StampOf(const std::string& path, PackedSource& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtimeSec = st.st_mtim.tv_sec;
  stamp.mtimeNsec = st.st_mtim.tv_nsec;
  return true;
}

// Dict, like OpenCC's own dictionaries, has no virtual destructor; a
// PackedDict is only ever owned by the shared_ptr made for its own type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class PackedDict final : public opencc::Dict {
public:
  // The shared file keeps both the mapping and the table alive; the table reference stays valid
  // because tables_ holds each Table through its own pointer.
  PackedDict(std::shared_ptr<const PackedDictionaries> file, const PackedDictionaries::Table& table)
      : file_(std::move(file)), table_(table) {}

  using opencc::Dict::Match;
  using opencc::Dict::MatchAllPrefixes;
  using opencc::Dict::MatchPrefix;

  size_t KeyMaxLength() const override { return table_.keyMaxLength; }

  opencc::Optional<const opencc::DictEntry*> Match(const char* word, size_t len) const override {
    if (len == 0 || len > table_.keyMaxLength) return opencc::Optional<const opencc::DictEntry*>::Null();
    const std::string_view wanted(word, len);
    // Finds the first key not below the wanted one; this needs the byte order that Load sorts by.
    // With keys a, ab, b and the word ab, mid 1 lowers hi to 1, mid 0 raises lo to 1, and key 1 is
    // equal.
    uint32_t lo = 0, hi = table_.entryCount;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (table_.Key(mid) < wanted)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < table_.entryCount && table_.Key(lo) == wanted) return Entry(lo);
    return opencc::Optional<const opencc::DictEntry*>::Null();
  }

  opencc::Optional<const opencc::DictEntry*> MatchPrefix(const char* word, size_t len) const override {
    const opencc::DictEntry* longest = nullptr;
    // Walk reports shorter keys first, so the last assignment leaves the longest match.
    Walk(word, len, [&](uint32_t i) { longest = Entry(i); });
    if (longest) return longest;
    return opencc::Optional<const opencc::DictEntry*>::Null();
  }

  std::vector<const opencc::DictEntry*> MatchAllPrefixes(const char* word, size_t len) const override {
    std::vector<const opencc::DictEntry*> all;
    Walk(word, len, [&](uint32_t i) { all.push_back(Entry(i)); });
    // Hits arrive shortest first; the caller gets them longest first.
    std::reverse(all.begin(), all.end());
    return all;
  }

  // Makes new entries owned by the lexicon and leaves made_ alone, so the lexicon does not depend
  // on this dictionary's lifetime.
  opencc::LexiconPtr GetLexicon() const override {
    auto lexicon = std::make_shared<opencc::Lexicon>();
    for (uint32_t i = 0; i < table_.entryCount; ++i)
      lexicon->Add(opencc::DictEntryFactory::New(std::string(table_.Key(i)), table_.Values(i)));
    return lexicon;
  }

private:
  // Calls hit(i) for every key that is a prefix of word, shortest first.
  // Reads word byte by byte and stops at a NUL, as callers may pass the
  // longest key's length past a NUL-terminated text's end.
  template <class Hit>
  void Walk(const char* word, size_t len, Hit hit) const {
    const size_t n = std::min(len, static_cast<size_t>(table_.keyMaxLength));
    // The range shrinks by one text byte per round. With keys a, ab, b and the text abc, byte a
    // narrows [0, 3) to [0, 2) and hits key 0; the next round steps past that key, byte b leaves
    // [1, 2) and hits key 1. The longest key has 2 bytes, so c is not read.
    uint32_t lo = 0, hi = table_.entryCount;
    for (size_t at = 0; at < n && lo < hi; ++at) {
      const unsigned char c = static_cast<unsigned char>(word[at]);
      if (c == 0) break;
      // [lo, hi) holds the keys starting with word[0, at); the one of
      // exactly that length sorts first.
      if (table_.entries[lo].keyLength == at) ++lo;
      if (lo == hi) break;
      // The order of the keys is the packer's; only the checksum vouches
      // for it, so a key shorter than assumed is read as sorting first.
      const auto byteAt = [&](uint32_t i) {
        const std::string_view key = table_.Key(i);
        // Bytes compare as unsigned values, matching the order of std::string; -1 lies below all
        // of them.
        return key.size() > at ? static_cast<int>(static_cast<unsigned char>(key[at])) : -1;
      };
      // First search: the first key in the range whose byte at this position is not below c.
      uint32_t first = lo, count = hi - lo;
      while (count > 0) {
        const uint32_t half = count / 2;
        if (byteAt(first + half) < int{c}) {
          first += half + 1;
          count -= half + 1;
        } else {
          count = half;
        }
      }
      // Second search, starting from that result: the first key whose byte is above c. If no key
      // has c here, both bounds meet and the outer loop ends.
      uint32_t last = first;
      count = hi - first;
      while (count > 0) {
        const uint32_t half = count / 2;
        if (byteAt(last + half) <= int{c}) {
          last += half + 1;
          count -= half + 1;
        } else {
          count = half;
        }
      }
      lo = first;
      hi = last;
      // Only a key that is the text's prefix is a hit, whatever the order.
      if (lo < hi && table_.Key(lo) == std::string_view(word, at + 1)) hit(lo);
    }
  }

  // OpenCC hands out entry pointers that live as long as the dictionary;
  // only the entries a text reaches are made.
  const opencc::DictEntry* Entry(uint32_t i) const {
    std::lock_guard lock(mutex_);
    // The map holds pointers, so an entry keeps its address when the map grows. Nothing is erased,
    // which keeps pointers already handed out valid until the dictionary goes.
    std::unique_ptr<opencc::DictEntry>& entry = made_[i];
    if (!entry) entry.reset(opencc::DictEntryFactory::New(std::string(table_.Key(i)), table_.Values(i)));
    return entry.get();
  }

  const std::shared_ptr<const PackedDictionaries> file_;
  const PackedDictionaries::Table& table_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<uint32_t, std::unique_ptr<opencc::DictEntry>> made_;
};
#pragma GCC diagnostic pop

template <class T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Overwrites bytes reserved earlier and does not grow the string: at plus the size of the value
// must lie within it.
template <class T>
void Put(std::string& out, size_t at, const T& value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

// Offsets and counts are stored in 32 bits; a larger number stops the packing instead of being
// cut.
uint32_t Narrow(size_t n) {
  if (n > UINT32_MAX) throw std::runtime_error("the packed dictionaries are too large");
  return static_cast<uint32_t>(n);
}

struct Unpacked {
  std::vector<std::pair<std::string, std::vector<std::string>>> entries;
  size_t keyMaxLength = 0;
};

// Reads one OpenCC dictionary and puts its keys in the byte order that the binary searches of
// PackedDict depend on.
Unpacked Load(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!fp) throw std::runtime_error("cannot open " + path);
  const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(fp.get());
  Unpacked out;
  out.keyMaxLength = dict->KeyMaxLength();
  const opencc::LexiconPtr lexicon = dict->GetLexicon();
  for (const auto& entry : *lexicon) out.entries.emplace_back(entry->Key(), entry->Values());
  std::sort(out.entries.begin(), out.entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Sorting has made equal keys neighbours, so one comparison finds duplicates. Empty or overlong
  // keys are refused here because Validate would reject the finished file for them.
  for (size_t i = 0; i < out.entries.size(); ++i) {
    const std::string& key = out.entries[i].first;
    if (key.empty() || key.size() > out.keyMaxLength || (i > 0 && key == out.entries[i - 1].first))
      throw std::runtime_error("unexpected key in " + path);
  }
  return out;
}

} // namespace

// The first source is the configuration file, which is only stamped; each later one is stamped and
// packed as a table, hence the minimum of two. Failures are thrown as exceptions.
void PackDictionaries(const std::string& out, const std::string& dir, const std::vector<std::string>& sources) {
  if (sources.size() < 2) throw std::runtime_error("nothing to pack");
  std::vector<PackedSource> stamps(sources.size());
  std::vector<Unpacked> dicts;
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string path = dir + "/" + sources[i];
    // The name must leave at least one zero byte in its field. The stamp is taken before Load, so
    // a dictionary replaced in between no longer matches its stamp and the reader turns the packed
    // file down.
    if (sources[i].size() >= sizeof stamps[i].name || !StampOf(path, stamps[i]))
      throw std::runtime_error("cannot use " + path);
    std::memcpy(stamps[i].name, sources[i].data(), sources[i].size());
    if (i > 0) dicts.push_back(Load(path));
  }

  // Header and table records are reserved as zeros and filled in later, since they hold offsets, a
  // size and a checksum not yet known.
  std::string file(sizeof(PackedHeader), '\0');
  for (const PackedSource& s : stamps) Append(file, s);
  const size_t tablesAt = file.size();
  file.append(dicts.size() * sizeof(PackedTable), '\0');

  // Entries and values first, the text after them: offsets into the text
  // are known once every table is laid out.
  std::vector<PackedTable> tables(dicts.size());
  for (size_t d = 0; d < dicts.size(); ++d) {
    size_t valueCount = 0;
    for (const auto& entry : dicts[d].entries) valueCount += entry.second.size();
    tables[d].entryCount = Narrow(dicts[d].entries.size());
    tables[d].valueCount = Narrow(valueCount);
    tables[d].keyMaxLength = Narrow(dicts[d].keyMaxLength);
    // The arrays follow one another without padding, so the structure sizes must themselves keep
    // every offset aligned; Validate refuses a misaligned table.
    tables[d].entriesOffset = file.size();
    file.append(dicts[d].entries.size() * sizeof(PackedEntry), '\0');
    tables[d].valuesOffset = file.size();
    file.append(valueCount * sizeof(PackedValue), '\0');
  }
  std::string text;
  // Returns the position within text; callers add textAt to get the file offset. With textAt 1000,
  // a key placed at 5 is stored as 1005.
  const auto place = [&](const std::string& s) {
    const size_t at = text.size();
    text += s;
    return at;
  };
  const size_t textAt = file.size();
  for (size_t d = 0; d < dicts.size(); ++d) {
    size_t entryAt = tables[d].entriesOffset, valueAt = tables[d].valuesOffset;
    // Value indices restart at 0 for each table. An entry with two values followed by one with a
    // single value get firstValue 0 and 2.
    uint32_t nextValue = 0;
    for (const auto& [key, values] : dicts[d].entries) {
      const PackedEntry entry{Narrow(textAt + place(key)), Narrow(key.size()), nextValue,
                              Narrow(values.size())};
      Put(file, entryAt, entry);
      entryAt += sizeof entry;
      for (const std::string& v : values) {
        Put(file, valueAt, PackedValue{Narrow(textAt + place(v)), Narrow(v.size())});
        valueAt += sizeof(PackedValue);
        ++nextValue;
      }
    }
    Put(file, tablesAt + d * sizeof(PackedTable), tables[d]);
  }
  file += text;
  // Called only for its check: it throws when the whole file, text included, passes the 32-bit
  // range of the offsets.
  Narrow(file.size());

  PackedHeader header{};
  std::memcpy(header.magic, kPackedMagic, sizeof kPackedMagic);
  header.fileSize = file.size();
  header.sourceCount = Narrow(sources.size());
  header.tableCount = Narrow(dicts.size());
  // Covers everything behind the header, so it must be computed after the last table record and
  // the text are in place.
  header.checksum = PackedChecksum(reinterpret_cast<const unsigned char*>(file.data()) + sizeof header,
                             file.size() - sizeof header);
  Put(file, 0, header);

  // A reader never sees a half-written file: it is renamed into place.
  const std::string partial = out + ".partial";
  {
    // The inner block closes the stream before the rename, and the flush brings a write error to
    // light while the old file is still untouched.
    std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
    stream.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!stream.flush()) throw std::runtime_error("cannot write " + partial);
  }
  // The rename replaces the directory entry only; a process that has the previous file mapped
  // keeps reading the old contents.
  if (std::rename(partial.c_str(), out.c_str()) != 0) throw std::runtime_error("cannot write " + out);
}

// Answers null for a file that is absent, damaged or out of date, and also when an exception such
// as lack of memory occurs, so the caller can fall back to OpenCC's own files.
std::shared_ptr<const PackedDictionaries> PackedDictionaries::Open(const std::string& path, const std::string& dir,
                                                                   const std::vector<std::string>& sources) {
  try {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* mapped = MAP_FAILED;
    // Validate copies a whole header without asking, so a shorter file must be turned away here.
    // The mapping remains after the descriptor is closed.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) >= sizeof(PackedHeader))
      mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return nullptr;
    // From here the object owns the mapping, and a failed Validate releases it through the
    // destructor.
    std::shared_ptr<PackedDictionaries> file(
        new PackedDictionaries(static_cast<const unsigned char*>(mapped), static_cast<size_t>(st.st_size)));
    if (!file->Validate(dir, sources)) return nullptr;
    return file;
  } catch (const std::exception&) {
    return nullptr;
  }
}

PackedDictionaries::PackedDictionaries(const unsigned char* base, size_t size) : base_(base), size_(size) {}

// Runs once the last PackedDict has gone, because each holds a share of this object.
PackedDictionaries::~PackedDictionaries() { ::munmap(const_cast<unsigned char*>(base_), size_); }

// Checks run from the outside in: header, room for the table records, checksum, stamps, then each
// table. Later steps read memory whose bounds the earlier ones established.
bool PackedDictionaries::Validate(const std::string& dir, const std::vector<std::string>& sources) {
  PackedHeader header;
  std::memcpy(&header, base_, sizeof header);
  // The test for empty sources must come before the subtraction, which would wrap around at 0. For
  // "s2tw" there are 4 sources, the configuration and three dictionaries, and so 3 tables.
  if (std::memcmp(header.magic, kPackedMagic, sizeof kPackedMagic) != 0 || header.fileSize != size_ ||
      header.sourceCount != sources.size() || sources.empty() || header.tableCount != sources.size() - 1)
    return false;
  const size_t tablesAt = sizeof header + sources.size() * sizeof(PackedSource);
  if (tablesAt + header.tableCount * sizeof(PackedTable) > size_) return false;
  if (PackedChecksum(base_ + sizeof header, size_ - sizeof header) != header.checksum) return false;

  const auto* stamps = reinterpret_cast<const PackedSource*>(base_ + sizeof header);
  for (size_t i = 0; i < sources.size(); ++i) {
    const PackedSource& packed = stamps[i];
    PackedSource now{};
    // The order of the sources counts as well as their names, because tables are later chosen by
    // position. Any difference in size or time, to the nanosecond, makes the file stale.
    if (std::string_view(packed.name, strnlen(packed.name, sizeof packed.name)) != sources[i] ||
        !StampOf(dir + "/" + sources[i], now) || now.size != packed.size || now.mtimeSec != packed.mtimeSec ||
        now.mtimeNsec != packed.mtimeNsec)
      return false;
  }

  const auto fits = [this](uint64_t at, uint64_t count, size_t size) {
    // Divides instead of multiplying so that a huge count cannot overflow. With 100 bytes, offset
    // 90 and items of 4 bytes, 10 / 4 allows 2 items.
    return at <= size_ && count <= (size_ - at) / size;
  };
  const auto* tables = reinterpret_cast<const PackedTable*>(base_ + tablesAt);
  for (uint32_t d = 0; d < header.tableCount; ++d) {
    const PackedTable& t = tables[d];
    // Alignment matters because the arrays are read in place through typed pointers, not copied
    // out.
    if (t.keyMaxLength == 0 || t.entriesOffset % alignof(PackedEntry) != 0 ||
        t.valuesOffset % alignof(PackedValue) != 0 || !fits(t.entriesOffset, t.entryCount, sizeof(PackedEntry)) ||
        !fits(t.valuesOffset, t.valueCount, sizeof(PackedValue)))
      return false;
    auto table = std::make_unique<Table>(Table{base_, reinterpret_cast<const PackedEntry*>(base_ + t.entriesOffset),
                                               reinterpret_cast<const PackedValue*>(base_ + t.valuesOffset),
                                               t.entryCount, t.keyMaxLength});
    for (uint32_t v = 0; v < t.valueCount; ++v)
      if (!fits(table->values[v].offset, table->values[v].length, 1)) return false;
    for (uint32_t i = 0; i < t.entryCount; ++i) {
      const PackedEntry& e = table->entries[i];
      // firstValue is compared before it is subtracted, so the unsigned difference cannot wrap.
      // Key order is not checked; PackedDict compares the full key before it reports a match.
      if (e.keyLength == 0 || e.keyLength > t.keyMaxLength || !fits(e.keyOffset, e.keyLength, 1) ||
          e.firstValue > t.valueCount || e.valueCount > t.valueCount - e.firstValue)
        return false;
    }
    tables_.push_back(std::move(table));
  }
  return true;
}

// Each call makes a new object with its own store of made entries. An index out of range throws.
opencc::DictPtr PackedDictionaries::Dict(size_t i) const {
  return std::make_shared<PackedDict>(shared_from_this(), *tables_.at(i));
}

// The configuration file comes first, so dictionary i is source i + 1; packing and validation both
// rely on this order.
std::vector<std::string> PackedConfiguration::Sources() const {
  std::vector<std::string> sources{ConfigFile()};
  sources.insert(sources.end(), dictionaries.begin(), dictionaries.end());
  return sources;
}

const PackedConfiguration& S2twConfiguration() {
  // The numbers index the dictionary list, not Sources(): segmentation uses dictionary 0, then the
  // chain applies 0 and 1 together and 2 on their result. The configuration file is stamped but
  // not parsed, so a changed chain there must be carried over by hand.
  static const PackedConfiguration configuration{
      "s2tw", {"STPhrases.ocd2", "STCharacters.ocd2", "TWVariants.ocd2"}, 0, {{0, 1}, {2}}};
  return configuration;
}

const PackedConfiguration& Tw2sConfiguration() {
  // The two variant dictionaries, 1 and 2, form the first step; phrases and characters, 0 and 3,
  // work on its result. Segmentation uses the phrases.
  static const PackedConfiguration configuration{
      "tw2s",
      {"TSPhrases.ocd2", "TWVariantsRevPhrases.ocd2", "TWVariantsRev.ocd2", "TSCharacters.ocd2"},
      0,
      {{1, 2}, {0, 3}}};
  return configuration;
}

void PackConfiguration(const PackedConfiguration& configuration, const std::string& out, const std::string& dir) {
  PackDictionaries(out, dir, configuration.Sources());
}

// The local share of the file ends on return; the dictionaries inside the converter keep the
// mapping alive.
std::unique_ptr<opencc::Converter> OpenPacked(const PackedConfiguration& configuration, const std::string& path,
                                              const std::string& dir) {
  const auto file = PackedDictionaries::Open(path, dir, configuration.Sources());
  if (!file) return nullptr;
  try {
    // One object per dictionary: the segmentation and the chain share it,
    // and with it the entries already made.
    std::vector<opencc::DictPtr> dicts;
    for (size_t i = 0; i < file->Count(); ++i) dicts.push_back(file->Dict(i));
    std::list<opencc::ConversionPtr> chain;
    for (const std::vector<size_t>& step : configuration.chain) {
      std::list<opencc::DictPtr> group;
      for (size_t i : step) group.push_back(dicts.at(i));
      // A step with one dictionary uses it directly; only several need a group. For "s2tw" the
      // step {0, 1} becomes a group and {2} does not.
      const opencc::DictPtr dict =
          group.size() == 1 ? group.front() : std::make_shared<opencc::DictGroup>(group);
      chain.push_back(std::make_shared<opencc::Conversion>(dict));
    }
    return std::make_unique<opencc::Converter>(
        configuration.name,
        std::make_shared<opencc::MaxMatchSegmentation>(dicts.at(configuration.segmentation)),
        std::make_shared<opencc::ConversionChain>(chain));
  } catch (const std::exception&) {
    return nullptr;
  }
}

} // namespace kq
