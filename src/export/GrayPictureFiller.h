#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

// Fills an encoder's picture straight from a gray frame by table, without widening it to blue, green and
// red and converting that: per gray value the table holds the pixel that the colour conversion makes of
// blue = green = red, except that YUV chroma is exactly neutral (128).
class GrayPictureFiller {
public:
    // Bytes to spare after a picture that swscale reads: its vector code may read a little past the last
    // pixel of a row.
    static constexpr std::size_t kSwscaleSlack = 64;

    // Gray 0..255 as limited-range luma (16..235), rounded to nearest.
    static std::uint8_t LimitedRangeLuma(int gray) { return std::uint8_t(16 + (gray * 219 + 127) / 255); }

    // The conversion of packed blue, green, red (3 bytes a pixel) into `format` at the same size, with the
    // full-range (JPEG) YUV formats kept full range; null when swscale has none.
    static SwsContext* ColourScaler(int width, int height, AVPixelFormat format);

    // Prepares for pictures of `format`, `width` pixels wide. False when the format is not one a table can
    // fill: more than 8 bits a sample, a palette, bits packed across bytes, alpha in YUV, or RGB whose
    // conversion dithers, so that a gray value does not always give the same pixel; the caller then takes
    // the colour conversion. YUV whose luma the conversion rounds unevenly gets the gray value in the
    // format's range rounded to nearest, at most a level from it.
    bool Prepare(AVPixelFormat format, int width);

    // Writes `gray` (width x height bytes, rows packed, bottom row first) into `picture`, which has the
    // prepared format and that size, top row first as encoders take it.
    void Fill(const std::uint8_t* gray, int width, int height, AVFrame& picture) const;

    // How many rows ahead of the one it converts a loop over a gray frame asks for its next row.
    static constexpr int kRowsAhead = 2;
    // Asks the processor for the `width` bytes at `row` ahead of their use, a cache line (64 bytes) at a
    // time. The frames of an open animation are rarely in the cache, and a loop that converts them a byte
    // at a time would wait on memory for every line; asked for ahead, they come as fast as from the cache.
    static void PrefetchRow(const std::uint8_t* row, int width) {
        for (int x = 0; x < width; x += 64) {
            __builtin_prefetch(row + x);
        }
    }

private:
    // One plane of the picture: the bytes a pixel takes in it (1 to 4) and per gray value those bytes.
    struct Plane {
        int step = 0;
        int log2Width = 0;     // chroma planes of subsampled YUV hold one sample per 2^log2Width columns
        int log2Height = 0;    // ... and rows
        bool constant = false; // every sample of the plane is table[0], whatever the gray value
        std::vector<std::uint8_t> table;
    };
    // The tables of the first `planes` planes from converting gray ramps of `width`, widened to blue =
    // green = red; false when the conversion does not give each gray value the same pixel everywhere.
    bool TablesFromConversion(AVPixelFormat format, int width, std::size_t planes);

    std::vector<Plane> m_planes;
};
