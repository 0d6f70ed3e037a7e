#include "SoundTrack.h"

#include "AudioFileDecoder.h"
#include "PcmWaveFormat.h"
#include "WaveFileReader.h"
#include "WaveMapper.h"
#include "framework/CPrompt.h"
#include "framework/LittleEndian.h"
#include "framework/MemoryGauge.h"
#include "framework/Messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace {

constexpr const char* kBadExtension = "Invalid Audio File extension";
constexpr const char* kCannotOpen = "Could not open audio file!";
constexpr const char* kCorrupt = "Corrupt audio file!";
constexpr const char* kNoDevice = "There are no audio devices to play this sound!";
constexpr const char* kEmpty = "Empty audio file!";
constexpr const char* kDeviceWontOpen = "Could not open the audio device!";

// The kinds of sound file the Audio Load dialog lists, in any letter case: the dialog lists SINE.WAV too.
bool HasAudioExtension(const std::string& path) {
    static const char* const kExtensions[] = {".wav", ".mp3", ".flac", ".ogg", ".opus", ".m4a", ".aac"};
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // The extension alone is not a file name.
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1)) {
        return false;
    }
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

// A copy of `count` bytes; null when there is no memory for it.
std::unique_ptr<std::uint8_t[]> Copy(const std::uint8_t* bytes, std::size_t count) {
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[count]);
    if (block) {
        std::memcpy(block.get(), bytes, count);
    }
    return block;
}

// The 16-byte PCM record of a decoded track.
std::unique_ptr<std::uint8_t[]> PcmRecord(const PcmWaveFormat& format) {
    std::unique_ptr<std::uint8_t[]> record(new (std::nothrow) std::uint8_t[PcmWaveFormat::kRecordBytes]);
    if (record) {
        std::uint8_t* p = record.get();
        const auto le16 = [](std::uint8_t* at, std::uint16_t v) {
            at[0] = std::uint8_t(v);
            at[1] = std::uint8_t(v >> 8);
        };
        le16(p, format.formatTag);
        le16(p + 2, format.channels);
        WriteLe32(p + 4, format.samplesPerSec);
        WriteLe32(p + 8, format.avgBytesPerSec);
        le16(p + 12, format.blockAlign);
        le16(p + 14, format.bitsPerSample);
    }
    return record;
}

// The level of a 16-bit track mixed down to 8-bit unsigned mono, one byte a sample frame; none for a
// track of any other kind. False when there is no memory for it.
bool MakeLevel(const std::uint8_t* format, std::size_t formatBytes, const std::uint8_t* samples,
               int sampleBytes, const CMemoryGauge* memory, std::unique_ptr<std::uint8_t[]>& level,
               int& levelBytes) {
    level.reset();
    levelBytes = 0;
    PcmWaveFormat pcm;
    if (!PcmWaveFormat::Parse(format, formatBytes, pcm) || pcm.formatTag != PcmWaveFormat::kPcmTag ||
        pcm.bitsPerSample != 16 || (pcm.channels != 1 && pcm.channels != 2)) {
        return true;
    }
    const int channels = pcm.channels;
    const int frames = sampleBytes / (2 * channels);
    if (frames <= 0) {
        return true;
    }
    if (memory != nullptr && !memory->CanAllocate(std::uint64_t(frames))) {
        return false;
    }
    level.reset(new (std::nothrow) std::uint8_t[std::size_t(frames)]);
    if (!level) {
        return false;
    }
    const std::uint8_t* p = samples;
    for (int i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c, p += 2) {
            sum += std::int16_t(ReadLe16(p));
        }
        // -32768..32767 onto 0..255, silence at 128 as in an 8-bit track.
        level[std::size_t(i)] = std::uint8_t((sum / channels + 32768) >> 8);
    }
    levelBytes = frames;
    return true;
}

// A track read from a file, ready to take the old one's place.
struct ReadTrack {
    std::unique_ptr<std::uint8_t[]> format;
    std::size_t formatBytes = 0;
    PcmWaveFormat pcm;
    std::unique_ptr<std::uint8_t[]> samples;
    int sampleBytes = 0;
    std::unique_ptr<std::uint8_t[]> level;
    int levelBytes = 0;
};

// Reads the file as an 8-bit mono WAV file or, when it is none, decodes it; the message of the first
// failure, or null.
const char* ReadSound(const std::string& path, WaveMapper* mapper, const CMemoryGauge& memory,
                      ReadTrack& track) {
    const auto canPlay = [mapper](const PcmWaveFormat& format) {
        return mapper != nullptr && mapper->Query(format);
    };
    WaveFileReader wave;
    switch (wave.Read(path, canPlay, memory)) {
    case WaveFileReader::Result::Loaded:
        track.pcm = wave.Format();
        track.formatBytes = wave.FormatBytes();
        track.format = wave.TakeFormatBlock();
        track.sampleBytes = wave.SampleBytes();
        track.samples = wave.TakeSamples();
        return nullptr;
    case WaveFileReader::Result::CannotOpen:
        return kCannotOpen;
    case WaveFileReader::Result::Corrupt:
        return kCorrupt;
    case WaveFileReader::Result::NoDevice:
        return kNoDevice;
    case WaveFileReader::Result::Empty:
        return kEmpty;
    case WaveFileReader::Result::NoMemory:
        return msg::kNotEnoughMemoryForSound;
    case WaveFileReader::Result::NotWave:
    case WaveFileReader::Result::Unsupported:
        break; // another kind of sound, for FFmpeg
    }
    AudioFileDecoder decoder;
    switch (decoder.Read(path, memory, canPlay)) {
    case AudioFileDecoder::Result::Loaded:
        break;
    case AudioFileDecoder::Result::CannotOpen:
        return kCannotOpen;
    case AudioFileDecoder::Result::Corrupt:
        return kCorrupt;
    case AudioFileDecoder::Result::Empty:
        return kEmpty;
    case AudioFileDecoder::Result::NoDevice:
        return kNoDevice;
    case AudioFileDecoder::Result::NoMemory:
        return msg::kNotEnoughMemoryForSound;
    }
    track.pcm = decoder.Format();
    track.format = PcmRecord(track.pcm);
    track.formatBytes = PcmWaveFormat::kRecordBytes;
    track.sampleBytes = int(decoder.SampleBytes());
    track.samples = decoder.TakeSamples();
    if (!track.format || !MakeLevel(track.format.get(), track.formatBytes, track.samples.get(),
                                    track.sampleBytes, &memory, track.level, track.levelBytes)) {
        return msg::kNotEnoughMemoryForSound;
    }
    return nullptr;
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

SoundPcm SoundTrack::Pcm() const {
    PcmWaveFormat format;
    if (!m_bSoundLoaded || !PcmWaveFormat::Parse(m_pSoundFormat.get(), m_nFormatBytes, format)) {
        return {};
    }
    SoundPcm pcm;
    pcm.data = m_pSoundData.get();
    pcm.rate = int(format.samplesPerSec);
    pcm.channels = format.channels;
    pcm.bits = format.bitsPerSample;
    const std::size_t frameBytes = std::size_t(std::max(pcm.BytesPerFrame(), 1));
    pcm.bytes = std::size_t(m_nSoundBytes) / frameBytes * frameBytes;
    return pcm;
}

int SoundTrack::BytesPerFrame() const {
    PcmWaveFormat format;
    if (!PcmWaveFormat::Parse(m_pSoundFormat.get(), m_nFormatBytes, format)) {
        return 1;
    }
    return std::max(int(format.channels) * int(format.bitsPerSample) / 8, 1);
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
    m_pLevel.reset();
    m_nLevelBytes = 0;
}

bool SoundTrack::Load(const std::string& path, WaveMapper* mapper, CPrompt& prompt,
                      const CMemoryGauge& memory) {
    const auto refuse = [&](const char* message) {
        prompt.Message(message);
        return false;
    };
    // The path is kept in a fixed buffer; one too long for it is not cut short but refused.
    if (path.size() >= sizeof m_szSoundPath) {
        return refuse(HasAudioExtension(path) ? kCannotOpen : kBadExtension);
    }
    if (!HasAudioExtension(path)) {
        return refuse(kBadExtension);
    }
    ReadTrack track;
    if (const char* failure = ReadSound(path, mapper, memory, track)) {
        return refuse(failure);
    }
    // The new device opens while the old one still plays, so that a device that will not open leaves
    // the old track as it was.
    std::unique_ptr<WaveOut> device = mapper->Open(track.pcm);
    if (!device) {
        return refuse(kDeviceWontOpen);
    }
    // The old device is stopped and closed before its sample block goes.
    Release();
    m_pSoundFormat = std::move(track.format);
    m_nFormatBytes = track.formatBytes;
    m_pSoundData = std::move(track.samples);
    m_nSoundBytes = track.sampleBytes;
    m_pLevel = std::move(track.level);
    m_nLevelBytes = track.levelBytes;
    m_hWaveOut = std::move(device);
    std::memcpy(m_szSoundPath, path.c_str(), path.size() + 1);
    m_bSoundLoaded = 1;
    return true;
}

bool SoundTrack::Install(const std::uint8_t* format, std::size_t formatBytes, const std::uint8_t* samples,
                         int sampleBytes) {
    Release();
    m_szSoundPath[0] = '\0';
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
    if (!MakeLevel(format, formatBytes, samples, sampleBytes, nullptr, m_pLevel, m_nLevelBytes)) {
        Release();
        return false;
    }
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
    // Positions count sample frames, whatever their size.
    const std::int64_t rate = std::uint32_t(GetSoundRate());
    const std::int64_t framesPerSecond = std::max(frameRate, 1);
    const std::int64_t start = std::int64_t(first) * rate / framesPerSecond;
    const std::int64_t length = std::int64_t(count) * rate / framesPerSecond;
    const std::int64_t frameBytes = BytesPerFrame();
    const std::int64_t frames = m_nSoundBytes / frameBytes;
    if (start < 0 || start >= frames) {
        return 0;
    }
    m_waveHeader.data = m_pSoundData.get() + start * frameBytes;
    m_waveHeader.length = std::uint32_t(std::min<std::int64_t>(length, frames - start) * frameBytes);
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
