#include "AlternateFrameWriter.h"

#include "SequenceWriters.h"

#include <system_error>
#include <unistd.h>
#include <utility>

AlternateFrameWriter::AlternateFrameWriter(int count, ExportFormat format, int lead, FrameAt frames,
                                           PathOf paths)
    : m_nCount(count), m_format(format), m_nLead(lead), m_frames(std::move(frames)),
      m_paths(std::move(paths)) {
    if (m_nCount < 2 || m_nLead < 1 || !m_frames) {
        return;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the exporting thread writes every frame, only slower.
    }
}

AlternateFrameWriter::~AlternateFrameWriter() {
    StopAfter(m_nTaken);
}

bool AlternateFrameWriter::Take(int index) {
    m_nTaken = index;
    if (!m_thread.joinable()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_nReached = index;
    // The writer, waiting, goes on once it has half its lead to fill: fewer wake-ups, each of which
    // costs about as much as writing a small file.
    if (m_bWriterWaits && m_nWritten + 2 <= m_nReached + (m_nLead + 1) / 2) {
        m_changed.notify_all();
    }
    if (index % 2 == 0 || (m_nStopped >= 0 && m_nStopped <= index)) {
        return false;
    }
    if (m_nWritten < index && m_nStopped < 0) {
        m_bExporterWaits = true;
        m_changed.wait(lock, [&] { return m_nWritten >= index || m_nStopped >= 0; });
        m_bExporterWaits = false;
    }
    return m_nWritten >= index;
}

void AlternateFrameWriter::StopAfter(int last) {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    // Every file made for a frame after `last` is this writer's own; those before are the export's now,
    // the one it stopped at too if the exporting thread has written that frame over.
    for (int index = last + 1; index <= m_nWritten; ++index) {
        if (index % 2 == 1) {
            ::unlink(m_paths(index).c_str());
        }
    }
    if (m_nStopped > last && m_bMadeStopped) {
        ::unlink(m_paths(m_nStopped).c_str());
    }
}

void AlternateFrameWriter::Run() {
    for (int index = 1; index < m_nCount; index += 2) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_bStop && index > m_nReached + m_nLead) {
                m_bWriterWaits = true;
                m_changed.wait(lock, [&] { return m_bStop || index <= m_nReached + m_nLead; });
                m_bWriterWaits = false;
            }
            if (m_bStop) {
                return;
            }
        }
        const Frame* frame = m_frames(index);
        const NewFileResult result = frame != nullptr
                                         ? WriteNewSequenceFrame(*frame, m_format, m_paths(index))
                                         : NewFileResult::NotMade;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (result == NewFileResult::Written) {
            m_nWritten = index;
        } else {
            m_nStopped = index;
            m_bMadeStopped = result == NewFileResult::Failed;
        }
        if (m_bExporterWaits) {
            m_changed.notify_all();
        }
        if (result != NewFileResult::Written) {
            return;
        }
    }
}
