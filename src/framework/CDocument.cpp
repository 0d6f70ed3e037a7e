#include "CDocument.h"

#include "CView.h"
#include "Messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// Saving through a symbolic link replaces the file it points to, not the link.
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

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    struct stat st {};
    if (file == nullptr || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (file != nullptr) {
            std::fclose(file);
        }
        Prompt().Message(msg::kFailedToOpenDocument);
        return false;
    }
    SerializeStatus status;
    {
        CArchive ar(file, CArchive::Mode::Load);
        status = Serialize(ar);
    }
    std::fclose(file);
    switch (status) {
    case SerializeStatus::Done:
        SetModifiedFlag(false);
        return true;
    case SerializeStatus::OutOfMemory:
        Prompt().Message(msg::kNotEnoughMemory);
        return false;
    case SerializeStatus::BadFormat:
        break;
    }
    Prompt().Message(msg::kUnexpectedFileFormat);
    return false;
}

bool CDocument::OpenDocumentFile(const std::string& path) {
    if (!OnOpenDocument(path)) {
        return false;
    }
    SetPathName(path);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    if (!WriteFile(ResolveLink(path))) {
        Prompt().Message(msg::kFailedToSaveDocument);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::WriteFile(const std::string& target) {
    const std::string folder = FolderOf(target);
    std::string temp = folder + "/." + FileNameOf(target) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st {};
    const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = fchmod(fd, mode) == 0;
    if (ok) {
        CArchive ar(file, CArchive::Mode::Store);
        ok = Serialize(ar) == SerializeStatus::Done && ar.Flush();
    }
    ok = ok && fsync(fd) == 0;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
