// The three ProgIDs: registered by the library's init (and gone after its
// fini), or created through the ProgID mapping file's factory export; the
// factories' context comes from the host configuration file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace kq::test {
namespace {

// Puts the factories' context back as it was found.
struct DefaultContextGuard {
  // The context handed in becomes the process-wide default that the factories use. With nullptr no
  // context is set, so the next DefaultHostContext() call has to build one from the configuration
  // file, as the last test expects.
  explicit DefaultContextGuard(std::shared_ptr<host::HostContext> c) { host::SetDefaultHostContext(std::move(c)); }
  ~DefaultContextGuard() { host::SetDefaultHostContext(nullptr); }
  // A copy would clear the default context when it died, while the first guard was still in scope.
  DefaultContextGuard(const DefaultContextGuard&) = delete;
  DefaultContextGuard& operator=(const DefaultContextGuard&) = delete;
};

// Both ways of making the ProgIDs known run through this one check, so it uses nothing but
// CreateOleObject. The caller must have created the database and set the default context first.
void ExpectTheThreeObjectsWork(HostFixture& host) {
  // This script line answers the ShowTree call at the end: its last word, 0101, is the text that
  // call must return.
  host.UseScript("ShowTree text 0101\n");
  Variant manager(CreateOleObject("TarvikWorkCenter.Manager"));
  EXPECT_EQ(CallMethod(manager, "VersionType").AsInteger(), 9);
  Variant counter = CallMethod(manager, "Com_Counter");
  Variant company("DEMO01");
  EXPECT_EQ(VarArrayDimCount(CallMethod(counter, "GetSysInfo", ByRef(company))), 2);
  // The empty Variant replaces the counter object, so this function no longer holds it while the
  // other two objects are tried. The manager stays until the function returns.
  counter = Variant();

  // The lower case is deliberate. The name is registered and mapped as DravilC.Class1, so this
  // creation also shows that ProgIDs are found whatever their case.
  Variant queue(CreateOleObject("dravilc.class1"));
  Variant job = VarArrayOf({Variant("000000010001"), Variant("000000010001"), Variant("DEMO"), Variant(1)});
  EXPECT_EQ(CallMethod(queue, "OpenReport", VarArrayOf({job, Variant("DEMO"), Variant(true)})).AsInteger(), 0);

  Variant tree(CreateOleObject("SelkorC.Class1"));
  Variant query = VarArrayOf({Variant("ACTMF"), Variant("05"), VarArrayOf({Variant("1")})});
  Variant request = VarArrayOf({Variant("ACTMF"), Variant("DEMO01"), Variant("DEMO01"), Variant("01"), query, Variant("DEMO")});
  EXPECT_EQ(CallMethod(tree, "ShowTree", request).AsAnsiString(), "0101");
}

// Only EOleSysError with CO_E_CLASSSTRING counts as unknown. Another exception type leaves the
// function and fails the test.
void ExpectUnknown(const char* progId) {
  try {
    CreateOleObject(progId);
    ADD_FAILURE() << progId << " was created";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), CO_E_CLASSSTRING) << progId;
  }
}

TEST(HostRegistration, InitRegistersTheProgIdsAndFiniRemovesThem) {
  HostFixture host;
  host.CreateDatabase();
  DefaultContextGuard guard(host.context);
  KqHostObjInit();
  // The second call raises the registration count to 2. The first fini below brings it to 1, so
  // the manager can still be created, and the second brings it to 0 and removes the names.
  KqHostObjInit();
  ExpectTheThreeObjectsWork(host);
  KqHostObjFini();
  EXPECT_NO_THROW(CreateOleObject("TarvikWorkCenter.Manager")) << "the registrations count";
  KqHostObjFini();
  for (const char* progId : {"TarvikWorkCenter.Manager", "DravilC.Class1", "SelkorC.Class1"}) ExpectUnknown(progId);
}

TEST(HostRegistration, TheMappingFileReachesTheFactoryExport) {
  HostFixture host;
  host.CreateDatabase();
  DefaultContextGuard guard(host.context);
  std::string mapping;
  // KqHostObjInit is not called in this test, so the mapping file is the only way the three names
  // can be resolved. Each gets its own section, with the same library and factory.
  for (const char* progId : {"TarvikWorkCenter.Manager", "DravilC.Class1", "SelkorC.Class1"})
    mapping += std::string("[") + progId + "]\nLibrary=" KQ_HOSTOBJ_LIBRARY "\nFactory=KqHostCreateObject\n";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the first CreateOleObject looks for it.
  std::ofstream(host.platform.settings().comRegistryFile) << mapping;
  ExpectTheThreeObjectsWork(host);
  // The factory answers null for a ProgID outside its own three, and for a null name, instead of
  // raising.
  EXPECT_EQ(KqHostCreateObject("MortekS.dmMortek"), nullptr);
  EXPECT_EQ(KqHostCreateObject(nullptr), nullptr);
}

TEST(HostRegistration, TheDefaultContextComesFromTheConfigurationFile) {
  PlatformFixture platform;
  platform.writeFile("exe/kqhost.ini",
                     "[Host]\nDataDir=data\nTablePrefix=C1_\nProductID=5\nDatabase=DEMO01\nCompany=DEMO01\n"
                     "User=796\nScript=run.script\nCatalogue=/opt/kqr/catalogue.ini\n");
  platform.writeFile("exe/run.script", "F2GetData pick 2\n");
  DefaultContextGuard guard(nullptr);
  std::shared_ptr<host::HostContext> context = host::DefaultHostContext();
  // Two calls must give the same object: the context is built once and then kept, not read anew
  // from the file.
  EXPECT_EQ(context, host::DefaultHostContext());
  // A relative DataDir is taken from the program's folder, while the absolute catalogue path below
  // stays as written.
  EXPECT_EQ(context->config.dataDir, (platform.exeDir() / "data").string());
  EXPECT_EQ(context->config.tablePrefix, "C1_");
  EXPECT_EQ(context->config.productId, 5);
  // The file sets no version type, so 9 is the default, the same value VersionType answers above.
  EXPECT_EQ(context->config.versionType, 9);
  EXPECT_EQ(context->config.catalogueFile, "/opt/kqr/catalogue.ini");
  EXPECT_EQ(context->session.database, "DEMO01");
  EXPECT_EQ(context->session.user, "796");
  ASSERT_TRUE(context->Batch());
  EXPECT_EQ(context->script->Pending(), 1u);

  // The prefix becomes part of table names in statement text, where it cannot be bound as a value.
  // Load therefore has to refuse one that carries more SQL.
  platform.writeFile("exe/kqhost.ini", "[Host]\nTablePrefix=x; DROP TABLE ACTMA\n");
  EXPECT_THROW(host::HostConfig::Load((platform.exeDir() / "kqhost.ini").string()), Exception);
  // A missing file is no error: Load answers defaults, with the platform's server data folder, no
  // prefix and some catalogue file.
  host::HostConfig defaults = host::HostConfig::Load((platform.root() / "none.ini").string());
  EXPECT_EQ(defaults.dataDir, platform.settings().serverDataDir);
  EXPECT_EQ(defaults.tablePrefix, "");
  EXPECT_FALSE(defaults.catalogueFile.empty());
}

} // namespace
} // namespace kq::test
