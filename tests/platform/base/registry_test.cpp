/*
 * Checks TRegistry, which answers registry reads from a text file of bracketed sections and
 * name=value lines. A test writes the file through the fixture, picks a root, opens a key and then
 * reads values from it. The order matters: the file is read when a key is opened, and changing the
 * root closes the open key. Reading text without an open key gives an empty string, while reading
 * a number that is missing or malformed throws.
 */
#include <gtest/gtest.h>

#include "platform/base/Registry.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// The text mixes CRLF and LF line ends on purpose. ServerPath has blanks around the equals sign,
// which are dropped, and blanks inside the quotes, which are kept. The same key stands under two
// roots with different ClientPath values, so a read shows which root was used.
const char* const kRegistry =
    "[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\r\n"
    "ClientPath=/srv/kqr/client/\r\n"
    "ServerPath = \"  /srv/kqr/server/ \"\r\n"
    "ProfileType=\r\n"
    "Retries=dword:0000000a\r\n"
    "Count=12\r\n"
    "Negative=dword:ffffffff\r\n"
    "Word=twelve\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\n"
    "GoAhead=1\n"
    "[HKEY_CURRENT_USER\\Software\\KQR\\Corvane]\n"
    "ClientPath=/home/user/client/\n";

TEST(Registry, KeysAndValues) {
  test::PlatformFixture fx;
  fx.writeRegistry(kRegistry);
  struct Row {
    HKEY root;
    const char* key;
    bool opens;
    const char* value;
    bool exists;
    const char* text;
  };
  // Key and value names match in any case, and backslashes at either end of a key are ignored
  // here. "Software\KQR" does not open although a longer key begins with it, because only a
  // section written in the file counts as a key.
  const Row rows[] = {
      {HKEY_LOCAL_MACHINE, "Software\\KQR\\Corvane", true, "ClientPath", true, "/srv/kqr/client/"},
      {HKEY_LOCAL_MACHINE, "software\\kqr\\CORVANE", true, "clientpath", true, "/srv/kqr/client/"},
      {HKEY_LOCAL_MACHINE, "\\Software\\KQR\\Corvane\\", true, "CLIENTPATH", true, "/srv/kqr/client/"},
      {HKEY_LOCAL_MACHINE, "Software\\KQR\\Corvane", true, "ServerPath", true, "  /srv/kqr/server/ "},
      // A present empty value and an absent one read the same; only
      // ValueExists tells them apart.
      {HKEY_LOCAL_MACHINE, "Software\\KQR\\Corvane", true, "ProfileType", true, ""},
      {HKEY_LOCAL_MACHINE, "Software\\KQR\\Corvane", true, "LangType", false, ""},
      {HKEY_LOCAL_MACHINE, "Software\\ORNX\\Kemroth", true, "GoAhead", true, "1"},
      {HKEY_CURRENT_USER, "Software\\KQR\\Corvane", true, "ClientPath", true, "/home/user/client/"},
      // Missing sections, a parent key without a section of its own, another root.
      {HKEY_LOCAL_MACHINE, "Software\\KQR\\Missing", false, "ClientPath", false, ""},
      {HKEY_LOCAL_MACHINE, "Software\\KQR", false, "ClientPath", false, ""},
      {HKEY_USERS, "Software\\KQR\\Corvane", false, "ClientPath", false, ""},
  };
  for (const auto& row : rows) {
    // A new object per row means that no key is open beforehand, so a failed open leaves nothing
    // to read from.
    TRegistry reg;
    reg.SetRootKey(row.root);
    EXPECT_EQ(reg.OpenKeyReadOnly(row.key), row.opens) << row.key;
    EXPECT_EQ(reg.ValueExists(row.value), row.exists) << row.key << " " << row.value;
    EXPECT_EQ(reg.ReadString(row.value), row.text) << row.key << " " << row.value;
    reg.CloseKey();
    EXPECT_FALSE(reg.ValueExists(row.value));
    EXPECT_EQ(reg.ReadString(row.value), "");
  }
}

TEST(Registry, MissingFileIsAKeyThatCannotBeOpened) {
  test::PlatformFixture fx;
  // Both a path where no file was written and a cleared setting make the open fail quietly,
  // without an exception.
  for (std::string file : {fx.registryFile().string(), std::string()}) {
    fx.settings().registryFile = file;
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\KQR\\Corvane")) << file;
    EXPECT_EQ(reg.ReadString("ClientPath"), "");
  }
}

TEST(Registry, DefaultRootIsTheCurrentUser) {
  test::PlatformFixture fx;
  fx.writeRegistry(kRegistry);
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KQR\\Corvane"));
  EXPECT_EQ(reg.ReadString("ClientPath"), "/home/user/client/");
  reg.SetRootKey(HKEY_LOCAL_MACHINE);  // closes the key
  EXPECT_EQ(reg.ReadString("ClientPath"), "");
  EXPECT_EQ(reg.CurrentPath(), "");
}

TEST(Registry, RelativeKeysAreBelowTheOpenKey) {
  test::PlatformFixture fx;
  // Software gets a section of its own because the test opens it first, and a mere parent would
  // not open.
  fx.writeRegistry("[HKEY_LOCAL_MACHINE\\Software]\n[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\nA=1\n");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("KQR\\Corvane"));
  // The path is joined from both opens and holds neither the root nor a leading backslash.
  EXPECT_EQ(reg.CurrentPath(), "Software\\KQR\\Corvane");
  EXPECT_EQ(reg.ReadString("A"), "1");
  // A failed open keeps the open key.
  EXPECT_FALSE(reg.OpenKeyReadOnly("Nothing"));
  EXPECT_EQ(reg.ReadString("A"), "1");
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software"));  // Corvane\Software
  // A leading backslash starts again from the root, which is the way out of an open key.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software"));
  EXPECT_EQ(reg.CurrentPath(), "Software");
}

// Both notations give a signed 32-bit number: dword:0000000a is 10, the plain text 12 is 12, and
// dword:ffffffff sets all 32 bits and reads as -1. Unlike ReadString, a present but empty value is
// an error here.
TEST(Registry, Integers) {
  test::PlatformFixture fx;
  fx.writeRegistry(kRegistry);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KQR\\Corvane"));
  EXPECT_EQ(reg.ReadInteger("Retries"), 10);
  EXPECT_EQ(reg.ReadInteger("count"), 12);
  EXPECT_EQ(reg.ReadInteger("Negative"), -1);
  EXPECT_THROW(reg.ReadInteger("Word"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("ProfileType"), ERegistryException);
  // The exception is caught by hand because its class name and message are examined as well as its
  // type.
  try {
    reg.ReadInteger("Missing");
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.ClassName(), "ERegistryException");
    EXPECT_TRUE(e.InheritsFrom("Exception"));
    EXPECT_NE(e.Message().find("'Missing'"), std::string::npos);
  }
}

TEST(Registry, TheFileIsReadAgainAtEveryOpen) {
  test::PlatformFixture fx;
  fx.writeRegistry("[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\nClientPath=/one/\n");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KQR\\Corvane"));
  EXPECT_EQ(reg.ReadString("ClientPath"), "/one/");
  fx.writeRegistry("[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\nClientPath=/two/\n");
  // The open key still answers from what was read at its opening, although the file has changed.
  EXPECT_EQ(reg.ReadString("ClientPath"), "/one/");
  // The leading backslash is needed: without it the key would be looked for below the one already
  // open.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\KQR\\Corvane"));
  EXPECT_EQ(reg.ReadString("ClientPath"), "/two/");
}

TEST(Registry, FixtureWritesThePlatformKey) {
  test::PlatformFixture fx;
  fx.writeCorvaneRegistry();
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KQR\\Corvane"));
  EXPECT_EQ(reg.ReadString("ClientPath"), fx.clientDir().string());
  EXPECT_EQ(reg.ReadString("ServerPath"), fx.serverDir().string());
  EXPECT_FALSE(reg.ValueExists("ProfileType"));
  // An empty client path is still written as a value, so it exists and reads as empty, whereas the
  // default call above leaves ProfileType out.
  fx.writeCorvaneRegistry("", "C:\\Corvane\\Server\\", "1");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\KQR\\Corvane"));
  EXPECT_TRUE(reg.ValueExists("ClientPath"));
  EXPECT_EQ(reg.ReadString("ClientPath"), "");
  EXPECT_EQ(reg.ReadString("ServerPath"), "C:\\Corvane\\Server\\");
  EXPECT_EQ(reg.ReadString("ProfileType"), "1");
}

} // namespace
} // namespace kq
