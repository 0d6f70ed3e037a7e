// The brush engine: one dab of a brush mask into a frame, and strokes of dabs along a segment.
#include "doc/Brush.h"
#include "doc/Frame.h"

#include <algorithm>
#include <cstdint>
#include <utility>

int Frame::Dab(const Brush& brush, int x, int y, int mode, int intensity) {
    const int size = brush.GetSize();
    const int half = size / 2;
    const int d = intensity & 255;
    const std::uint8_t* mask = brush.GetMask();
    if (d == 0 || half == 0 || mask == nullptr || m_pPixels == nullptr) {
        return 1;
    }
    // 127..254: the mask is stepped through at 255 / scale mask pixels per frame pixel, so a light
    // touch covers only about the middle half of the brush.
    const int scale = (d >> 1) + 127;

    // The square [x - half, x + half) x [y - half, y + half), cut to the frame.
    const std::int64_t rowBegin = std::max<std::int64_t>(std::int64_t(y) - half, 0);
    const std::int64_t rowEnd = std::min<std::int64_t>(std::int64_t(y) + half, m_nHeight);
    const std::int64_t colBegin = std::max<std::int64_t>(std::int64_t(x) - half, 0);
    const std::int64_t colEnd = std::min<std::int64_t>(std::int64_t(x) + half, m_nWidth);
    const bool erase = mode == 1;

    for (std::int64_t row = rowBegin; row < rowEnd; ++row) {
        const int v = half + int(row - y) * 255 / scale;
        // The last mask row and column are never the first corner of a 2 x 2 sample.
        if (v < 0 || v >= size - 1) {
            continue;
        }
        const std::uint8_t* maskRow = mask + std::size_t(v) * std::size_t(size);
        std::uint8_t* line = m_pPixels + std::size_t(row) * std::size_t(m_nWidth);
        for (std::int64_t col = colBegin; col < colEnd; ++col) {
            const int u = half + int(col - x) * 255 / scale;
            if (u < 0 || u >= size - 1) {
                continue;
            }
            const int m = (maskRow[u] + maskRow[u + 1] + maskRow[u + size] + maskRow[u + size + 1]) / 4;
            const int o = 255 - (255 - m) * d / 255; // what the brush lets through: 255 no effect
            std::uint8_t& p = line[col];
            if (erase) {
                p = std::uint8_t(255 - (255 - p) * o / 255);
            } else {
                // Divisor 256, not 255: every pixel visited loses a level, even under a clear mask.
                p = std::uint8_t(p * o / 256);
            }
        }
    }
    return 1;
}

int Frame::Stroke(const Brush& brush, int x0, int y0, int x1, int y1, int mode, int intensity) {
    const int d = intensity & 255;
    // The step keeps only its low 8 bits; a brush large enough to wrap it to 0 steps 256 instead of
    // never moving on.
    unsigned step = std::uint8_t(((std::int64_t(brush.GetSize()) * d / 255) >> 2) + 1);
    if (step == 0) {
        step = 256;
    }
    if (x0 == x1 && y0 == y1) {
        return 1;
    }
    const int sx = x0 > x1 ? -1 : 1;
    const int sy = y0 > y1 ? -1 : 1;
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    const bool anti = sx * sy < 0; // the segment falls to the right
    const std::int64_t dx = std::int64_t(x1) - x0;
    const std::int64_t dy = std::int64_t(y1) - y0;

    if (dx > dy) {
        const float slope = (float(y1) - float(y0)) / float(dx);
        for (std::int64_t x = x0; x < x1; x += step) {
            const double along = double(x - x0) * double(slope);
            const double t = anti ? double(float(y1)) - along : double(float(y0)) + along;
            Dab(brush, int(x), int(t), mode, intensity);
        }
    } else {
        const float slope = (float(x1) - float(x0)) / float(dy);
        for (std::int64_t y = y0; y < y1; y += step) {
            const double along = double(y - y0) * double(slope);
            const double t = anti ? double(float(x1)) - along : double(float(x0)) + along;
            Dab(brush, int(t), int(y), mode, intensity);
        }
    }
    return 1;
}
