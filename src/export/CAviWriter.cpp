#include "CAviWriter.h"

#include "CCompressorChooser.h"
#include "GrayPictureFiller.h"
#include "framework/CPrompt.h"
#include "playback/PcmWaveFormat.h"

#include <algorithm>
#include <cstring>
#include <new>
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

} // namespace

struct CAviWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* video = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    // Gray frames go into the picture by table when the encoder's format allows it; otherwise they are
    // widened into `bgr` and converted like colour frames.
    GrayPictureFiller gray;
    bool bGrayByTable = false;
    std::vector<std::uint8_t> bgr;
    bool bHeaderWritten = false;
    bool bSoundAdded = false;

    ~State() {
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

CAviWriter::CAviWriter(CPrompt& prompt) : m_prompt(prompt) {}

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
    enc.width = width;
    enc.height = height;
    enc.time_base = AVRational{1, frameRate};
    enc.framerate = AVRational{frameRate, 1};
    enc.pix_fmt = codec->pix_fmts
                      ? avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr)
                      : AV_PIX_FMT_BGR24;
    // A fixed quantiser for the encoders that have one; lossless ones and Microsoft Video 1 (whose
    // threshold FFmpeg fixes) have no quality to set and ignore it.
    enc.flags |= AV_CODEC_FLAG_QSCALE;
    enc.global_quality = FF_QP2LAMBDA * QualityToQscale(quality);
    const int keyFrameEvery = std::max(1, compVars.lKey);
    enc.gop_size = keyFrameEvery;
    // Microsoft Video 1 counts the frames after a key frame against keyint_min, so a minimum of n - 1
    // puts a key frame on every n-th frame.
    enc.keyint_min = codec->id == AV_CODEC_ID_MSVIDEO1 ? keyFrameEvery - 1 : keyFrameEvery;
    enc.max_b_frames = 0;
    enc.thread_count = 0;
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) {
        enc.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // An encoder that refuses the size (Microsoft Video 1 wants both sides divisible by 4) fails here.
    err = avcodec_open2(s.encoder, codec, nullptr);
    if (err < 0) {
        return Fail(Meaning(err, AviError::Unsupported));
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
    s.bGrayByTable = s.gray.Prepare(enc.pix_fmt, width);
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
    // The encoder may still hold the previous picture.
    int err = av_frame_make_writable(s.picture);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    // Rows arrive bottom row first: start at the top row, the last in memory, and step backwards.
    const int rowBytes = m_nWidth * 3;
    const std::uint8_t* top = bgr + std::size_t(m_nHeight - 1) * std::size_t(rowBytes);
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
        if (s.bgr.size() != 3 * count) {
            try {
                s.bgr.resize(3 * count);
            } catch (const std::bad_alloc&) {
                return Fail(AviError::Memory);
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            s.bgr[3 * k] = s.bgr[3 * k + 1] = s.bgr[3 * k + 2] = gray[k];
        }
        return WriteFrame(index, s.bgr.data());
    }
    if (!s.bHeaderWritten && !WriteHeader()) {
        return false;
    }
    // The encoder may still hold the previous picture.
    const int err = av_frame_make_writable(s.picture);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    s.gray.Fill(gray, m_nWidth, m_nHeight, *s.picture);
    return EncodePicture(index);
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

bool CAviWriter::Close() {
    if (!m_state) {
        return true;
    }
    // Each step below closes the writer itself when it fails.
    if (!m_state->bHeaderWritten && !WriteHeader()) {
        return false;
    }
    State& s = *m_state;
    int err = avcodec_send_frame(s.encoder, nullptr);
    if (err < 0) {
        return Fail(Meaning(err, AviError::FileWrite));
    }
    if (!WritePackets()) {
        return false;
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
        // Writing the header may have changed the stream's time base.
        av_packet_rescale_ts(s.packet, s.encoder->time_base, s.video->time_base);
        s.packet->stream_index = s.video->index;
        err = av_write_frame(s.format, s.packet);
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
