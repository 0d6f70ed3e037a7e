#include "CExportDriver.h"

#include "AlternateFrameWriter.h"
#include "CAviWriter.h"
#include "CExportProgress.h"
#include "CExportSettingsDlg.h"
#include "ExportSettingsProfile.h"
#include "SequenceWriters.h"
#include "SoundSamples.h"
#include "VideoWriter.h"
#include "doc/COrvaneDoc.h"
#include "playback/SoundTrack.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <unistd.h>

CExportDriver::CExportDriver(COrvaneDoc& doc, CExportProgress& progress, CFolderChooser* folders,
                             CCompressorChooser* compressors, CProfile* settings, ExportFrames* frames)
    : m_doc(doc), m_docFrames(doc), m_frames(frames != nullptr ? *frames : m_docFrames), m_progress(progress),
      m_pFolderChooser(folders), m_pCompressorChooser(compressors), m_pSettings(settings) {}

int CExportDriver::DocFrames::Count() const {
    return m_doc.FrameCount();
}
int CExportDriver::DocFrames::Width() const {
    return m_doc.Width();
}
int CExportDriver::DocFrames::Height() const {
    return m_doc.Height();
}
CExportDriver::DocFrames::~DocFrames() {
    if (m_reader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_asked.notify_one();
        m_reader.join();
    }
}

const Frame* CExportDriver::DocFrames::Shared(int index) {
    // Two threads writing keep both processors busy: reading ahead for the first would only take time
    // from them.
    m_bShared.store(true, std::memory_order_relaxed);
    return index >= 0 && index < Count() ? &m_doc.GetFrame(index) : nullptr;
}

const Frame* CExportDriver::DocFrames::At(int index) {
    // Woken once every few frames, the reader reads that many on: each wake-up costs about as much as
    // reading a frame through.
    if (index + 1 < Count() && index >= m_nAsked && !m_bShared.load(std::memory_order_relaxed)) {
        if (!m_reader.joinable()) {
            try {
                m_reader = std::thread([this] { ReadAhead(); });
            } catch (const std::system_error&) {
                // No thread to be had: the frames are written all the same, only slower.
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nAsked = std::min(Count() - 1, index + kFramesAhead);
        }
        m_asked.notify_one();
    }
    return &m_doc.GetFrame(index);
}

void CExportDriver::DocFrames::ReadAhead() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_asked.wait(lock, [this] { return m_bStop || m_nAsked > m_nRead; });
        if (m_bStop) {
            return;
        }
        const int from = m_nRead + 1;
        const int to = m_nAsked;
        lock.unlock();
        // A byte of each cache line brings the whole line; the sum only keeps the reads from being
        // optimised away.
        unsigned sum = 0;
        for (int index = from; index <= to; ++index) {
            const Frame& frame = m_doc.GetFrame(index);
            const std::uint8_t* pixels = frame.GetPixels();
            const std::size_t size = pixels != nullptr ? PixelCount(frame.GetWidth(), frame.GetHeight()) : 0;
            for (std::size_t k = 0; k < size; k += 64) {
                sum += pixels[k];
            }
        }
        m_sink.fetch_add(sum, std::memory_order_relaxed);
        lock.lock();
        m_nRead = to;
    }
}

bool CExportDriver::SourceFailed() {
    m_progress.Close();
    m_doc.Prompt().Message(m_frames.Failure());
    return false;
}

std::string CExportDriver::ProposedName(const std::string& title) {
    // The sequence name takes letters A to Z and a to z alone: digits, spaces and the rest of the
    // title are dropped, so the proposal passes the dialog's own check.
    std::string name;
    for (const char c : title.substr(0, title.find('.'))) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += c;
        }
    }
    return name.empty() ? "untitled" : name;
}

std::string CExportDriver::ProgressText(int frame, int count) {
    return "Exporting frame " + std::to_string(frame) + " of " + std::to_string(count);
}

std::string CExportDriver::CancelledText(int written, int count) {
    return "Export cancelled after " + std::to_string(written) + " of " + std::to_string(count) + " frames.";
}

bool CExportDriver::StopAfter(int index) {
    m_bCancelled = index + 1 < m_frames.Count() && m_progress.CancelRequested();
    return m_bCancelled;
}

void CExportDriver::OnExport() {
    CExportSettingsDlg dlg;
    dlg.m_strSequenceName = ProposedName(m_doc.GetTitle());
    dlg.m_pFolderChooser = m_pFolderChooser;
    dlg.m_pCompressorChooser = m_pCompressorChooser;
    if (m_pSettings != nullptr) {
        ExportSettingsProfile::Load(*m_pSettings, dlg);
    }
    if (m_doc.Dialogs().DoModal(dlg) != IDOK) {
        dlg.m_compVars.Clear();
        return;
    }
    if (m_pSettings != nullptr) {
        ExportSettingsProfile::Save(*m_pSettings, dlg);
    }
    Export(dlg);
}

bool CExportDriver::Export(CExportSettingsDlg& settings) {
    m_bCancelled = false;
    const int format = settings.m_nFormat;
    if (format < 0 || format >= kExportFormatCount) {
        settings.m_compVars.Clear();
        return false;
    }
    m_progress.Show();
    const bool written = format == int(ExportFormat::AviVideo)  ? ExportAvi(settings)
                         : IsEncodedVideo(ExportFormat(format)) ? ExportVideo(settings)
                                                                : ExportSequence(settings);
    settings.m_compVars.Clear();
    return written;
}

bool CExportDriver::ExportSequence(CExportSettingsDlg& settings) {
    const auto format = ExportFormat(settings.m_nFormat);
    CPrompt& prompt = m_doc.Prompt();
    const auto pathOf = [&settings, format](int index) {
        return MakeSequenceFileName(settings.m_strOutputPath, settings.m_strSequenceName,
                                    settings.m_nStartFrame + index, format);
    };
    // Frames are written two at a time, every other one by a second thread, where the frames can be shared.
    AlternateFrameWriter others(
        m_frames.Count(), format, m_frames.SharedLead(), [this](int index) { return m_frames.Shared(index); },
        pathOf);
    // The count is read afresh for every frame: nothing may change it meanwhile, but nothing is assumed.
    for (int i = 0; i < m_frames.Count(); ++i) {
        m_progress.SetProgress(ProgressText(i + 1, m_frames.Count()), i * 100 / m_frames.Count());
        if (!others.Take(i)) {
            const Frame* frame = m_frames.At(i);
            if (frame == nullptr) {
                others.StopAfter(i - 1);
                return SourceFailed();
            }
            if (!WriteSequenceFrame(*frame, format, pathOf(i), prompt)) {
                others.StopAfter(i);
                m_progress.Close();
                prompt.Message(kDiskProblem);
                return false;
            }
        }
        if (StopAfter(i)) {
            others.StopAfter(i);
            m_progress.Close();
            prompt.Message(CancelledText(i + 1, m_frames.Count()));
            return false;
        }
    }
    m_progress.Close();
    return true;
}

bool CExportDriver::ExportAvi(CExportSettingsDlg& settings) {
    CPrompt& prompt = m_doc.Prompt();
    const std::string path = settings.m_strOutputPath + settings.m_strSequenceName + ".avi";
    // Only a file is replaced; a folder of that name makes the writer fail instead.
    ::unlink(path.c_str());

    CAviWriter avi(prompt);
    if (!avi.Open(path, settings.m_compVars.lQ, m_doc.FrameRate(), m_frames.Width(), m_frames.Height(),
                  settings.m_compVars)) {
        prompt.Message(kUnableToCreateAvi);
        m_progress.Close();
        return false;
    }
    // A track that cannot be added has been reported and has closed the writer; the first frame then
    // fails on the closed writer.
    const SoundTrack& sound = m_doc.Sound();
    const SoundPcm pcm = sound.Pcm();
    if (sound.Loaded() && sound.FormatRecord() && pcm.data) {
        avi.AddSoundTrack(sound.FormatRecord(), pcm.data, int(pcm.bytes));
    }

    const auto failed = [&] {
        prompt.Message(kProblemWritingFlipbook);
        m_progress.Close();
        prompt.Message(kDiskProblem);
        avi.Close();
        return false;
    };
    for (int i = 0; i < m_frames.Count(); ++i) {
        m_progress.SetProgress(ProgressText(i + 1, m_frames.Count()), i * 100 / m_frames.Count());
        const Frame* frame = m_frames.At(i);
        if (frame == nullptr) {
            avi.Close(); // the frames written make a whole, shorter file
            return SourceFailed();
        }
        // Video frames count from 0 whatever the start number; the writer fills the encoder's picture
        // from the gray values.
        if (!avi.WriteGrayFrame(i, frame->GetPixels())) {
            return failed();
        }
        if (StopAfter(i)) {
            // The frames written so far make a whole, shorter file; when it cannot be finished, that
            // failure is what the user hears of.
            if (!avi.Close()) {
                m_bCancelled = false;
                return failed();
            }
            m_progress.Close();
            prompt.Message(CancelledText(i + 1, m_frames.Count()));
            return false;
        }
    }
    // Finishing the file writes its index, which may fail too.
    if (!avi.Close()) {
        return failed();
    }
    m_progress.Close();
    return true;
}

bool CExportDriver::ExportVideo(CExportSettingsDlg& settings) {
    CPrompt& prompt = m_doc.Prompt();
    const auto format = ExportFormat(settings.m_nFormat);
    const std::string path =
        settings.m_strOutputPath + settings.m_strSequenceName + VideoWriter::Extension(format);
    // Only a file is replaced; a folder of that name makes the writer fail instead.
    ::unlink(path.c_str());

    VideoWriter video(prompt);
    VideoWriter::Settings wanted;
    wanted.format = format;
    wanted.width = m_frames.Width();
    wanted.height = m_frames.Height();
    wanted.frameRate = m_doc.FrameRate();
    wanted.quality = settings.m_nVideoQuality;
    wanted.keyFrameEvery = settings.m_nKeyFrameEvery;
    if (!video.Open(path, wanted, SoundSamplesOf(m_doc.Sound()))) {
        prompt.Message(kUnableToCreateVideo);
        m_progress.Close();
        return false;
    }
    // The writer has told its own failure; the driver's words follow once the progress is gone.
    const auto failed = [&] {
        m_progress.Close();
        prompt.Message(kDiskProblem);
        return false;
    };
    for (int i = 0; i < m_frames.Count(); ++i) {
        m_progress.SetProgress(ProgressText(i + 1, m_frames.Count()), i * 100 / m_frames.Count());
        const Frame* frame = m_frames.At(i);
        if (frame == nullptr) {
            video.Close(); // the frames written make a whole, shorter file
            return SourceFailed();
        }
        if (!video.WriteFrame(frame->GetPixels())) {
            return failed();
        }
        if (StopAfter(i)) {
            // The frames written so far make a whole, shorter file with the whole sound track.
            if (!video.Close()) {
                m_bCancelled = false;
                return failed();
            }
            m_progress.Close();
            prompt.Message(CancelledText(i + 1, m_frames.Count()));
            return false;
        }
    }
    if (!video.Close()) {
        return failed();
    }
    m_progress.Close();
    return true;
}
