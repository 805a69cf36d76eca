#pragma once
// Files and folders under the platform's names. Path texts stay as the
// system builds them ("\" separators, drive letters, "C:\Temp"); they are
// translated only here, where they reach the file system:
//   - "\" becomes "/"; a leading "/" is an absolute Linux path;
//   - "C:\Temp" (any case, with or without a trailing "\") and everything
//     below it is the private temporary folder;
//   - any other drive letter or a UNC prefix ("\\server\share") names
//     nothing here: the call fails as for a missing folder;
//   - a relative path is taken from the current folder (GetCurrentDir).
// A lookup that finds no exact name tries a case-blind match of the last
// component, as the Windows file system would match it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Strings.h"

namespace kq {

// The native path of a path text; "" when it names nothing here (drive
// letter, UNC prefix, an empty text, or a refused temporary folder).
KQ_API AnsiString ToNativePath(std::string_view path);
// As ToNativePath, then the case-blind match of the last component when
// the exact name does not exist; the exact translation when none matches.
KQ_API AnsiString FindNativePath(std::string_view path);

KQ_API bool FileExists(std::string_view fileName);       // not a folder
KQ_API bool DirectoryExists(std::string_view dir);
KQ_API bool ForceDirectories(std::string_view dir);      // with parents
KQ_API bool CreateDir(std::string_view dir);             // one level
KQ_API bool DeleteFile(std::string_view fileName);
// Fails when newName exists, as MoveFile does.
KQ_API bool RenameFile(std::string_view oldName, std::string_view newName);

// Path texts. "\" and "/" both separate folders; "X:" is a drive part.
KQ_API AnsiString ExtractFilePath(std::string_view fileName);   // with the separator
KQ_API AnsiString ExtractFileName(std::string_view fileName);
KQ_API AnsiString ExtractFileExt(std::string_view fileName);    // with the dot
KQ_API AnsiString ChangeFileExt(std::string_view fileName, std::string_view ext);
// A text that already ends with "\" or "/" is left as it is.
KQ_API AnsiString IncludeTrailingBackslash(std::string_view path);
KQ_API AnsiString ExcludeTrailingBackslash(std::string_view path);

// The private per-user temporary folder as a native path ending with "/",
// so names appended to it need no separator; "" when it is refused (not
// ours, or reachable by group or others) or cannot be made. It lies under
// PlatformSettings::tempRoot ("kqr-<uid>") when that is set, else in
// $XDG_RUNTIME_DIR/kqr, else /tmp/kqr-<uid>; created with mode 0700.
KQ_API AnsiString GetTempPath();
// PlatformSettings::currentDir, else the process's; no trailing separator.
KQ_API AnsiString GetCurrentDir();

// The platform's line end in text files.
inline constexpr std::string_view sLineBreak = "\r\n";
// Appends line + sLineBreak with one write on an O_APPEND descriptor,
// creating the file when missing; false when any step fails.
KQ_API bool AppendTextLine(std::string_view fileName, std::string_view line);
// The whole file, bytes as they are; false when it cannot be read.
KQ_API bool ReadFileBytes(std::string_view fileName, std::string& bytes);
// Creates an empty file at a native path that only its owner may read and
// write (0600), unless something is there already; false when neither.
// Databases start so: the library's journal files take the file's mode.
KQ_API bool CreatePrivateFile(std::string_view nativePath);

// File times are TDateTime values in local time.
struct FileTimes {
  double created = 0;   // the birth time where the file system keeps one, else modified
  double modified = 0;
  double accessed = 0;
};
// The modification time; false when the file does not exist.
KQ_API bool FileAge(std::string_view fileName, double& modified);
KQ_API bool GetFileTimes(std::string_view fileName, FileTimes& times);
// Size in bytes; -1 when the file does not exist.
KQ_API long long FileSize(std::string_view fileName);

// One entry of a folder listing.
struct TSearchRec {
  AnsiString Name;            // as spelled on disk
  long long Size = 0;
  double Time = 0;            // modified, TDateTime
  bool Directory = false;
};
// The entries of a folder whose names match the mask of `pattern`
// ("folder\*.Lng"): "*" and "?" wildcards, case-blind, "*.*" is all.
// Files only unless withDirectories; never "." or ".."; sorted by name.
KQ_API std::vector<TSearchRec> FindFiles(std::string_view pattern,
                                         bool withDirectories = false);
// The wildcard match FindFiles uses.
KQ_API bool MatchesMask(std::string_view name, std::string_view mask);

} // namespace kq
