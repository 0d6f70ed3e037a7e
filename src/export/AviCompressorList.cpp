#include "AviCompressorList.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The encoders offered, in the order shown. Others that FFmpeg could put in an AVI are left out: they
// need hardware, take only fixed picture sizes, or are not video compressors an animator would pick.
constexpr struct {
    const char* codec;
    const char* name;
} kOffered[] = {
    {"msvideo1", "Microsoft Video 1"},
    {"cinepak", "Cinepak"},
    {"mjpeg", "Motion JPEG"},
    {"mpeg4", "MPEG-4 Video"},
    {"libxvid", "Xvid MPEG-4"},
    {"ffv1", "FFV1 (lossless)"},
    {"huffyuv", "HuffYUV (lossless)"},
    {"utvideo", "Ut Video (lossless)"},
    {"rawvideo", "Full Frames (Uncompressed)"},
};

} // namespace

std::vector<AviCompressor> ListAviCompressors() {
    std::vector<AviCompressor> list;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi) {
        return list;
    }
    for (const auto& offered : kOffered) {
        const AVCodec* codec = avcodec_find_encoder_by_name(offered.codec);
        if (codec && codec->type == AVMEDIA_TYPE_VIDEO &&
            avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) == 1) {
            list.push_back({offered.codec, offered.name});
        }
    }
    return list;
}
