#pragma once

#include <cstdio>
#include <functional>
#include <string>

// The folder part of a path ("." for a bare name, "/" for a file at the root).
std::string FolderOf(const std::string& path);
// The last part of a path.
std::string FileNameOf(const std::string& path);
// The file a symbolic link points to, or the path itself: saving through a link replaces the file it
// points to, not the link.
std::string ResolveLink(const std::string& path);

// Permissions of a file that did not exist before; an existing file keeps its own.
enum class NewFileAccess {
    Usual,   // 0666 less the umask, like any file the user saves
    Private, // 0600, for settings
};

// Writes a file so that a failure at any point leaves the previous one as it was: `write` fills a
// temporary file beside the target, which is then flushed, synced and renamed over it; an existing
// file keeps its permissions, and its owner and group where the system allows. A file with more than
// one hard link, or in a folder that takes no new file, is written whole into memory and then over
// itself in place, so its links stay. False when anything failed; no temporary file is left behind.
bool ReplaceFile(const std::string& target, NewFileAccess access, const std::function<bool(std::FILE*)>& write);
