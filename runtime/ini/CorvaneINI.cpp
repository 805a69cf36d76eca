/*
 * Reads the platform's registry key and then the client or server INI into an object's public
 * fields, and derives the conversion modes, host table, database table and absolute work folders
 * from them. Both readers run openingSteps first, since it chooses the INI they open, and it works
 * on their fields through the references in Common. They then fill their own fields, call
 * computeModes again with the configured code pages and resolve the work folders. The constructors
 * drop the readers' result, so a failed read shows only in the fields. DBPassword works later, on
 * the cells ReadServerIni filled.
 */
#include "runtime/ini/CorvaneINI.h"

#include "platform/base/CodePage.h"
#include "platform/base/FileSystem.h"
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/base/SystemInfo.h"
#include "runtime/strings_dates/CorvaneKey.h"
#include "runtime/strings_dates/TalmorayU.h"

namespace kqr {

namespace {

// The key the server INI keeps the main database password under.
constexpr const char* kMainPasswordKey = "XXXXXX";
constexpr const char* kDBE = "DBE Setting";
constexpr const char* kPasswordCtrl = "DBPasswordCtrl";
// The longest user name the platform's 32-byte buffer holds.
constexpr size_t kMaxUserName = 31;

// Finds paths that stand on their own: a letter followed by ":", as in "D:\pkg\", or a leading
// "\\", as in "\\srv\pkg\". "1:\x" fails the letter test.
bool hasDrivePart(const AnsiString& path) {
  if (path.size() >= 2 && path[1] == ':') {
    unsigned char c = static_cast<unsigned char>(path[0]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

// Only these four spellings count as true, in either case; "on" or an empty value reads as false.
bool isTrueText(const AnsiString& value) {
  AnsiString v = kq::UpperCase(value);
  return v == "1" || v == "Y" || v == "YES" || v == "TRUE";
}

// The fields both readers share, by reference.
struct Common {
  AnsiString& folder;
  AnsiString& ProfilePath;
  AnsiString& ProfileType;
  AnsiString& ProfileName;
  AnsiString& UICodePage;
  AnsiString& DBCodePage;
  AnsiString& SystemCodePage;
  std::uint8_t& UIConvertMode;
  std::uint8_t& DBConvertMode;
  bool& SupportCallBack;
  AnsiString& IniFileName;
  AnsiString& ErrorCode;
};

template <class T>
Common commonOf(T& o, AnsiString& folder) {
  // Keep the initialisers in the order of Common's members: neighbours often share a type, so two
  // swapped ones would still compile and fill the wrong field.
  return Common{folder,          o.ProfilePath,   o.ProfileType,     o.ProfileName,
                o.UICodePage,    o.DBCodePage,    o.SystemCodePage,  o.UIConvertMode,
                o.DBConvertMode, o.SupportCallBack, o.IniFileName,   o.ErrorCode};
}

// The system page matters only when the interface page is 936. With interface 936, database 950
// and system 950 the modes are 4 and 1; with all three at 936 both are 0.
void computeModes(Common& c) {
  if (c.UICodePage == "950")
    c.UIConvertMode = 2;
  else if (c.UICodePage == "936" && c.SystemCodePage == "950")
    c.UIConvertMode = 4;
  else
    c.UIConvertMode = 0;
  if (c.UICodePage == "950" && c.DBCodePage == "936")
    c.DBConvertMode = 2;
  else if (c.UICodePage == "936" && c.DBCodePage == "950")
    c.DBConvertMode = 1;
  else
    c.DBConvertMode = 0;
}

// The opening steps of both readers: defaults, the system code page, the
// registry and the choice of INI file. False when reading must stop.
bool openingSteps(Common& c, const char* folderValue, const char* iniName) {
  c.ErrorCode.clear();
  c.folder.clear();
  c.ProfilePath.clear();
  c.IniFileName.clear();
  c.ProfileType = "0";
  c.ProfileName = "Default";
  c.UICodePage = "936";
  c.DBCodePage = "936";
  c.SupportCallBack = false;
  c.SystemCodePage = kq::IntToStr(kq::GetACP());
  // Other system pages, such as 1252, become "437", which is also the interface page until the INI
  // names one.
  if (c.SystemCodePage != "936" && c.SystemCodePage != "950") c.SystemCodePage = "437";
  c.UICodePage = c.SystemCodePage;
  // Computed here already, so that a reader stopping early leaves modes that agree with the
  // default code pages.
  computeModes(c);

  kq::TRegistry reg;
  reg.SetRootKey(kq::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(corvane::kKey)) {
    c.ErrorCode = "E;000015";
    return false;
  }
  c.folder = reg.ReadString(folderValue);
  c.ProfileType = reg.ReadString("ProfileType");
  reg.CloseKey();
  // An empty folder value ends the reading with ErrorCode still empty; E;000015 stands for a key
  // that could not be opened.
  if (c.folder.empty()) return false;
  // Later paths are made by plain concatenation, in CombinePath too, so the folder must end with
  // the separator from here on.
  if (c.folder.back() != '\\') c.folder += '\\';

  if (c.ProfileType.empty() || c.ProfileType == "0") {
    c.ProfilePath = c.folder;
  } else {
    AnsiString user = kq::GetUserName();
    if (user.size() > kMaxUserName) user.clear();
    c.ProfilePath = c.folder + "Profile\\" + user + "\\";
    c.ProfileName = user;
  }
  c.IniFileName = c.ProfilePath + iniName;
  if (!kq::FileExists(c.IniFileName)) {
    c.ProfilePath = c.folder;
    c.IniFileName = c.folder + iniName;
  }
  return true;
}

// Step W: the work folders as absolute folders, or the default one.
void resolveWorkFolders(std::vector<AnsiString>& paths, const AnsiString& base,
                        const char* defaultFolder) {
  if (paths.empty()) {
    paths.push_back(base + defaultFolder);
    return;
  }
  for (AnsiString& line : paths) {
    size_t eq = line.find('=');
    AnsiString value = eq == AnsiString::npos ? AnsiString() : line.substr(eq + 1);
    if (value.empty() || value.back() != '\\') value += '\\';
    line = CombinePath(value, base);
  }
}

} // namespace

AnsiString CombinePath(const AnsiString& folder, const AnsiString& base) {
  // This test has to come first: "\\srv\x" also starts with "\", and the branch for that would
  // turn it into base + "\srv\x". No separator is added, so base must end with one.
  if (hasDrivePart(folder)) return folder;
  if (!folder.empty() && folder[0] == '/') return folder;
  if (!folder.empty() && folder[0] == '\\') return base + folder.substr(1);
  return base + folder;
}

// ---- client --------------------------------------------------------------

TCorvaneIniC::TCorvaneIniC() { ReadClientIni(); }

TCorvaneIniC::~TCorvaneIniC() = default;

bool TCorvaneIniC::ReadClientIni() {
  try {
    // c refers to this object's own fields, so the second computeModes call sees the code pages
    // assigned in between.
    Common c = commonOf(*this, ClientPath);
    if (!openingSteps(c, "ClientPath", "CorvaneC.ini")) return false;

    const kq::TIniFile ini(IniFileName);
    LangType = ini.ReadString("Client Components", "LangType", "ENG");
    Version = ini.ReadString("ProductVersion", "Version", "");
#if KQ_GEN >= 9
    CreateGifBeforeSendJx = ini.ReadString("UserDefine", "CreateGifBeforeSendJx", "Y");
#endif
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
    SupportCallBack = isTrueText(ini.ReadString("Server Information", "SupportCallBack", "0"));
    AnsiString hosts = kq::Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
    const int port = ini.ReadInteger("Server Information", "ServerPort", 211);
    TokenFile = kq::Trim(ini.ReadString("Server Information", "TokenFile", ""));
    if (!TokenFile.empty()) TokenFile = CombinePath(TokenFile, ClientPath);
    WorkDLLPaths = ini.ReadSectionValues("WorkDLLPath");
#if KQ_GEN >= 9
    AutoCheckNewMsg = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");
#endif
    computeModes(c);

    // One closing ";" is dropped so that "a;b;" gives two hosts and no empty third. A lone ";"
    // leaves nothing and stops with E;000016 before ServerList is built, while WorkDLLPaths still
    // holds the raw section lines.
    if (!hosts.empty() && hosts.back() == ';') hosts.pop_back();
    if (hosts.empty()) {
      ErrorCode = "E;000016";
      return false;
    }
    ServerList = kq::VarArrayCreate({0, 1, 0, 0});
    AnsiString rest = hosts;
    for (int i = 0;; ++i) {
      // Hosts run along the second dimension because a redim moves only the last upper bound. For
      // "a;b" the array starts with one column, takes a at [0, 0], grows by one and takes b at [0,
      // 1]; both get the same port.
      if (i > 0) kq::VarArrayRedim(ServerList, i);
      size_t sep = rest.find(';');
      ServerList.PutElement({0, i}, Variant(sep == AnsiString::npos ? rest : rest.substr(0, sep)));
      ServerList.PutElement({1, i}, Variant(port));
      if (sep == AnsiString::npos) break;
      rest.erase(0, sep + 1);
    }
    resolveWorkFolders(WorkDLLPaths, ClientPath, "C_PKG\\");
    return true;
  } catch (...) {
    // Only the result tells of an exception; fields assigned before it keep their values.
    return false;
  }
}

// ---- server --------------------------------------------------------------

TCorvaneIniS::TCorvaneIniS() { ReadServerIni(); }

TCorvaneIniS::~TCorvaneIniS() = default;

bool TCorvaneIniS::ReadServerIni() {
  try {
    Common c = commonOf(*this, ServerPath);
    if (!openingSteps(c, "ServerPath", "CorvaneS.ini")) return false;

    const kq::TIniFile ini(IniFileName);
    // Rows 0 and 1 use all eight columns, with the password in column 2. Row 2 uses its first four
    // columns and row 3 its first three.
    DBSettings = kq::VarArrayCreate({0, 3, 0, 7});
    auto text = [&](int row, int col, const char* section, const char* key, const char* fallback) {
      DBSettings.PutElement({row, col}, Variant(ini.ReadString(section, key, fallback)));
    };
    auto number = [&](int row, int col, const char* section, const char* key, int fallback) {
      DBSettings.PutElement({row, col}, Variant(ini.ReadInteger(section, key, fallback)));
    };
    // Reads back what text or number stored, so order counts: the server name must be in [0, 5]
    // before the SystemControl addresses fall back on it.
    auto cell = [&](int row, int col) { return kq::VarToStr(DBSettings.GetElement({row, col})); };

    Version = ini.ReadString("ProductVersion", "Version", "");
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
    text(0, 1, kDBE, "MainUserName", "sa");
    // Passwords stay in their stored form until a caller asks (DBPassword).
    text(0, 2, kDBE, kMainPasswordKey, "");
    text(0, 0, kDBE, "MainAlias", "Tarvik");
    text(0, 3, kDBE, "MainDBType", "MSSQL");
    text(0, 4, kDBE, "MainDBName", "");
    text(0, 5, kDBE, "MainServerName", "");
#if KQ_GEN >= 9
    SystemControlAddress = ini.ReadString(kDBE, "SystemControlAddress", "");
    if (kq::Trim(SystemControlAddress).empty()) SystemControlAddress = cell(0, 5);
    OtherSystemControlAddress = ini.ReadString(kDBE, "OtherSystemControlAddress", "");
    if (kq::Trim(OtherSystemControlAddress).empty()) OtherSystemControlAddress = cell(0, 5);
#endif
    number(0, 6, kDBE, "MainConnectionTimeOut", 300);
    number(0, 7, kDBE, "MainCommandTimeOut", 3000);
    text(1, 0, kDBE, "TempAlias", "TarvikTemp");
    text(1, 1, kDBE, "TempUserName", "sa");
    text(1, 2, kDBE, "TempPassword", "");
    text(1, 3, kDBE, "TempDBType", "PARADOX");
    text(1, 4, kDBE, "TempDBName", "");
    text(1, 5, kDBE, "TempDriverName", "PostgreSQL");
    number(1, 6, kDBE, "TempConnectionTimeOut", 300);
    number(1, 7, kDBE, "TempCommandTimeOut", 3000);
    DBSettings.PutElement({2, 0}, Variant(kq::Trim(ini.ReadString(kPasswordCtrl, "ComputerName", ""))));
    number(2, 1, kPasswordCtrl, "ServerPort", 211);
    number(2, 2, kPasswordCtrl, "ClientSocketPort", 1024);
    SupportCallBack = isTrueText(ini.ReadString(kPasswordCtrl, "SupportCallBack", "0"));
    text(2, 3, kDBE, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
    text(3, 0, kDBE, "EctAlias", "EDIDATA");
    text(3, 1, kDBE, "EctUserName", "sa");
    text(3, 2, kDBE, "EctPassword", "");
    WorkDLLPaths = ini.ReadSectionValues("WorkDLLPath");
    computeModes(c);

    // Compared without regard to case, so "oracle" gives 1, while the fallback "MSSQL" gives 0.
    const AnsiString dbType = cell(0, 3);
    MainDBKind = kq::SameText(dbType, "ORACLE") ? 1 : kq::SameText(dbType, "DB2") ? 2 : 0;
    resolveWorkFolders(WorkDLLPaths, ServerPath, "S_PKG\\");
    return true;
  } catch (...) {
    return false;
  }
}

void TCorvaneIniS::GetWorkDLLPaths(std::vector<AnsiString>& list) const { list = WorkDLLPaths; }

// Row 2 has no branch because its column 2 holds the client socket port, not a password. A table
// that was not built, or an exception while decoding, also ends in the empty result.
AnsiString TCorvaneIniS::DBPassword(int row) const {
  try {
    if (!DBSettings.IsArray()) return {};
    if (row == 0 || row == 1) return DecodeSQLSa(kq::VarToStr(DBSettings.GetElement({row, 2})));
    if (row == 3) return kq::VarToStr(DBSettings.GetElement({row, 2}));
  } catch (...) {
  }
  return {};
}

} // namespace kqr
