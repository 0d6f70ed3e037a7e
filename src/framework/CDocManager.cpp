/*
 * Carries out the File menu's commands on one document, between the file dialogs, the document's
 * own read and write steps and the recent-file list. Every path that replaces the document first
 * passes through SaveModified, which may itself save through DoSave. A file that opens or saves
 * moves to the top of the recent list, and one that fails to open is dropped from it. The list
 * reaches the profile only through SaveStdProfileSettings, except in OpenRecentPath, which writes
 * it at once.
 */
#include "CDocManager.h"

#include "CDocument.h"
#include "CFileChooser.h"
#include "CProfile.h"
#include "Messages.h"

CDocManager::CDocManager(CDocument& doc, CFileChooser& files, CProfile& profile)
    : m_doc(doc), m_files(files), m_profile(profile) {}

void CDocManager::LoadStdProfileSettings() { m_recent.ReadList(m_profile); }

bool CDocManager::SaveStdProfileSettings() { return m_recent.WriteList(m_profile); }

bool CDocManager::SaveModified() {
    if (!m_doc.IsModified()) {
        return true;
    }
    // A document never saved has an empty path, so the question names it by its title, such as
    // "Untitled".
    const std::string& name = m_doc.GetPathName().empty() ? m_doc.GetTitle() : m_doc.GetPathName();
    std::string question = msg::kSaveChanges;
    question.replace(question.find("%1"), 2, name);
    switch (m_doc.Prompt().AskYesNoCancel(question)) {
    case CPrompt::Answer::Cancel:
    case CPrompt::Answer::Discard: // not an answer to this question: taken as Cancel, keeping the work
        return false;
    case CPrompt::Answer::No:
        return true;
    case CPrompt::Answer::Yes:
        break;
    }
    // Yes saves under the current path; an untitled document has none, so DoSave asks for a name,
    // and cancelling that dialog keeps the document and refuses the replacement.
    return DoSave(m_doc.GetPathName());
}

// The short circuit means a refused save leaves the current document untouched.
bool CDocManager::OnFileNew() { return SaveModified() && m_doc.OnNewDocument(); }

bool CDocManager::OnFileOpen() {
    const auto path = m_files.ChooseOpenPath(kFilter);
    return path && OpenDocumentFile(*path);
}

bool CDocManager::OpenDocumentFile(const std::string& path) {
    if (!SaveModified() || !m_doc.OpenDocumentFile(path)) {
        return false;
    }
    m_recent.Add(path);
    return true;
}

bool CDocManager::OnOpenRecentFile(int index) {
    if (index < 0 || index >= m_recent.GetSize()) {
        return false;
    }
    // Copied before SaveModified: a save there calls Add, which reorders the list, so the index
    // could then name another file.
    const std::string path = m_recent[index];
    if (!SaveModified()) {
        return false;
    }
    if (!m_doc.OpenDocumentFile(path)) {
        m_recent.Remove(index);
        return false;
    }
    m_recent.Add(path);
    return true;
}

bool CDocManager::OpenRecentPath(const std::string& path) {
    if (!SaveModified()) {
        return false;
    }
    if (!m_doc.OpenDocumentFile(path)) {
        // Walking from the end keeps the entries not yet checked at their indices after an entry
        // is removed.
        for (int i = m_recent.GetSize() - 1; i >= 0; --i) {
            if (m_recent[i] == path) {
                m_recent.Remove(i);
                SaveStdProfileSettings();
            }
        }
        return false;
    }
    m_recent.Add(path);
    return true;
}

bool CDocManager::OnFileSave() { return DoSave(m_doc.GetPathName()); }

bool CDocManager::OnFileSaveAs() { return DoSave(""); }

bool CDocManager::DoSave(const std::string& path) {
    std::string target = path;
    if (target.empty()) {
        std::string suggested = m_doc.GetTitle();
        // A title without a dot, such as "Untitled", is offered as "Untitled.anm".
        if (suggested.find('.') == std::string::npos) {
            suggested += kExtension;
        }
        const auto chosen = m_files.ChooseSavePath(suggested, kFilter);
        if (!chosen) {
            return false;
        }
        target = *chosen;
        const auto slash = target.rfind('/');
        // Only the part after the last slash is searched: "/a.b/shot" becomes "/a.b/shot.anm",
        // while "shot.v2" stays as it is.
        if (target.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) {
            target += kExtension;
        }
    }
    if (!m_doc.OnSaveDocument(target)) {
        return false;
    }
    if (target != m_doc.GetPathName()) {
        // SetPathName also makes the new file name the title.
        m_doc.SetPathName(target);
    }
    m_recent.Add(target);
    return true;
}
