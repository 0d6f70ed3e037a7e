#pragma once

#include "WaveOut.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CPrompt;
class WaveMapper;

// The animation's sound track: the samples of an 8-bit mono WAV file with its format record, the
// device they play on and the Sound switch. One span of the track plays at a time; the device may read
// the samples until it is stopped, so it is always stopped and closed before they are freed.
class SoundTrack {
public:
    SoundTrack() = default;
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // The path Audio Load was last given, also when it failed; empty when it was too long.
    const char* Path() const { return m_szSoundPath; }
    // The Sound switch: 1 while spans may start. Loading leaves it as it is.
    int SoundOn() const { return m_bSoundOn; }
    int Loaded() const { return m_bSoundLoaded; }
    // The "fmt " record as the file holds it: the 16 bytes of the PCM fields, maybe more after them.
    const std::uint8_t* FormatRecord() const { return m_pSoundFormat.get(); }
    std::size_t FormatBytes() const { return m_nFormatBytes; }
    const std::uint8_t* Samples() const { return m_pSoundData.get(); }
    int SampleBytes() const { return m_nSoundBytes; }
    // Samples per second of the loaded track, or -1 without one.
    int GetSoundRate() const;

    // Audio Load of the file at `path`: the checks in order, the first failure told through `prompt`.
    // The old track stops counting as loaded at once and `unloaded` is called, before the file is read;
    // its device and samples stay until the new track replaces them. A failed load leaves no track at
    // all, not the old one half replaced. True when the new track is loaded, on a device `mapper` opened.
    bool Load(const std::string& path, WaveMapper* mapper, CPrompt& prompt,
              const std::function<void()>& unloaded);
    // Makes the loaded track a copy of a format record (at least its 16 bytes of PCM fields) and of
    // `sampleBytes` samples, on no device: the timeline and export read it, nothing plays it. False, with
    // no track left, when the record is too short, there are no samples or there is no memory for them.
    bool Install(const std::uint8_t* format, std::size_t formatBytes, const std::uint8_t* samples,
                 int sampleBytes);
    // Stops the device, closes it and frees both blocks of the track, in that order.
    void Release();

    void SetSoundOn(bool on) { m_bSoundOn = on ? 1 : 0; }
    // Starts the sound of `count` frames from frame `first` at `frameRate` frames per second, cutting
    // off whatever was playing; silent when the Sound switch is off, no track is loaded or the span
    // starts past the track's end. Device failures are told through `prompt`. The result is always 0.
    int PlaySoundSpan(int first, int count, int frameRate, CPrompt& prompt);
    // Cuts off the span playing, as a key that ends playback does; with the Sound switch off it plays on.
    void Stop();

private:
    char m_szSoundPath[600] = {};
    int m_bSoundOn = 1;
    std::unique_ptr<std::uint8_t[]> m_pSoundFormat;
    std::size_t m_nFormatBytes = 0;
    int m_bSoundLoaded = 0;
    int m_nSoundBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_pSoundData;
    WaveHeader m_waveHeader;
    // Declared after the blocks it reads from, so that it is closed first even without Release.
    std::unique_ptr<WaveOut> m_hWaveOut;
};
