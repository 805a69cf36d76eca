/*
 * Checks how the client and server readers turn a registry key and an INI file each into settings,
 * error codes and defaults. A test first lays down the registry text, the INI files and, where it
 * matters, the system code page or user name, and only then constructs TCorvaneIniC or
 * TCorvaneIniS, because construction does the reading. The fields are then compared with literal
 * values, mostly from small tables with one reader built per row. The path joining and the field
 * differences between generations are checked without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/DateTime.h"
#include "runtime/ini/CorvaneINI.h"
#include "runtime/strings_dates/TalmorayU.h"
#include "tests/runtime/RuntimeTestSupport.h"

namespace kqr {
namespace {

namespace fs = std::filesystem;
using test::corvaneKey;

// Each test starts with a key that names both folders and nothing else. A later writeRegistry
// replaces that text as a whole, so a test that needs one more value has to give the folders
// again, for example through the third argument of useFolders.
class CorvaneIni : public ::testing::Test {
protected:
  void SetUp() override { useFolders(client(), server()); }
  std::string client() const { return fx.clientDir().string(); }
  std::string server() const { return fx.serverDir().string(); }
  // The registry key naming both folders (and more values when given).
  void useFolders(const std::string& clientPath, const std::string& serverPath,
                  const std::string& more = "") {
    fx.writeRegistry(corvaneKey("ClientPath=" + clientPath + "\nServerPath=" + serverPath + "\n" + more));
  }
  void clientIni(const std::string& text) { fx.writeFile("client/CorvaneC.ini", text); }
  void serverIni(const std::string& text) { fx.writeFile("server/CorvaneS.ini", text); }

  kq::test::PlatformFixture fx;
};

// Flattens the two-dimensional server list into host and port pairs. The first dimension runs over
// 0 for the host and 1 for the port, the second over the servers. A list that is no array gives an
// empty vector, so a comparison fails plainly instead of raising.
std::vector<std::pair<AnsiString, int>> servers(const TCorvaneIniC& ini) {
  std::vector<std::pair<AnsiString, int>> out;
  if (!ini.ServerList.IsArray()) return out;
  // EXPECT rather than ASSERT, since an ASSERT returns without a value and so cannot stand in a
  // function that returns one.
  EXPECT_EQ(kq::VarArrayDimCount(ini.ServerList), 2);
  EXPECT_EQ(kq::VarArrayLowBound(ini.ServerList, 1), 0);
  EXPECT_EQ(kq::VarArrayHighBound(ini.ServerList, 1), 1);
  // The high bound is the last valid index, not the count, hence the inclusive comparison.
  for (int i = 0; i <= kq::VarArrayHighBound(ini.ServerList, 2); ++i)
    out.emplace_back(kq::VarToStr(ini.ServerList.GetElement({0, i})),
                     ini.ServerList.GetElement({1, i}).AsInteger());
  return out;
}

TEST_F(CorvaneIni, MissingKeyGivesE000015) {
  // The key written here is another one beneath the same parent, so the registry is not empty and
  // the code reports precisely the absent key.
  fx.writeRegistry("[HKEY_LOCAL_MACHINE\\Software\\KQR\\Other]\nClientPath=" + client() + "\n");
  TCorvaneIniC c;
  // The code is set by the constructor already; the explicit ReadClientIni below has to fail again
  // rather than find something on a second try.
  EXPECT_EQ(c.ErrorCode, "E;000015");
  EXPECT_FALSE(c.ReadClientIni());
  EXPECT_EQ(c.SystemCodePage, "936");
  EXPECT_EQ(c.UICodePage, "936");
  EXPECT_EQ(c.DBCodePage, "936");
  EXPECT_EQ(c.ProfileType, "0");
  EXPECT_EQ(c.ProfileName, "Default");
  EXPECT_EQ(c.ClientPath, "");
  EXPECT_TRUE(c.ServerList.IsEmpty());
  EXPECT_TRUE(c.WorkDLLPaths.empty());

  TCorvaneIniS s;
  EXPECT_EQ(s.ErrorCode, "E;000015");
  EXPECT_TRUE(s.DBSettings.IsEmpty());
  EXPECT_TRUE(s.WorkDLLPaths.empty());
}

TEST_F(CorvaneIni, EmptyClientPathStopsWithoutACode) {
  // A key that is present but has an empty ClientPath differs from a missing key: the read fails,
  // yet no code is set. ProfileType has been taken by then, while ProfileName still has its
  // default.
  fx.writeRegistry(corvaneKey("ClientPath=\nServerPath=" + server() + "\nProfileType=1\n"));
  // A valid INI lies in the client folder, so the empty server list proves that reading stopped
  // before any file was looked for.
  clientIni("[Server Information]\nComputerName=h1\n");
  TCorvaneIniC c;
  EXPECT_FALSE(c.ReadClientIni());
  EXPECT_EQ(c.ErrorCode, "");
  EXPECT_TRUE(c.ServerList.IsEmpty());
  EXPECT_EQ(c.ProfileType, "1");
  EXPECT_EQ(c.ProfileName, "Default");
  EXPECT_EQ(c.IniFileName, "");
  EXPECT_TRUE(c.WorkDLLPaths.empty());
}

TEST_F(CorvaneIni, EmptyComputerNameGivesE000016) {
  // Each of these comes down to no host at all: "  ;  " is trimmed to ";", whose one trailing
  // separator is dropped, which leaves the empty text. A key that is present but empty is an
  // error, whereas an absent key falls back to 127.0.0.1.
  for (const char* value : {"", ";", "  ;  ", "   "}) {
    clientIni(std::string("[Server Information]\nComputerName=") + value + "\nServerPort=212\n");
    TCorvaneIniC c;
    EXPECT_EQ(c.ErrorCode, "E;000016") << value;
    EXPECT_TRUE(c.ServerList.IsEmpty()) << value;
    EXPECT_FALSE(c.ReadClientIni());
  }
}

TEST_F(CorvaneIni, DefaultsWithoutAnIniFile) {
  TCorvaneIniC c;
  // A missing file is no failure: the key alone is enough, and each entry takes its default.
  EXPECT_TRUE(c.ReadClientIni());
  EXPECT_EQ(c.ErrorCode, "");
  EXPECT_EQ(c.ClientPath, client() + "\\");
  EXPECT_EQ(c.ProfilePath, client() + "\\");
  EXPECT_EQ(c.IniFileName, client() + "\\CorvaneC.ini");
  EXPECT_EQ(servers(c), (std::vector<std::pair<AnsiString, int>>{{"127.0.0.1", 211}}));
  EXPECT_EQ(c.WorkDLLPaths, std::vector<AnsiString>{client() + "\\C_PKG\\"});
  EXPECT_EQ(c.LangType, "ENG");
  EXPECT_EQ(c.Version, "");
  EXPECT_FALSE(c.SupportCallBack);
#if KQ_GEN >= 9
  EXPECT_EQ(c.CreateGifBeforeSendJx, "Y");
  EXPECT_EQ(c.AutoCheckNewMsg, "1");
  EXPECT_EQ(c.CheckInterval, "1");
  EXPECT_EQ(c.PopupMsg, "1");
  EXPECT_EQ(c.LoginCheck, "0");
#endif

  TCorvaneIniS s;
  EXPECT_TRUE(s.ReadServerIni());
  EXPECT_EQ(s.ServerPath, server() + "\\");
  EXPECT_EQ(s.WorkDLLPaths, std::vector<AnsiString>{server() + "\\S_PKG\\"});
  // The old entry must be gone afterwards, which shows that GetWorkDLLPaths replaces the caller's
  // list and does not append to it.
  std::vector<AnsiString> copy{"stale"};
  s.GetWorkDLLPaths(copy);
  EXPECT_EQ(copy, s.WorkDLLPaths);
  // Row 0 is the main database, row 1 the temporary one, row 2 the server's own host, ports and
  // sort order, and row 3 the EDI database. Cells a row has no use for, such as (2,4) and (3,7),
  // stay an empty Variant, which is not the same as the empty text Variant(u"").
  const std::vector<std::pair<std::pair<int, int>, Variant>> cells = {
      {{0, 0}, Variant(u"Tarvik")},     {{0, 1}, Variant(u"sa")},        {{0, 2}, Variant(u"")},
      {{0, 3}, Variant(u"MSSQL")},      {{0, 4}, Variant(u"")},          {{0, 5}, Variant(u"")},
      {{0, 6}, Variant(300)},           {{0, 7}, Variant(3000)},         {{1, 0}, Variant(u"TarvikTemp")},
      {{1, 1}, Variant(u"sa")},         {{1, 2}, Variant(u"")},          {{1, 3}, Variant(u"PARADOX")},
      {{1, 4}, Variant(u"")},           {{1, 5}, Variant(u"PostgreSQL")}, {{1, 6}, Variant(300)},
      {{1, 7}, Variant(3000)},          {{2, 0}, Variant(u"")},          {{2, 1}, Variant(211)},
      {{2, 2}, Variant(1024)},          {{2, 3}, Variant(u"Chinese_Taiwan_Stroke_BIN")},
      {{2, 4}, Variant()},              {{3, 0}, Variant(u"EDIDATA")},   {{3, 1}, Variant(u"sa")},
      {{3, 2}, Variant(u"")},           {{3, 7}, Variant()},
  };
  for (const auto& [at, value] : cells)
    EXPECT_EQ(s.DBSettings.GetElement({at.first, at.second}), value) << at.first << "," << at.second;
  EXPECT_EQ(s.MainDBKind, 0);
  EXPECT_EQ(s.DBPassword(0), "");
}

TEST_F(CorvaneIni, ServerListAndPorts) {
  struct Row {
    const char* hosts;
    std::vector<std::pair<AnsiString, int>> expected;
  };
  // One trailing separator ends the list and adds no host, but a second one does: "h1;;" loses its
  // last ";" and splits into "h1" and "". Empty hosts in front or in the middle are kept with
  // their port.
  const Row rows[] = {
      {"h1;h2;", {{"h1", 212}, {"h2", 212}}},
      {"h1", {{"h1", 212}}},
      {" h1 ; h2 ", {{"h1 ", 212}, {" h2", 212}}},  // only the whole list is trimmed
      {"h1;;h2", {{"h1", 212}, {"", 212}, {"h2", 212}}},
      {";h2", {{"", 212}, {"h2", 212}}},
      {"h1;;", {{"h1", 212}, {"", 212}}},
  };
  for (const auto& r : rows) {
    clientIni(std::string("[Server Information]\nComputerName=") + r.hosts + "\nServerPort=212\n");
    TCorvaneIniC c;
    EXPECT_EQ(c.ErrorCode, "") << r.hosts;
    EXPECT_EQ(servers(c), r.expected) << r.hosts;
  }
  // A port that is no number falls back to 211, the same value as when the entry is absent.
  clientIni("[Server Information]\nComputerName=h1\nServerPort=abc\n");
  EXPECT_EQ(servers(TCorvaneIniC()), (std::vector<std::pair<AnsiString, int>>{{"h1", 211}}));
}

TEST_F(CorvaneIni, TokenFileIsMadeAbsoluteAgainstTheClientFolder) {
  const std::string base = client() + "\\";
  const std::pair<const char*, std::string> rows[] = {
      {"", ""},
      {"TokenFile=\n", ""},
      {"TokenFile=   \n", ""},
      {"TokenFile=user.token\n", base + "user.token"},
      {"TokenFile= keys\\user.token \n", base + "keys\\user.token"},
      {"TokenFile=/home/demo/.kqr/token\n", "/home/demo/.kqr/token"},
  };
  for (const auto& [line, expected] : rows) {
    clientIni(std::string("[Server Information]\nComputerName=h1\n") + line);
    TCorvaneIniC c;
    EXPECT_EQ(c.TokenFile, expected) << line;
  }
}

TEST(CombinePathRows, MakesFoldersAbsolute) {
  // A single leading backslash still counts as relative and is not doubled, so "\pkg\" lands under
  // the base. A leading slash, two backslashes, or a letter with a colon make the folder absolute
  // and leave it unchanged; "1:" is no drive because 1 is no letter. An empty folder and a lone
  // backslash both give the base.
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"pkg\\", "/srv/c\\", "/srv/c\\pkg\\"},
      {"\\pkg\\", "/srv/c\\", "/srv/c\\pkg\\"},
      {"/opt/kqr/pkg\\", "/srv/c\\", "/opt/kqr/pkg\\"},
      {"D:\\pkg\\", "/srv/c\\", "D:\\pkg\\"},
      {"d:pkg\\", "/srv/c\\", "d:pkg\\"},
      {"\\\\srv\\share\\pkg\\", "/srv/c\\", "\\\\srv\\share\\pkg\\"},
      {"\\", "/srv/c\\", "/srv/c\\"},
      {"", "/srv/c\\", "/srv/c\\"},
      {"1:\\x\\", "/srv/c\\", "/srv/c\\1:\\x\\"},
  };
  for (const auto& [folder, base, expected] : rows) EXPECT_EQ(CombinePath(folder, base), expected) << folder;
}

TEST_F(CorvaneIni, WorkFolders) {
  // The names of the entries do not matter, only their values and their order in the section. A
  // missing trailing backslash is added to each.
  clientIni(
      "[WorkDLLPath]\n"
      "Relative=pkg\n"
      "Lead=\\lead\\\n"
      "Linux=/opt/kqr/pkg\n"
      "Empty=\n"
      "Drive=D:\\Pkg\n");
  TCorvaneIniC c;
  const std::string base = client() + "\\";
  // Unlike the token file, an empty entry here is not dropped: it gives the client folder itself.
  EXPECT_EQ(c.WorkDLLPaths, (std::vector<AnsiString>{base + "pkg\\", base + "lead\\",
                                                     "/opt/kqr/pkg\\", base, "D:\\Pkg\\"}));

  // The same rules against the server folder; section entries replace the default S_PKG folder,
  // here listed again by hand.
  serverIni("[WorkDLLPath]\nA=S_PKG\nB=\\Other\\\n");
  TCorvaneIniS s;
  std::vector<AnsiString> folders;
  s.GetWorkDLLPaths(folders);
  EXPECT_EQ(folders, (std::vector<AnsiString>{server() + "\\S_PKG\\", server() + "\\Other\\"}));
}

TEST_F(CorvaneIni, CodePageModes) {
  struct Row {
    unsigned acp;
    const char* ui;  // nullptr: the key is absent
    const char* db;
    const char* system;
    const char* uiRead;
    const char* dbRead;
    int uiMode;
    int dbMode;
  };
  // System page 1252 is reported as 437, and an absent UICodePage follows the system page, while
  // an absent DBCodePage is 936. In these rows the UI mode is 2 for UI page 950, 4 for 936 on a
  // 950 system, else 0. The database mode compares UI with database: 936 to 950 is 1, 950 to 936
  // is 2, else 0. So 950 with UI 936 and database 950 gives 4 and 1.
  const Row rows[] = {
      {1252, nullptr, nullptr, "437", "437", "936", 0, 0},
      {437, nullptr, nullptr, "437", "437", "936", 0, 0},
      {936, nullptr, nullptr, "936", "936", "936", 0, 0},
      {936, nullptr, "950", "936", "936", "950", 0, 1},
      {936, "950", nullptr, "936", "950", "936", 2, 2},
      {950, nullptr, nullptr, "950", "950", "936", 2, 2},
      {950, "936", nullptr, "950", "936", "936", 4, 0},
      {950, "936", "950", "950", "936", "950", 4, 1},
      {950, "950", "950", "950", "950", "950", 2, 0},
      {1252, "936", "950", "437", "936", "950", 0, 1},
      {1252, "437", nullptr, "437", "437", "936", 0, 0},
  };
  for (const auto& r : rows) {
    fx.setCodePage(r.acp);
    std::string ini = "[CodePage]\n";
    // An absent value leaves the line out altogether; writing an empty one would test something
    // else.
    if (r.ui) ini += std::string("UICodePage=") + r.ui + "\n";
    if (r.db) ini += std::string("DBCodePage=") + r.db + "\n";
    // Both readers get identical text, since client and server have to arrive at the same modes.
    clientIni(ini);
    serverIni(ini);
    TCorvaneIniC c;
    TCorvaneIniS s;
    const std::string label = std::to_string(r.acp) + " " + (r.ui ? r.ui : "-") + " " + (r.db ? r.db : "-");
    EXPECT_EQ(c.SystemCodePage, r.system) << label;
    EXPECT_EQ(c.UICodePage, r.uiRead) << label;
    EXPECT_EQ(c.DBCodePage, r.dbRead) << label;
    EXPECT_EQ(c.UIConvertMode, r.uiMode) << label;
    EXPECT_EQ(c.DBConvertMode, r.dbMode) << label;
    EXPECT_EQ(s.SystemCodePage, r.system) << label;
    EXPECT_EQ(s.UIConvertMode, r.uiMode) << label;
    EXPECT_EQ(s.DBConvertMode, r.dbMode) << label;
  }
  // Without the key the modes come from the system code page alone.
  fx.setCodePage(950);
  // The last row's INI files with UICodePage=437 are still on disk; reading 950 below shows that
  // they were not consulted.
  fx.writeRegistry("");
  TCorvaneIniC c;
  EXPECT_EQ(c.ErrorCode, "E;000015");
  EXPECT_EQ(c.UICodePage, "950");
  EXPECT_EQ(c.UIConvertMode, 2);
  EXPECT_EQ(c.DBConvertMode, 2);
}

TEST_F(CorvaneIni, ClientKeys) {
  // Section and entry names match whatever their case, blanks around the equals sign are dropped,
  // and the quotes around the version are removed.
  clientIni(
      "[client components]\nlangtype = CHT\n"
      "[ProductVersion]\nVersion=\"9.0.1\"\n"
      "[UserDefine]\nCreateGifBeforeSendJx=N\n"
      "[Server Information]\nSupportCallBack=yes\n"
      "[TaskMessageCenter Setting]\nAutoCheckNewMsg=0\nCheckInterval=5\nPopupMsg=0\nLoginCheck=1\n");
  TCorvaneIniC c;
  EXPECT_EQ(c.LangType, "CHT");
  EXPECT_EQ(c.Version, "9.0.1");
  EXPECT_TRUE(c.SupportCallBack);
#if KQ_GEN >= 9
  EXPECT_EQ(c.CreateGifBeforeSendJx, "N");
  EXPECT_EQ(c.AutoCheckNewMsg, "0");
  EXPECT_EQ(c.CheckInterval, "5");
  EXPECT_EQ(c.PopupMsg, "0");
  EXPECT_EQ(c.LoginCheck, "1");
#endif
}

TEST_F(CorvaneIni, SupportCallBackValues) {
  // Only 1, y, yes and true switch it on, in whatever case; another number such as 2, or the short
  // form T, counts as off.
  const std::pair<const char*, bool> rows[] = {
      {"1", true}, {"y", true}, {"Yes", true}, {"TRUE", true}, {"0", false},
      {"2", false}, {"no", false}, {"", false}, {"T", false},
  };
  for (const auto& [value, expected] : rows) {
    clientIni(std::string("[Server Information]\nSupportCallBack=") + value + "\n");
    // The same entry sits in different sections: the client looks in Server Information, the
    // server in DBPasswordCtrl.
    serverIni(std::string("[DBPasswordCtrl]\nSupportCallBack=") + value + "\n");
    EXPECT_EQ(TCorvaneIniC().SupportCallBack, expected) << value;
    EXPECT_EQ(TCorvaneIniS().SupportCallBack, expected) << value;
  }
}

// The fields the older generation's readers do not have.
template <class T>
constexpr bool kHasClientExtras = requires(T& c) {
  // Because T is a template parameter, a missing member makes the requirement false instead of
  // stopping the build. All five have to exist for the result to be true.
  c.CreateGifBeforeSendJx;
  c.AutoCheckNewMsg;
  c.CheckInterval;
  c.PopupMsg;
  c.LoginCheck;
};
template <class T>
constexpr bool kHasServerExtras = requires(T& s) {
  s.SystemControlAddress;
  s.OtherSystemControlAddress;
};

TEST(CorvaneIniFields, OlderGenerationLacksTheNewerEntries) {
  // Compared for equality, so the test fails both when the current generation loses a field and
  // when the older one gains the full set.
  EXPECT_EQ(kHasClientExtras<TCorvaneIniC>, kIsCurrentGeneration);
  EXPECT_EQ(kHasServerExtras<TCorvaneIniS>, kIsCurrentGeneration);
}

TEST_F(CorvaneIni, Profiles) {
  // ProfileType 1 asks for a folder per user, named after the platform's user name, which the
  // fixture gives as "tester".
  fx.writeRegistry(corvaneKey("ClientPath=" + client() + "\nProfileType=1\n"));
  clientIni("[Client Components]\nLangType=CHS\n");
  {
    TCorvaneIniC c;  // no INI in the profile folder: the client folder's
    EXPECT_EQ(c.ProfilePath, client() + "\\");
    EXPECT_EQ(c.IniFileName, client() + "\\CorvaneC.ini");
    EXPECT_EQ(c.ProfileName, "tester");
    EXPECT_EQ(c.LangType, "CHS");
  }
  // The profile folder counts only once it holds an INI. From then on that file is read in place
  // of the client folder's, so LangType changes from CHS to CHT.
  fx.writeFile("client/Profile/tester/CorvaneC.ini", "[Client Components]\nLangType=CHT\n");
  {
    TCorvaneIniC c;
    EXPECT_EQ(c.ProfilePath, client() + "\\Profile\\tester\\");
    EXPECT_EQ(c.IniFileName, client() + "\\Profile\\tester\\CorvaneC.ini");
    EXPECT_EQ(c.LangType, "CHT");
  }
  // A name longer than the platform's buffer cannot be had.
  fx.settings().userName = std::string(32, 'u');
  {
    // The tester INI is still there, but without a user name there is no profile folder to look
    // in, so reading falls back to the client folder and CHS.
    TCorvaneIniC c;
    EXPECT_EQ(c.ProfileName, "");
    EXPECT_EQ(c.ProfilePath, client() + "\\");
    EXPECT_EQ(c.LangType, "CHS");
  }
  // "0" and empty mean no profiles.
  fx.writeRegistry(corvaneKey("ClientPath=" + client() + "\nProfileType=0\n"));
  // The user name is still too long here; with profiles off it is not asked for, and the name
  // stays "Default".
  EXPECT_EQ(TCorvaneIniC().ProfileName, "Default");
}

TEST_F(CorvaneIni, IniFileNameIsFoundWhateverItsCase) {
  // On a file system that tells case apart this is a different name from CorvaneC.ini, so the
  // reader has to search the folder rather than open the expected name directly.
  fx.writeFile("client/corvanec.INI", "[Client Components]\nLangType=CHT\n");
  EXPECT_EQ(TCorvaneIniC().LangType, "CHT");
}

TEST_F(CorvaneIni, ServerKeys) {
  // The main and temporary passwords are stored encoded, EctPassword as plain stored text.
  // MainCommandTimeOut is no number on purpose, and ComputerName has blanks around it.
  serverIni(
      "[ProductVersion]\nVersion=9.0\n"
      "[DBE Setting]\n"
      "MainUserName=kq\nXXXXXX=" + EncodeSQLSa("main secret") + "\nMainAlias=Main\nMainDBType=oracle\n"
      "MainDBName=KQDB\nMainServerName=dbhost\nMainConnectionTimeOut=30\nMainCommandTimeOut=x\n"
      "TempUserName=tmp\nTempPassword=" + EncodeSQLSa("temp secret") + "\n"
      "EctPassword=edi-as-stored\nDataBaseCodeOrder=Chinese_PRC_BIN\n"
      "[DBPasswordCtrl]\nComputerName=  apphost  \nServerPort=300\nClientSocketPort=2048\n");
  TCorvaneIniS s;
  EXPECT_TRUE(s.ReadServerIni());
  EXPECT_EQ(s.Version, "9.0");
  EXPECT_EQ(s.MainDBKind, 1);
  auto cell = [&](int r, int c) { return kq::VarToStr(s.DBSettings.GetElement({r, c})); };
  EXPECT_EQ(cell(0, 0), "Main");
  EXPECT_EQ(cell(0, 1), "kq");
  EXPECT_EQ(cell(0, 4), "KQDB");
  EXPECT_EQ(cell(0, 5), "dbhost");
  EXPECT_EQ(s.DBSettings.GetElement({0, 6}), Variant(30));
  // "x" is no number, so the cell gets the default 3000, while the connection timeout beside it
  // takes the given 30.
  EXPECT_EQ(s.DBSettings.GetElement({0, 7}), Variant(3000));
  EXPECT_EQ(cell(1, 1), "tmp");
  EXPECT_EQ(cell(2, 0), "apphost");
  EXPECT_EQ(s.DBSettings.GetElement({2, 1}), Variant(300));
  EXPECT_EQ(s.DBSettings.GetElement({2, 2}), Variant(2048));
  EXPECT_EQ(cell(2, 3), "Chinese_PRC_BIN");
  // The cells keep the stored forms; the clear passwords only on request.
  EXPECT_EQ(cell(0, 2), EncodeSQLSa("main secret"));
  EXPECT_EQ(cell(1, 2), EncodeSQLSa("temp secret"));
  EXPECT_EQ(s.DBPassword(0), "main secret");
  EXPECT_EQ(s.DBPassword(1), "temp secret");
  // Row 3 is handed out just as stored, with no decoding, unlike rows 0 and 1. Row 2 holds no
  // database, so its password is empty.
  EXPECT_EQ(s.DBPassword(3), "edi-as-stored");
  EXPECT_EQ(s.DBPassword(2), "");
#if KQ_GEN >= 9
  EXPECT_EQ(s.SystemControlAddress, "dbhost");       // empty: the main server's name
  EXPECT_EQ(s.OtherSystemControlAddress, "dbhost");
#endif
}

#if KQ_GEN >= 9
TEST_F(CorvaneIni, SystemControlAddressWhenGiven) {
  // The two addresses fall back one by one: the given "ctl" stays, while the blank second value
  // counts as empty and takes the main server's name.
  serverIni("[DBE Setting]\nMainServerName=dbhost\nSystemControlAddress=ctl\nOtherSystemControlAddress= \n");
  TCorvaneIniS s;
  EXPECT_EQ(s.SystemControlAddress, "ctl");
  EXPECT_EQ(s.OtherSystemControlAddress, "dbhost");
}
#endif

TEST_F(CorvaneIni, MainDBKind) {
  // The whole name has to match, whatever its case: "ORACLE8" is not Oracle. An unknown or empty
  // type gives 0, the same as MSSQL.
  const std::pair<const char*, int> rows[] = {
      {"ORACLE", 1}, {"oracle", 1}, {"Db2", 2}, {"MSSQL", 0}, {"ORACLE8", 0}, {"", 0},
  };
  for (const auto& [type, kind] : rows) {
    serverIni(std::string("[DBE Setting]\nMainDBType=") + type + "\n");
    EXPECT_EQ(TCorvaneIniS().MainDBKind, kind) << type;
  }
}

TEST_F(CorvaneIni, UnreadablePasswordGivesTheMarkerAndAReport) {
  // The log's file name carries the date, so the clock has to be fixed before the reader runs for
  // the path below to be known.
  fx.setClock(kq::EncodeDate(2024, 3, 5));
  serverIni("[DBE Setting]\nXXXXXX=12zz\n");
  TCorvaneIniS s;
  // A password that cannot be decoded does not fail the read; the other settings stay usable and
  // only the password shows the marker.
  EXPECT_TRUE(s.ReadServerIni());
  EXPECT_EQ(s.DBPassword(0), kSaErrorMarker);
  const auto lines = test::readLines(fx.clientDir() / "Log" / "Alert_Talmoray_20240305.log");
  // ASSERT stops the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Programer Message: "), std::string::npos);
  // The stored password text must not reach the log, not even in the report about it, so each line
  // is searched.
  for (const auto& line : lines) EXPECT_EQ(line.find("12zz"), std::string::npos) << line;
}

} // namespace
} // namespace kqr
