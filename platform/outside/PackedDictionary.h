#pragma once
// OpenCC's dictionaries, packed at build time into one flat file that is
// mapped instead of loaded: building the marisa lexicon of STPhrases is
// most of what opening "s2tw" costs, and a sorted table needs no building.
//
// The file records the size and modification time of every source it was
// packed from; it is used only while the installed sources still match, and
// only after every offset in it was checked (it is read as outside input).
// Any doubt opens nothing, and the caller falls back to OpenCC's own files.
#include <opencc/Common.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace opencc {
class Converter;
}

namespace kq {

// An OpenCC configuration as its JSON file lays it out, for the packed
// file's dictionaries: the configuration file is stamped only (its stamp
// guards the layout written down here), every dictionary is packed.
struct PackedConfiguration {
  std::string name;                         // "s2tw": s2tw.json, s2tw.kqdict
  std::vector<std::string> dictionaries;    // ocd2 files, as the packed file holds them
  size_t segmentation;                      // the max-match segmentation's dictionary
  std::vector<std::vector<size_t>> chain;   // each conversion's dictionaries; two or more are a group
  std::string ConfigFile() const { return name + ".json"; }
  std::string PackedFile() const { return name + ".kqdict"; }
  // What the packed file is stamped with: the configuration first.
  std::vector<std::string> Sources() const;
};
const PackedConfiguration& S2twConfiguration();
const PackedConfiguration& Tw2sConfiguration();

// The layout, in the host's byte order (the file is made where it is used):
// the header, one stamp per source, one table header per dictionary, then
// each dictionary's entries (sorted by key bytes) and values, then the text
// every key and value points into.
inline constexpr char kPackedMagic[8] = {'K', 'Q', 'D', 'I', 'C', 'T', '1', '\n'};

struct PackedHeader {
  char magic[8];
  uint64_t fileSize;
  uint64_t checksum;  // of every byte after the header
  uint32_t sourceCount;
  uint32_t tableCount;
};

struct PackedSource {
  char name[64];  // NUL-terminated
  uint64_t size;
  int64_t mtimeSec;
  int64_t mtimeNsec;
};

struct PackedTable {
  uint64_t entriesOffset;
  uint64_t valuesOffset;
  uint32_t entryCount;
  uint32_t valueCount;
  uint32_t keyMaxLength;
  uint32_t reserved;
};

struct PackedEntry {
  uint32_t keyOffset;
  uint32_t keyLength;
  uint32_t firstValue;
  uint32_t valueCount;
};

struct PackedValue {
  uint32_t offset;
  uint32_t length;
};

static_assert(sizeof(PackedHeader) == 32 && sizeof(PackedSource) == 88 && sizeof(PackedTable) == 32);
static_assert(sizeof(PackedEntry) == 16 && sizeof(PackedValue) == 8);

// The header's checksum of the n bytes at p.
uint64_t PackedChecksum(const unsigned char* p, size_t n);

// Packs `sources` (names in `dir`): the first one is only stamped, every
// further one is an ocd2 dictionary read through OpenCC's loader. Writes
// `out` whole or throws std::runtime_error.
void PackDictionaries(const std::string& out, const std::string& dir, const std::vector<std::string>& sources);
void PackConfiguration(const PackedConfiguration& configuration, const std::string& out, const std::string& dir);

// A mapped packed file. Open answers nullptr when the file is missing,
// damaged, or was packed from other sources than `dir` now holds.
class PackedDictionaries : public std::enable_shared_from_this<PackedDictionaries> {
public:
  static std::shared_ptr<const PackedDictionaries> Open(const std::string& path, const std::string& dir,
                                                        const std::vector<std::string>& sources);
  ~PackedDictionaries();
  PackedDictionaries(const PackedDictionaries&) = delete;
  PackedDictionaries& operator=(const PackedDictionaries&) = delete;

  size_t Count() const { return tables_.size(); }
  // Dictionary i (0 is the second source); it keeps the mapping alive.
  opencc::DictPtr Dict(size_t i) const;

  struct Table;

private:
  PackedDictionaries(const unsigned char* base, size_t size);
  bool Validate(const std::string& dir, const std::vector<std::string>& sources);

  const unsigned char* base_;
  size_t size_;
  std::vector<std::unique_ptr<Table>> tables_;
};

// OpenCC's converter for `configuration` over its packed file `path`, the
// same segmentation and conversion chain as the configuration file in
// `dir` lays out; nullptr when the file cannot be used.
std::unique_ptr<opencc::Converter> OpenPacked(const PackedConfiguration& configuration, const std::string& path,
                                              const std::string& dir);

} // namespace kq
