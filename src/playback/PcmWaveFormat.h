#pragma once

#include <cstddef>
#include <cstdint>

// The fields of a WAV file's "fmt " record that decide whether and how it can be played.
struct PcmWaveFormat {
    static constexpr std::size_t kRecordBytes = 16; // the PCM record; longer records add fields after it
    static constexpr std::uint16_t kPcmTag = 1;

    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;

    // Reads the little-endian record; false when the block is too short to hold it.
    static bool Parse(const std::uint8_t* block, std::size_t size, PcmWaveFormat& format);
    // The only kind of sound track the editor plays: uncompressed, one channel, 8 bits per sample.
    bool IsEightBitMonoPcm() const { return formatTag == kPcmTag && channels == 1 && bitsPerSample == 8; }
};
