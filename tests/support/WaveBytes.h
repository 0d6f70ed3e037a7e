#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// Builds RIFF files by hand: chunks with their headers and pad bytes, gathered into a RIFF form.
class RiffBytes {
public:
    // Appends a chunk; `declared` replaces the size its header gives, to make broken files.
    RiffBytes& Chunk(const char (&id)[5], const std::vector<std::uint8_t>& data,
                     std::optional<std::uint32_t> declared = std::nullopt) {
        Id(m_body, id);
        U32(m_body, declared.value_or(std::uint32_t(data.size())));
        m_body.insert(m_body.end(), data.begin(), data.end());
        if (data.size() % 2 != 0) {
            m_body.push_back(0); // the pad byte of an odd-sized chunk
        }
        return *this;
    }
    // The whole file: "RIFF", its size, the form type and the chunks.
    std::vector<std::uint8_t> Form(const char (&formType)[5],
                                   std::optional<std::uint32_t> declared = std::nullopt) const {
        std::vector<std::uint8_t> file;
        Id(file, "RIFF");
        U32(file, declared.value_or(std::uint32_t(4 + m_body.size())));
        Id(file, formType);
        file.insert(file.end(), m_body.begin(), m_body.end());
        return file;
    }

    static void U16(std::vector<std::uint8_t>& out, std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    }
    static void U32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            out.push_back(std::uint8_t(v >> (8 * k)));
        }
    }

private:
    static void Id(std::vector<std::uint8_t>& out, const char (&id)[5]) {
        for (int k = 0; k < 4; ++k) {
            out.push_back(std::uint8_t(id[k]));
        }
    }
    std::vector<std::uint8_t> m_body;
};

// A "fmt " record: the 16-byte PCM fields, then `extra` bytes (an 18-byte record has a 2-byte size).
inline std::vector<std::uint8_t> FmtRecord(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                           std::uint16_t bits, std::vector<std::uint8_t> extra = {}) {
    std::vector<std::uint8_t> fmt;
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    RiffBytes::U16(fmt, tag);
    RiffBytes::U16(fmt, channels);
    RiffBytes::U32(fmt, rate);
    RiffBytes::U32(fmt, rate * align);
    RiffBytes::U16(fmt, align);
    RiffBytes::U16(fmt, bits);
    fmt.insert(fmt.end(), extra.begin(), extra.end());
    return fmt;
}

// A playable file: 8-bit mono PCM at `rate`.
inline std::vector<std::uint8_t> EightBitMonoWav(std::uint32_t rate,
                                                 const std::vector<std::uint8_t>& samples) {
    return RiffBytes().Chunk("fmt ", FmtRecord(1, 1, rate, 8)).Chunk("data", samples).Form("WAVE");
}

// Samples that never repeat within 255 and are never 128, the value of silence, so a recording shows
// exactly which ones played.
inline std::vector<std::uint8_t> DistinctSamples(std::size_t count, std::uint32_t salt = 1) {
    std::vector<std::uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t v = std::uint8_t((i * 97 + salt * 31 + i / 255 * 13) % 255);
        samples[i] = v >= 128 ? std::uint8_t(v + 1) : v;
    }
    return samples;
}
