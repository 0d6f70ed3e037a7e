// The sound track of the animation document: Audio Load, the Sound switch and the sound of frames.
#include "doc/COrvaneDoc.h"

#include "framework/CFileChooser.h"
#include "playback/SoundTrack.h"

#include <string>

void COrvaneDoc::SetPlaybackServices(CFileChooser& files, WaveMapper& waveOut, Clock& clock,
                                     EventPump& events) {
    m_pAudioFiles = &files;
    m_pWaveMapper = &waveOut;
    m_pClock = &clock;
    m_pEvents = &events;
}

void COrvaneDoc::SetMessageText(const char* text) {
    if (m_onStatusText) {
        m_onStatusText(text);
    }
}

void COrvaneDoc::OnAudioLoad() {
    const std::optional<std::string> path =
        m_pAudioFiles != nullptr ? m_pAudioFiles->ChooseAudioPath() : std::nullopt;
    if (!path) {
        return;
    }
    // The old track stays, playing, until the new one is loaded; then the timeline shows the new one.
    if (m_sound->Load(*path, m_pWaveMapper, Prompt(), Memory())) {
        UpdateAllViews(HINT_TIMELINE);
    }
}

void COrvaneDoc::OnSoundToggle() {
    m_sound->SetSoundOn(!m_sound->SoundOn());
}

int COrvaneDoc::PlaySoundSpan(int first, int count) {
    return m_sound->PlaySoundSpan(first, count, m_nFrameRate, Prompt());
}
