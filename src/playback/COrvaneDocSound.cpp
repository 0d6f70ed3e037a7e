// The sound track of the animation document: Audio Load and the Sound switch.
#include "doc/COrvaneDoc.h"

#include "framework/CFileChooser.h"
#include "playback/WaveFileReader.h"
#include "playback/WaveMapper.h"

#include <cstring>
#include <string>

namespace {

bool HasWavExtension(const std::string& path) {
    return path.size() >= 5 && path.compare(path.size() - 4, 4, ".wav") == 0;
}

const char* FailureMessage(WaveFileReader::Result result) {
    switch (result) {
    case WaveFileReader::Result::CannotOpen:
        return "Could not open audio file!";
    case WaveFileReader::Result::NotWave:
        return "Incorrect audio file format!";
    case WaveFileReader::Result::Unsupported:
        return "Unsupported audio file!\n(8bit Mono PCM or Radio Quality in Sound Recorder Supported)";
    case WaveFileReader::Result::NoDevice:
        return "There are no audio devices to play this sound!";
    case WaveFileReader::Result::Empty:
        return "Empty audio file!";
    case WaveFileReader::Result::Corrupt:
    case WaveFileReader::Result::Loaded:
        break;
    }
    return "Corrupt audio file!";
}

} // namespace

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

void COrvaneDoc::ReleaseSoundTrack() {
    m_bSoundLoaded = 0;
    if (m_hWaveOut) {
        m_hWaveOut->Reset();
        m_hWaveOut->Unprepare(m_waveHeader);
        m_hWaveOut.reset();
    }
    m_waveHeader = WaveHeader{};
    m_pSoundFormat.reset();
    m_pSoundData.reset();
    m_nSoundBytes = 0;
}

void COrvaneDoc::OnAudioLoad() {
    const std::optional<std::string> path =
        m_pAudioFiles != nullptr ? m_pAudioFiles->ChooseAudioPath() : std::nullopt;
    if (!path) {
        return;
    }
    m_bSoundLoaded = 0;
    UpdateAllViews(HINT_TIMELINE);

    const auto fail = [this](const char* message) {
        // A failed load leaves no track at all, not the previous one half replaced.
        ReleaseSoundTrack();
        Prompt().Message(message);
    };
    // The path is kept in a fixed buffer; one too long for it is not cut short but refused.
    if (path->size() >= sizeof m_szSoundPath) {
        m_szSoundPath[0] = '\0';
        fail(HasWavExtension(*path) ? "Could not open audio file!" : "Invalid Audio File extension");
        return;
    }
    std::memcpy(m_szSoundPath, path->c_str(), path->size() + 1);
    if (!HasWavExtension(*path)) {
        fail("Invalid Audio File extension");
        return;
    }
    WaveFileReader reader;
    const WaveFileReader::Result result = reader.Read(*path, [this](const PcmWaveFormat& format) {
        return m_pWaveMapper != nullptr && m_pWaveMapper->Query(format);
    });
    if (result != WaveFileReader::Result::Loaded) {
        fail(FailureMessage(result));
        return;
    }
    // The old device is stopped and closed before its sample block goes.
    ReleaseSoundTrack();
    m_hWaveOut = m_pWaveMapper->Open(reader.Format());
    if (!m_hWaveOut) {
        fail("Could not open the audio device!");
        return;
    }
    m_pSoundFormat = reader.TakeFormatBlock();
    m_pSoundData = reader.TakeSamples();
    m_nSoundBytes = reader.SampleBytes();
    m_bSoundLoaded = 1;
    UpdateAllViews(HINT_TIMELINE);
}

void COrvaneDoc::OnSoundToggle() {
    m_bSoundOn = !m_bSoundOn;
}
