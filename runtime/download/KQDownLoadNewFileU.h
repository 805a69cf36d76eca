#pragma once
// KQDownLoadNewFileU: refreshes a local program file (a report program's
// server library) from the update folder the host's file list names,
// through the outside library KQDownLoad, when the upgrade gate in the
// registry is open. Failures go to this unit's own alert log under the
// host program's folder.
#include "platform/base/Module.h"
#include "platform/base/Strings.h"
#include "platform/outside/KQDownLoad.h"

namespace kqr {

using kq::AnsiString;

// Wraps "KQDownLoad.dll" for one refresh: loaded when created, freed when
// destroyed. A missing library or procedure is no error here.
class TKQDownLoad {
public:
  TKQDownLoad();
  ~TKQDownLoad();
  TKQDownLoad(const TKQDownLoad&) = delete;
  TKQDownLoad& operator=(const TKQDownLoad&) = delete;

  kq::HMODULE LibHandle() const { return lib_.handle; }
  // Whether the local file must be replaced. Raises "function
  // KqDownLoad.CompareFileToDown not found!" when the procedure is absent.
  bool CompareFileToDown(const AnsiString& Modify, const AnsiString& LocalFile) const;
  // False with the library's text (or "function KqDownLoad.KQDownLoadFile
  // not found!") in ErrorText when the packed file was not written.
  bool DownLoadFile(const AnsiString& RemoteFile, const AnsiString& LocalFile,
                    AnsiString& ErrorText) const;
  // False with the library's text (or "function
  // KqDownLoad.UnZipFilesOrDir not found!") when it was not unpacked.
  bool UnZipFilesOrDir(const AnsiString& ZipFile, const AnsiString& TargetDir,
                       AnsiString& ErrorText) const;

private:
  struct Library {
    kq::HMODULE handle = nullptr;
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();
  };

  Library lib_;
  KQDownLoadFileExFn downLoadFileEx_ = nullptr;
  KQUnZipFilesOrDirFn unZipFilesOrDir_ = nullptr;
  KQCompareFileToDownFn compareFileToDown_ = nullptr;
  // Looked up, never called.
  KQCompareFileToDownExFn compareFileToDownEx_ = nullptr;
  KQNeedDownLoadFn needDownLoad_ = nullptr;
  KQUnZipFilesListFn unZipFilesList_ = nullptr;
  KQUnZipFilesXMLFn unZipFilesXML_ = nullptr;
  KQGetFileListFn getFileList_ = nullptr;
  AnsiString server_;  // always empty
};

// Takes Modify and Path out of the host's file information (the tag form
// "<Modify>..</Modify>" first, else "Modify = '..'"; likewise Path) and
// refreshes LocalFile from the folder part of Path.
bool DownLoadNewFileByInfo(const AnsiString& Info, const AnsiString& LocalFile,
                           AnsiString& ErrorText, bool ShowDialogs);
// True when the file is current or was refreshed, or when the gate is
// closed; otherwise false with ErrorText set and logged. With ShowDialogs
// a failed download or unpack offers Abort/Retry.
bool DownLoadNewFile(const AnsiString& Modify, const AnsiString& RemoteDir,
                     const AnsiString& LocalFile, AnsiString& ErrorText, bool ShowDialogs);
// The registry value GoAhead under HKEY_LOCAL_MACHINE
// "Software\ORNX\Kemroth" is "1" (blanks around it ignored). A key that
// cannot be opened is logged and reads as closed.
bool IsUpgradeAllowed();
// One line "[yyyy/mm/dd hh:nn:ss:zzz] Msg" in the host program's folder
// "Log" (made when missing), file "Alert_" Name "_" and the date of the
// period ("M" month, "Y" year, else day), ".log" when Name has no ".".
// False when it cannot be written; never raises.
bool AppendAlertLog(const AnsiString& Name, const AnsiString& Msg, const AnsiString& Period);
// Path without surrounding blanks, with "\" appended when it is not empty
// and does not end in one.
AnsiString NormalizeDir(const AnsiString& Path);
// Head := S before the first Delim, S := what follows it; without a Delim
// Head := S and S := "".
void CutString(AnsiString& S, const AnsiString& Delim, AnsiString& Head);

// The pieces of a refresh, as DownLoadNewFile derives them.
void ReadFileInfo(const AnsiString& Info, AnsiString& Modify, AnsiString& Path);
// NormalizeDir(RemoteDir) and the file name of LocalFile, all lower case,
// then ".zip" (RemoteDir empty: the file name alone).
AnsiString RemotePackedFile(const AnsiString& RemoteDir, const AnsiString& LocalFile);
// The private temporary folder, the file name of LocalFile, ".zip"; ""
// when the temporary folder cannot be used.
AnsiString LocalPackedFile(const AnsiString& LocalFile);

} // namespace kqr
