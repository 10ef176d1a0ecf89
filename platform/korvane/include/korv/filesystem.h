// Path and file helpers on POSIX paths: "/" separates, and an absolute path starts with "/".
// Paths are UTF-16 here and UTF-8 on disk.
//
// How the open points are settled:
// - GetDrivePath(p) and GetPath(p) are the same: the folder part with its trailing "/"
//   ("/a/b.txt" gives "/a/", "/b" gives "/", a bare name gives "").
// - GetExt(p) is the extension with its dot, from the last "." of the name part ("" when none);
//   GetPathWithoutExt(p) is p without it.
// - GetPathType(p): pathFull (4) for a path starting with "/", pathRelative (0) otherwise; drive and
//   share kinds don't exist on POSIX.
// - MergePath(folder, rel) joins and then resolves "." and ".." lexically; a rel starting with "/"
//   replaces the folder. Callers that must stay inside a folder check the result with IsInsideFolder.
//   CombinePath(a, b) only joins, with one "/" between.
// - CanonicalizePath(p) is the absolute, lexically normal form: no "." or ".." parts, no repeated
//   or trailing "/". Symbolic links are not resolved and case is kept, so the file need not exist.
//   MakeFullPath(p) is the same, against the current folder at the time of the call.
// - RelativePath(folder, file) has no leading "./" ("c/d.png", "../x.png"; "." for the folder itself).
// - AccessFile(p) without a mode, or with accessExists (0xFF00FF00), tests that p exists (a file or a
//   folder). Modes 32 and 64 test that p is a file that can be opened for reading: Windows sharing
//   has no POSIX meaning, so both answer alike. A mode with a write bit tests that p can be written
//   (or created, when it does not exist yet).
// - File errors raise CFileException with the kind of the errno and the errno as code.
// - GetFilesInDirEx lists regular files (flag 1), folders (flag 2), recursively (flag 4), as full
//   paths sorted by code units. Symbolic links are neither listed nor followed, so a walk never leaves
//   the folder.
// - GetWindowsDir() answers "": there is no such folder.
#pragma once

#include <korv/containers.h>
#include <korv/exception.h>
#include <korv/string.h>

namespace Korv::FileSystem
{
constexpr int pathRelative = 0;
constexpr int pathFull = 4;
constexpr int accessExists = static_cast<int>(0xFF00FF00u);

constexpr int filesFlag = 1;
constexpr int foldersFlag = 2;
constexpr int recursiveFlag = 4;

KORV_API CUnicodeString GetDrivePath(const CUnicodeString& path);
KORV_API CUnicodeString GetPath(const CUnicodeString& path);
KORV_API CUnicodeString GetNameExt(const CUnicodeString& path);
// The name without its folder and its extension.
KORV_API CUnicodeString GetName(const CUnicodeString& path);
KORV_API CUnicodeString GetExt(const CUnicodeString& path);
KORV_API CUnicodeString GetPathWithoutExt(const CUnicodeString& path);
KORV_API int GetPathType(const CUnicodeString& path);

KORV_API CUnicodeString MakeFullPath(const CUnicodeString& path);
KORV_API CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& relative);
KORV_API CUnicodeString CombinePath(const CUnicodeString& first, const CUnicodeString& second);
KORV_API CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& file);
KORV_API CUnicodeString CanonicalizePath(const CUnicodeString& path);
// True when path, made canonical, is folder itself or lies below it.
KORV_API bool IsInsideFolder(const CUnicodeString& folder, const CUnicodeString& path);

KORV_API bool AccessDir(const CUnicodeString& folder);
// Creates the folder, with every missing parent when withParents; an existing folder is fine.
KORV_API void MakeDir(const CUnicodeString& folder, bool withParents = true);
KORV_API bool AccessFile(const CUnicodeString& path, int mode = accessExists);

// Copies the bytes of a file, replacing `to`.
KORV_API void Copy(const CUnicodeString& from, const CUnicodeString& to);
// Renames from over to, replacing it; across file systems the file is copied next to `to` first and
// then renamed, so that `to` is never seen half-written.
KORV_API void MoveReplaceExisting(const CUnicodeString& from, const CUnicodeString& to);
// Removes a file (or an empty folder).
KORV_API void Remove(const CUnicodeString& path);
KORV_API void RemoveIgnoreErrors(const CUnicodeString& path);

KORV_API CArray<CUnicodeString> GetFilesInDirEx(const CUnicodeString& folder,
                                                const CUnicodeString& pattern = u"*",
                                                int flags = filesFlag | recursiveFlag);
KORV_API CUnicodeString GetWindowsDir();
// $TMPDIR when it is set to an absolute path, else /tmp; without a trailing "/".
KORV_API CUnicodeString GetTempDir();
} // namespace Korv::FileSystem
