#include "WaveFileReader.h"

#include "RiffReader.h"
#include "framework/MemoryGauge.h"

#include <climits>
#include <new>

namespace {

// A block for the whole chunk, read in one go; null when the file does not hold all of it or there is
// no memory for it.
std::unique_ptr<std::uint8_t[]> ReadWhole(RiffReader& riff, const RiffChunk& chunk) {
    if (riff.BytesInFile(chunk) < chunk.size) {
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[chunk.size == 0 ? 1 : chunk.size]);
    if (!block || riff.Read(chunk, block.get(), chunk.size) != chunk.size) {
        return nullptr;
    }
    return block;
}

} // namespace

WaveFileReader::Result WaveFileReader::Read(const std::string& path,
                                            const std::function<bool(const PcmWaveFormat&)>& canPlay,
                                            const CMemoryGauge& memory) {
    RiffReader riff;
    if (!riff.Open(path)) {
        return Result::CannotOpen;
    }
    RiffChunk wave;
    if (!riff.FindRiff(FourCC("WAVE"), wave)) {
        return Result::NotWave;
    }
    RiffChunk fmt;
    if (!riff.Descend(FourCC("fmt "), wave, fmt)) {
        return Result::Corrupt;
    }
    m_formatBlock = ReadWhole(riff, fmt);
    m_formatBytes = fmt.size;
    // A record too short for the PCM fields is as corrupt as one cut short.
    if (!m_formatBlock || !PcmWaveFormat::Parse(m_formatBlock.get(), fmt.size, m_format)) {
        return Result::Corrupt;
    }
    if (!m_format.IsEightBitMonoPcm()) {
        return Result::Unsupported;
    }
    if (!canPlay(m_format)) {
        return Result::NoDevice;
    }
    riff.Ascend(fmt);
    RiffChunk data;
    if (!riff.Descend(FourCC("data"), wave, data)) {
        return Result::Corrupt;
    }
    if (data.size == 0) {
        return Result::Empty;
    }
    // The sample count is a signed int everywhere else.
    if (data.size > std::uint32_t(INT_MAX)) {
        return Result::Corrupt;
    }
    // A chunk cut short is corrupt before it is too long for the memory.
    if (riff.BytesInFile(data) < data.size) {
        return Result::Corrupt;
    }
    if (!memory.CanAllocate(data.size)) {
        return Result::NoMemory;
    }
    m_samples = ReadWhole(riff, data);
    if (!m_samples) {
        return Result::Corrupt;
    }
    m_sampleBytes = int(data.size);
    return Result::Loaded;
}
