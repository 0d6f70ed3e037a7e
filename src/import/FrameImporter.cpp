/*
 * Decodes pictures and videos with FFmpeg into grey frames of the animation's size. Read feeds
 * each decoded picture to Convert, which turns it into RGBA, then into luma laid over white,
 * shrinks it if it is too large and centres it on white. A still gives one frame. A video is
 * resampled onto the animation's rate: its current picture is repeated for each animation frame
 * that starts while it is on screen, until the file ends or the sink says stop. The swscale
 * contexts and buffers stay in the object between calls, and the destructor frees the contexts.
 */
#include "FrameImporter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Spare bytes at the end of every buffer given to swscale; see Convert.
constexpr std::size_t kSwscaleSlack = 64;

// Deleters that let unique_ptr release the FFmpeg objects on every early return in OpenPictures
// and Read.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// Opens a file's best picture stream and its decoder; false when there is none.
bool OpenPictures(const std::string& path, FormatPtr& format, CodecPtr& codec, int& stream, bool& opened) {
    opened = false;
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    format.reset(f);
    // This is set as soon as the container opens, so a false return after this point means a
    // readable file without a usable picture stream rather than one that cannot be opened.
    opened = true;
    if (avformat_find_stream_info(f, nullptr) < 0) {
        return false;
    }
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
        return false;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    // The stream's parameters go into the context before it is opened; this is how codec->width
    // and height are known to PictureSize.
    if (!codec || avcodec_parameters_to_context(codec.get(), f->streams[stream]->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return false;
    }
    return true;
}

// A single picture rather than a video: FFmpeg's image readers.
bool IsStill(const AVFormatContext& format) {
    const char* name = format.iformat->name;
    return std::strstr(name, "image2") != nullptr || std::strstr(name, "_pipe") != nullptr;
}

} // namespace

FrameImporter::FrameImporter(int width, int height, int rate)
    : m_width(width), m_height(height), m_rate(std::max(1, rate)) {}

FrameImporter::~FrameImporter() {
    sws_freeContext(m_toRgba);
    sws_freeContext(m_fit);
}

// Reads the size from the stream parameters without decoding a picture; it returns false with both
// values zero when there is no picture stream.
bool FrameImporter::PictureSize(const std::string& path, int& width, int& height) {
    FormatPtr format;
    CodecPtr codec;
    int stream = -1;
    bool opened = false;
    width = height = 0;
    if (!OpenPictures(path, format, codec, stream, opened)) {
        return false;
    }
    width = codec->width;
    height = codec->height;
    return width > 0 && height > 0;
}

// Orders file names as a person would: letters compare case-insensitively and runs of digits
// compare by value, so "Img9.png" sorts before "img10.png".
void FrameImporter::SortNatural(std::vector<std::string>& paths) {
    const auto less = [](const std::string& a, const std::string& b) {
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
            const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
            if (da && db) {
                // Whole numbers compare by value: fewer digits (leading zeros aside) is smaller.
                std::size_t si = i, sj = j;
                while (si < a.size() && a[si] == '0')
                    ++si;
                while (sj < b.size() && b[sj] == '0')
                    ++sj;
                std::size_t ei = si, ej = sj;
                while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                    ++ei;
                while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                    ++ej;
                // Leading zeros are skipped, so "007" and "7" both count as one digit long, and
                // "42" (2 digits) comes before "100" (3).
                if (ei - si != ej - sj) {
                    return ei - si < ej - sj;
                }
                const int c = a.compare(si, ei - si, b, sj, ej - sj);
                if (c != 0) {
                    return c < 0;
                }
                i = ei;
                j = ej;
                continue;
            }
            const int ca = std::tolower(static_cast<unsigned char>(a[i]));
            const int cb = std::tolower(static_cast<unsigned char>(b[j]));
            if (ca != cb) {
                return ca < cb;
            }
            ++i;
            ++j;
        }
        // One name is used up: the one with less left comes first, so "a" precedes "a1".
        if (a.size() - i != b.size() - j) {
            return a.size() - i < b.size() - j;
        }
        return a < b; // equal but for case or leading zeros: any fixed order
    };
    std::stable_sort(paths.begin(), paths.end(), less);
}

bool FrameImporter::Convert(const AVFrame& picture, Frame& out) {
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0) {
        return false;
    }
    // The size is the same in and out because this pass only changes the pixel format, so point
    // sampling is enough; the cached context is reused while the size and format stay the same.
    m_toRgba = sws_getCachedContext(m_toRgba, w, h, AVPixelFormat(picture.format), w, h, AV_PIX_FMT_RGBA,
                                    SWS_POINT, nullptr, nullptr, nullptr);
    if (m_toRgba == nullptr) {
        return false;
    }
    // Every buffer swscale reads or writes has room to spare: its vector code may go a little past the
    // last pixel of a row.
    const std::size_t count = std::size_t(w) * std::size_t(h);
    // Four bytes a pixel; the buffers keep their capacity between calls.
    m_rgba.resize(count * 4 + kSwscaleSlack);
    std::uint8_t* rgbaPlanes[4] = {m_rgba.data(), nullptr, nullptr, nullptr};
    const int rgbaStrides[4] = {w * 4, 0, 0, 0};
    sws_scale(m_toRgba, picture.data, picture.linesize, 0, h, rgbaPlanes, rgbaStrides);

    // Luma, then laid over white paper by its alpha.
    m_gray.resize(count + kSwscaleSlack);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &m_rgba[i * 4];
        // Luma with weights that sum to 256 (77 + 150 + 29), rounded by adding 128 before the
        // shift.
        const unsigned y = (77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8;
        const unsigned a = p[3];
        // Alpha blend over white, rounded: a = 0 gives 255 and a = 255 gives y, while y = 0 at a =
        // 128 gives (255 · 127 + 127) / 255 = 127.
        m_gray[i] = std::uint8_t((y * a + 255u * (255u - a) + 127u) / 255u);
    }

    // Larger than the frame: scaled down to fit, aspect kept, by area averaging.
    int fw = w, fh = h;
    const std::uint8_t* fitted = m_gray.data();
    // Smaller pictures keep their size; only a picture that is too wide or too tall is shrunk.
    if (w > m_width || h > m_height) {
        // The smaller ratio makes both sides fit: 1920 × 1080 into 640 × 480 gives min(0.333,
        // 0.444), so 640 × 360.
        const double scale = std::min(double(m_width) / w, double(m_height) / h);
        fw = std::clamp(int(std::lround(w * scale)), 1, m_width);
        fh = std::clamp(int(std::lround(h * scale)), 1, m_height);
        m_fit = sws_getCachedContext(m_fit, w, h, AV_PIX_FMT_GRAY8, fw, fh, AV_PIX_FMT_GRAY8, SWS_AREA,
                                     nullptr, nullptr, nullptr);
        if (m_fit == nullptr) {
            return false;
        }
        m_fitted.resize(std::size_t(fw) * std::size_t(fh) + kSwscaleSlack);
        const std::uint8_t* in[4] = {m_gray.data(), nullptr, nullptr, nullptr};
        const int inStrides[4] = {w, 0, 0, 0};
        std::uint8_t* outPlanes[4] = {m_fitted.data(), nullptr, nullptr, nullptr};
        const int outStrides[4] = {fw, 0, 0, 0};
        sws_scale(m_fit, in, inStrides, 0, h, outPlanes, outStrides);
        fitted = m_fitted.data();
    }

    // Read reports a false return from Convert as NoMemory.
    if (!out.Create(m_width, m_height)) {
        return false;
    }
    out.Fill(255);
    // Centred; frames are stored bottom row first.
    const int x0 = (m_width - fw) / 2, y0 = (m_height - fh) / 2;
    for (int r = 0; r < fh; ++r) {
        // Picture row r, counted from the top, lands in stored row m_height − 1 − (y0 + r), so the
        // top of the picture ends up at the top of the frame.
        std::uint8_t* row = out.GetPixels() + std::size_t(m_height - 1 - (y0 + r)) * std::size_t(m_width);
        std::memcpy(row + x0, fitted + std::size_t(r) * std::size_t(fw), std::size_t(fw));
    }
    return true;
}

FrameImporter::Result FrameImporter::Read(const std::string& path, const std::function<bool(Frame&)>& sink) {
    // A damaged file reaches the user as the result; the decoders' own warnings would only clutter
    // the terminal.
    if (av_log_get_level() > AV_LOG_ERROR) {
        av_log_set_level(AV_LOG_ERROR);
    }
    FormatPtr format;
    CodecPtr codec;
    int stream = -1;
    bool opened = false;
    if (!OpenPictures(path, format, codec, stream, opened)) {
        // A file that opened but has no decodable picture stream is NoPicture; a file FFmpeg
        // cannot open at all is CannotOpen.
        return opened ? Result::NoPicture : Result::CannotOpen;
    }
    const bool still = IsStill(*format);
    const AVStream& s = *format->streams[stream];
    const double timeBase = av_q2d(s.time_base);
    // Fallback length for a picture without a packet duration: taken from the stream's average
    // rate, or else one animation frame.
    const double frameTime = s.avg_frame_rate.num > 0 ? 1.0 / av_q2d(s.avg_frame_rate) : 1.0 / m_rate;

    PacketPtr packet(av_packet_alloc());
    FramePtr decoded(av_frame_alloc());
    FramePtr shown(av_frame_alloc()); // the video frame on screen now, not yet converted
    if (!packet || !decoded || !shown) {
        return Result::NoMemory;
    }
    Frame converted; // `shown` as an animation frame, once it is needed
    bool haveShown = false, haveConverted = false;
    double shownEnd = 0;   // when `shown` stops being on screen, at the latest
    double firstTime = -1; // the video's start
    long long next = 0;    // the next animation frame to fill
    int pictures = 0;
    Result result = Result::Done;

    // Emits `shown` for every animation frame whose time has come before `until`.
    const auto emitUntil = [&](double until) {
        // Animation frame `next` starts at next / m_rate seconds, and each frame that starts
        // before `until` gets the shown picture: at 12 frames a second, a picture on screen from 0
        // to 0.1 s fills frames 0 and 1. The 1e-9 keeps a frame that starts exactly at `until` for
        // the next picture despite rounding.
        while (haveShown && double(next) / m_rate < until - 1e-9) {
            if (!haveConverted) {
                if (!Convert(*shown, converted)) {
                    result = Result::NoMemory;
                    return false;
                }
                haveConverted = true;
            }
            // A fresh copy is made each time because the sink takes over the frame's contents.
            Frame copy;
            if (!copy.Create(m_width, m_height)) {
                result = Result::NoMemory;
                return false;
            }
            std::memcpy(copy.GetPixels(), converted.GetPixels(),
                        std::size_t(m_width) * std::size_t(m_height));
            ++next;
            ++pictures;
            if (!sink(copy)) {
                result = Result::Stopped;
                return false;
            }
        }
        return true;
    };
    // Takes one decoded picture: a still goes straight out, a video frame waits for its times.
    const auto take = [&](AVFrame& frame) {
        if (still) {
            Frame out;
            if (!Convert(frame, out)) {
                result = Result::NoMemory;
                return false;
            }
            ++pictures;
            if (!sink(out)) {
                result = Result::Stopped;
            }
            // This is false even after a successful picture, so the read stops and a still gives
            // one frame even if its file holds more.
            return false; // one picture per file
        }
        const std::int64_t ts =
            frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        double t = ts != AV_NOPTS_VALUE ? ts * timeBase : shownEnd;
        if (firstTime < 0) {
            firstTime = t;
        }
        // Times count from the first picture, so a video that starts late still begins at
        // animation frame 0.
        t -= firstTime;
        // Fills the frames up to this picture's time with the previous picture before this one
        // replaces it; the first picture fills none, because haveShown is still false.
        if (!emitUntil(t)) {
            return false;
        }
        av_frame_unref(shown.get());
        av_frame_move_ref(shown.get(), &frame);
        haveShown = true;
        haveConverted = false;
        const double duration = shown->pkt_duration > 0 ? shown->pkt_duration * timeBase : frameTime;
        shownEnd = t + duration;
        return true;
    };

    bool going = true;
    while (going && av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0) {
            while (going && avcodec_receive_frame(codec.get(), decoded.get()) >= 0) {
                going = take(*decoded);
            }
        }
        av_packet_unref(packet.get());
    }
    if (going) {
        avcodec_send_packet(codec.get(), nullptr); // the frames the decoder still holds
        while (going && avcodec_receive_frame(codec.get(), decoded.get()) >= 0) {
            going = take(*decoded);
        }
    }
    if (going && !still) {
        // The last picture fills the frames up to its own end.
        emitUntil(shownEnd);
    }
    if (result == Result::Done && pictures == 0) {
        return Result::NoPicture;
    }
    return result;
}
