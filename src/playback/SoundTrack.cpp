#include "SoundTrack.h"

#include "PcmWaveFormat.h"
#include "WaveFileReader.h"
#include "WaveMapper.h"
#include "framework/CPrompt.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <new>

namespace {

// In any letter case: the file dialog lists SINE.WAV too.
bool HasWavExtension(const std::string& path) {
    if (path.size() < 5) {
        return false;
    }
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".wav";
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

// A copy of `count` bytes; null when there is no memory for it.
std::unique_ptr<std::uint8_t[]> Copy(const std::uint8_t* bytes, std::size_t count) {
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[count]);
    if (block) {
        std::memcpy(block.get(), bytes, count);
    }
    return block;
}

} // namespace

// The device may still be playing from the sample block, so it goes first.
SoundTrack::~SoundTrack() {
    Release();
}

int SoundTrack::GetSoundRate() const {
    PcmWaveFormat format;
    if (!m_bSoundLoaded || !PcmWaveFormat::Parse(m_pSoundFormat.get(), m_nFormatBytes, format)) {
        return -1;
    }
    return int(format.samplesPerSec);
}

void SoundTrack::Release() {
    m_bSoundLoaded = 0;
    if (m_hWaveOut) {
        m_hWaveOut->Reset();
        m_hWaveOut->Unprepare(m_waveHeader);
        m_hWaveOut.reset();
    }
    m_waveHeader = WaveHeader{};
    m_pSoundFormat.reset();
    m_nFormatBytes = 0;
    m_pSoundData.reset();
    m_nSoundBytes = 0;
}

bool SoundTrack::Load(const std::string& path, WaveMapper* mapper, CPrompt& prompt,
                      const std::function<void()>& unloaded) {
    m_bSoundLoaded = 0;
    if (unloaded) {
        unloaded();
    }

    const auto fail = [&](const char* message) {
        Release();
        prompt.Message(message);
        return false;
    };
    // The path is kept in a fixed buffer; one too long for it is not cut short but refused.
    if (path.size() >= sizeof m_szSoundPath) {
        m_szSoundPath[0] = '\0';
        return fail(HasWavExtension(path) ? "Could not open audio file!" : "Invalid Audio File extension");
    }
    std::memcpy(m_szSoundPath, path.c_str(), path.size() + 1);
    if (!HasWavExtension(path)) {
        return fail("Invalid Audio File extension");
    }
    WaveFileReader reader;
    const WaveFileReader::Result result = reader.Read(
        path, [mapper](const PcmWaveFormat& format) { return mapper != nullptr && mapper->Query(format); });
    if (result != WaveFileReader::Result::Loaded) {
        return fail(FailureMessage(result));
    }
    // The old device is stopped and closed before its sample block goes.
    Release();
    m_hWaveOut = mapper->Open(reader.Format());
    if (!m_hWaveOut) {
        return fail("Could not open the audio device!");
    }
    m_pSoundFormat = reader.TakeFormatBlock();
    m_nFormatBytes = reader.FormatBytes();
    m_pSoundData = reader.TakeSamples();
    m_nSoundBytes = reader.SampleBytes();
    m_bSoundLoaded = 1;
    return true;
}

bool SoundTrack::Install(const std::uint8_t* format, std::size_t formatBytes, const std::uint8_t* samples,
                         int sampleBytes) {
    Release();
    if (format == nullptr || formatBytes < PcmWaveFormat::kRecordBytes || samples == nullptr ||
        sampleBytes <= 0) {
        return false;
    }
    m_pSoundFormat = Copy(format, formatBytes);
    m_pSoundData = Copy(samples, std::size_t(sampleBytes));
    if (!m_pSoundFormat || !m_pSoundData) {
        Release();
        return false;
    }
    m_nFormatBytes = formatBytes;
    m_nSoundBytes = sampleBytes;
    m_bSoundLoaded = 1;
    return true;
}

int SoundTrack::PlaySoundSpan(int first, int count, int frameRate, CPrompt& prompt) {
    // Sound off: a span already playing goes on.
    if (!m_bSoundOn || !m_bSoundLoaded || count <= 0 || !m_hWaveOut) {
        return 0;
    }
    m_hWaveOut->Reset();
    m_hWaveOut->Unprepare(m_waveHeader);
    // 64-bit: frame index times sample rate passes 2^31 for fast tracks. The divisions still truncate.
    const std::int64_t rate = std::uint32_t(GetSoundRate());
    const std::int64_t framesPerSecond = std::max(frameRate, 1);
    const std::int64_t start = std::int64_t(first) * rate / framesPerSecond;
    const std::int64_t length = std::int64_t(count) * rate / framesPerSecond;
    if (start < 0 || start >= m_nSoundBytes) {
        return 0;
    }
    m_waveHeader.data = m_pSoundData.get() + start;
    m_waveHeader.length = std::uint32_t(std::min<std::int64_t>(length, m_nSoundBytes - start));
    if (!m_hWaveOut->Prepare(m_waveHeader)) {
        prompt.Message("Could not prepare wave header");
    }
    if (!m_hWaveOut->Write(m_waveHeader)) {
        prompt.Message("Could not write wave header");
    }
    return 0;
}

void SoundTrack::Stop() {
    if (m_bSoundLoaded && m_bSoundOn && m_hWaveOut) {
        m_hWaveOut->Reset();
    }
}
