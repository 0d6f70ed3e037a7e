// File > Import of the animation document: pictures and videos as new frames.
#include "doc/COrvaneDoc.h"

#include "export/CExportProgress.h"
#include "framework/CFileChooser.h"
#include "framework/Messages.h"
#include "import/FrameImporter.h"

#include <string>

// Inserts the pictures right after the current frame as one undoable step and makes the first of
// them current; the vector is cleared afterwards. Example: with frame 3 current and two pictures,
// they become frames 4 and 5, and frame 4 is current. An empty vector records nothing.
void COrvaneDoc::InsertFrames(std::vector<Frame>& pictures) {
    EndStroke();
    if (pictures.empty()) {
        return;
    }
    auto entry = std::make_unique<HistoryEntry>();
    entry->kind = HistoryEntry::Kind::ImportFrames;
    entry->frame = m_nCurFrame + 1;
    entry->frameBefore = m_nCurFrame;
    entry->count = int(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        InsertFrame(entry->frame + int(i), pictures[i]);
    }
    pictures.clear();
    m_nCurFrame = entry->frame;
    m_bOnionSkin = 0;
    m_nOnionCount = 0;
    Record(std::move(entry));
}

// Turns a new document into the pictures: frame 0 is removed, the pictures are inserted from 0 and
// the history is cleared, so they form the starting state rather than a step that undo could take
// back.
void COrvaneDoc::StartWithFrames(std::vector<Frame>& pictures) {
    if (pictures.empty()) {
        return;
    }
    Frame blank;
    RemoveFrame(0, blank);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        InsertFrame(int(i), pictures[i]);
    }
    pictures.clear();
    m_nCurFrame = 0;
    m_history.Clear();
}

void COrvaneDoc::OnImport() {
    EndStroke();
    if (m_pAudioFiles == nullptr) {
        return;
    }
    std::vector<std::string> paths = m_pAudioFiles->ChooseImportPaths();
    if (paths.empty()) {
        return;
    }
    // Natural order, so "shot2.png" comes before "shot10.png".
    FrameImporter::SortNatural(paths);
    // The number of frames the animation can still take, never below zero.
    const std::size_t room = std::size_t(std::max(0, kMaxFrames - m_nFrameCount));
    SilentExportProgress silent;
    // Without a progress window a silent one stands in, so the loop below runs the same either
    // way.
    CExportProgress& progress = m_pExportProgress != nullptr ? *m_pExportProgress : silent;

    // Nothing changes until every file has been read: a file that fails, a cancel or a want of memory
    // leave the animation as it was.
    std::vector<Frame> frames;
    bool full = false, cancelled = false, noMemory = false;
    std::string failed;
    FrameImporter::Result failure = FrameImporter::Result::Done;
    FrameImporter importer(m_nWidth, m_nHeight, m_nFrameRate);
    progress.Show();
    for (std::size_t file = 0; file < paths.size(); ++file) {
        const auto result = importer.Read(paths[file], [&](Frame& frame) {
            // Returning false tells the importer to stop reading the current file.
            if (frames.size() >= room) {
                full = true;
                return false;
            }
            if (!RoomForFrames(m_nWidth, m_nHeight, 1)) {
                noMemory = true;
                return false;
            }
            frames.emplace_back();
            frame.HandOver(frames.back());
            // Progress counts files, not frames, and shows the middle of the current file's share:
            // file index 1 of 4 shows (100 + 50) / 4 = 37 percent.
            progress.SetProgress("Importing frame " + std::to_string(frames.size()),
                                 int((file * 100 + 50) / paths.size()));
            cancelled = progress.CancelRequested();
            return !cancelled;
        });
        if (result == FrameImporter::Result::NoMemory) {
            noMemory = true;
        } else if (result == FrameImporter::Result::CannotOpen || result == FrameImporter::Result::NoPicture) {
            failed = paths[file];
            failure = result;
        }
        // The first file that fails, a full animation, a cancel or a want of memory ends the loop,
        // and the later files are not read.
        if (full || cancelled || noMemory || !failed.empty()) {
            break;
        }
    }
    progress.Close();
    // A cancel drops every frame read so far, without a message.
    if (cancelled) {
        return;
    }
    if (noMemory) {
        Prompt().Message(msg::kNotEnoughMemory);
        return;
    }
    if (!failed.empty()) {
        Prompt().Message("Could not import " + failed +
                         (failure == FrameImporter::Result::CannotOpen ? ": not a picture or video file."
                                                                       : ": it holds no picture that can be read."));
        return;
    }
    const std::size_t imported = frames.size();
    InsertFrames(frames);
    UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
    // When the limit cut the import short, the frames that fitted are kept and the user is told
    // how many.
    if (full) {
        Prompt().Message("An animation holds at most " + std::to_string(kMaxFrames) + " frames: " +
                         std::to_string(imported) + (imported == 1 ? " frame was" : " frames were") + " imported.");
    }
}
