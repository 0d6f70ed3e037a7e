/*
 * Encodes gray frames, with an optional PCM sound track, into an MP4, WebM or animated GIF file
 * through FFmpeg. Open sets up the muxer and the video encoder, and OpenSound adds a sound
 * encoder, resampler and FIFO when there is sound. All of these live in State, and the header is
 * written at the end of Open. Each WriteFrame turns one bottom-up gray frame into the encoder's
 * picture, sends it, writes the resulting packets and encodes sound up to that frame's end. Close
 * drains both encoders and writes the trailer. Any failure goes through Fail, which informs the
 * user, finishes the file as far as it can and drops State.
 */
#include "VideoWriter.h"

#include "GrayPictureFiller.h"
#include "SequenceWriters.h"
#include "framework/CPrompt.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Gray 0..255 as the luma of limited-range video (16..235); chroma stays neutral.
constexpr std::uint8_t kWhiteLuma = 235;
// 128 is zero colour difference in 8-bit chroma, so the picture stays gray.
constexpr std::uint8_t kNeutralChroma = 128;
// Source samples given to the resampler at a time.
constexpr int kSoundChunk = 4096;

// Only the three encoded formats have a muxer. Callers check IsEncodedVideo before using the
// result.
const char* MuxerName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Mp4Video:
        return "mp4";
    case ExportFormat::WebmVideo:
        return "webm";
    case ExportFormat::AnimatedGif:
        return "gif";
    default:
        return nullptr;
    }
}

// Precomputed once per writer so that WriteFrame does a table lookup per pixel: gray 0 becomes 16,
// gray 128 becomes 126 and gray 255 becomes 235.
std::array<std::uint8_t, 256> LumaTable() {
    std::array<std::uint8_t, 256> table{};
    for (int g = 0; g < 256; ++g) {
        table[std::size_t(g)] = GrayPictureFiller::LimitedRangeLuma(g);
    }
    return table;
}

// The sample format among the encoder's to convert into: float when it takes float, else its first.
AVSampleFormat ChooseSampleFormat(const AVCodec* codec) {
    // An encoder that lists no sample formats is given planar float.
    if (codec->sample_fmts == nullptr) {
        return AV_SAMPLE_FMT_FLTP;
    }
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) {
            return *f;
        }
    }
    return codec->sample_fmts[0];
}

} // namespace

// Owns every FFmpeg object of one open file. Open and OpenSound fill it, and Fail or a successful
// Close destroys it.
struct VideoWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t framesWritten = 0;
    bool bHeaderWritten = false;
    std::array<std::uint8_t, 256> luma = LumaTable();

    // The sound, when there is a stream for it.
    SoundSamples sound;
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* soundFrame = nullptr;
    // The buffer only grows: it is reallocated when swr_get_out_samples asks for more than
    // convertedCapacity.
    std::uint8_t** converted = nullptr; // the resampler's output, before it goes into the FIFO
    int convertedCapacity = 0;
    std::int64_t soundFed = 0;  // source samples given to the resampler
    std::int64_t soundSent = 0; // resampled samples given to the encoder

    // Freed in roughly the reverse order of creation. Each call leaves a null pointer untouched,
    // so a State that Open abandoned partway is freed the same way.
    ~State() {
        if (converted != nullptr) {
            av_freep(&converted[0]);
            av_freep(&converted);
        }
        av_frame_free(&soundFrame);
        av_audio_fifo_free(fifo);
        swr_free(&resampler);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&video);
        // The muxer context does not close its output on its own, so avio_closep comes first.
        if (format != nullptr) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

VideoWriter::VideoWriter(CPrompt& prompt) : m_prompt(prompt) {}

VideoWriter::~VideoWriter() {
    Close();
}

// An empty extension for any format that is not encoded video.
const char* VideoWriter::Extension(ExportFormat format) {
    switch (format) {
    case ExportFormat::Mp4Video:
        return ".mp4";
    case ExportFormat::WebmVideo:
        return ".webm";
    case ExportFormat::AnimatedGif:
        return ".gif";
    default:
        return "";
    }
}

const char* VideoWriter::VideoEncoder(ExportFormat format) {
    switch (format) {
    case ExportFormat::Mp4Video:
        return "libx264";
    case ExportFormat::WebmVideo:
        return "libvpx-vp9";
    case ExportFormat::AnimatedGif:
        return "gif";
    default:
        return nullptr;
    }
}

// GIF and the other formats get null here, so only MP4 and WebM ever get a sound stream.
const char* VideoWriter::SoundEncoder(ExportFormat format) {
    switch (format) {
    case ExportFormat::Mp4Video:
        return "aac";
    case ExportFormat::WebmVideo:
        return "libopus";
    default:
        return nullptr;
    }
}

// Reports the first missing piece, in this order: muxer, video encoder, sound encoder. For
// example, MP4 without libx264 sets missing to "libx264 encoder".
bool VideoWriter::Available(ExportFormat format, std::string* missing) {
    const auto lacks = [missing](const std::string& what) {
        if (missing != nullptr) {
            *missing = what;
        }
        return false;
    };
    if (!IsEncodedVideo(format)) {
        return lacks("muxer");
    }
    if (av_guess_format(MuxerName(format), nullptr, nullptr) == nullptr) {
        return lacks(std::string(MuxerName(format)) + " muxer");
    }
    // A null sound encoder, as for GIF, is not counted as missing.
    for (const char* encoder : {VideoEncoder(format), SoundEncoder(format)}) {
        if (encoder != nullptr && avcodec_find_encoder_by_name(encoder) == nullptr) {
            return lacks(std::string(encoder) + " encoder");
        }
    }
    return true;
}

// Maps quality linearly onto the encoder's CRF scale, rounded to nearest. The top quality gives 0
// for VP9 and 1 for x264, because x264 is floored at 1. Quality 0 gives 63 for VP9 and 51 for
// x264.
int VideoWriter::ConstantRateFactor(ExportFormat format, int quality) {
    const int q = std::clamp(quality, 0, kMaxQuality);
    if (format == ExportFormat::WebmVideo) {
        return (63 * (kMaxQuality - q) + kMaxQuality / 2) / kMaxQuality;
    }
    return std::max(1, (51 * (kMaxQuality - q) + kMaxQuality / 2) / kMaxQuality);
}

// 4:2:0 chroma halves both sides, so video sides are rounded up to even: 641 becomes 642. GIF
// keeps the frame's own size.
int VideoWriter::PaddedSide(ExportFormat format, int side) {
    return format == ExportFormat::AnimatedGif ? side : side + side % 2;
}

std::string VideoWriter::NoEncoderMessage(const std::string& name) {
    return "This system's FFmpeg has no " + name + " encoder.";
}

// Closing first lets a writer reuse itself; a file still open is finished normally before this one
// starts.
bool VideoWriter::Open(const std::string& path, const Settings& settings, const SoundSamples& sound) {
    Close();
    // Failures reach the user as the messages below; FFmpeg's own warnings would only clutter the
    // terminal of the command-line export.
    if (av_log_get_level() > AV_LOG_ERROR) {
        av_log_set_level(AV_LOG_ERROR);
    }
    m_strPath = path;
    m_settings = settings;
    const ExportFormat format = settings.format;
    // These checks need no State, so a failure here leaves nothing to clean up.
    if (!IsEncodedVideo(format) || settings.width <= 0 || settings.height <= 0 || settings.frameRate <= 0) {
        return Fail(kUnsupported);
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(VideoEncoder(format));
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
        return Fail(NoEncoderMessage(VideoEncoder(format)));
    }
    // A track given for GIF, or an empty track, is dropped without an error.
    const bool withSound = SoundEncoder(format) != nullptr && !sound.Empty();
    if (withSound && avcodec_find_encoder_by_name(SoundEncoder(format)) == nullptr) {
        return Fail(NoEncoderMessage(SoundEncoder(format)));
    }

    // From here on, every failure resets m_state through Fail, which also writes the trailer once
    // the header exists.
    m_state = std::make_unique<State>();
    State& s = *m_state;
    // The muxer is named explicitly, so the container does not depend on the path's extension.
    int err = avformat_alloc_output_context2(&s.format, nullptr, MuxerName(format), path.c_str());
    if (err < 0 || s.format == nullptr) {
        return FailWith(err, kUnsupported);
    }
    err = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (err < 0) {
        return FailWith(err, WriteErrorMessage(path));
    }

    s.videoStream = avformat_new_stream(s.format, nullptr);
    s.video = avcodec_alloc_context3(codec);
    s.picture = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.videoStream == nullptr || s.video == nullptr || s.picture == nullptr || s.packet == nullptr) {
        return Fail(kNoMemory);
    }
    AVCodecContext& enc = *s.video;
    enc.width = PaddedSide(format, settings.width);
    enc.height = PaddedSide(format, settings.height);
    // A time base of one frame means a picture's pts is simply its frame index.
    enc.time_base = AVRational{1, settings.frameRate};
    enc.framerate = AVRational{settings.frameRate, 1};
    enc.sample_aspect_ratio = AVRational{1, 1};
    // A thread count of 0 lets FFmpeg choose how many threads to use.
    enc.thread_count = 0;
    AVDictionary* options = nullptr;
    if (format == ExportFormat::AnimatedGif) {
        enc.pix_fmt = AV_PIX_FMT_GRAY8;
    } else {
        // Limited-range 4:2:0, which matches the luma table and the neutral chroma written in
        // WriteFrame.
        enc.pix_fmt = AV_PIX_FMT_YUV420P;
        enc.color_range = AVCOL_RANGE_MPEG;
        enc.gop_size = std::max(1, settings.keyFrameEvery);
        const int crf = ConstantRateFactor(format, settings.quality);
        av_dict_set_int(&options, "crf", crf, 0);
        if (format == ExportFormat::WebmVideo) {
            // Constant quality: no target bit rate. The "good" deadline at speed 4, rows encoded in
            // parallel, keeps VP9 near 40 frames a second for PAL drawings on two cores.
            enc.bit_rate = 0;
            av_dict_set(&options, "deadline", "good", 0);
            av_dict_set_int(&options, "cpu-used", 4, 0);
            av_dict_set_int(&options, "row-mt", 1, 0);
        }
    }
    // Containers such as MP4 want the codec headers in the stream parameters rather than repeated
    // in the stream.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) {
        enc.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    err = avcodec_open2(s.video, codec, &options);
    // Frees any options the encoder did not use.
    av_dict_free(&options);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    // The muxer may replace these time bases while writing the header. WritePackets therefore
    // rescales every packet to the stream's time base as it stands then.
    s.videoStream->time_base = enc.time_base;
    s.videoStream->avg_frame_rate = enc.framerate;
    s.videoStream->sample_aspect_ratio = enc.sample_aspect_ratio;
    err = avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    // The picture has the padded size; WriteFrame fills the padding itself.
    s.picture->format = enc.pix_fmt;
    s.picture->width = enc.width;
    s.picture->height = enc.height;
    err = av_frame_get_buffer(s.picture, 0);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }

    // OpenSound has already reported its own failure and reset the state.
    if (withSound && !OpenSound(sound)) {
        return false;
    }

    AVDictionary* muxerOptions = nullptr;
    if (format == ExportFormat::Mp4Video) {
        // The index goes in front of the pictures when the file is finished, so a player can start at once.
        av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    }
    err = avformat_write_header(s.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (err < 0) {
        // EINVAL from the header means the settings do not fit the container; any other error is
        // reported as a write failure.
        return FailWith(err, err == AVERROR(EINVAL) ? std::string(kUnsupported) : WriteErrorMessage(path));
    }
    s.bHeaderWritten = true;
    // A header that could not reach the disk fails Open rather than the first frame.
    return FlushToDisk();
}

// Must run after the video stream exists and before the header is written. It adds the second
// stream, the encoder at kSoundRate, the resampler from the track's format, and the FIFO that cuts
// the resampled sound into encoder frames.
bool VideoWriter::OpenSound(const SoundSamples& sound) {
    State& s = *m_state;
    const AVCodec* codec = avcodec_find_encoder_by_name(SoundEncoder(m_settings.format));
    s.sound = sound;
    s.audioStream = avformat_new_stream(s.format, nullptr);
    s.audio = avcodec_alloc_context3(codec);
    s.soundFrame = av_frame_alloc();
    if (s.audioStream == nullptr || s.audio == nullptr || s.soundFrame == nullptr) {
        return Fail(kNoMemory);
    }
    AVCodecContext& enc = *s.audio;
    enc.sample_fmt = ChooseSampleFormat(codec);
    enc.sample_rate = kSoundRate;
    // The layout comes from the channel count alone: 1 gives mono and 2 gives stereo.
    av_channel_layout_default(&enc.ch_layout, sound.channels);
    enc.bit_rate = m_settings.format == ExportFormat::Mp4Video ? kAacBitRate : kOpusBitRate;
    enc.time_base = AVRational{1, kSoundRate};
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) {
        enc.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int err = avcodec_open2(s.audio, codec, nullptr);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    s.audioStream->time_base = enc.time_base;
    err = avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }

    AVChannelLayout sourceLayout{};
    av_channel_layout_default(&sourceLayout, sound.channels);
    // The track's samples are interleaved, so the packed formats are used; the resampler converts
    // them to the encoder's format and rate.
    const AVSampleFormat sourceFormat =
        sound.format == SoundSamples::Format::U8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    err = swr_alloc_set_opts2(&s.resampler, &enc.ch_layout, enc.sample_fmt, enc.sample_rate, &sourceLayout,
                              sourceFormat, sound.rate, 0, nullptr);
    av_channel_layout_uninit(&sourceLayout);
    // When allocation fails without an error code, EINVAL stands in so that FailWith reports the
    // settings as unsupported.
    if (err < 0 || s.resampler == nullptr || swr_init(s.resampler) < 0) {
        return FailWith(err < 0 ? err : AVERROR(EINVAL), kUnsupported);
    }
    // An encoder that reports a frame size of 0 takes frames of any size, and 1024 samples are
    // used for it.
    const int frameSize = enc.frame_size > 0 ? enc.frame_size : 1024;
    // Starts with room for two frames.
    s.fifo = av_audio_fifo_alloc(enc.sample_fmt, enc.ch_layout.nb_channels, 2 * frameSize);
    if (s.fifo == nullptr) {
        return Fail(kNoMemory);
    }
    // soundFrame keeps the full frame size; EncodeSoundFrame only shortens it while sending a
    // final partial frame.
    s.soundFrame->format = enc.sample_fmt;
    s.soundFrame->sample_rate = enc.sample_rate;
    s.soundFrame->nb_samples = frameSize;
    err = av_channel_layout_copy(&s.soundFrame->ch_layout, &enc.ch_layout);
    if (err >= 0) {
        err = av_frame_get_buffer(s.soundFrame, 0);
    }
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    return true;
}

// Takes width x height bytes, bottom row first, at the size given to Open. Returns false without a
// message if the writer is not open.
bool VideoWriter::WriteFrame(const std::uint8_t* gray) {
    if (!m_state) {
        return false;
    }
    State& s = *m_state;
    if (gray == nullptr) {
        return Fail(kUnsupported);
    }
    // The encoder may still hold the previous picture.
    int err = av_frame_make_writable(s.picture);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    // The frame's own size; the padded size comes from the picture.
    const int width = m_settings.width;
    const int height = m_settings.height;
    const int paddedWidth = s.picture->width;
    const int paddedHeight = s.picture->height;
    // Rows arrive bottom row first: the top row is the last in memory.
    if (s.picture->format == AV_PIX_FMT_GRAY8) {
        // GIF sides are not padded, so each row is copied straight across.
        for (int row = 0; row < height; ++row) {
            std::memcpy(s.picture->data[0] + std::ptrdiff_t(row) * s.picture->linesize[0],
                        gray + std::size_t(height - 1 - row) * std::size_t(width), std::size_t(width));
        }
    } else {
        // Padding is white luma: at 641 x 481, column 641 of every row and the whole of row 481
        // are set to 235.
        for (int row = 0; row < paddedHeight; ++row) {
            std::uint8_t* out = s.picture->data[0] + std::ptrdiff_t(row) * s.picture->linesize[0];
            int col = 0;
            if (row < height) {
                const std::uint8_t* in = gray + std::size_t(height - 1 - row) * std::size_t(width);
                if (row + GrayPictureFiller::kRowsAhead < height) {
                    GrayPictureFiller::PrefetchRow(in - GrayPictureFiller::kRowsAhead * std::ptrdiff_t(width),
                                                   width);
                }
                for (; col < width; ++col) {
                    out[col] = s.luma[in[col]];
                }
            }
            // For padding rows col is still 0, so the whole row is set to white.
            std::memset(out + col, kWhiteLuma, std::size_t(paddedWidth - col));
        }
        // Both chroma planes are entirely neutral. Halving is exact because the padded sides are
        // even.
        for (int plane = 1; plane <= 2; ++plane) {
            for (int row = 0; row < paddedHeight / 2; ++row) {
                std::memset(s.picture->data[plane] + std::ptrdiff_t(row) * s.picture->linesize[plane],
                            kNeutralChroma, std::size_t(paddedWidth / 2));
            }
        }
    }
    // The pts is the frame index, in the time base of one frame.
    s.picture->pts = s.framesWritten;
    err = avcodec_send_frame(s.video, s.picture);
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    ++s.framesWritten;
    // Packets are collected after every frame, so the encoder never refuses the next frame for
    // holding too much output.
    if (!WritePackets(true)) {
        return false;
    }
    // The sound up to the end of this frame: frame k's sound starts at sample k * rate / frame rate.
    if (s.audio != nullptr) {
        // Counted in source samples, like soundFed. At 44100 Hz and 25 frames a second, frame 1
        // ends at sample 1764 and frame 25 ends at sample 44100.
        const std::int64_t until = s.framesWritten * s.sound.rate / m_settings.frameRate;
        if (!EncodeSound(until, false)) {
            return false;
        }
    }
    return FlushToDisk();
}

// Feeds the resampler the source samples up to until and encodes every full frame that collects in
// the FIFO. With last set, it also flushes the resampler, the FIFO and the encoder.
bool VideoWriter::EncodeSound(std::int64_t until, bool last) {
    State& s = *m_state;
    const int channels = s.sound.channels;
    const int sampleBytes = s.sound.format == SoundSamples::Format::U8 ? 1 : 2;
    const int frameSize = s.soundFrame->nb_samples;
    // Sound longer than the video is cut off; Close passes the full count so that the rest is
    // encoded at the end.
    until = std::min(until, s.sound.count);
    // Converts `count` source samples from `in` (or, with none, what the resampler holds) into the FIFO.
    const auto convert = [&](const std::uint8_t* in, int count) {
        // The most samples this call can produce, including what the resampler is still holding.
        const int room = swr_get_out_samples(s.resampler, count);
        if (room < 0) {
            return FailWith(room, kUnsupported);
        }
        // The old buffer is freed before a larger one is allocated, and convertedCapacity stays 0
        // until that allocation succeeds.
        if (room > s.convertedCapacity) {
            if (s.converted != nullptr) {
                av_freep(&s.converted[0]);
                av_freep(&s.converted);
            }
            s.convertedCapacity = 0;
            const int err = av_samples_alloc_array_and_samples(&s.converted, nullptr, channels, room,
                                                               s.audio->sample_fmt, 0);
            if (err < 0) {
                return FailWith(err, kNoMemory);
            }
            s.convertedCapacity = room;
        }
        const std::uint8_t* inputs[1] = {in};
        // With null input, the resampler returns what it still holds.
        const int got =
            swr_convert(s.resampler, s.converted, s.convertedCapacity, in ? inputs : nullptr, count);
        if (got < 0) {
            return FailWith(got, kUnsupported);
        }
        // A short write to the FIFO is treated as running out of memory.
        if (got > 0 && av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(s.converted), got) < got) {
            return Fail(kNoMemory);
        }
        return true;
    };
    // Feeds at most kSoundChunk samples at a time: 10000 pending samples go in as 4096, 4096 and
    // 1808.
    while (s.soundFed < until) {
        const int count = int(std::min<std::int64_t>(kSoundChunk, until - s.soundFed));
        const auto* in = static_cast<const std::uint8_t*>(s.sound.data) +
                         std::size_t(s.soundFed) * std::size_t(channels * sampleBytes);
        if (!convert(in, count)) {
            return false;
        }
        s.soundFed += count;
        // Only full frames are encoded here; any remainder waits in the FIFO for more samples or
        // for the final flush.
        while (av_audio_fifo_size(s.fifo) >= frameSize) {
            if (!EncodeSoundFrame(frameSize)) {
                return false;
            }
        }
    }
    if (!last) {
        return true;
    }
    // The resampler's delay, then the last frame, shorter or padded with silence as the encoder takes it.
    for (;;) {
        // Flushing is repeated until the FIFO stops growing, which means the resampler is empty.
        const int before = av_audio_fifo_size(s.fifo);
        if (!convert(nullptr, 0)) {
            return false;
        }
        if (av_audio_fifo_size(s.fifo) == before) {
            break;
        }
    }
    // Only the last frame can be short.
    while (av_audio_fifo_size(s.fifo) > 0) {
        if (!EncodeSoundFrame(std::min(frameSize, av_audio_fifo_size(s.fifo)))) {
            return false;
        }
    }
    // A null frame tells the encoder the stream has ended. AVERROR_EOF means it had already been
    // told.
    const int err = avcodec_send_frame(s.audio, nullptr);
    if (err < 0 && err != AVERROR_EOF) {
        return FailWith(err, kUnsupported);
    }
    return WritePackets(false);
}

// Reads samples from the FIFO into soundFrame and sends them, then writes the packets this
// produces.
bool VideoWriter::EncodeSoundFrame(int samples) {
    State& s = *m_state;
    AVFrame& frame = *s.soundFrame;
    int err = av_frame_make_writable(&frame);
    if (err < 0) {
        return FailWith(err, kNoMemory);
    }
    // Encoders with a frame size of 0 take whatever is given, so they are never padded.
    const int frameSize = s.audio->frame_size > 0 ? s.audio->frame_size : samples;
    // For example, with 1024-sample frames and 300 samples left, an encoder that cannot take a
    // short last frame gets 724 samples of silence appended.
    const bool padded =
        samples < frameSize && !(s.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    if (av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame.data), samples) < samples) {
        return Fail(kUnsupported);
    }
    frame.nb_samples = samples;
    if (padded) {
        av_samples_set_silence(frame.data, samples, frameSize - samples, frame.ch_layout.nb_channels,
                               AVSampleFormat(frame.format));
        frame.nb_samples = frameSize;
    }
    // The pts counts resampled samples, which matches the time base of 1/kSoundRate.
    frame.pts = s.soundSent;
    s.soundSent += frame.nb_samples;
    err = avcodec_send_frame(s.audio, &frame);
    // The frame keeps its full size for the next one.
    frame.nb_samples = s.audio->frame_size > 0 ? s.audio->frame_size : frame.nb_samples;
    if (err < 0) {
        return FailWith(err, kUnsupported);
    }
    return WritePackets(false);
}

// Writes every packet the chosen encoder has ready, rescaled to its stream's time base and passed
// to the muxer for interleaving.
bool VideoWriter::WritePackets(bool video) {
    State& s = *m_state;
    AVCodecContext* encoder = video ? s.video : s.audio;
    AVStream* stream = video ? s.videoStream : s.audioStream;
    for (;;) {
        int err = avcodec_receive_packet(encoder, s.packet);
        // EAGAIN means the encoder needs more input; AVERROR_EOF means it is fully drained.
        // Neither is a failure.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return true;
        }
        if (err < 0) {
            return FailWith(err, kUnsupported);
        }
        AVPacket& p = *s.packet;
        // A video packet always lasts at least one frame.
        if (video && p.duration <= 0) {
            p.duration = 1;
        }
        // The end of the packet is rescaled rather than its length, so rounded times add up: a GIF
        // frame's delay is the step from its rounded start to the next frame's.
        const AVRational from = encoder->time_base;
        const AVRational to = stream->time_base;
        // For example, at 30 frames a second into a time base of 1/100, frame 1 runs from 3 to 7.
        // Its duration is 4, and frames 0 to 2 last 3, 4 and 3 hundredths, adding up to 10.
        const std::int64_t end = p.pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : p.pts + p.duration;
        p.pts = p.pts == AV_NOPTS_VALUE ? p.pts : av_rescale_q(p.pts, from, to);
        p.dts = p.dts == AV_NOPTS_VALUE ? p.dts : av_rescale_q(p.dts, from, to);
        p.duration =
            end == AV_NOPTS_VALUE ? av_rescale_q(p.duration, from, to) : av_rescale_q(end, from, to) - p.pts;
        p.stream_index = stream->index;
        err = av_interleaved_write_frame(s.format, s.packet);
        av_packet_unref(s.packet);
        if (err < 0) {
            return FailWrite();
        }
    }
}

// Drains the video encoder, encodes the rest of the sound, sets the GIF's last delay, writes the
// trailer and closes the file. Returns true when nothing is open.
bool VideoWriter::Close() {
    if (!m_state) {
        return true;
    }
    State& s = *m_state;
    // Each step below closes the writer itself when it fails.
    int err = avcodec_send_frame(s.video, nullptr);
    if (err < 0 && err != AVERROR_EOF) {
        return FailWith(err, kUnsupported);
    }
    if (!WritePackets(true)) {
        return false;
    }
    if (s.audio != nullptr && !EncodeSound(s.sound.count, true)) {
        return false;
    }
    if (m_settings.format == ExportFormat::AnimatedGif && s.framesWritten > 0) {
        // The GIF muxer writes the last frame with the trailer and would repeat the delay before it; the
        // last frame gets its own step instead, so the whole length stays right.
        const AVRational from = s.video->time_base;
        const AVRational to = s.videoStream->time_base;
        // The last frame's step, computed like the steps in WritePackets: 3 frames at 30 a second
        // into hundredths give 10 - 7 = 3.
        const std::int64_t last =
            av_rescale_q(s.framesWritten, from, to) - av_rescale_q(s.framesWritten - 1, from, to);
        av_opt_set_int(s.format->priv_data, "final_delay", last, 0);
    }
    err = av_write_trailer(s.format);
    // Cleared first, so that Fail does not try to write a trailer a second time.
    s.bHeaderWritten = false;
    if (err >= 0) {
        err = avio_closep(&s.format->pb);
    }
    if (err < 0) {
        return FailWrite();
    }
    // Only a successful close frees State here; every failure path has already freed it in Fail.
    m_state.reset();
    return true;
}

bool VideoWriter::FlushToDisk() {
    // Flushed now so that a full disk fails the frame that filled it, not a later one or the closing.
    AVIOContext* pb = m_state->format->pb;
    avio_flush(pb);
    // pb->error holds any error from earlier buffered writes as well as from this flush.
    if (pb->error < 0) {
        return FailWrite();
    }
    return true;
}

bool VideoWriter::FailWrite() {
    return Fail(WriteErrorMessage(m_strPath));
}

// Running out of memory is reported as such, whatever the step was.
bool VideoWriter::FailWith(int averror, const std::string& otherwise) {
    return Fail(averror == AVERROR(ENOMEM) ? std::string(kNoMemory) : otherwise);
}

// Always returns false, so callers can return its result directly.
bool VideoWriter::Fail(const std::string& message) {
    m_prompt.Message(message);
    if (m_state) {
        State& s = *m_state;
        // What was written stays; finishing the file as far as it goes keeps it readable when possible.
        // The trailer is written after a write error too: only it frees what the GIF muxer holds back.
        if (s.bHeaderWritten && s.format->pb != nullptr) {
            av_write_trailer(s.format);
        }
        // After this, WriteFrame returns false and Close returns true until Open succeeds again.
        m_state.reset();
    }
    return false;
}
