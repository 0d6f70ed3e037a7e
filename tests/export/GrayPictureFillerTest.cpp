// Gray frames filled into encoder pictures by table, against the colour conversion of the same frames.
#include "export/GrayPictureFiller.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every gray level, in bands that run across rows and columns, on an odd size so that the last chroma
// sample of subsampled YUV covers a column and a row alone; bottom row first.
constexpr int kWidth = 37, kHeight = 23;

std::vector<std::uint8_t> Levels() {
    std::vector<std::uint8_t> gray(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            gray[std::size_t(y) * kWidth + x] = std::uint8_t(x * 7 + y * 13);
        }
    }
    return gray;
}

struct Picture {
    explicit Picture(AVPixelFormat format) : frame(av_frame_alloc()) {
        frame->format = format;
        frame->width = kWidth;
        frame->height = kHeight;
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
    }
    ~Picture() { av_frame_free(&frame); }
    // The bytes of plane `p` that belong to the picture, row after row, padding left out.
    std::vector<std::uint8_t> Plane(int p) const {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        const bool chroma = !(desc->flags & AV_PIX_FMT_FLAG_RGB) && (p == 1 || p == 2);
        const int height = chroma ? -((-kHeight) >> desc->log2_chroma_h) : kHeight;
        const int bytes = av_image_get_linesize(AVPixelFormat(frame->format), kWidth, p);
        std::vector<std::uint8_t> out;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = frame->data[p] + std::ptrdiff_t(y) * frame->linesize[p];
            out.insert(out.end(), row, row + bytes);
        }
        return out;
    }
    AVFrame* frame;
};

TEST(GrayPictureFiller, FillsWhatTheColourConversionGivesWithNeutralChroma) {
    const struct {
        AVPixelFormat format;
        bool yuv;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, true}, {AV_PIX_FMT_YUVJ420P, true}, {AV_PIX_FMT_YUVJ444P, true},
        {AV_PIX_FMT_YUV422P, true}, {AV_PIX_FMT_BGR24, false},   {AV_PIX_FMT_RGB24, false},
        {AV_PIX_FMT_BGR0, false},   {AV_PIX_FMT_BGRA, false},    {AV_PIX_FMT_GBRP, false},
    };
    const std::vector<std::uint8_t> gray = Levels();
    std::vector<std::uint8_t> bgr(gray.size() * 3);
    for (std::size_t k = 0; k < gray.size(); ++k) {
        std::memset(&bgr[3 * k], gray[k], 3);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        Picture converted(c.format), filled(c.format);
        SwsContext* scaler = GrayPictureFiller::ColourScaler(kWidth, kHeight, c.format);
        ASSERT_NE(scaler, nullptr);
        const std::uint8_t* top = bgr.data() + std::size_t(kHeight - 1) * kWidth * 3;
        const int stride = -kWidth * 3;
        sws_scale(scaler, &top, &stride, 0, kHeight, converted.frame->data, converted.frame->linesize);
        sws_freeContext(scaler);

        GrayPictureFiller filler;
        ASSERT_TRUE(filler.Prepare(c.format));
        filler.Fill(gray.data(), kWidth, kHeight, *filled.frame);
        const int planes = av_pix_fmt_count_planes(c.format);
        for (int p = 0; p < planes; ++p) {
            SCOPED_TRACE(p);
            const std::vector<std::uint8_t> plane = filled.Plane(p);
            if (!c.yuv) {
                EXPECT_EQ(plane, converted.Plane(p));
            } else if (p > 0) {
                EXPECT_EQ(plane, std::vector<std::uint8_t>(plane.size(), 128));
            } else {
                // Luma in the format's range, rounded to nearest; the conversion is at most a level off.
                const bool full = c.format == AV_PIX_FMT_YUVJ420P || c.format == AV_PIX_FMT_YUVJ444P;
                const std::vector<std::uint8_t> reference = converted.Plane(p);
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < kWidth; ++x) {
                        const int g = gray[std::size_t(kHeight - 1 - y) * kWidth + x];
                        const int luma = plane[std::size_t(y) * kWidth + x];
                        ASSERT_EQ(luma, full ? g : 16 + (g * 219 + 127) / 255) << x << "," << y;
                        ASSERT_LE(std::abs(luma - reference[std::size_t(y) * kWidth + x]), 1)
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(GrayPictureFiller, FormatsATableCannotFillAreDeclined) {
    // 15-bit RGB is dithered, so one gray value gives different pixels in different places; the others
    // have more than 8 bits a sample, a palette, or bits packed across bytes.
    for (const AVPixelFormat format : {AV_PIX_FMT_RGB555LE, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_PAL8,
                                       AV_PIX_FMT_MONOBLACK, AV_PIX_FMT_YUVA420P}) {
        SCOPED_TRACE(av_get_pix_fmt_name(format));
        GrayPictureFiller filler;
        EXPECT_FALSE(filler.Prepare(format));
    }
    GrayPictureFiller filler;
    EXPECT_TRUE(filler.Prepare(AV_PIX_FMT_GRAY8));
}

} // namespace
