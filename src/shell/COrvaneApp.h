#pragma once

#include "doc/COrvaneDoc.h"
#include "framework/CDocManager.h"
#include "framework/MemoryGauge.h"
#include "playback/QtEventPump.h"
#include "playback/QtWaveMapper.h"
#include "playback/SteadyClock.h"

#include <memory>
#include <string>
#include <vector>

class CDialogRunner;
class CFileChooser;
class CMainFrame;
class CPrompt;
class CProfile;

// The application: start-up from the disclaimer to the main window, and the one document with its
// File menu work. The services it shows messages, dialogs and file choosers through are given to it; it
// makes those for sound, time and playback itself.
class COrvaneApp {
public:
    COrvaneApp(CPrompt& prompt, CDialogRunner& dialogs, CFileChooser& files, CProfile& profile);
    ~COrvaneApp();

    // Runs start-up with the program's arguments (without the program name). False when the program
    // ends at once: the disclaimer was declined, or no main window came about.
    bool InitInstance(const std::vector<std::string>& args);

    CMainFrame* MainFrame() const { return m_frame.get(); }
    COrvaneDoc& Doc() { return m_doc; }
    CDocManager& Docs() { return m_docs; }

private:
    CMainFrame& CreateMainFrame();
    // Offers each recovery copy a run that ended badly left behind; true when one was opened.
    bool OfferRecoveryCopies();
    // Runs a step that should leave an animation in the main window; without one the window goes.
    bool OpenWith(bool opened);

    CDialogRunner& m_dialogs;
    CProfile& m_profile;
    SystemMemoryGauge m_memory;
    QtWaveMapper m_waveOut;
    SteadyClock m_clock;
    QtEventPump m_events;
    COrvaneDoc m_doc;
    CDocManager m_docs;
    std::unique_ptr<CMainFrame> m_frame;
};
