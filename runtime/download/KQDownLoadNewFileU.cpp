/*
 * Refreshes one local file in a fixed order: check the registry gate, ask the library whether the
 * file is outdated, download the packed copy to the temporary folder, then unpack it into the
 * local file's folder. DownLoadNewFile drives this, and DownLoadNewFileByInfo first extracts its
 * arguments from the host's text. Failed steps are thrown as Failure and turned in one place into
 * ErrorText, a log line and the answer false.
 */
#include "runtime/download/KQDownLoadNewFileU.h"

#include <cstdint>
#include <exception>
#include <memory>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Format.h"
#include "platform/base/Registry.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {
namespace {

constexpr const char* kLibraryName = "KQDownLoad.dll";
constexpr const char* kLogName = "KQDownLoadNewFileU";
constexpr const char* kGateKey = "Software\\ORNX\\Kemroth";

// An address inside this module: the plug-in's own folder is searched first.
const char kModuleAnchor = 0;

template <class Fn>
Fn lookUp(kq::HMODULE module, const char* name) {
  // A library that did not load gives null for each name, so it looks the same as a library
  // lacking the procedures, and the wrappers need only test their pointer.
  return module ? reinterpret_cast<Fn>(kq::GetProcAddress(module, name)) : nullptr;
}

// The text after the first opening marker up to the closing text; "" when
// the closing text is missing. Markers are found as written.
AnsiString between(const AnsiString& info, const AnsiString& open, const AnsiString& close) {
  AnsiString rest = info;
  AnsiString head;
  CutString(rest, open, head);
  // The first cut dropped everything through the opening marker, so the closing text is sought
  // only after it. The test is needed because CutString would otherwise return the whole remainder
  // as the value.
  if (kq::Pos(close, rest) == 0) return {};
  CutString(rest, close, head);
  return head;
}

AnsiString readValue(const AnsiString& info, const char* tag, const char* assignment) {
  // The tag form wins whenever its opening tag occurs, even if its closing tag is missing; the
  // result is then empty and the assignment form is not tried. In the text Modify = '20' the
  // marker ends with the first quote, which leaves 20.
  const AnsiString open = AnsiString("<") + tag + ">";
  if (kq::Pos(open, info) > 0) return between(info, open, AnsiString("</") + tag + ">");
  const AnsiString assign = AnsiString(assignment) + " = '";
  if (kq::Pos(assign, info) > 0) return between(info, assign, "'");
  return {};
}

// Carries a finished message from a failed step to the handler in DownLoadNewFile. It is not a
// std::exception, hence the separate catch there.
struct Failure {
  AnsiString text;
};

// Repeats the step while the user chooses Retry.
template <class Step>
void withRetry(Step step, const char* format, const AnsiString& localFile, bool showDialogs) {
  // The loop ends by a successful step or by a throw. Each attempt starts with an empty library
  // text, so an old message cannot linger. Without dialogs the first failure is final; with them,
  // any answer but Retry is, including the mrNone of an empty dialog function.
  for (;;) {
    AnsiString libText;
    if (step(libText)) return;
    const AnsiString text = kq::Format(format, {localFile, libText});
    if (!showDialogs) throw Failure{text};
    if (kqr::MessageDlg(text, mtError, {mbAbort, mbRetry}) != modal::mrRetry) throw Failure{text};
  }
}

} // namespace

// ---- TKQDownLoad ---------------------------------------------------------

TKQDownLoad::Library::~Library() {
  if (handle) kq::FreeLibrary(handle);
}

TKQDownLoad::TKQDownLoad() {
  lib_.handle = kq::LoadLibrary(kLibraryName, &kModuleAnchor);
  downLoadFileEx_ = lookUp<KQDownLoadFileExFn>(lib_.handle, "KQDownLoadFileEx");
  unZipFilesOrDir_ = lookUp<KQUnZipFilesOrDirFn>(lib_.handle, "UnZipFilesOrDir");
  compareFileToDown_ = lookUp<KQCompareFileToDownFn>(lib_.handle, "CompareFileToDown");
  compareFileToDownEx_ = lookUp<KQCompareFileToDownExFn>(lib_.handle, "CompareFileToDownEx");
  needDownLoad_ = lookUp<KQNeedDownLoadFn>(lib_.handle, "NeedDownLoad");
  unZipFilesList_ = lookUp<KQUnZipFilesListFn>(lib_.handle, "UnZipFilesList");
  unZipFilesXML_ = lookUp<KQUnZipFilesXMLFn>(lib_.handle, "UnZipFilesXML");
  getFileList_ = lookUp<KQGetFileListFn>(lib_.handle, "GetFileList");
}

TKQDownLoad::~TKQDownLoad() = default;

bool TKQDownLoad::CompareFileToDown(const AnsiString& Modify, const AnsiString& LocalFile) const {
  // The plain yes or no answer has no room for an error text, so a missing procedure is raised
  // here, whereas the two wrappers below return false with a text.
  if (!compareFileToDown_) throw kq::Exception("function KqDownLoad.CompareFileToDown not found!");
  return compareFileToDown_(Modify.c_str(), LocalFile.c_str()) != 0;
}

bool TKQDownLoad::DownLoadFile(const AnsiString& RemoteFile, const AnsiString& LocalFile,
                               AnsiString& ErrorText) const {
  if (!downLoadFileEx_) {
    ErrorText = "function KqDownLoad.KQDownLoadFile not found!";
    return false;
  }
  std::int32_t progress = 0;
  char error[KQDL_ERROR_SIZE] = {};
  alignas(8) unsigned char area[8] = {};
  const int ok = downLoadFileEx_(0, server_.c_str(), "ORNX", "60", RemoteFile.c_str(),
                                 LocalFile.c_str(), &progress, error, area, 0);
  // The last byte is forced to zero so that building ErrorText stops inside the buffer even if the
  // library filled it completely.
  error[KQDL_ERROR_SIZE - 1] = '\0';
  ErrorText = error;
  return ok != 0;
}

bool TKQDownLoad::UnZipFilesOrDir(const AnsiString& ZipFile, const AnsiString& TargetDir,
                                  AnsiString& ErrorText) const {
  if (!unZipFilesOrDir_) {
    ErrorText = "function KqDownLoad.UnZipFilesOrDir not found!";
    return false;
  }
  char error[KQDL_ERROR_SIZE] = {};
  alignas(8) unsigned char area[8] = {};
  const int ok = unZipFilesOrDir_(ZipFile.c_str(), TargetDir.c_str(), error, area);
  error[KQDL_ERROR_SIZE - 1] = '\0';
  ErrorText = error;
  return ok != 0;
}

// ---- the unit's routines -------------------------------------------------

AnsiString NormalizeDir(const AnsiString& Path) {
  AnsiString dir = kq::Trim(Path);
  // The empty test also guards back(), which needs at least one character. An empty path stays
  // empty and does not become the root "\".
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

void CutString(AnsiString& S, const AnsiString& Delim, AnsiString& Head) {
  // Pos counts from 1 and gives 0 for no match; an empty Delim is treated as no match. For S "a=b"
  // and Delim "=", at is 2: Head takes 1 character, "a", and 1 + 1 characters are erased, leaving
  // "b".
  const int at = Delim.empty() ? 0 : kq::Pos(Delim, S);
  if (at == 0) {
    Head = S;
    S.clear();
    return;
  }
  Head = S.substr(0, static_cast<size_t>(at - 1));
  S.erase(0, static_cast<size_t>(at - 1) + Delim.size());
}

void ReadFileInfo(const AnsiString& Info, AnsiString& Modify, AnsiString& Path) {
  Modify = readValue(Info, "Modify", "Modify");
  Path = readValue(Info, "Path", "Path");
}

AnsiString RemotePackedFile(const AnsiString& RemoteDir, const AnsiString& LocalFile) {
  // RemoteDir "Upd\Bin" and LocalFile "C:\App\Rep.dll" give "upd\bin\rep.dll.zip": the original
  // extension is kept in front of ".zip".
  return kq::LowerCase(NormalizeDir(RemoteDir) + kq::ExtractFileName(LocalFile)) + ".zip";
}

AnsiString LocalPackedFile(const AnsiString& LocalFile) {
  const AnsiString temp = kq::GetTempPath();
  if (temp.empty()) return {};
  return kq::IncludeTrailingBackslash(temp) + kq::ExtractFileName(LocalFile) + ".zip";
}

bool AppendAlertLog(const AnsiString& Name, const AnsiString& Msg, const AnsiString& Period) {
  try {
    const AnsiString base = kq::ExcludeTrailingBackslash(kq::ExecutableDir());
    if (base.empty()) return false;
    // The time is read once, so the line's stamp and the date used for the file name cannot fall
    // on different sides of midnight.
    const double now = kq::Now();
    return AppendAlertLine(base, Name, Period, now,
                           "[" + kq::FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", now) + "] " + Msg);
  } catch (...) {
    return false;
  }
}

bool IsUpgradeAllowed() {
  kq::TRegistry reg;
  reg.SetRootKey(kq::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(kGateKey)) {
    AppendAlertLog(kLogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", "D");
    return false;
  }
  const bool open = kq::Trim(reg.ReadString("GoAhead")) == "1";
  reg.CloseKey();
  return open;
}

bool DownLoadNewFile(const AnsiString& Modify, const AnsiString& RemoteDir,
                     const AnsiString& LocalFile, AnsiString& ErrorText, bool ShowDialogs) {
  // A closed gate counts as success: the library is not loaded and ErrorText is left untouched.
  if (!IsUpgradeAllowed()) return true;
  const auto library = std::make_unique<TKQDownLoad>();
  try {
    // This comes before the network path test, so a current file on a share still answers true;
    // only one that needs replacing is refused.
    if (!library->CompareFileToDown(Modify, LocalFile)) return true;
    if (kq::Pos("\\\\", LocalFile) > 0)
      throw Failure{kq::Format("Net File can't update![%s]", {LocalFile})};
    const AnsiString remote = RemotePackedFile(RemoteDir, LocalFile);
    const AnsiString local = LocalPackedFile(LocalFile);
    if (local.empty()) throw Failure{"The private temporary folder cannot be used"};
    // Download and unpacking are retried separately, so a retry of the unpacking reuses the file
    // already downloaded.
    withRetry([&](AnsiString& text) { return library->DownLoadFile(remote, local, text); },
              "DownLoad new file[%s] failed. %s", LocalFile, ShowDialogs);
    const AnsiString folder = kq::ExtractFilePath(LocalFile);
    withRetry([&](AnsiString& text) { return library->UnZipFilesOrDir(local, folder, text); },
              "Unzip new file[%s] failed. %s", LocalFile, ShowDialogs);
    return true;
  } catch (const Failure& f) {
    ErrorText = f.text;
  } catch (const std::exception& e) {
    ErrorText = e.what();
  }
  // Reached only from the two handlers above, with ErrorText already set; the result of the
  // logging is ignored, so the answer stays false either way.
  AppendAlertLog(kLogName, ErrorText, "D");
  return false;
}

bool DownLoadNewFileByInfo(const AnsiString& Info, const AnsiString& LocalFile,
                           AnsiString& ErrorText, bool ShowDialogs) {
  AnsiString modify, path;
  ReadFileInfo(Info, modify, path);
  // Only the folder of Path is used; the file name comes from LocalFile. A Path of
  // "Upd\Bin\Old.dll" passes on "Upd\Bin\".
  return DownLoadNewFile(modify, kq::ExtractFilePath(path), LocalFile, ErrorText, ShowDialogs);
}

} // namespace kqr
