#include "SafeFile.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

namespace {

mode_t NewFileMode(NewFileAccess access) {
    if (access == NewFileAccess::Private) {
        return 0600;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

namespace {

bool SyncFolder(const std::string& folder) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        return false;
    }
    fsync(dir);
    close(dir);
    return true;
}

// Writes the whole file into memory first, then over the existing file in place: the old contents are
// at risk only during that one write. For files whose folder takes no new file, and files with more
// than one name, which a rename would split.
bool OverwriteInPlace(const std::string& target, const std::function<bool(std::FILE*)>& write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (memory == nullptr) {
        return false;
    }
    const bool written = write(memory);
    const bool closed = std::fclose(memory) == 0;
    const std::unique_ptr<char, decltype(&std::free)> owner(data, &std::free);
    if (!written || !closed) {
        return false;
    }
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    ok = ok && ftruncate(fd, off_t(size)) == 0 && fsync(fd) == 0;
    return (close(fd) == 0) && ok;
}

} // namespace

bool ReplaceFile(const std::string& target, NewFileAccess access, const std::function<bool(std::FILE*)>& write) {
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        return OverwriteInPlace(target, write);
    }
    const std::string folder = FolderOf(target);
    // A short name of fixed length, so every name the file system takes for the file itself can be saved.
    std::string temp = folder + "/.tmbXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        // A folder that takes no new file may still hold a file the user can write.
        if (exists && S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0) {
            return OverwriteInPlace(target, write);
        }
        return false;
    }
    const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode(access);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (exists) {
        // The owner goes back where the system allows it (as root); the group where the user is in it.
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            [[maybe_unused]] const int ignored = fchown(fd, uid_t(-1), st.st_gid); // else the user's own
        }
    }
    bool ok = fchmod(fd, mode) == 0 && write(file) && std::fflush(file) == 0 && fsync(fd) == 0;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder); // makes the rename itself durable
    return true;
}
