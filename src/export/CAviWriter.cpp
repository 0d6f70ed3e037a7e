#include "CAviWriter.h"

#include "CCompressorChooser.h"
#include "EncoderLanes.h"
#include "GrayPictureFiller.h"
#include "framework/CPrompt.h"
#include "playback/PcmWaveFormat.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr const char* kStreamTitle = "Vetrin Avi Preview";

// Out of memory is the one FFmpeg failure with a message of its own; anything else means `otherwise`.
CAviWriter::AviError Meaning(int averror, CAviWriter::AviError otherwise) {
    return averror == AVERROR(ENOMEM) ? CAviWriter::AviError::Memory : otherwise;
}

// The chooser's quality (0..10000) as an encoder quantiser: 1 is the best picture, 31 the smallest file.
int QualityToQscale(int quality) {
    const int q = std::clamp(quality, 0, CompressorChoice::kMaxQuality);
    return 31 - q * 30 / CompressorChoice::kMaxQuality;
}

// Frames waiting in the encoder lanes, at most: two groups of 15 PAL frames fit many times over.
constexpr std::size_t kLaneQueueBytes = 32u << 20;

// FFV1 starts every key frame afresh and gives each picture's packet as soon as it has the picture (it
// says it may hold some back only for the statistics of two-pass coding, which the writer does not use),
// and its bytes do not depend on the thread count (its slices follow the picture size), so whole groups
// can go to encoders of their own. Other encoders keep one context and their own threads.
bool GroupsCodeApart(const AVCodec& codec) {
    return codec.id == AV_CODEC_ID_FFV1;
}

// Each FFV1 encoder keeps a packet buffer for its worst case, 148 bytes a pixel: a PAL picture's takes
// 61 MB of address space, and as much memory where FFmpeg zeroes it by hand (both programs have it zeroed
// on first touch instead, see ZeroedOnFirstTouch.cpp). Lanes are added only while those buffers stay
// within this.
constexpr std::uint64_t kLaneBufferBytes = 128u << 20;
constexpr std::uint64_t kFfv1BufferBytesPerPixel = 148;

int LanesWithin(int wanted, int width, int height) {
    const std::uint64_t perEncoder = std::uint64_t(width) * std::uint64_t(height) * kFfv1BufferBytesPerPixel;
    return int(std::clamp<std::uint64_t>(kLaneBufferBytes / std::max<std::uint64_t>(1, perEncoder), 1,
                                         std::uint64_t(std::max(1, wanted))));
}

// FFmpeg's frame-threaded encoders (Motion JPEG, HuffYUV, Ut Video) open an encoder of their own for each
// thread, with copies of the picture: 14 to 24 bytes a pixel more a thread. The second core saves little
// there (Motion JPEG at 1448x1152: 3.4 s against 3.9 s for 499 frames, for 40 MB more), so threads beyond
// the first are given only while they stay within this; 0 leaves the count to FFmpeg.
constexpr std::uint64_t kFrameThreadBytes = 32u << 20;
constexpr std::uint64_t kFrameThreadBytesPerPixel = 24;

int FrameThreadsWithin(const AVCodec& codec, int width, int height) {
    if ((codec.capabilities & AV_CODEC_CAP_FRAME_THREADS) == 0) {
        return 0;
    }
    const std::uint64_t perThread = std::uint64_t(width) * std::uint64_t(height) * kFrameThreadBytesPerPixel;
    const std::uint64_t fit = 1 + kFrameThreadBytes / std::max<std::uint64_t>(1, perThread);
    return fit >= std::thread::hardware_concurrency() ? 0 : int(fit);
}

} // namespace

struct CAviWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* video = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    // Gray frames go into the picture by table when the encoder's format allows it; otherwise they are
    // widened into `bgr` and converted like colour frames, which are copied there first.
    GrayPictureFiller gray;
    bool bGrayByTable = false;
    std::vector<std::uint8_t> bgr;
    // Set when whole key-frame groups are encoded side by side; `encoder` then only describes the
    // stream. It reads from `gray` and is stopped first.
    std::unique_ptr<EncoderLanes> lanes;
    bool bWriteFailed = false; // the last video packet could not be written

    // Writes a packet of the encoder's (or of a lane's) into the video stream; 0 or an AVERROR.
    int WriteVideoPacket(AVPacket& done) {
        // Writing the header may have changed the stream's time base.
        av_packet_rescale_ts(&done, encoder->time_base, video->time_base);
        done.stream_index = video->index;
        const int err = av_write_frame(format, &done);
        bWriteFailed = err < 0;
        return err;
    }

    bool bHeaderWritten = false;
    bool bSoundAdded = false;

    ~State() {
        lanes.reset();
        av_packet_free(&packet);
        av_frame_free(&picture);
        sws_freeContext(scaler);
        avcodec_free_context(&encoder);
        if (format) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

CAviWriter::CAviWriter(CPrompt& prompt, int lanes)
    : m_prompt(prompt), m_nLanes(lanes > 0 ? lanes : EncoderLanes::LanesForThisMachine()) {}

CAviWriter::~CAviWriter() {
    Close();
}

bool CAviWriter::Open(const std::string& fileName, int quality, int frameRate, int width, int height,
                      const CompressorChoice& compVars) {
    Close();
    // Failures reach the user as the messages below; FFmpeg's own warnings would only clutter the
    // terminal of the command-line export.
    if (av_log_get_level() > AV_LOG_ERROR) {
        av_log_set_level(AV_LOG_ERROR);
    }
    m_nWidth = width;
    m_nHeight = height;
    if (!compVars.bChosen) {
        return Fail(AviError::NoCompressor);
    }
    if (frameRate <= 0 || width <= 0 || height <= 0) {
        return Fail(AviError::Unsupported);
    }
    m_state = std::make_unique<State>();
    State& s = *m_state;

    int err = avformat_alloc_output_context2(&s.format, nullptr, "avi", fileName.c_str());
    if (err < 0 || !s.format) {
        return Fail(Meaning(err, AviError::ClassNotRegistered));
    }
    err = avio_open(&s.format->pb, fileName.c_str(), AVIO_FLAG_WRITE);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileOpen));
    }

    const AVCodec* codec = avcodec_find_encoder_by_name(compVars.strCodec.c_str());
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
        return Fail(AviError::NoCompressor);
    }
    if (avformat_query_codec(s.format->oformat, codec->id, FF_COMPLIANCE_NORMAL) != 1) {
        return Fail(AviError::Unsupported);
    }
    s.video = avformat_new_stream(s.format, nullptr);
    s.encoder = avcodec_alloc_context3(codec);
    s.picture = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.video || !s.encoder || !s.picture || !s.packet) {
        return Fail(AviError::Memory);
    }

    AVCodecContext& enc = *s.encoder;
    enc.pix_fmt = codec->pix_fmts
                      ? avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr)
                      : AV_PIX_FMT_BGR24;
    s.bGrayByTable = s.gray.Prepare(enc.pix_fmt, width);
    const int lanes = s.bGrayByTable && GroupsCodeApart(*codec) ? LanesWithin(m_nLanes, width, height) : 1;
    const int keyFrameEvery = std::max(1, compVars.lKey);
    const auto configure = [&](AVCodecContext& e) {
        e.width = width;
        e.height = height;
        e.time_base = AVRational{1, frameRate};
        e.framerate = AVRational{frameRate, 1};
        e.pix_fmt = enc.pix_fmt;
        // A fixed quantiser for the encoders that have one; lossless ones and Microsoft Video 1 (whose
        // threshold FFmpeg fixes) have no quality to set and ignore it.
        e.flags |= AV_CODEC_FLAG_QSCALE;
        e.global_quality = FF_QP2LAMBDA * QualityToQscale(quality);
        e.gop_size = keyFrameEvery;
        // Microsoft Video 1 counts the frames after a key frame against keyint_min, so a minimum of
        // n - 1 puts a key frame on every n-th frame.
        e.keyint_min = codec->id == AV_CODEC_ID_MSVIDEO1 ? keyFrameEvery - 1 : keyFrameEvery;
        e.max_b_frames = 0;
        // Side by side, each lane is a thread of its own.
        e.thread_count = lanes > 1 ? 1 : FrameThreadsWithin(*codec, width, height);
        if (s.format->oformat->flags & AVFMT_GLOBALHEADER) {
            e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
    };
    configure(enc);
    // An encoder that refuses the size (Microsoft Video 1 wants both sides divisible by 4) fails here.
    err = avcodec_open2(s.encoder, codec, nullptr);
    if (err < 0) {
        return Fail(Meaning(err, AviError::Unsupported));
    }
    if (lanes > 1) {
        std::vector<EncoderLanes::Encoder> encoders;
        for (int i = 0; i < lanes; ++i) {
            EncoderLanes::Encoder lane(avcodec_alloc_context3(codec));
            if (!lane) {
                return Fail(AviError::Memory);
            }
            configure(*lane);
            err = avcodec_open2(lane.get(), codec, nullptr);
            if (err < 0) {
                return Fail(Meaning(err, AviError::Unsupported));
            }
            encoders.push_back(std::move(lane));
        }
        try {
            s.lanes = std::make_unique<EncoderLanes>(std::move(encoders), keyFrameEvery, s.gray, width,
                                                     height, kLaneQueueBytes);
        } catch (const std::exception&) {
            return Fail(AviError::Memory); // no memory, or no thread to be had
        }
    }

    s.video->time_base = enc.time_base;
    s.video->avg_frame_rate = enc.framerate;
    err = avcodec_parameters_from_context(s.video->codecpar, s.encoder);
    if (err < 0) {
        return Fail(Meaning(err, AviError::Unsupported));
    }
    av_dict_set(&s.video->metadata, "title", kStreamTitle, 0);

    s.picture->format = enc.pix_fmt;
    s.picture->width = width;
    s.picture->height = height;
    err = av_frame_get_buffer(s.picture, 0);
    if (err < 0) {
        return Fail(Meaning(err, AviError::Unsupported));
    }
    s.scaler = GrayPictureFiller::ColourScaler(width, height, enc.pix_fmt);
    if (!s.scaler) {
        return Fail(AviError::Unsupported);
    }
    return true;
}

bool CAviWriter::AddSoundTrack(const std::uint8_t* waveFormat, const std::uint8_t* data, int byteCount) {
    if (!m_state) {
        return false;
    }
    State& s = *m_state;
    if (s.bHeaderWritten || s.bSoundAdded) {
        // The audio has to be declared before the file's header, and so before the first frame.
        return Fail(AviError::Unsupported);
    }
    PcmWaveFormat format;
    if (!data || byteCount <= 0 || !PcmWaveFormat::Parse(waveFormat, PcmWaveFormat::kRecordBytes, format) ||
        format.formatTag != PcmWaveFormat::kPcmTag) {
        return Fail(AviError::BadFormat);
    }
    // 8-bit unsigned mono goes in as it stands; 16-bit signed mono or stereo too.
    const bool eightBitMono = format.IsEightBitMonoPcm();
    const bool sixteenBit = format.bitsPerSample == 16 && (format.channels == 1 || format.channels == 2);
    const int blockAlign = format.channels * format.bitsPerSample / 8;
    if ((!eightBitMono && !sixteenBit) || byteCount % blockAlign != 0) {
        return Fail(AviError::BadFormat);
    }
    const std::uint32_t rate = format.samplesPerSec;
    if (rate == 0 || rate > std::uint32_t(INT32_MAX)) {
        return Fail(AviError::BadFormat);
    }

    AVStream* audio = avformat_new_stream(s.format, nullptr);
    if (!audio) {
        return Fail(AviError::Memory);
    }
    s.bSoundAdded = true;
    AVCodecParameters& par = *audio->codecpar;
    par.codec_type = AVMEDIA_TYPE_AUDIO;
    par.codec_id = eightBitMono ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    par.sample_rate = int(rate);
    av_channel_layout_default(&par.ch_layout, format.channels);
    par.bits_per_coded_sample = format.bitsPerSample;
    par.block_align = blockAlign;
    par.bit_rate = std::int64_t(rate) * 8 * blockAlign;
    audio->time_base = AVRational{1, int(rate)};
    const AVRational sampleTime = audio->time_base;

    if (!WriteHeader()) {
        return false;
    }

    int err = av_new_packet(s.packet, byteCount);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    std::memcpy(s.packet->data, data, std::size_t(byteCount));
    s.packet->stream_index = audio->index;
    s.packet->pts = 0;
    s.packet->dts = 0;
    s.packet->duration = byteCount / blockAlign;
    s.packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(s.packet, sampleTime, audio->time_base);
    // Written straight through, not interleaved: the whole track stands before the first frame.
    err = av_write_frame(s.format, s.packet);
    av_packet_unref(s.packet);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    return FlushToDisk();
}

bool CAviWriter::WriteFrame(int index, const std::uint8_t* bgr) {
    if (!m_state) {
        return false;
    }
    State& s = *m_state;
    if (!bgr || index < 0) {
        return Fail(AviError::BadFormat);
    }
    if (!s.bHeaderWritten && !WriteHeader()) {
        return false;
    }
    if (s.lanes) {
        return AddToLanes(index, nullptr, bgr);
    }
    // swscale may read a little past the top row, the last in memory: it reads a copy with room to spare.
    if (bgr != s.bgr.data()) {
        if (!HoldBgr()) {
            return false;
        }
        std::memcpy(s.bgr.data(), bgr, std::size_t(m_nWidth) * std::size_t(m_nHeight) * 3);
    }
    // The encoder may still hold the previous picture.
    int err = av_frame_make_writable(s.picture);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    // Rows arrive bottom row first: start at the top row, the last in memory, and step backwards.
    const int rowBytes = m_nWidth * 3;
    const std::uint8_t* top = s.bgr.data() + std::size_t(m_nHeight - 1) * std::size_t(rowBytes);
    const int stride = -rowBytes;
    sws_scale(s.scaler, &top, &stride, 0, m_nHeight, s.picture->data, s.picture->linesize);
    return EncodePicture(index);
}

bool CAviWriter::WriteGrayFrame(int index, const std::uint8_t* gray) {
    if (!m_state) {
        return false;
    }
    State& s = *m_state;
    if (!gray || index < 0) {
        return Fail(AviError::BadFormat);
    }
    if (!s.bGrayByTable) {
        const std::size_t count = std::size_t(m_nWidth) * std::size_t(m_nHeight);
        if (!HoldBgr()) {
            return false;
        }
        for (std::size_t k = 0; k < count; ++k) {
            s.bgr[3 * k] = s.bgr[3 * k + 1] = s.bgr[3 * k + 2] = gray[k];
        }
        return WriteFrame(index, s.bgr.data());
    }
    if (!s.bHeaderWritten && !WriteHeader()) {
        return false;
    }
    if (s.lanes) {
        return AddToLanes(index, gray, nullptr);
    }
    // The encoder may still hold the previous picture.
    const int err = av_frame_make_writable(s.picture);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    s.gray.Fill(gray, m_nWidth, m_nHeight, *s.picture);
    return EncodePicture(index);
}

bool CAviWriter::HoldBgr() {
    std::vector<std::uint8_t>& bgr = m_state->bgr;
    const std::size_t bytes =
        std::size_t(m_nWidth) * std::size_t(m_nHeight) * 3 + GrayPictureFiller::kSwscaleSlack;
    if (bgr.size() < bytes) {
        try {
            bgr.resize(bytes);
        } catch (const std::bad_alloc&) {
            return Fail(AviError::Memory);
        }
    }
    return true;
}

bool CAviWriter::EncodePicture(int index) {
    State& s = *m_state;
    s.picture->pts = index;
    // The MPEG family takes a fixed quantiser from each picture, not from the context.
    s.picture->quality = s.encoder->global_quality;
    const int err = avcodec_send_frame(s.encoder, s.picture);
    if (err < 0) {
        return Fail(Meaning(err, AviError::Unsupported));
    }
    return WritePackets() && FlushToDisk();
}

bool CAviWriter::AddToLanes(int index, const std::uint8_t* gray, const std::uint8_t* bgr) {
    State& s = *m_state;
    const int err = s.lanes->Add(index, gray, bgr, [&s](AVPacket& done) { return s.WriteVideoPacket(done); });
    if (err < 0) {
        return FailLanes(err, s.bWriteFailed);
    }
    return FlushToDisk();
}

bool CAviWriter::FailLanes(int averror, bool writeFailed) {
    return Fail(Meaning(averror, writeFailed ? AviError::FileWrite : AviError::Unsupported));
}

bool CAviWriter::Close() {
    if (!m_state) {
        return true;
    }
    // Each step below closes the writer itself when it fails.
    if (!m_state->bHeaderWritten && !WriteHeader()) {
        return false;
    }
    State& s = *m_state;
    int err = 0;
    if (s.lanes) {
        err = s.lanes->Finish([&s](AVPacket& done) { return s.WriteVideoPacket(done); });
        if (err < 0) {
            return FailLanes(err, s.bWriteFailed);
        }
    } else {
        err = avcodec_send_frame(s.encoder, nullptr);
        if (err < 0) {
            return Fail(Meaning(err, AviError::FileWrite));
        }
        if (!WritePackets()) {
            return false;
        }
    }
    err = av_write_trailer(s.format);
    if (err >= 0) {
        err = avio_closep(&s.format->pb);
    }
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    m_state.reset();
    return true;
}

void CAviWriter::ReportAviError(AviError code) {
    m_prompt.Message(AviErrorText(code));
}

const char* CAviWriter::AviErrorText(AviError code) {
    switch (code) {
    case AviError::Unsupported:
        return "The system does not support the required compression";
    case AviError::ClassNotRegistered:
        return "According to the registry, the type of file specified in AVIFileOpen does not have a handler "
               "to process it.";
    case AviError::BadFormat:
        return "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
    case AviError::Memory:
        return "There is not enough memory to create the avi file.";
    case AviError::FileRead:
        return "A disk error occurred while reading the avi file.";
    case AviError::FileOpen:
        return "A disk error occurred while opening the avi file.";
    case AviError::NoCompressor:
        return "A suitable compressor cannot be found.";
    case AviError::ReadOnly:
        return "The avi file is read only.";
    default:
        return "An unknown error has occured with avi file.";
    }
}

bool CAviWriter::WriteHeader() {
    State& s = *m_state;
    const int err = avformat_write_header(s.format, nullptr);
    if (err < 0) {
        return Fail(Meaning(err, err == AVERROR(EINVAL) ? AviError::Unsupported : AviError::FileWrite));
    }
    s.bHeaderWritten = true;
    return true;
}

bool CAviWriter::WritePackets() {
    State& s = *m_state;
    for (;;) {
        int err = avcodec_receive_packet(s.encoder, s.packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return true;
        }
        if (err < 0) {
            return Fail(Meaning(err, AviError::Unsupported));
        }
        err = s.WriteVideoPacket(*s.packet);
        av_packet_unref(s.packet);
        if (err < 0) {
            return Fail(Meaning(err, AviError::FileWrite));
        }
    }
}

bool CAviWriter::FlushToDisk() {
    // Flushed now so that a full disk fails the frame that filled it, not a later one or the closing.
    AVIOContext* pb = m_state->format->pb;
    avio_flush(pb);
    if (pb->error < 0) {
        return Fail(Meaning(pb->error, AviError::FileWrite));
    }
    return true;
}

bool CAviWriter::Fail(AviError code) {
    ReportAviError(code);
    if (m_state) {
        State& s = *m_state;
        // What was written stays; finishing the file as far as it goes keeps it readable when possible.
        if (s.bHeaderWritten && s.format->pb && s.format->pb->error >= 0) {
            av_write_trailer(s.format);
        }
        m_state.reset();
    }
    return false;
}
