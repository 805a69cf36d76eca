// The two ways CreateOleObject finds the server in-process: the factory the
// library's init registers, and the ProgID mapping file.
#include <gtest/gtest.h>

#include "appserver/server/DmMortek.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Module.h"
#include "platform/com/Automation.h"
#include "tests/appserver/SampleRequest.h"
#include "tests/support/Fixture.h"

namespace kq::test {
namespace {

// Registration is counted: after two inits and one fini the object can still be created, and only
// the second fini makes creation throw. The mixed-case ProgID in between shows that the lookup
// ignores case.
TEST(ServerRegistry, InitRegistersTheProgIdAndFiniRemovesIt) {
  PlatformFixture fixture;
  // Points the mapping at a file the test does not write, so the registered factory has to answer.
  fixture.settings().comRegistryFile = (fixture.root() / "none.ini").string();
  KqMortekInit();
  KqMortekInit();
  KqMortekFini();
  // Still registered: init and fini pair up.
  Variant server(CreateOleObject("mortekS.DMMORTEK"));
  // Eight digits of job number and then "0001": the first job of a new store.
  EXPECT_EQ(CallMethod(server, "Request", BuildRequest({})).AsAnsiString(), "000000010001");
  KqMortekFini();
  EXPECT_THROW(CreateOleObject("MortekS.dmMortek"), EOleSysError);
}

TEST(ServerRegistry, TheMappingFileFindsTheLibraryByProgId) {
  PlatformFixture fixture;
  // The path of the module that holds this function's address, so the mapping names the library
  // already loaded here.
  std::string library = GetModuleFileName(reinterpret_cast<const void*>(&KqCreateObject));
  auto mapping = fixture.writeFile("com.ini", "[MortekS.dmMortek]\nLibrary=" + library + "\nFactory=KqCreateObject\n");
  fixture.settings().comRegistryFile = mapping.string();
  // No init was called in this test; the mapping file leads to the factory.
  Variant server(CreateOleObject("MortekS.dmMortek"));
  EXPECT_EQ(CallMethod(server, "SQLType").AsInteger(), 3);
  EXPECT_EQ(CallMethod(server, "Request", BuildRequest({})).AsAnsiString(), "000000010001");
}

TEST(ServerRegistry, TheFactoryExportServesOnlyItsProgId) {
  EXPECT_EQ(KqCreateObject("Other.Thing"), nullptr);
  EXPECT_EQ(KqCreateObject(nullptr), nullptr);
  // The caller owns what the factory returns, hence the unique_ptr.
  std::unique_ptr<IDispatchObject> object(KqCreateObject("MortekS.dmMortek"));
  EXPECT_NE(dynamic_cast<mortek::DmMortek*>(object.get()), nullptr);
}

TEST(ServerRegistry, EachObjectIsASessionOfItsOwn) {
  PlatformFixture fixture;
  KqMortekInit();
  Variant a(CreateOleObject("MortekS.dmMortek"));
  Variant b(CreateOleObject("MortekS.dmMortek"));
  Variant bad = Variant(u"not a request");
  // The failure is left on a; b must still have an empty error text, which a shared one would not
  // give.
  EXPECT_EQ(CallMethod(a, "Request", bad).AsAnsiString(), "ERROR");
  EXPECT_NE(CallMethod(a, "ErrorDescript").AsAnsiString(), "");
  EXPECT_EQ(CallMethod(b, "ErrorDescript").AsAnsiString(), "");
  KqMortekFini();
}

} // namespace
} // namespace kq::test
