#include "COrvaneApp.h"

#include "CMainFrame.h"
#include "CommandLine.h"
#include "DisclaimerDlgData.h"
#include "StartDlgData.h"
#include "framework/CProfile.h"
#include "framework/CRecentFileList.h"

#include <QScreen>

COrvaneApp::COrvaneApp(CPrompt& prompt, CDialogRunner& dialogs, CFileChooser& files, CProfile& profile)
    : m_dialogs(dialogs), m_profile(profile), m_docs(m_doc, files, profile) {
    m_doc.SetServices(prompt, dialogs, m_memory);
    m_doc.SetPlaybackServices(files, m_waveOut, m_clock, m_events);
}

// A normal end: the work is saved or was let go, so no copy is needed.
COrvaneApp::~COrvaneApp() { m_doc.Recovery().Remove(); }

CMainFrame& COrvaneApp::CreateMainFrame() {
    if (!m_frame) {
        m_frame = std::make_unique<CMainFrame>(m_doc, m_docs, m_profile);
        m_doc.SetStatusTextHandler([this](const char* text) {
            if (m_frame) {
                m_frame->SetMessageText(text);
            }
        });
    }
    return *m_frame;
}

bool COrvaneApp::OpenWith(bool opened) {
    if (!opened) {
        m_frame.reset();
        return false;
    }
    m_frame->UpdateCommandUI();
    // Without a window manager a maximise request is not honoured: start at the screen's size anyway.
    if (const QScreen* screen = m_frame->screen()) {
        m_frame->setGeometry(screen->availableGeometry());
    }
    m_frame->showMaximized();
    return true;
}

bool COrvaneApp::OfferRecoveryCopies() {
    for (const RecoveryCopy& copy : m_doc.Recovery().FindOrphans()) {
        std::string text = "Tamblin did not close properly. Recover the changes to %1 autosaved at %2?";
        text.replace(text.find("%1"), 2, copy.documentPath.empty() ? "Untitled" : copy.documentPath);
        text.replace(text.find("%2"), 2, copy.savedAt);
        switch (m_doc.Prompt().AskYesNoDiscard(text)) {
        case CPrompt::Answer::Yes:
            CreateMainFrame();
            if (m_doc.Recover(copy)) {
                return true; // the other copies wait for the next start
            }
            break;
        case CPrompt::Answer::Discard:
            RecoveryStore::Discard(copy);
            break;
        default:
            break; // kept for the next start
        }
    }
    return false;
}

bool COrvaneApp::InitInstance(const std::vector<std::string>& args) {
    DisclaimerDlgData disclaimer;
    if (m_dialogs.DoModal(disclaimer) != IDOK) {
        return false;
    }
    m_docs.LoadStdProfileSettings();
    if (OfferRecoveryCopies()) {
        return OpenWith(true);
    }

    // The file the command line names; none when it holds an option the editor does not know.
    const std::string file = CommandLine::Parse(args).file;
    if (!file.empty()) {
        CreateMainFrame();
        return OpenWith(m_docs.OpenDocumentFile(file));
    }

    // A recent file that fails to open leaves the list, and the start dialog comes again without it.
    for (;;) {
        StartDlgData start;
        const CRecentFileList& recent = m_docs.RecentFiles();
        for (int i = 0; i < recent.GetSize(); ++i) {
            start.m_recentFiles.push_back(recent[i]);
        }
        if (m_dialogs.DoModal(start) == IDCANCEL) {
            return false;
        }
        if (start.m_bOpen && !start.m_strPath.empty()) {
            CreateMainFrame();
            if (OpenWith(m_docs.OpenRecentPath(start.m_strPath))) {
                return true;
            }
            continue;
        }
        if (start.m_bOpen) {
            CreateMainFrame();
            return OpenWith(m_docs.OnFileOpen());
        }
        if (start.m_bNew) {
            CreateMainFrame();
            return OpenWith(m_docs.OnFileNew());
        }
        return false;
    }
}
