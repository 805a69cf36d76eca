#pragma once
// What the server object does for one client: the job requests, the status
// of a directly run job, the program rights, and the condition schemes with
// their provider. One object serves one options form (in-process) or one
// connection (kqappserver), and keeps that client's session: its database,
// its scheme filter (the last LoadTable), the last refusal, and, when a
// token fixed it, the session user.
//
// Texts are kept as 8-bit strings in the database code page. They arrive
// widened: the job request as code page 936 (the form widens it so), every
// other argument with the client's ANSI code page; the server narrows them
// back the same way and widens its answers likewise, so a client reads its
// own bytes back.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "appserver/server/Store.h"
#include "platform/base/Variant.h"

namespace kq::mortek {

struct ServerOptions {
  std::filesystem::path dataDir;  // "" = PlatformSettings::serverDataDir
  unsigned clientCodePage = 0;    // 0 = the process's ANSI code page at each call
  std::string sessionUser;        // non-empty: calls naming another user are refused
};

// The code page the job request's texts are widened with.
constexpr unsigned kRequestCodePage = 936;
// What SQLType answers: our store is SQLite.
constexpr int kSqlTypeSqlite = 3;
// The provider of the condition schemes and its fields, in order.
inline constexpr const char* kSchemeProvider = "pvdConSave";

class MortekServer {
public:
  explicit MortekServer(ServerOptions options = {});
  MortekServer(const MortekServer&) = delete;
  MortekServer& operator=(const MortekServer&) = delete;

  // The job number, or "ERROR" with the reason kept for ErrorDescript.
  Variant Request(const Variant& request);
  Variant Request1(const Variant& request, const Variant& computerName);
  Variant ErrorDescript();
  // "" when recorded, else the reason.
  Variant UpdateStatus1(const Variant& jobNumber, const Variant& messageTexts, const Variant& when);
  Variant SQLType();
  // [found "Y"/"N", "token1,flag2,flag3,rights,token5,token6", value2,
  //  value3, limit text, [count, value1, ...]], whatever the arguments.
  Variant GetPower(const Variant& args);
  // Scheme calls: "" when done, else the reason.
  Variant LoadTable(const Variant& args);
  Variant InsertConTable(const Variant& args);
  Variant DeleteConTable(const Variant& args);
  Variant ChangeConName(const Variant& oldKey, const Variant& newKey);
  // The rows of a provider as a 2-D array: row 0 the field names, rows 1..n
  // the records (see docs/appserver.md); scoped to the last LoadTable.
  Variant GetProviderData(const Variant& providerName);

  // For kqappserver, which learns them from the connection's greeting.
  void SetClientCodePage(unsigned codePage);
  void SetSessionUser(std::string user);

private:
  unsigned ClientCodePage() const;
  Variant Widen(const std::string& bytes) const;
  Variant Refuse(std::string reason);  // keeps the reason, answers it as a text
  Variant SubmitJob(const Variant& request, const char* kind, const Variant* computerName);
  std::shared_ptr<Store> OpenStore(const std::string& database);
  bool UserAllowed(const std::string& user) const;
  std::string CheckSessionStore(std::shared_ptr<Store>& store);

  std::mutex mutex_;  // one call at a time per client
  ServerOptions options_;
  std::string lastError_;
  std::string database_;        // the session's database: the last one GetPower or a request named
  std::shared_ptr<Store> store_;
  bool filtered_ = false;       // LoadTable has run
  std::string filterUser_, filterProgram_;
};

} // namespace kq::mortek
