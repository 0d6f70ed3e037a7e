#pragma once

#include "ExportFrames.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CCompressorChooser;
class CExportProgress;
class CExportSettingsDlg;
class CFolderChooser;
class COrvaneDoc;
class CProfile;

// The Export command: asks for the settings, then writes every frame of the animation in order, as a
// numbered picture sequence or as one AVI, MP4, WebM or GIF file, showing its progress; the first failure is
// told to the user and ends the export, leaving what was written on disk. The user may cancel through the
// progress display: the export then stops after the frame being written, keeps the files written (an AVI is
// finished as a shorter file, and so is a video) and says how far it came.
class CExportDriver {
public:
    static constexpr const char* kUnableToCreateAvi = "Unable to create an avi flipbook file";
    static constexpr const char* kProblemWritingFlipbook = "Problem Writing flipbook to disk";
    static constexpr const char* kDiskProblem = "Disk Problem in Export";
    static constexpr const char* kUnableToCreateVideo = "Unable to create the video file";

    // The choosers may be missing: their buttons then answer Cancel. With a settings file the dialog
    // offers the settings of the last export and keeps those the user confirms. The frames are the
    // document's unless others are given; the document still gives the title, rate and sound track.
    CExportDriver(COrvaneDoc& doc, CExportProgress& progress, CFolderChooser* folders,
                  CCompressorChooser* compressors, CProfile* settings = nullptr,
                  ExportFrames* frames = nullptr);

    // Shows the Export Settings dialog through the document's dialog runner and exports on Export.
    void OnExport();
    // Writes the whole animation with confirmed settings. True when every file was written; the chosen
    // compressor is released either way.
    bool Export(CExportSettingsDlg& settings);
    // Whether the last export stopped because the user cancelled it.
    bool Cancelled() const { return m_bCancelled; }

    // The sequence name proposed for a document: the letters of its title up to the first ".", or
    // "untitled" when there are none.
    static std::string ProposedName(const std::string& title);
    // "Exporting frame 2 of 3"
    static std::string ProgressText(int frame, int count);
    // "Export cancelled after 2 of 5 frames."
    static std::string CancelledText(int written, int count);

private:
    bool ExportSequence(CExportSettingsDlg& settings);
    bool ExportAvi(CExportSettingsDlg& settings);
    // MP4, WebM and GIF, at the animation's frame rate; MP4 and WebM carry the loaded sound track.
    bool ExportVideo(CExportSettingsDlg& settings);
    // After frame `index` is written: whether the user asked to stop and frames are left to write.
    bool StopAfter(int index);

    // The open animation's frames. Asking for one sets a thread reading the next through, so that it is
    // in the processor's cache when its turn comes, as the command line's freshly read frames are: the
    // open animation's frames are rarely there, and writing or converting them waits on memory otherwise.
    class DocFrames : public ExportFrames {
    public:
        explicit DocFrames(COrvaneDoc& doc) : m_doc(doc) {}
        ~DocFrames() override;
        int Count() const override;
        int Width() const override;
        int Height() const override;
        const Frame* At(int index) override;
        // Every frame is in memory: the second thread may go ahead as far as it is worth going.
        int SharedLead() const override { return 16; }
        const Frame* Shared(int index) override;

    private:
        static constexpr int kFramesAhead = 8;
        void ReadAhead();

        COrvaneDoc& m_doc;
        std::thread m_reader; // started by the first frame asked for
        std::mutex m_mutex;   // guards the four below
        std::condition_variable m_asked;
        int m_nAsked = -1; // the reader is to read through the frames up to this one
        int m_nRead = -1;  // ... and has read them up to this one
        bool m_bStop = false;
        std::atomic<unsigned> m_sink{0};    // what the reads added up to, never looked at
        std::atomic<bool> m_bShared{false}; // a second thread writes frames too: no reading ahead
    };
    // A frame that could not be had: the writer is finished as it stands, the source says why.
    bool SourceFailed();

    COrvaneDoc& m_doc;
    DocFrames m_docFrames;
    ExportFrames& m_frames;
    CExportProgress& m_progress;
    CFolderChooser* m_pFolderChooser;
    CCompressorChooser* m_pCompressorChooser;
    CProfile* m_pSettings;
    bool m_bCancelled = false;
};
