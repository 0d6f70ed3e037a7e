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

COrvaneApp::~COrvaneApp() = default;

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

bool COrvaneApp::InitInstance(const std::vector<std::string>& args) {
    DisclaimerDlgData disclaimer;
    if (m_dialogs.DoModal(disclaimer) != IDOK) {
        return false;
    }
    m_docs.LoadStdProfileSettings();

    // The file the command line names; none when it holds an option the editor does not know.
    const std::string file = CommandLine::Parse(args).file;
    if (!file.empty()) {
        CreateMainFrame();
        return OpenWith(m_docs.OpenDocumentFile(file));
    }

    StartDlgData start;
    for (int n = 1; n <= CRecentFileList::kMaxEntries; ++n) {
        const std::string key = "File" + std::to_string(n);
        const std::string path = m_profile.GetProfileString(CRecentFileList::kSection, key, "");
        if (!path.empty()) {
            start.m_recentFiles.push_back(path);
        }
    }
    if (m_dialogs.DoModal(start) == IDCANCEL) {
        return false;
    }
    if (start.m_bOpen) {
        CreateMainFrame();
        return OpenWith(start.m_strPath.empty() ? m_docs.OnFileOpen() : m_docs.OpenDocumentFile(start.m_strPath));
    }
    if (start.m_bNew) {
        CreateMainFrame();
        return OpenWith(m_docs.OnFileNew());
    }
    return false;
}
