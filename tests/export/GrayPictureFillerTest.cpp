// Gray frames filled into encoder pictures by table, against the colour conversion of the same frames.
#include "export/GrayPictureFiller.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every gray level, in bands that run across rows and columns; bottom row first.
Bytes Levels(int width, int height) {
    Bytes gray(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            gray[std::size_t(y) * width + x] = std::uint8_t(x * 7 + y * 13);
        }
    }
    return gray;
}

struct Picture {
    Picture(AVPixelFormat format, int width, int height) : frame(av_frame_alloc()) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
    }
    ~Picture() { av_frame_free(&frame); }
    // The bytes of plane `p` that belong to the picture, row after row, padding left out.
    Bytes Plane(int p) const {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        const bool chroma = !(desc->flags & AV_PIX_FMT_FLAG_RGB) && (p == 1 || p == 2);
        const int height = chroma ? -((-frame->height) >> desc->log2_chroma_h) : frame->height;
        const int bytes = av_image_get_linesize(AVPixelFormat(frame->format), frame->width, p);
        Bytes out;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = frame->data[p] + std::ptrdiff_t(y) * frame->linesize[p];
            out.insert(out.end(), row, row + bytes);
        }
        return out;
    }
    AVFrame* frame;
};

// Odd sizes make the last chroma sample of subsampled YUV cover a column and a row alone; the colour
// conversion takes other code for other widths, and the tables follow it.
TEST(GrayPictureFiller, FillsWhatTheColourConversionGivesWithNeutralChroma) {
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ444P,
                                     AV_PIX_FMT_YUV422P, AV_PIX_FMT_BGR24,    AV_PIX_FMT_RGB24,
                                     AV_PIX_FMT_BGR0,    AV_PIX_FMT_BGRA,     AV_PIX_FMT_GBRP};
    const struct { int width, height; } sizes[] = {{37, 23}, {64, 48}, {724, 6}};
    for (const auto& size : sizes) {
        const Bytes gray = Levels(size.width, size.height);
        Bytes bgr(gray.size() * 3);
        for (std::size_t k = 0; k < gray.size(); ++k) {
            std::memset(&bgr[3 * k], gray[k], 3);
        }
        for (const AVPixelFormat format : formats) {
            const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
            SCOPED_TRACE(std::string(desc->name) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            Picture converted(format, size.width, size.height), filled(format, size.width, size.height);
            SwsContext* scaler = GrayPictureFiller::ColourScaler(size.width, size.height, format);
            ASSERT_NE(scaler, nullptr);
            const std::uint8_t* top = bgr.data() + std::size_t(size.height - 1) * size.width * 3;
            const int stride = -size.width * 3;
            sws_scale(scaler, &top, &stride, 0, size.height, converted.frame->data,
                      converted.frame->linesize);
            sws_freeContext(scaler);

            GrayPictureFiller filler;
            ASSERT_TRUE(filler.Prepare(format, size.width));
            filler.Fill(gray.data(), size.width, size.height, *filled.frame);
            const bool yuv = !(desc->flags & AV_PIX_FMT_FLAG_RGB);
            for (int p = 0; p < av_pix_fmt_count_planes(format); ++p) {
                SCOPED_TRACE(p);
                const Bytes plane = filled.Plane(p);
                if (yuv && p > 0) {
                    EXPECT_EQ(plane, Bytes(plane.size(), 128));
                } else {
                    EXPECT_EQ(plane, converted.Plane(p));
                }
            }
        }
    }
}

TEST(GrayPictureFiller, FormatsATableCannotFillAreDeclined) {
    // 15-bit RGB is dithered, so one gray value gives different pixels in different places; the others
    // have more than 8 bits a sample, a palette, bits packed across bytes, or alpha beside YUV.
    for (const AVPixelFormat format : {AV_PIX_FMT_RGB555LE, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_PAL8,
                                       AV_PIX_FMT_MONOBLACK, AV_PIX_FMT_YUVA420P}) {
        SCOPED_TRACE(av_get_pix_fmt_name(format));
        GrayPictureFiller filler;
        EXPECT_FALSE(filler.Prepare(format, 64));
    }
    GrayPictureFiller filler;
    EXPECT_TRUE(filler.Prepare(AV_PIX_FMT_GRAY8, 64));
}

} // namespace
