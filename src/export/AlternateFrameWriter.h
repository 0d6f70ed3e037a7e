#pragma once

#include "ExportFormat.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Frame;

// Writes every other file of a picture sequence (frames 1, 3, 5, ... counted from 0) on a thread of its
// own, a few frames ahead of the exporting thread, which writes the others and takes these in turn.
// Writing a file is mostly the kernel copying it into the page cache, which one processor does no faster;
// two threads that each go their own way, waking each other only when one has to wait, write the files in
// two thirds of the time, and PNG files, whose encoding is most of the work, in little more than half.
//
// It only makes files that did not exist. Those of frames the export has not reached can then be removed
// without a trace when it stops (a failure, a Cancel), and the folder is left as writing one file after
// the other would leave it. A file already there (an earlier export to the same folder) is never touched
// out of turn: the writer stops at it, and the exporting thread writes that frame and every later one.
class AlternateFrameWriter {
public:
    // Frame `index`, asked for from this writer's thread (null when it cannot be had), and its file.
    using FrameAt = std::function<const Frame*(int index)>;
    using PathOf = std::function<std::string(int index)>;

    // Starts the thread for frames 1, 3, 5, ... below `count`, which asks `frames` for each at most `lead`
    // frames past the one the export has reached; with a lead below 1 (the two threads would only take
    // turns), or without a thread to be had, it writes none.
    AlternateFrameWriter(int count, ExportFormat format, int lead, FrameAt frames, PathOf paths);
    // Stops the thread; the files of frames after the last taken are removed, as by StopAfter.
    ~AlternateFrameWriter();

    AlternateFrameWriter(const AlternateFrameWriter&) = delete;
    AlternateFrameWriter& operator=(const AlternateFrameWriter&) = delete;

    // Called for each frame in order, once the ones before it are written: true when this writer has
    // written the frame whole (waiting for it if need be), false when the exporting thread is to write it.
    bool Take(int index);
    // The export ends after frame `last`: the thread stops and every file it made for a later frame is
    // removed.
    void StopAfter(int last);

private:
    void Run();

    const int m_nCount;
    const ExportFormat m_format;
    const int m_nLead; // once this far ahead, the writer waits until it is half as far
    const FrameAt m_frames;
    const PathOf m_paths;
    int m_nTaken = -1; // the last frame asked about; only the exporting thread reads or changes it
    std::thread m_thread;
    std::mutex m_mutex; // guards the members below
    std::condition_variable m_changed;
    int m_nReached = -1;         // the exporting thread is at this frame
    int m_nWritten = -1;         // frames 1, 3, ... up to this one are written whole
    int m_nStopped = -1;         // the frame this writer stopped at, not written whole (-1: not stopped)
    bool m_bMadeStopped = false; // ... whose file it made nonetheless
    bool m_bStop = false;
    bool m_bWriterWaits = false;   // for the exporting thread to come closer
    bool m_bExporterWaits = false; // for a frame to be written
};
