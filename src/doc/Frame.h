#pragma once

#include "framework/SerializeStatus.h"

#include <cstdint>

class Brush;
class CArchive;

// One grayscale picture: width x height bytes, bottom row first, 255 white paper and 0 black ink.
class Frame {
public:
    Frame() = default;
    ~Frame();

    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    // Moving hands the buffer over, so frames can live in growing lists.
    Frame(Frame&& other) noexcept { other.HandOver(*this); }
    Frame& operator=(Frame&& other) noexcept {
        if (this != &other) {
            Free();
            other.HandOver(*this);
        }
        return *this;
    }

    // Frees any buffer and allocates width x height bytes of undefined content. When that fails it
    // returns false, keeps no buffer and leaves the stored size as it was.
    bool Create(int width, int height);
    // Releases the buffer; width and height stay.
    void Free();
    // Sets every byte; does nothing without a buffer.
    void Fill(std::uint8_t value);

    std::uint8_t* GetPixels() { return m_pPixels; }
    const std::uint8_t* GetPixels() const { return m_pPixels; }
    // Takes the given buffer (or none) without freeing the one it had.
    void SetPixels(std::uint8_t* pixels) { m_pPixels = pixels; }
    // Hands this frame's buffer and size over to `target`, whose own buffer must already be let go of;
    // this frame keeps its size and no buffer.
    void HandOver(Frame& target);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool HasPixels() const { return m_pPixels != nullptr; }

    // Writes the frame record. Loading reads a record into this frame's existing buffer: the record's
    // size must equal the frame's, and its runs must cover the picture exactly.
    SerializeStatus Serialize(CArchive& ar);

    // Painting: see Rasteriser.cpp. Points may lie outside the frame; only pixels inside are touched.
    int Dab(const Brush& brush, int x, int y, int mode, int intensity);
    int Stroke(const Brush& brush, int x0, int y0, int x1, int y1, int mode, int intensity);

private:
    std::uint8_t* m_pPixels = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Pixel count of a picture, computed without overflow.
inline std::uint64_t PixelCount(int width, int height) {
    return std::uint64_t(std::uint32_t(width)) * std::uint64_t(std::uint32_t(height));
}
