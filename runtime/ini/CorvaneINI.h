#pragma once
// CorvaneINI: the platform's configuration as the plug-in reads it: the
// registry key "Software\KQR\Corvane" (HKEY_LOCAL_MACHINE) with the client
// and server folders, the client INI "CorvaneC.ini" and the server INI
// "CorvaneS.ini", and the code-page modes derived from them.
//
// An object reads everything in its constructor; callers read the fields
// they need and drop the object. Nothing is cached or written. Folder texts
// keep the platform's "\" separators; they are translated only when a file
// is opened.
#include <cstdint>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "runtime/Generation.h"

namespace kqr {

using kq::AnsiString;
using kq::Variant;

// Makes a configured folder absolute against base: a drive letter, a UNC
// prefix or a leading "/" (an absolute Linux path) is kept as it stands; a
// leading "\" is replaced by base; anything else is put after base.
AnsiString CombinePath(const AnsiString& folder, const AnsiString& base);

class TCorvaneIniC {
public:
  TCorvaneIniC();
  ~TCorvaneIniC();
  TCorvaneIniC(const TCorvaneIniC&) = delete;
  TCorvaneIniC& operator=(const TCorvaneIniC&) = delete;

  // Reads the registry and the client INI; true only when everything was.
  bool ReadClientIni();

  AnsiString ClientPath;      // ends with "\"
  AnsiString ProfilePath;     // the folder the INI was taken from
  AnsiString ProfileType;
  AnsiString ProfileName;
  AnsiString UICodePage;
  AnsiString DBCodePage;
  AnsiString SystemCodePage;  // "936", "950" or "437"
  std::uint8_t UIConvertMode = 0;
  std::uint8_t DBConvertMode = 0;
  bool SupportCallBack = false;
  AnsiString IniFileName;
  // [0..1, 0..n-1]: [0, i] the host, [1, i] the port; Empty until built.
  Variant ServerList;
  // The user's token file for the application server ([Server Information]
  // TokenFile), made absolute against ClientPath; "" when none is named.
  AnsiString TokenFile;
  AnsiString ErrorCode;       // "", "E;000015" or "E;000016"
  AnsiString LangType;
  std::vector<AnsiString> WorkDLLPaths;
  AnsiString Version;
#if KQ_GEN >= 9
  AnsiString CreateGifBeforeSendJx;
  AnsiString AutoCheckNewMsg;
  AnsiString CheckInterval;
  AnsiString PopupMsg;
  AnsiString LoginCheck;
#endif
};

class TCorvaneIniS {
public:
  TCorvaneIniS();
  ~TCorvaneIniS();
  TCorvaneIniS(const TCorvaneIniS&) = delete;
  TCorvaneIniS& operator=(const TCorvaneIniS&) = delete;

  // Reads the registry and the server INI; true only when everything was.
  bool ReadServerIni();
  // Replaces the list's contents with the work folders.
  void GetWorkDLLPaths(std::vector<AnsiString>& list) const;
  // The clear password of row 0 (main) or 1 (temporary), unscrambled now;
  // row 3 (EDI) as the file stores it; "" for other rows. The cells of
  // DBSettings hold the stored forms only.
  AnsiString DBPassword(int row) const;

  AnsiString ServerPath;      // ends with "\"
  AnsiString ProfilePath;
  AnsiString ProfileType;
  AnsiString ProfileName;
  AnsiString UICodePage;
  AnsiString DBCodePage;
  AnsiString SystemCodePage;
  std::uint8_t UIConvertMode = 0;
  std::uint8_t DBConvertMode = 0;
  bool SupportCallBack = false;
  AnsiString IniFileName;
  // [0..3, 0..7]: main, temporary, application server, EDI; Empty until
  // the server INI is read.
  Variant DBSettings;
  AnsiString ErrorCode;       // "" or "E;000015"
  std::vector<AnsiString> WorkDLLPaths;
  AnsiString Version;
  std::uint8_t MainDBKind = 0;  // 0 other, 1 ORACLE, 2 DB2
#if KQ_GEN >= 9
  AnsiString SystemControlAddress;
  AnsiString OtherSystemControlAddress;
#endif
};

} // namespace kqr
