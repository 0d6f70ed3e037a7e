/*
 * Keeps the recovery copies of autosaved work in one folder. Each copy is an animation file,
 * <id>.anm, plus a four-line <id>.side file holding a header, the document path, the time and the
 * writer's process id. StartWrite hands a snapshot to a worker thread that runs WriteNow, and
 * m_mutex guards the two flags that worker shares with the caller. Finish joins the worker, and
 * SetFolder, Remove, Adopt and the destructor call it before touching the folder or this run's
 * files. FindOrphans lists copies whose writer is gone, which the caller can then Discard or
 * Adopt.
 */
#include "RecoveryStore.h"

#include "framework/SafeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFirstLine = "tamblin recovery 1";
constexpr const char* kAnimation = ".anm";
constexpr const char* kSide = ".side";
// Side files longer than this are rejected, not truncated.
constexpr std::size_t kLongestSide = 16384;

// Creates each prefix that ends before a '/'. The search starts at 1 so a leading '/' yields no
// empty name: for "/a/b" it makes "/a", then "/a/b". EEXIST is accepted, so the final stat is what
// proves the path is a directory rather than a file.
bool MakeFolders(const std::string& path) {
    std::size_t at = 1;
    while (at <= path.size()) {
        at = path.find('/', at);
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (at == std::string::npos) {
            break;
        }
        ++at;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The format gives exactly 19 characters, as ParseRecoverySide demands, and its text order is its
// time order, which FindOrphans' sort relies on.
std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Signal 0 only tests that the process exists. EPERM means it exists but belongs to another user,
// so it counts as running.
bool ProcessRunning(long pid) { return kill(pid_t(pid), 0) == 0 || errno == EPERM; }

std::string SideText(const std::string& documentPath, const std::string& time, long pid) {
    // A path with a line break cannot be written in a line: the copy is then offered as untitled.
    const bool usable = documentPath.find_first_of("\n\r") == std::string::npos;
    return std::string(kFirstLine) + "\npath=" + (usable ? documentPath : "") + "\ntime=" + time +
           "\npid=" + std::to_string(pid) + "\n";
}

bool WriteText(const std::string& path, const std::string& text) {
    return ReplaceFile(path, NewFileAccess::Private,
                       [&text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
}

// One byte more than the cap is read, so a file of exactly kLongestSide bytes passes and any
// longer one fails.
bool ReadSmallFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string text(kLongestSide + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    const std::size_t got = std::size_t(in.gcount());
    if (got > kLongestSide) {
        return false;
    }
    text.resize(got);
    out = std::move(text);
    return true;
}

} // namespace

// Needs exactly four lines, each ending in '\n', so empty text or a last line without a break
// fails. Path and time may hold no byte below 0x20, and the path may be empty (untitled). The time
// must be 19 characters. The pid must be 1 to 9 digits, so stol cannot overflow, and greater than
// 0.
bool ParseRecoverySide(const std::string& text, RecoveryCopy& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return false; // every line ends with a line break
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // rfind(prefix, 0) only matches at position 0, so it is a prefix test.
    if (lines.size() != 4 || lines[0] != kFirstLine || lines[1].rfind("path=", 0) != 0 ||
        lines[2].rfind("time=", 0) != 0 || lines[3].rfind("pid=", 0) != 0) {
        return false;
    }
    const std::string path = lines[1].substr(5);
    const std::string time = lines[2].substr(5);
    const std::string pid = lines[3].substr(4);
    const auto printable = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
    };
    if (!printable(path) || time.size() != 19 || !printable(time) || pid.empty() || pid.size() > 9 ||
        !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    out.documentPath = path;
    out.savedAt = time;
    out.pid = std::stol(pid);
    return out.pid > 0;
}

// XDG_STATE_HOME is used only when it is an absolute path.
std::string RecoveryStore::DefaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/state";
    }
    return base + "/tamblin/recovery";
}

// The id joins pid, milliseconds since the epoch and a per-process counter, for example
// "4711-1700000000000-0".
RecoveryStore::RecoveryStore(std::string folder) : m_folder(std::move(folder)) {
    // The process id alone could name a copy of an earlier run with the same id; a program with more
    // than one document (the tests) numbers them.
    static std::atomic<int> s_nStores{0};
    const auto started = std::chrono::system_clock::now().time_since_epoch();
    m_id = std::to_string(getpid()) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(started).count()) + "-" +
           std::to_string(s_nStores++);
}

RecoveryStore::~RecoveryStore() { Finish(); }

void RecoveryStore::SetFolder(std::string folder) {
    Finish();
    m_folder = std::move(folder);
}

std::string RecoveryStore::OwnPath(const char* extension) const { return m_folder + "/" + m_id + extension; }

// m_bWriting is claimed under the lock, so a second call while a write runs returns false. The
// pieces are shared pointers to const data, so the worker reads them while the document keeps
// using them.
bool RecoveryStore::StartWrite(AutosaveSnapshot snapshot) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_bWriting) {
            return false;
        }
        m_bWriting = true;
    }
    // Join outside the lock: a worker's last step takes m_mutex. Any worker left here has already
    // cleared m_bWriting, so this returns promptly.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    try {
        m_worker = std::thread([this, snapshot = std::move(snapshot)] {
            bool ok = false;
            try {
                ok = WriteNow(snapshot);
            } catch (...) {
                ok = false; // out of memory on the worker: this copy fails, the next one may not
            }
            const std::lock_guard lock(m_mutex);
            m_bLastWriteOk = ok;
            m_bWriting = false;
        });
    } catch (...) {
        // The thread could not be started: the claim is released and this write counts as failed.
        const std::lock_guard lock(m_mutex);
        m_bWriting = false;
        m_bLastWriteOk = false;
        return false;
    }
    return true;
}

bool RecoveryStore::Writing() const {
    const std::lock_guard lock(m_mutex);
    return m_bWriting;
}

// After the join, m_bLastWriteOk holds the worker's result. With no write made since construction
// or since Remove, it is true.
bool RecoveryStore::Finish() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    const std::lock_guard lock(m_mutex);
    return m_bLastWriteOk;
}

// Runs on the worker. The pieces are written in order, and any short write fails the whole copy.
bool RecoveryStore::WriteNow(const AutosaveSnapshot& snapshot) const {
    if (!MakeFolders(m_folder)) {
        return false;
    }
    const bool written = ReplaceFile(OwnPath(kAnimation), NewFileAccess::Private, [&snapshot](std::FILE* f) {
        for (const auto& piece : snapshot.pieces) {
            if (std::fwrite(piece->data(), 1, piece->size(), f) != piece->size()) {
                return false;
            }
        }
        return true;
    });
    // The side file comes second: a copy is offered only once it is whole.
    return written && WriteText(OwnPath(kSide), SideText(snapshot.documentPath, Now(), long(getpid())));
}

// Finish comes first so a running write cannot recreate the files after they are removed. The side
// file goes first, and a lone .anm is never listed by FindOrphans.
void RecoveryStore::Remove() {
    Finish();
    {
        const std::lock_guard lock(m_mutex);
        m_bLastWriteOk = true; // nothing is owed any more
    }
    std::remove(OwnPath(kSide).c_str());
    std::remove(OwnPath(kAnimation).c_str());
}

// Each name ending in .side, and longer than that suffix, is paired with its .anm. It is skipped
// when the side file is unreadable or malformed, when the .anm is missing or not a regular file,
// or when the writer is this process or is still running. Sorting savedAt text descending puts the
// newest first.
std::vector<RecoveryCopy> RecoveryStore::FindOrphans() const {
    std::vector<RecoveryCopy> copies;
    DIR* dir = opendir(m_folder.c_str());
    if (dir == nullptr) {
        return copies;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t suffix = std::string(kSide).size();
        if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSide) != 0) {
            continue;
        }
        RecoveryCopy copy;
        copy.sidePath = m_folder + "/" + name;
        copy.animationPath = m_folder + "/" + name.substr(0, name.size() - suffix) + kAnimation;
        std::string text;
        struct stat st {};
        if (!ReadSmallFile(copy.sidePath, text) || !ParseRecoverySide(text, copy) ||
            stat(copy.animationPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || copy.pid == long(getpid()) ||
            ProcessRunning(copy.pid)) {
            continue;
        }
        copies.push_back(std::move(copy));
    }
    closedir(dir);
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.savedAt > b.savedAt; });
    return copies;
}

// Both removals are tried whatever their results.
void RecoveryStore::Discard(const RecoveryCopy& copy) {
    std::remove(copy.sidePath.c_str());
    std::remove(copy.animationPath.c_str());
}

// Finish keeps the worker off OwnPath during the rename. If the folder or the rename fails, the
// orphan is left as it was. The side file is then rewritten with this run's pid, so no other run
// treats the copy as orphaned while this one lives; the original savedAt is kept.
bool RecoveryStore::Adopt(const RecoveryCopy& copy) {
    Finish();
    if (!MakeFolders(m_folder) || std::rename(copy.animationPath.c_str(), OwnPath(kAnimation).c_str()) != 0) {
        return false;
    }
    std::remove(copy.sidePath.c_str());
    return WriteText(OwnPath(kSide), SideText(copy.documentPath, copy.savedAt, long(getpid())));
}
