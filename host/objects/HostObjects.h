#pragma once
// The host's automation objects, as a plug-in reaches them late-bound:
//
//   TarvikWorkCenter.Manager  the host object: VersionType, ProductID,
//                             GetMessage, CallHelp, GetFileList,
//                             Com_Counter, Com_Validator, Com_F2Window
//   the Counter               GetSysInfo, GetCounter ("SimpleSQL")
//   the Validator             ProductID, BaseLimited, QueryData, CheckValue
//   the lookup window         F2GetData, ShowInputDay, GetPhrase
//   DravilC.Class1            OpenReport (the job-queue manager)
//   SelkorC.Class1            ShowTree (the code-tree lookup)
//
// They read the company databases (CompanyDatabase.h) and answer texts as
// the platform does: 8-bit strings in the database code page, widened with
// the ANSI code page into OLE strings. In a batch run (a host script set)
// the lookups, the date picker, the phrase list, the tree and the job-queue
// manager answer from the script and record every call; otherwise they ask
// the pick dialog (a model form unless the host installs another). Either
// way HostContext::onCall hears of each of those calls.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/objects/Catalogue.h"
#include "host/objects/HostApi.h"
#include "host/objects/HostConfig.h"
#include "host/objects/HostScript.h"
#include "host/objects/PickDialog.h"
#include "platform/com/Automation.h"

namespace kq::host {

class CompanyDatabase;

inline constexpr const char* kHostProgId = "TarvikWorkCenter.Manager";
inline constexpr const char* kJobQueueProgId = "DravilC.Class1";
inline constexpr const char* kCodeTreeProgId = "SelkorC.Class1";

// Whom the host runs for: the start array's user, company and database.
// The settings, messages and file list are read from this database.
struct KQHOST_API HostSession {
  std::string user;
  std::string company;
  std::string database;
};

class KQHOST_API HostContext {
public:
  // The session starts as the configuration names it.
  explicit HostContext(HostConfig config);
  ~HostContext();
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  HostConfig config;
  HostSession session;
  std::shared_ptr<HostScript> script;  // set: a batch run
  // The interactive picks (the model form at first); none: nothing is picked.
  std::shared_ptr<PickDialog> dialog;

  // Told of every call on the lookup window, the date picker, the phrase
  // list, the code tree, the job-queue manager and CallHelp, batch or not,
  // also of one that raised.
  std::function<void(const ScriptCall&)> onCall;

  bool Batch() const { return script != nullptr; }
  // Loaded from config.catalogueFile at first use; raises when it cannot be.
  const Catalogue& GetCatalogue();
  // Only for hosts and tests that hold the catalogue themselves.
  void SetCatalogue(Catalogue catalogue) { catalogue_ = std::move(catalogue); }
  // The named company database, opened at its first use and kept while its
  // file and the settings it was opened with stay the same: a first
  // statement on a new connection reads the whole schema.
  CompanyDatabase& Database(const std::string& name);

private:
  std::optional<Catalogue> catalogue_;
  std::map<std::string, std::unique_ptr<CompanyDatabase>> databases_;
};

// The context the ProgID factories give their objects: the one set, else
// one made once from <executable folder>/kqhost.ini (its Script, when
// named, makes it a batch run).
KQHOST_API std::shared_ptr<HostContext> DefaultHostContext();
// nullptr goes back to the configuration file's.
KQHOST_API void SetDefaultHostContext(std::shared_ptr<HostContext> context);

KQHOST_API DispatchPtr CreateHostApplication(std::shared_ptr<HostContext> context);
KQHOST_API DispatchPtr CreateJobQueueManager(std::shared_ptr<HostContext> context);
KQHOST_API DispatchPtr CreateCodeTreeLookup(std::shared_ptr<HostContext> context);

} // namespace kq::host

extern "C" {
// Registers the three ProgIDs with the process's factories; KqHostObjFini
// removes them (and drops the default context). Calls pair up and count.
KQHOST_API void KqHostObjInit();
KQHOST_API void KqHostObjFini();
// The mapping file's factory (Factory=KqHostCreateObject): a new object
// for any of the three ProgIDs, else nullptr. The objects a host object
// hands out must be released before it, as the library may go with it.
KQHOST_API kq::IDispatchObject* KqHostCreateObject(const char* progId);
}
