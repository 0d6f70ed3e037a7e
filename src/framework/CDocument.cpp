/*
 * Implements the document base's file steps and its bookkeeping of views and services. Until
 * SetServices is called, messages go to a console prompt, every dialog is cancelled and memory
 * comes from the system gauge, all members of the document itself. Open reads through
 * OpenForReading and the derived class's Serialize, reporting any failure through Prompt. Save
 * resolves a link at the target and writes through ReplaceFile, clearing the modified flag only
 * after the write succeeds.
 */
#include "CDocument.h"

#include "CView.h"
#include "Messages.h"
#include "SafeFile.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

CDocument::CDocument() : m_prompt(&m_consolePrompt), m_dialogs(&m_noDialogs), m_memory(&m_systemMemory) {}

void CDocument::SetServices(CPrompt& prompt, CDialogRunner& dialogs, const CMemoryGauge& memory) {
    m_prompt = &prompt;
    m_dialogs = &dialogs;
    m_memory = &memory;
}

void CDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    m_strTitle = FileNameOf(path);
}

void CDocument::AddView(CView* view) { m_views.push_back(view); }

void CDocument::RemoveView(CView* view) { m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end()); }

void CDocument::UpdateAllViews(int hint) {
    // A view may add or remove views while it updates; walk a copy.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        view->OnUpdate(hint);
    }
}

bool CDocument::OnNewDocument() {
    m_strPathName.clear();
    m_strTitle = "Untitled";
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        Prompt().Message(msg::kFailedToOpenDocument);
        return false;
    }
    SerializeStatus status;
    {
        // The archive's scope ends before fclose, so its destructor still works on an open stream.
        CArchive ar(file, CArchive::Mode::Load);
        status = Serialize(ar);
    }
    std::fclose(file);
    // Only a complete read clears the modified flag; the path name is taken by OpenDocumentFile,
    // not here.
    if (status == SerializeStatus::Done) {
        SetModifiedFlag(false);
        return true;
    }
    Prompt().Message(ReadFailureText(status));
    return false;
}

const char* CDocument::ReadFailureText(SerializeStatus status) {
    // Every status other than running out of memory is reported as a wrong file format.
    return status == SerializeStatus::OutOfMemory ? msg::kNotEnoughMemory : msg::kUnexpectedFileFormat;
}

std::FILE* CDocument::OpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    struct stat st {};
    // A folder or device that fopen accepts is refused here, so Open reports it as a file it could
    // not open rather than as a bad format.
    if (file != nullptr && (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

bool CDocument::OpenDocumentFile(const std::string& path) {
    if (!OnOpenDocument(path)) {
        return false;
    }
    // The path is taken only after a successful read, so a failed open keeps the old name and
    // title.
    SetPathName(path);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    // The link is resolved first so that the rename replaces the file it points to rather than the
    // link itself.
    if (!WriteFile(ResolveLink(path))) {
        Prompt().Message(msg::kFailedToSaveDocument);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::WriteFile(const std::string& target) {
    return ReplaceFile(target, NewFileAccess::Usual, [this](std::FILE* file) {
        CArchive ar(file, CArchive::Mode::Store);
        // Both the serialization and the flush must succeed, or ReplaceFile is told the write
        // failed.
        return Serialize(ar) == SerializeStatus::Done && ar.Flush();
    });
}
