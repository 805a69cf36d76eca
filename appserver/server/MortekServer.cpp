/*
 * Runs one client's session against a per-database store: it narrows and checks the arguments,
 * compares the named user with the session's, and only then touches the store. Job requests and
 * GetPower choose the database through OpenStore; UpdateStatus1 and the scheme edits work on
 * whatever store that left in store_, so one of the former must come first. LoadTable sets the
 * filter that GetProviderData reads. Refusal reasons are kept in lastError_ for ErrorDescript,
 * except that GetProviderData throws. The private helpers expect mutex_ to be held already.
 */
#include "appserver/server/MortekServer.h"

#include <system_error>

#include "appserver/server/RequestCheck.h"
#include "appserver/wire/Wire.h"
#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"

namespace kq::mortek {
namespace {

// Counted in bytes after narrowing, so ten two-byte characters fill a scheme name.
constexpr std::size_t kMaxSchemeNameBytes = 20;
constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxCodeBytes = 32;
// GetProviderData pairs these names with its cells by index and takes the column count from here,
// so both lists must change together.
constexpr const char* kSchemeFields[] = {"NCONDITION", "CREATOR", "PROGRAMME",
                                         "CREATE_DATE", "SCONDITION", "VCONDITION"};

// For the server's own words, field names and job numbers; stored client bytes go through Widen,
// since they are not UTF-8.
Variant Ascii(const std::string& text) { return Variant(Utf8ToWide(text)); }

// The low bound is left open: for a count of 4, both 0..3 and 1..4 pass. Item relies on the same
// rule.
bool IsArrayOf(const Variant& v, int count) {
  return VarArrayDimCount(v) == 1 && VarArrayHighBound(v, 1) - VarArrayLowBound(v, 1) + 1 == count;
}
// Element i of a 1-D array, counted from its low bound.
Variant Item(const Variant& v, int i) { return v[VarArrayLowBound(v, 1) + i]; }

// The digit test must come first, because std::stoi throws on text without a number. "20230230"
// passes it, splits into 2023, 2 and 30, and is then refused because there is no such day.
bool IsDateText(const std::string& s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  TDateTime d;
  return TryEncodeDate(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)), d);
}

// Kept as text rather than converted, so leading zeros survive.
bool IsJobNumber(const std::string& s) {
  if (s.size() != 12) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The key of a scheme: [name, user id, program code].
struct SchemeKey {
  std::string name, user, program;
};

} // namespace

MortekServer::MortekServer(ServerOptions options) : options_(std::move(options)) {
  // Resolved once, at construction. If the setting is empty too, the object still works until
  // OpenStore refuses.
  if (options_.dataDir.empty()) options_.dataDir = platformSettings().serverDataDir;
}

void MortekServer::SetClientCodePage(unsigned codePage) {
  std::lock_guard lock(mutex_);
  options_.clientCodePage = codePage;
}

void MortekServer::SetSessionUser(std::string user) {
  std::lock_guard lock(mutex_);
  options_.sessionUser = std::move(user);
}

// Reads options_ without locking, because its callers hold mutex_ and a std::mutex must not be
// locked twice by one thread.
unsigned MortekServer::ClientCodePage() const {
  return options_.clientCodePage != 0 ? options_.clientCodePage : GetACP();
}

Variant MortekServer::Widen(const std::string& bytes) const {
  return Variant(MultiByteToWide(ClientCodePage(), bytes));
}

Variant MortekServer::Refuse(std::string reason) {
  lastError_ = std::move(reason);
  // Widens lastError_, not reason, which has just been moved from.
  return Widen(lastError_);
}

bool MortekServer::UserAllowed(const std::string& user) const {
  // Without a session user every name passes; with one the comparison is exact, byte for byte.
  return options_.sessionUser.empty() || user == options_.sessionUser;
}

std::shared_ptr<Store> MortekServer::OpenStore(const std::string& database) {
  // The name becomes part of a file name below, so it is checked before any path is built; "../x"
  // fails on its first character.
  if (!IsSafeName(database)) throw Exception("\"" + database + "\" is not a database name");
  if (options_.dataDir.empty()) throw Exception("the server has no data folder");
  // Repeated calls for the same database share the open store.
  if (store_ && database == database_) return store_;
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.dataDir, ec)) {
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec) throw Exception("cannot create the data folder: " + ec.message());
    // Only a folder created here gets owner-only access; one that existed before keeps its
    // permissions.
    std::filesystem::permissions(options_.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }
  auto store = Store::Open(options_.dataDir / (database + ".sqlite"));
  // Assigned only after Store::Open has returned, so a failed open leaves the session on its
  // previous database and store.
  database_ = database;
  store_ = store;
  return store;
}

// An empty result means success and store is set; otherwise the result is the reason and store is
// untouched.
std::string MortekServer::CheckSessionStore(std::shared_ptr<Store>& store) {
  if (!store_) return "no database is chosen yet (GetPower or a request names it)";
  store = store_;
  return {};
}

// The common path of Request and Request1; computerName is null when the call carries none. Every
// failure ends as "ERROR" with the reason in lastError_, and success answers the number AddJob
// returns.
Variant MortekServer::SubmitJob(const Variant& request, const char* kind, const Variant* computerName) {
  JobRecord job;
  std::string reason;
  if (!CheckRequest(request, kRequestCodePage, job, reason)) {
    lastError_ = reason;
    return Ascii("ERROR");
  }
  // Comes before OpenStore, so a request refused for its user does not switch the session to the
  // database it names.
  if (!UserAllowed(job.user)) {
    lastError_ = "the request names another user than the session's";
    return Ascii("ERROR");
  }
  if (computerName) {
    if (!ReadText(*computerName, ClientCodePage(), job.computer) || job.computer.size() > 255) {
      lastError_ = "the computer name is not a text of at most 255 bytes";
      return Ascii("ERROR");
    }
  }
  job.kind = kind;
  job.created = Now();
  try {
    // The whole request is stored in encoded form, so parts that CheckRequest checks but does not
    // copy into the job are still kept.
    job.request = wire::EncodeVariant(request, kRequestCodePage);
    // Also makes this the session's database, which later status and scheme calls use.
    auto store = OpenStore(job.database);
    return Ascii(store->AddJob(job));
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return Ascii("ERROR");
  }
}

Variant MortekServer::Request(const Variant& request) {
  std::lock_guard lock(mutex_);
  return SubmitJob(request, "Q", nullptr);
}

Variant MortekServer::Request1(const Variant& request, const Variant& computerName) {
  std::lock_guard lock(mutex_);
  return SubmitJob(request, "D", &computerName);
}

Variant MortekServer::ErrorDescript() {
  std::lock_guard lock(mutex_);
  return Widen(lastError_);
}

Variant MortekServer::UpdateStatus1(const Variant& jobNumber, const Variant& messageTexts, const Variant& when) {
  std::lock_guard lock(mutex_);
  std::string number, texts;
  double time = 0;
  if (!ReadText(jobNumber, ClientCodePage(), number) || !IsJobNumber(number))
    return Refuse("the job number is not 12 digits");
  // A null or empty Variant counts as no messages, whereas ReadText would refuse it.
  if (messageTexts.IsNull() || messageTexts.IsEmpty())
    texts.clear();
  else if (!ReadText(messageTexts, ClientCodePage(), texts))
    return Refuse("the message texts are not a text");
  if (!ReadDateTime(when, time)) return Refuse("the status time is not a date and time");
  std::shared_ptr<Store> store;
  if (auto why = CheckSessionStore(store); !why.empty()) return Refuse(why);
  try {
    // The session user goes along so that the store can report a job of another user. A result
    // other than Done or OtherUser is answered as an unknown job.
    switch (store->SetJobStatus(number, texts, time, options_.sessionUser)) {
      case Change::Done: return Widen("");
      case Change::OtherUser: return Refuse("job " + number + " belongs to another user");
      default: return Refuse("there is no job " + number);
    }
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
}

// Needs no lock, as it answers a constant and reads no session state.
Variant MortekServer::SQLType() { return Variant(kSqlTypeSqlite); }

// Answers an array of the same shape in every case: a refusal or an exception from the store only
// leaves found empty, which gives "N" and the default record. The reason for those goes to
// lastError_; a user who is merely unknown leaves lastError_ as it was.
Variant MortekServer::GetPower(const Variant& args) {
  std::lock_guard lock(mutex_);
  unsigned cp = ClientCodePage();
  std::string database, user, program;
  std::optional<PowerRecord> found;
  // The shape test stands first because Item may only index an array known to have four elements.
  // The fourth is never read.
  bool shaped = IsArrayOf(args, 4) && ReadText(Item(args, 0), cp, database) &&
                ReadText(Item(args, 1), cp, user) && ReadText(Item(args, 2), cp, program);
  if (!shaped) {
    lastError_ = "GetPower takes [database, user id, program code, \"\"]";
  } else if (!UserAllowed(user)) {
    lastError_ = "GetPower names another user than the session's";
  } else {
    try {
      found = OpenStore(database)->FindPower(user, program);
    } catch (const std::exception& e) {
      lastError_ = e.what();
    }
  }
  // An unknown user (or a refused call) has no right at all.
  PowerRecord p = found.value_or(PowerRecord{"", "N", "N", "NNNNNNNN", "", "", "", "", "", {}});
  // Element 0 holds the count and the values follow: two limits A and B give bounds 0..2 and [2,
  // A, B], none gives [0].
  Variant limits = VarArrayCreate({0, static_cast<int>(p.limitList.size())});
  limits.PutElement({0}, Variant(static_cast<int>(p.limitList.size())));
  for (std::size_t i = 0; i < p.limitList.size(); ++i)
    limits.PutElement({static_cast<int>(i) + 1}, Widen(p.limitList[i]));
  // Empty parts keep their commas, so a reader can find each part by position.
  std::string comma = p.token1 + "," + p.flag2 + "," + p.flag3 + "," + p.rights + "," + p.token5 + "," + p.token6;
  return VarArrayOf({Ascii(found ? "Y" : "N"), Widen(comma), Widen(p.value2), Widen(p.value3),
                     Widen(p.limitText), limits});
}

Variant MortekServer::LoadTable(const Variant& args) {
  std::lock_guard lock(mutex_);
  unsigned cp = ClientCodePage();
  // Cleared before any check, so after a refused call GetProviderData answers no rows instead of
  // those of the earlier filter.
  filtered_ = false;
  std::string user, program;
  if (!IsArrayOf(args, 2) || !ReadText(Item(args, 0), cp, user) || !ReadText(Item(args, 1), cp, program))
    return Refuse("LoadTable takes [user id, program code]");
  if (!UserAllowed(user)) return Refuse("LoadTable names another user than the session's");
  filterUser_ = user;
  filterProgram_ = program;
  filtered_ = true;
  return Widen("");
}

namespace {

// [name, user id, program code] as the scheme calls send it.
bool ReadKey(const Variant& v, unsigned cp, SchemeKey& key, std::string& why) {
  if (!IsArrayOf(v, 3) || !ReadText(Item(v, 0), cp, key.name) || !ReadText(Item(v, 1), cp, key.user) ||
      !ReadText(Item(v, 2), cp, key.program)) {
    why = "a scheme key is [name, user id, program code]";
    return false;
  }
  // Trim serves only to refuse blank names; the key keeps its outer spaces, and they count towards
  // the 20 bytes.
  if (Trim(key.name).empty() || key.name.size() > kMaxSchemeNameBytes) {
    why = "a scheme name is 1 to 20 bytes";
    return false;
  }
  if (key.user.empty() || key.user.size() > kMaxIdBytes || key.program.empty() || key.program.size() > kMaxCodeBytes) {
    why = "a scheme needs a user id and a program code";
    return false;
  }
  return true;
}

} // namespace

Variant MortekServer::InsertConTable(const Variant& args) {
  std::lock_guard lock(mutex_);
  unsigned cp = ClientCodePage();
  if (!IsArrayOf(args, 7)) return Refuse("InsertConTable takes [name, user id, date, program, controls, values, replace]");
  SchemeRow row;
  std::string why;
  SchemeKey key;
  // The date sits between user and program in this call, so elements 0, 1 and 3 are regrouped into
  // the [name, user, program] order ReadKey expects.
  if (!ReadKey(VarArrayOf({Item(args, 0), Item(args, 1), Item(args, 3)}), cp, key, why)) return Refuse(why);
  row.name = key.name;
  row.creator = key.user;
  row.programme = key.program;
  if (!ReadText(Item(args, 2), cp, row.createDate) || !IsDateText(row.createDate))
    return Refuse("the scheme's date is not \"YYYYMMDD\"");
  if (!ReadText(Item(args, 4), cp, row.controls)) return Refuse("the scheme's control list is not a text");
  if (!ReadText(Item(args, 5), cp, row.values)) return Refuse("the scheme's value text is not a text");
  bool replace = false;
  try {
    // A value that cannot be read as a Boolean throws, and the catch turns that into a refusal
    // before anything is stored.
    replace = Item(args, 6).AsBoolean();
  } catch (const std::exception&) {
    return Refuse("the replace flag is not a Boolean");
  }
  if (!UserAllowed(row.creator)) return Refuse("InsertConTable names another user than the session's");
  std::shared_ptr<Store> store;
  if (auto w = CheckSessionStore(store); !w.empty()) return Refuse(w);
  try {
    // With replace false, an existing scheme of the same key is reported as Exists and refused.
    if (store->PutScheme(row, replace) == Change::Exists) return Refuse("a scheme of that name exists already");
    return Widen("");
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
}

Variant MortekServer::DeleteConTable(const Variant& args) {
  std::lock_guard lock(mutex_);
  SchemeKey key;
  std::string why;
  if (!ReadKey(args, ClientCodePage(), key, why)) return Refuse(why);
  if (!UserAllowed(key.user)) return Refuse("DeleteConTable names another user than the session's");
  std::shared_ptr<Store> store;
  if (auto w = CheckSessionStore(store); !w.empty()) return Refuse(w);
  try {
    // Only Missing counts as a failure; the store's exceptions are answered as text below.
    if (store->DeleteScheme(key.name, key.user, key.program) == Change::Missing)
      return Refuse("there is no such scheme");
    return Widen("");
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
}

Variant MortekServer::ChangeConName(const Variant& oldKey, const Variant& newKey) {
  std::lock_guard lock(mutex_);
  SchemeKey from, to;
  std::string why;
  // The old key is read first, so why describes the first key that fails.
  if (!ReadKey(oldKey, ClientCodePage(), from, why) || !ReadKey(newKey, ClientCodePage(), to, why))
    return Refuse(why);
  // Because both users are equal from here on, the single UserAllowed check on from covers the new
  // key as well.
  if (from.user != to.user || from.program != to.program)
    return Refuse("a scheme keeps its user and program when renamed");
  if (!UserAllowed(from.user)) return Refuse("ChangeConName names another user than the session's");
  std::shared_ptr<Store> store;
  if (auto w = CheckSessionStore(store); !w.empty()) return Refuse(w);
  try {
    switch (store->RenameScheme(from.name, to.name, from.user, from.program)) {
      case Change::Done: return Widen("");
      case Change::Exists: return Refuse("a scheme of the new name exists already");
      default: return Refuse("there is no such scheme");
    }
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
}

Variant MortekServer::GetProviderData(const Variant& providerName) {
  std::lock_guard lock(mutex_);
  std::string name;
  // Throws instead of answering the reason as a text, since the normal result is a table;
  // lastError_ stays unchanged.
  if (!ReadText(providerName, ClientCodePage(), name) || !SameText(name, kSchemeProvider))
    throw Exception("unknown provider \"" + name + "\"");
  std::vector<SchemeRow> rows;
  // Before a successful LoadTable, or with no database chosen, rows stays empty and the answer is
  // the header row alone.
  if (filtered_ && store_) rows = store_->Schemes(filterUser_, filterProgram_);
  constexpr int kFields = static_cast<int>(std::size(kSchemeFields));
  // Bounds are inclusive: two schemes give rows 0..2 and columns 0..5, with the header in row 0
  // and record r in row r + 1.
  Variant data = VarArrayCreate({0, static_cast<int>(rows.size()), 0, kFields - 1});
  for (int f = 0; f < kFields; ++f) data.PutElement({0, f}, Ascii(kSchemeFields[f]));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const SchemeRow& s = rows[r];
    // Same order as kSchemeFields. The pointers refer into rows, which outlives the loop.
    const std::string* cells[] = {&s.name, &s.creator, &s.programme, &s.createDate, &s.controls, &s.values};
    for (int f = 0; f < kFields; ++f) data.PutElement({static_cast<int>(r) + 1, f}, Widen(*cells[f]));
  }
  return data;
}

} // namespace kq::mortek
