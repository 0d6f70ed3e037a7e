#pragma once

#include "WaveOut.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CMemoryGauge;
class CPrompt;
class WaveMapper;

// The sound track's samples as they play and export: interleaved sample frames of `channels` samples,
// `rate` frames a second. Audio Load leaves 8-bit unsigned mono (an 8-bit mono WAV file's own bytes) or
// 16-bit signed little-endian mono or stereo (anything else, decoded).
struct SoundPcm {
    const std::uint8_t* data = nullptr; // null without a track
    std::size_t bytes = 0;              // whole sample frames
    int rate = 0;
    int channels = 0;
    int bits = 0;

    int BytesPerFrame() const { return channels * bits / 8; }
    std::size_t Frames() const { return BytesPerFrame() > 0 ? bytes / std::size_t(BytesPerFrame()) : 0; }
    // One of the two kinds Audio Load leaves; a track given to Install may be of any other.
    bool IsLoadable() const {
        return data != nullptr &&
               ((bits == 8 && channels == 1) || (bits == 16 && (channels == 1 || channels == 2)));
    }
};

// The animation's sound track: its samples with their format record, the device they play on and the
// Sound switch. One span of the track plays at a time; the device may read the samples until it is
// stopped, so it is always stopped and closed before they are freed.
class SoundTrack {
public:
    SoundTrack() = default;
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // The path of the file the loaded track came from; empty when none was loaded or it was installed.
    const char* Path() const { return m_szSoundPath; }
    // The Sound switch: 1 while spans may start. Loading leaves it as it is.
    int SoundOn() const { return m_bSoundOn; }
    int Loaded() const { return m_bSoundLoaded; }
    // The format record of Pcm(): an 8-bit mono WAV file's "fmt " record as the file holds it (the 16 bytes
    // of the PCM fields, maybe more after them), or the 16-byte PCM record of a decoded track.
    const std::uint8_t* FormatRecord() const { return m_pSoundFormat.get(); }
    std::size_t FormatBytes() const { return m_nFormatBytes; }
    // The track as it plays and exports, in its own format. Exporters take the sound from here.
    SoundPcm Pcm() const;
    // The track as 8-bit unsigned mono at GetSoundRate(), one byte a sample frame, 128 for silence: the
    // samples themselves for an 8-bit mono track, the level mixed down to mono for a 16-bit one (and the
    // bytes as given for a track Install took in any other format). The timeline draws this.
    const std::uint8_t* Samples() const { return m_pLevel ? m_pLevel.get() : m_pSoundData.get(); }
    int SampleBytes() const { return m_pLevel ? m_nLevelBytes : m_nSoundBytes; }
    // Samples per second of the loaded track, or -1 without one.
    int GetSoundRate() const;

    // Audio Load of the file at `path`: an 8-bit mono PCM WAV file is taken as it stands, any other sound
    // FFmpeg reads is decoded (see AudioFileDecoder). The first failure is told through `prompt`; every
    // block is first asked of `memory`. The old track stays loaded and playing until the new one is
    // ready, and stays as it was when the load fails. True when the new track is loaded, on a device
    // `mapper` opened.
    bool Load(const std::string& path, WaveMapper* mapper, CPrompt& prompt, const CMemoryGauge& memory);
    // Makes the loaded track a copy of a format record (at least its 16 bytes of PCM fields) and of
    // `sampleBytes` samples, on no device: the timeline and export read it, nothing plays it (a 16-bit
    // PCM track gets its level, as a loaded one). False, with no track left, when the record is too short,
    // there are no samples or there is no memory for them.
    bool Install(const std::uint8_t* format, std::size_t formatBytes, const std::uint8_t* samples,
                 int sampleBytes);
    // Stops the device, closes it and frees the blocks of the track, in that order.
    void Release();

    void SetSoundOn(bool on) { m_bSoundOn = on ? 1 : 0; }
    // Starts the sound of `count` frames from frame `first` at `frameRate` frames per second, cutting
    // off whatever was playing; silent when the Sound switch is off, no track is loaded or the span
    // starts past the track's end. Device failures are told through `prompt`. The result is always 0.
    int PlaySoundSpan(int first, int count, int frameRate, CPrompt& prompt);
    // Cuts off the span playing, as a key that ends playback does; with the Sound switch off it plays on.
    void Stop();

private:
    // Bytes of one sample frame of the loaded track as its record gives them; at least 1.
    int BytesPerFrame() const;

    char m_szSoundPath[600] = {};
    int m_bSoundOn = 1;
    std::unique_ptr<std::uint8_t[]> m_pSoundFormat;
    std::size_t m_nFormatBytes = 0;
    int m_bSoundLoaded = 0;
    int m_nSoundBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_pSoundData;
    // The 8-bit mono level of a 16-bit track; null when the samples are their own level.
    std::unique_ptr<std::uint8_t[]> m_pLevel;
    int m_nLevelBytes = 0;
    WaveHeader m_waveHeader;
    // Declared after the blocks it reads from, so that it is closed first even without Release.
    std::unique_ptr<WaveOut> m_hWaveOut;
};
