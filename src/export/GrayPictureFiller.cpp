#include "GrayPictureFiller.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr std::uint8_t kNeutralChroma = 128;
AVPixelFormat FullRangeAsPlain(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    default:
        return format;
    }
}

template <int Step>
void FillRow(const std::uint8_t* in, int width, const std::uint8_t* table, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        std::memcpy(out + std::ptrdiff_t(x) * Step, table + std::ptrdiff_t(in[x]) * Step, Step);
    }
}

} // namespace

SwsContext* GrayPictureFiller::ColourScaler(int width, int height, AVPixelFormat format) {
    // swscale wants the full-range (JPEG) YUV formats named as plain YUV with the range set apart.
    const AVPixelFormat scaledFormat = FullRangeAsPlain(format);
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, scaledFormat,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler != nullptr && scaledFormat != format) {
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    return scaler;
}

bool GrayPictureFiller::Prepare(AVPixelFormat format, int width) {
    m_planes.clear();
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc == nullptr || width <= 0 ||
        (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL |
                        AV_PIX_FMT_FLAG_BAYER | AV_PIX_FMT_FLAG_FLOAT))) {
        return false;
    }
    for (int c = 0; c < desc->nb_components; ++c) {
        if (desc->comp[c].depth > 8 || desc->comp[c].step < 1 || desc->comp[c].step > 4) {
            return false;
        }
    }
    if (format == AV_PIX_FMT_GRAY8) {
        Plane plane;
        plane.step = 1;
        for (int g = 0; g < 256; ++g) {
            plane.table.push_back(std::uint8_t(g));
        }
        m_planes.push_back(plane);
        return true;
    }
    const bool rgb = desc->flags & AV_PIX_FMT_FLAG_RGB;
    // YUV: three planes, no alpha; RGB: no subsampling.
    const bool yuv = !rgb && (desc->flags & AV_PIX_FMT_FLAG_PLANAR) && desc->nb_components == 3 &&
                     av_pix_fmt_count_planes(format) == 3;
    if ((!rgb && !yuv) || (rgb && (desc->log2_chroma_w != 0 || desc->log2_chroma_h != 0))) {
        return false;
    }
    m_planes.resize(std::size_t(av_pix_fmt_count_planes(format)));
    for (int c = 0; c < desc->nb_components; ++c) {
        m_planes[desc->comp[c].plane].step = desc->comp[c].step;
    }
    if (yuv) {
        for (int p = 1; p < 3; ++p) {
            Plane& chroma = m_planes[std::size_t(p)];
            chroma.log2Width = desc->log2_chroma_w;
            chroma.log2Height = desc->log2_chroma_h;
            chroma.constant = true;
            chroma.table = {kNeutralChroma};
        }
    }
    if (TablesFromConversion(format, width, yuv ? 1 : m_planes.size())) {
        return true;
    }
    if (yuv) {
        // The conversion rounds luma differently from place to place: the gray value in the format's
        // range, rounded to nearest, is then at most a level from it.
        Plane& luma = m_planes[0];
        const bool fullRange = FullRangeAsPlain(format) != format;
        luma.table.clear();
        for (int g = 0; g < 256; ++g) {
            luma.table.push_back(fullRange ? std::uint8_t(g) : LimitedRangeLuma(g));
        }
        return true;
    }
    m_planes.clear();
    return false;
}

bool GrayPictureFiller::TablesFromConversion(AVPixelFormat format, int width, std::size_t planes) {
    // The conversion takes other code paths for other widths (vector code that rounds differently, or
    // none), so the ramp has the picture's own width: every gray level at least twice, in as many rows as
    // that takes, the row count even for subsampled chroma.
    const int rows = std::max(4, (2 * 256 / width + 2) & ~1);
    const auto rampGray = [width](int x, int y) { return (y * width + x + y) & 0xFF; };
    std::vector<std::uint8_t> ramp(std::size_t(width) * std::size_t(rows) * 3 + kSwscaleSlack);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            std::memset(&ramp[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3], rampGray(x, y), 3);
        }
    }
    AVFrame* converted = av_frame_alloc();
    SwsContext* scaler = ColourScaler(width, rows, format);
    bool ok = converted != nullptr && scaler != nullptr;
    if (ok) {
        converted->format = format;
        converted->width = width;
        converted->height = rows;
        ok = av_frame_get_buffer(converted, 0) >= 0;
    }
    if (ok) {
        const std::uint8_t* in = ramp.data();
        const int stride = width * 3;
        ok = sws_scale(scaler, &in, &stride, 0, rows, converted->data, converted->linesize) == rows;
    }
    // The first pixel of each gray level gives its table entry; every other must agree.
    for (std::size_t p = 0; ok && p < planes; ++p) {
        Plane& plane = m_planes[p];
        const std::size_t step = std::size_t(plane.step);
        plane.table.assign(256 * step, 0);
        std::array<bool, 256> seen{};
        for (int y = 0; ok && y < rows; ++y) {
            const std::uint8_t* line = converted->data[p] + std::ptrdiff_t(y) * converted->linesize[p];
            for (int x = 0; ok && x < width; ++x) {
                const int g = rampGray(x, y);
                std::uint8_t* entry = plane.table.data() + std::size_t(g) * step;
                if (!seen[std::size_t(g)]) {
                    std::memcpy(entry, line + std::size_t(x) * step, step);
                    seen[std::size_t(g)] = true;
                } else {
                    ok = std::memcmp(entry, line + std::size_t(x) * step, step) == 0;
                }
            }
        }
    }
    sws_freeContext(scaler);
    av_frame_free(&converted);
    return ok;
}

void GrayPictureFiller::Fill(const std::uint8_t* gray, int width, int height, AVFrame& picture) const {
    for (std::size_t p = 0; p < m_planes.size(); ++p) {
        const Plane& plane = m_planes[p];
        // Odd sides round up: the last chroma sample covers the last column or row alone.
        const int planeWidth = -((-width) >> plane.log2Width);
        const int planeHeight = -((-height) >> plane.log2Height);
        for (int row = 0; row < planeHeight; ++row) {
            std::uint8_t* out = picture.data[p] + std::ptrdiff_t(row) * picture.linesize[p];
            if (plane.constant) {
                std::memset(out, plane.table[0], std::size_t(planeWidth) * std::size_t(plane.step));
                continue;
            }
            // Rows arrive bottom row first: the top row is the last in memory.
            const std::uint8_t* in = gray + std::size_t(height - 1 - row) * std::size_t(width);
            if (row + kRowsAhead < height) {
                PrefetchRow(in - kRowsAhead * std::ptrdiff_t(width), width);
            }
            const std::uint8_t* table = plane.table.data();
            switch (plane.step) {
            case 1:
                for (int x = 0; x < width; ++x) {
                    out[x] = table[in[x]];
                }
                break;
            case 2:
                FillRow<2>(in, width, table, out);
                break;
            case 3:
                FillRow<3>(in, width, table, out);
                break;
            default:
                FillRow<4>(in, width, table, out);
                break;
            }
        }
    }
}
