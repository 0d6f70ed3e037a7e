#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A recovery copy left by a run of the program, as its side file describes it.
struct RecoveryCopy {
    std::string animationPath; // the copy itself, an animation file
    std::string sidePath;      // the side file naming what the copy is of
    std::string documentPath;  // the animation's own file, empty while it had none
    std::string savedAt;       // when it was written, as the user reads it
    long pid = 0;              // the process that wrote it
};

// What the side file says of a copy, read strictly: false for anything malformed.
bool ParseRecoverySide(const std::string& text, RecoveryCopy& out);

// The animation file of an autosave, gathered by the user-interface thread: its pieces in file order,
// frame records shared with the cache of the document that made them.
struct AutosaveSnapshot {
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> pieces;
    std::string documentPath;
};

// The recovery copies of unsaved work: this run's own copy, written on a worker thread so drawing never
// waits for the disk, and the copies earlier runs left behind when they did not end properly. A copy is
// an animation file plus a side file with the animation's path, the time and the process id.
class RecoveryStore {
public:
    // $XDG_STATE_HOME/tamblin/recovery, or ~/.local/state/tamblin/recovery.
    static std::string DefaultFolder();

    explicit RecoveryStore(std::string folder = DefaultFolder());
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    const std::string& Folder() const { return m_folder; }
    void SetFolder(std::string folder);

    // Starts writing this run's copy on the worker thread. False, and nothing started, while the last
    // write is still going on.
    bool StartWrite(AutosaveSnapshot snapshot);
    bool Writing() const;
    // Waits for a write in progress; whether the last write succeeded.
    bool Finish();
    // Removes this run's copy (after a save, or at a normal exit), waiting for a write in progress.
    void Remove();

    // The copies of runs whose process is no longer running, newest first.
    std::vector<RecoveryCopy> FindOrphans() const;
    static void Discard(const RecoveryCopy& copy);
    // Makes an orphan this run's own copy, to be removed like one.
    bool Adopt(const RecoveryCopy& copy);

private:
    std::string OwnPath(const char* extension) const;
    bool WriteNow(const AutosaveSnapshot& snapshot) const;

    std::string m_folder;
    std::string m_id; // this run's name for its copy: process id and start time
    std::thread m_worker;
    mutable std::mutex m_mutex;
    bool m_bWriting = false;
    bool m_bLastWriteOk = true;
};
