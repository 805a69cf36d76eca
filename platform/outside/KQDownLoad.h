#pragma once
// KQDownLoad: refreshing a local program file from the update folder the
// host's file list names. Loaded by name ("KQDownLoad.dll" is
// KQDownLoad.so); callers look the procedures up by name and use the
// typedefs below.
//
// Paths are path texts as the system builds them ("\" or "/" separators; a
// drive letter or UNC prefix names nothing here). The remote side is a
// folder path (a mounted share on a real site), resolved case-blind
// component by component, since the system lower-cases the remote name;
// two names that differ only in case there are refused as ambiguous.
//
// Trust: a source file, and the folder that holds it, must not be writable
// by group or others, and the source file must not be a link. An archive
// is refused as a whole, before anything is written, when one entry's path
// is absolute, has a drive part or a ".." or "." part, or the entry is a
// link, a device or encrypted. Files are unpacked to temporary names
// beside their targets and renamed over them only when every entry was
// written, so a failed unpack leaves the old files as they were.
//
// Buffer ownership: every argument is the caller's. Error buffers are
// KQDL_ERROR_SIZE bytes and receive a NUL-terminated text on failure; the
// list procedures fill a caller buffer of a given size.
//
// Numbers: a procedure answers not 0 for success (or "yes"), 0 otherwise.
#include <stddef.h>
#include <stdint.h>

#define KQDL_ERROR_SIZE 256

#ifdef __cplusplus
extern "C" {
#endif

// "CompareFileToDown": not 0 when the local file must be replaced: it is
// missing, or older than the stamp `modify` ("YYYY-MM-DD hh:nn[:ss]", "/"
// or "." allowed between the date parts, the time optional; or
// "YYYYMMDD[hhnn[ss]]"; local time). An empty or unreadable stamp never
// asks for a replacement of an existing file.
typedef int (*KQCompareFileToDownFn)(const char* modify, const char* localFile);

// "CompareFileToDownEx": as CompareFileToDown, but an unreadable stamp is
// -1 with its reason in errorText.
typedef int (*KQCompareFileToDownExFn)(const char* modify, const char* localFile, char* errorText);

// "KQDownLoadFileEx": copies remoteFile to localFile (through a temporary
// name beside it, then renamed over it). `mode`, `server`, `vendor`,
// `timeout` and `flags` are accepted and not used (the system passes 0, "",
// "ORNX", "60" and 0). On success *progress is 100 and the 8-byte area
// `bytes` holds the number of bytes copied (int64_t, host order); either
// may be NULL.
typedef int (*KQDownLoadFileExFn)(int mode, const char* server, const char* vendor,
                                  const char* timeout, const char* remoteFile,
                                  const char* localFile, int32_t* progress, char* errorText,
                                  void* bytes, unsigned char flags);

// "UnZipFilesOrDir": unpacks every entry of zipFile below targetDir
// (created when missing, with its parents). The 8-byte area `bytes`
// receives the number of bytes unpacked; it may be NULL.
typedef int (*KQUnZipFilesOrDirFn)(const char* zipFile, const char* targetDir, char* errorText,
                                   void* bytes);

// "NeedDownLoad": not 0 when remoteFile exists and the local file is
// missing or older than it.
typedef int (*KQNeedDownLoadFn)(const char* remoteFile, const char* localFile);

// "UnZipFilesList": the archive's entry names, each followed by CR LF, as
// a NUL-terminated text cut to `size` bytes. Answers the full length
// without the NUL, or -1 when the archive cannot be read.
typedef int (*KQUnZipFilesListFn)(const char* zipFile, char* buffer, int size);

// "UnZipFilesXML": the entries as <Files><File Name=".." Size=".."
// Modify="YYYY-MM-DD hh:nn:ss"/>...</Files> (UTF-8 names as stored, the
// characters special to XML as entities), with the rule of UnZipFilesList.
typedef int (*KQUnZipFilesXMLFn)(const char* zipFile, char* buffer, int size);

// "GetFileList": the names of the files (not folders) in a folder, sorted,
// each followed by CR LF, with the rule of UnZipFilesList (-1 when the
// folder cannot be read).
typedef int (*KQGetFileListFn)(const char* folder, char* buffer, int size);

#ifdef __cplusplus
}
#endif
