/*
 * Tests creating automation objects by ProgID and calling them by name. CreateOleObject looks for
 * a registered in-process factory first and then for a library named in com-registry.ini. Ledger
 * plays the in-process object, and a separate test library plays the mapped one. Calls go through
 * CallMethod, GetProperty and SetProperty, where an argument wrapped in ByRef can be changed by
 * the object. Factory registrations outlive a single call, so ScopedFactory removes them before
 * they can affect another test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/com/Automation.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// The code defaults to 0, so errors that carry no code can be written with just class name and
// message.
struct Raised {
  std::string className;
  std::string message;
  long code = 0;
  bool operator==(const Raised&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Raised& r) {
  return out << r.className << ": " << r.message << " (" << r.code << ")";
}

// EOleSysError is handled first to keep its error code; the general handler below leaves the code
// at 0.
Raised RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOleSysError& e) {
    return {e.ClassName(), e.Message(), e.ErrorCode()};
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  }
  return {"(nothing raised)", ""};
}

// A host-style object: Add(var total, amount), Caption, Item[i], and
// Touch(value), which changes its argument.
class Ledger : public AutomationObject {
public:
  Ledger() {
    // The trailing 2 is the number of arguments Add requires, which lets the handler index args[0]
    // and args[1] without a check of its own. Assign writes the sum back, and the caller sees it
    // if it passed ByRef.
    RegisterMethod(
        "Add",
        [](std::span<VariantArg> args) {
          Variant total(args[0].Value().AsInteger() + args[1].Value().AsInteger());
          args[0].Assign(total);
          return Variant(true);
        },
        2);
    RegisterMethod("Touch", [](std::span<VariantArg> args) {
      for (VariantArg& a : args) a.Assign(Variant("touched"));
      return Variant();
    });
    // The handlers capture this, so they are valid only while this object lives.
    RegisterProperty(
        "Caption", [this](std::span<VariantArg>) { return Variant(caption_); },
        [this](std::span<VariantArg>, const Variant& v) { caption_ = v.AsWideString(); });
    // Reading an index that was not set inserts an empty Variant into the map and returns it.
    RegisterProperty(
        "Item", [this](std::span<VariantArg> i) { return items_[i[0].Value().AsInteger()]; },
        [this](std::span<VariantArg> i, const Variant& v) { items_[i[0].Value().AsInteger()] = v; });
    // There is no setter, so an attempt to put Origin raises "Member not found".
    RegisterProperty("Origin", [](std::span<VariantArg>) { return Variant(u"in-process"); });
  }

private:
  WideString caption_ = u"first";
  std::map<int, Variant> items_;
};

// Registers an in-process factory for the test's lifetime.
class ScopedFactory {
public:
  // The body uses the member progId_ because the parameter has already been moved from.
  ScopedFactory(std::string progId, ComFactory factory) : progId_(std::move(progId)) {
    RegisterComFactory(progId_, std::move(factory));
  }
  ~ScopedFactory() { UnregisterComFactory(progId_); }
  // A copy would unregister the same ProgID a second time, possibly while the first object still
  // needs it.
  ScopedFactory(const ScopedFactory&) = delete;
  ScopedFactory& operator=(const ScopedFactory&) = delete;

private:
  std::string progId_;
};

ComFactory LedgerFactory() {
  return [] { return std::make_shared<Ledger>(); };
}

// Starts with a comment line and uses CRLF line ends, so the reader has to cope with both. The "no
// factory named" case further down uses bare LF.
std::string LibraryMapping(const std::string& progId, const std::string& library,
                           const std::string& factory) {
  return "; ProgID -> library\r\n[" + progId + "]\r\nLibrary=" + library + "\r\nFactory=" + factory +
         "\r\n";
}

// Looks for the library in the process's memory map, which Linux lists by resolved path; hence the
// canonical path and the comparison with the end of each line. canonical throws if the file does
// not exist.
bool IsMapped(const std::string& library) {
  const std::string path = std::filesystem::canonical(library).string();
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
      return true;
  return false;
}

const Raised kInvalidClass{"EOleSysError", "Invalid class string", CO_E_CLASSSTRING};

TEST(Automation, InProcessObjectAnswersByNameAndChangesByRefArguments) {
  test::PlatformFixture fixture;
  ScopedFactory registered("KqTest.InProcess", LedgerFactory());
  Variant ledger = CreateOleObject("kqtest.INPROCESS");
  ASSERT_TRUE(ledger.IsDispatch());

  Variant total(7);
  // Names match in any letter case. Add puts 7 + 5 = 12 into total and returns true, so the result
  // and the changed argument are checked separately.
  EXPECT_EQ(CallMethod(ledger, "aDD", ByRef(total), 5), Variant(true));
  EXPECT_EQ(total, Variant(12));

  Variant byValue("kept");
  Variant byRef("changed?");
  // Touch assigns to both arguments, but the change reaches the caller's variable only through
  // ByRef.
  CallMethod(ledger, "Touch", byValue, ByRef(byRef));
  EXPECT_EQ(byValue, Variant("kept"));
  EXPECT_EQ(byRef, Variant("touched"));

  // A copy of the variant refers to the same object.
  Variant same = ledger;
  SetProperty(same, "caption", u"second");
  EXPECT_EQ(GetProperty(ledger, "CAPTION"), Variant(u"second"));
}

TEST(Automation, LibraryObjectFromTheMappingFile) {
  test::PlatformFixture fixture;
  fixture.writeFile("com-registry.ini",
                    LibraryMapping("KqTest.Library", KQ_TEST_AUTOMATION_LIBRARY, "KqTestCreateObject"));
  // The library must not be loaded yet, or the checks on its lifetime at the end would prove
  // nothing.
  ASSERT_FALSE(IsMapped(KQ_TEST_AUTOMATION_LIBRARY));
  Variant counter = CreateOleObject("KQTEST.library");
  Variant value(40);
  EXPECT_EQ(CallMethod(counter, "increment", ByRef(value), 2), Variant(42));
  EXPECT_EQ(value, Variant(42));
  EXPECT_EQ(GetProperty(counter, "Origin"), Variant(u"library"));

  // Each creation is an object of its own; the first keeps working after
  // the second is gone.
  {
    Variant other = CreateOleObject("KqTest.Library");
    Variant v(1);
    CallMethod(other, "Increment", ByRef(v), 1);
    EXPECT_EQ(v, Variant(2));
  }
  // The other object is gone by now, and this one still works: 42 - 2 = 40.
  EXPECT_EQ(CallMethod(counter, "Increment", ByRef(value), -2), Variant(40));

  // The library stays loaded exactly as long as an object of it lives.
  EXPECT_TRUE(IsMapped(KQ_TEST_AUTOMATION_LIBRARY));
  // Drops the last reference to an object of the library, which must unload it at once.
  counter = Variant();
  EXPECT_FALSE(IsMapped(KQ_TEST_AUTOMATION_LIBRARY));
}

TEST(Automation, InProcessFactoriesComeBeforeTheMappingFile) {
  test::PlatformFixture fixture;
  fixture.writeFile("com-registry.ini",
                    LibraryMapping("KqTest.Library", KQ_TEST_AUTOMATION_LIBRARY, "KqTestCreateObject"));
  {
    // Registered in lower case and asked for in mixed case. Once the scope ends, the same ProgID
    // falls through to the mapping file.
    ScopedFactory registered("kqtest.library", LedgerFactory());
    EXPECT_EQ(GetProperty(CreateOleObject("KqTest.Library"), "Origin"), Variant(u"in-process"));
  }
  EXPECT_EQ(GetProperty(CreateOleObject("KqTest.Library"), "Origin"), Variant(u"library"));
}

TEST(Automation, UnknownProgIdIsAnInvalidClassString) {
  test::PlatformFixture fixture;
  EXPECT_EQ(RaisedBy([] { CreateOleObject("KqTest.Nowhere"); }), kInvalidClass);  // no file

  fixture.writeFile("com-registry.ini",
                    LibraryMapping("KqTest.Library", KQ_TEST_AUTOMATION_LIBRARY, "KqTestCreateObject"));
  EXPECT_EQ(RaisedBy([] { CreateOleObject("KqTest.Nowhere"); }), kInvalidClass);
  EXPECT_EQ(RaisedBy([] { CreateOleObject(""); }), kInvalidClass);

  { ScopedFactory registered("KqTest.Gone", LedgerFactory()); }
  EXPECT_EQ(RaisedBy([] { CreateOleObject("KqTest.Gone"); }), kInvalidClass);
}

TEST(Automation, BrokenMappingsRaiseThePlatformsErrors) {
  struct Case {
    const char* name;
    std::string mapping;
    const char* progId;
    Raised raised;
  };
  const std::string lib = KQ_TEST_AUTOMATION_LIBRARY;
  // The cases fail at successive stages: reading the mapping, loading the library, finding the
  // export, and the factory's own answer. In the last one the factory's exception must arrive
  // unchanged, not wrapped in an EOleSysError.
  const Case cases[] = {
      {"no factory named", "[KqTest.Half]\nLibrary=" + lib + "\n", "KqTest.Half",
       {"EOleSysError", "Class not registered", REGDB_E_CLASSNOTREG}},
      {"library missing", LibraryMapping("KqTest.Lost", "/nonexistent/libLost.so", "KqTestCreateObject"),
       "KqTest.Lost",
       {"EOleSysError", "The specified module could not be found", HRESULT_MOD_NOT_FOUND}},
      {"export missing", LibraryMapping("KqTest.Library", lib, "NoSuchExport"), "KqTest.Library",
       {"EOleSysError", "The specified procedure could not be found", HRESULT_PROC_NOT_FOUND}},
      {"factory refuses the ProgID", LibraryMapping("KqTest.Other", lib, "KqTestCreateObject"),
       "KqTest.Other",
       {"EOleSysError", "ClassFactory cannot supply requested class", CLASS_E_CLASSNOTAVAILABLE}},
      {"factory raises", LibraryMapping("KqTest.Throws", lib, "KqTestCreateObject"), "KqTest.Throws",
       {"EConvertError", "factory failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so that it sees its own mapping file.
    test::PlatformFixture fixture;
    fixture.writeFile("com-registry.ini", c.mapping);
    EXPECT_EQ(RaisedBy([&] { CreateOleObject(c.progId); }), c.raised);
  }
}

TEST(Automation, PropertiesAndTheKindsACallerAsksFor) {
  // A shared pointer to an object becomes a Variant directly, with no ProgID or factory involved.
  Variant ledger = std::make_shared<Ledger>();
  // A method call finds a getter, a property get finds a method.
  EXPECT_EQ(CallMethod(ledger, "Caption"), Variant(u"first"));
  Variant total(1);
  EXPECT_EQ(GetProperty(ledger, "Add", ByRef(total), 1), Variant(true));
  EXPECT_EQ(total, Variant(2));

  // The last argument is the value and those before it are indexes, so this sets Item[3].
  SetProperty(ledger, "Item", 3, VarArrayOf({"a", 1}));
  SetProperty(ledger, "item", 4, Null());
  EXPECT_EQ(GetProperty(ledger, "ITEM", 3), VarArrayOf({u"a", 1}));
  EXPECT_EQ(GetProperty(ledger, "Item", 4), Null());
}

TEST(Automation, CallsThatCannotBeMade) {
  Variant ledger = std::make_shared<Ledger>();
  const Raised unknown{"EOleSysError", "Unknown name", DISP_E_UNKNOWNNAME};
  const Raised notFound{"EOleSysError", "Member not found", DISP_E_MEMBERNOTFOUND};
  const Raised paramCount{"EOleSysError", "Invalid number of parameters", DISP_E_BADPARAMCOUNT};
  const Raised noObject{"EOleError", "Variant does not reference an automation object"};
  Variant t(1);
  EXPECT_EQ(RaisedBy([&] { CallMethod(ledger, "Subtract", 1); }), unknown);
  EXPECT_EQ(RaisedBy([&] { SetProperty(ledger, "Nothing", 1); }), unknown);
  // A name that exists but does not offer this kind of access is "Member not found", unlike the
  // unknown names above: Origin can only be read, and Add is a method.
  EXPECT_EQ(RaisedBy([&] { SetProperty(ledger, "Origin", u"x"); }), notFound);
  EXPECT_EQ(RaisedBy([&] { SetProperty(ledger, "Add", 1); }), notFound);
  EXPECT_EQ(RaisedBy([&] { CallMethod(ledger, "Add", ByRef(t)); }), paramCount);
  // A property put needs at least the value, so an empty argument list counts as a wrong number of
  // parameters.
  EXPECT_EQ(RaisedBy([&] { DispatchInvoke(ledger, "Caption", InvokeKind::PropertyPut, {}); }),
            paramCount);
  EXPECT_EQ(RaisedBy([] { CallMethod(Variant(), "Add"); }), noObject);
  EXPECT_EQ(RaisedBy([] { CallMethod(Variant(5), "Add"); }), noObject);
  // A null object pointer is refused in the same way as a Variant that holds no object.
  EXPECT_EQ(RaisedBy([] { CallMethod(DispatchPtr(), "Add"); }), noObject);
  // The call to Add with one argument was refused before the handler ran, so t keeps its value.
  EXPECT_EQ(t, Variant(1));
}

} // namespace
} // namespace kq
