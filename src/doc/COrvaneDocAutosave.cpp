// Autosave of the animation document: recovery copies of unsaved work.
#include "COrvaneDoc.h"

#include "framework/CArchive.h"

#include <new>

void COrvaneDoc::TouchAll() {
    for (int i = 0; i < kFrameSlots; ++i) {
        Touch(i);
    }
}

void COrvaneDoc::ForgetAutosave() {
    m_nAutosavedVersion = m_nContentVersion;
    m_autosaveRecords.clear();
    m_recovery.Remove();
}

bool COrvaneDoc::OnSaveDocument(const std::string& path) {
    if (!CDocument::OnSaveDocument(path)) {
        return false;
    }
    ForgetAutosave();
    return true;
}

COrvaneDoc::AutosaveResult COrvaneDoc::Autosave() {
    if (m_recovery.Writing()) {
        return AutosaveResult::Busy;
    }
    // A copy that could not be written is tried again, changed or not.
    const bool lastFailed = !m_recovery.Finish();
    if (m_nFrameCount <= 0 || (m_nContentVersion == m_nAutosavedVersion && !lastFailed)) {
        return AutosaveResult::Unchanged;
    }
    try {
        AutosaveSnapshot snapshot;
        snapshot.documentPath = GetPathName();
        // Each piece is whole once its archive is gone: archives keep a buffer of their own.
        auto header = std::make_shared<std::vector<std::uint8_t>>();
        {
            CArchive ar(*header);
            StoreHeader(ar);
        }
        snapshot.pieces.push_back(std::move(header));
        // Records of frames unchanged since the last autosave are taken as they were encoded then.
        std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<std::uint8_t>>> records;
        for (int i = 0; i < m_nFrameCount; ++i) {
            const std::uint64_t version = m_frameVersions[i];
            auto found = m_autosaveRecords.find(version);
            std::shared_ptr<const std::vector<std::uint8_t>> record;
            if (found != m_autosaveRecords.end()) {
                record = found->second;
            } else {
                auto encoded = std::make_shared<std::vector<std::uint8_t>>();
                {
                    CArchive ar(*encoded);
                    if (m_frames[i].Serialize(ar) != SerializeStatus::Done || !ar.Flush()) {
                        return AutosaveResult::Failed;
                    }
                }
                record = std::move(encoded);
            }
            records.emplace(version, record);
            snapshot.pieces.push_back(std::move(record));
        }
        auto brushes = std::make_shared<std::vector<std::uint8_t>>();
        {
            CArchive ar(*brushes);
            StoreBrushes(ar);
        }
        snapshot.pieces.push_back(std::move(brushes));
        if (!m_recovery.StartWrite(std::move(snapshot))) {
            return AutosaveResult::Busy;
        }
        m_autosaveRecords = std::move(records);
        m_nAutosavedVersion = m_nContentVersion;
        return AutosaveResult::Started;
    } catch (const std::bad_alloc&) {
        // No room to gather the copy now; the next interval tries again.
        m_autosaveRecords.clear();
        return AutosaveResult::Failed;
    }
}

std::size_t COrvaneDoc::AutosaveBytesKept() const {
    std::size_t bytes = 0;
    for (const auto& [version, record] : m_autosaveRecords) {
        bytes += record->size();
    }
    return bytes;
}

bool COrvaneDoc::Recover(const RecoveryCopy& copy) {
    if (!OnOpenDocument(copy.animationPath)) {
        return false;
    }
    m_recovery.Adopt(copy);
    if (copy.documentPath.empty()) {
        CDocument::OnNewDocument(); // untitled, as it was
    } else {
        SetPathName(copy.documentPath);
    }
    SetModifiedFlag(true);
    return true;
}
