#include "AudioFileDecoder.h"

#include "RiffReader.h"
#include "framework/MemoryGauge.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// The samples are FFmpeg's native 16-bit ones, held as the little-endian PCM of a WAV file.
static_assert(std::endian::native == std::endian::little, "16-bit samples are kept in the host's byte order");

namespace {

using Result = AudioFileDecoder::Result;

// An Ogg page: the 27-byte header, then one byte a segment, then the segments.
constexpr std::size_t kOggHeaderBytes = 27;

// What the file is before FFmpeg looks at it: a regular file we may read, and how long it is.
Result OpenCheck(const std::string& path, std::uint64_t& size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Result::CannotOpen;
    }
    struct stat st {};
    const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    std::fclose(file);
    if (!regular) {
        return Result::CannotOpen;
    }
    size = std::uint64_t(st.st_size);
    return Result::Loaded;
}

// FFmpeg reads a WAV file's samples up to the end of the file, whatever its "data" chunk declares; a
// chunk the file does not hold whole is cut short. (A size of all ones is the mark of a stream whose
// length was not known when it was written.)
bool WaveDataCutShort(const std::string& path) {
    RiffReader riff;
    RiffChunk wave;
    RiffChunk data;
    if (!riff.Open(path) || !riff.FindRiff(FourCC("WAVE"), wave) ||
        !riff.Descend(FourCC("data"), wave, data)) {
        return false;
    }
    return data.size != 0xFFFFFFFFu && riff.BytesInFile(data) < data.size;
}

// FFmpeg's Ogg reader drops a page the file ends in the middle of without a word: walks the pages from
// the start and tells whether the last one reaches past the end of the file. Stops without judging at
// anything that is not a page.
bool OggCutShort(const std::string& path, std::uint64_t fileSize) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool cutShort = false;
    std::uint64_t offset = 0;
    std::uint8_t header[kOggHeaderBytes];
    std::uint8_t segments[255];
    while (offset < fileSize) {
        if (fseeko(file, off_t(offset), SEEK_SET) != 0) {
            break;
        }
        const std::size_t got = std::fread(header, 1, kOggHeaderBytes, file);
        if (got < 4 || std::memcmp(header, "OggS", 4) != 0) {
            break;
        }
        if (got < kOggHeaderBytes) {
            cutShort = true;
            break;
        }
        const std::size_t count = header[26];
        if (std::fread(segments, 1, count, file) < count) {
            cutShort = true;
            break;
        }
        std::uint64_t body = 0;
        for (std::size_t k = 0; k < count; ++k) {
            body += segments[k];
        }
        offset += kOggHeaderBytes + count + body;
        if (offset > fileSize) {
            cutShort = true;
        }
    }
    std::fclose(file);
    return cutShort;
}

Result Failure(int averror) {
    return averror == AVERROR(ENOMEM) ? Result::NoMemory : Result::Corrupt;
}

// A growing block of samples; every block it takes is asked of the gauge first.
class SampleBuffer {
public:
    explicit SampleBuffer(const CMemoryGauge& memory) : m_memory(memory) {}

    // Room for `more` bytes after the ones held; false when that would pass kMaxBytes or there is no memory.
    bool MakeRoom(std::size_t more) {
        if (more > AudioFileDecoder::kMaxBytes - m_size) {
            return false;
        }
        const std::size_t needed = m_size + more;
        if (needed <= m_capacity) {
            return true;
        }
        std::size_t grown = std::max(needed, m_capacity + m_capacity / 2);
        grown = std::min(std::max<std::size_t>(grown, 64 * 1024), AudioFileDecoder::kMaxBytes);
        return Reserve(grown) || Reserve(needed);
    }
    bool Reserve(std::size_t capacity) {
        if (capacity <= m_capacity) {
            return true;
        }
        if (!m_memory.CanAllocate(capacity)) {
            return false;
        }
        std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[capacity]);
        if (!block) {
            return false;
        }
        if (m_size > 0) {
            std::memcpy(block.get(), m_data.get(), m_size);
        }
        m_data = std::move(block);
        m_capacity = capacity;
        return true;
    }
    std::uint8_t* End() { return m_data.get() + m_size; }
    void Grow(std::size_t bytes) { m_size += bytes; }
    std::size_t Size() const { return m_size; }
    // The samples in a block of their own size, unless that saves little; null without memory.
    std::unique_ptr<std::uint8_t[]> Take() {
        if (m_capacity - m_size > m_size / 8 && m_memory.CanAllocate(m_size)) {
            std::unique_ptr<std::uint8_t[]> exact(new (std::nothrow) std::uint8_t[m_size]);
            if (exact) {
                std::memcpy(exact.get(), m_data.get(), m_size);
                m_data = std::move(exact);
                m_capacity = m_size;
            }
        }
        return std::move(m_data);
    }

private:
    const CMemoryGauge& m_memory;
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Everything FFmpeg hands out for one decoding, freed together. FFmpeg's own complaints about a damaged
// file stay quiet meanwhile: the user is told in one message.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* converter = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVChannelLayout converterLayout{};
    AVSampleFormat converterFormat = AV_SAMPLE_FMT_NONE;
    int converterRate = 0;
    int logLevel = av_log_get_level();

    Decoding() { av_log_set_level(AV_LOG_QUIET); }
    ~Decoding() {
        av_channel_layout_uninit(&converterLayout);
        swr_free(&converter);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        av_log_set_level(logLevel);
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;
};

class Converter {
public:
    Converter(Decoding& d, SampleBuffer& out, int channels, int rate)
        : m_d(d), m_out(out), m_channels(channels), m_rate(rate) {}

    // Appends the frame's samples converted to 16 bits, the track's channels and rate.
    Result Append(const AVFrame& frame) {
        AVChannelLayout layout{};
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0) {
            if (frame.ch_layout.nb_channels <= 0) {
                return Result::Corrupt;
            }
            av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
        } else if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0) {
            return Result::NoMemory;
        }
        const int rate = frame.sample_rate > 0 ? frame.sample_rate : m_rate;
        const auto format = AVSampleFormat(frame.format);
        if (!m_d.converter || av_channel_layout_compare(&layout, &m_d.converterLayout) != 0 ||
            format != m_d.converterFormat || rate != m_d.converterRate) {
            // A stream that changes its kind midway: what the old converter still holds goes first.
            const Result flushed = Flush();
            if (flushed != Result::Loaded) {
                av_channel_layout_uninit(&layout);
                return flushed;
            }
            swr_free(&m_d.converter);
            av_channel_layout_uninit(&m_d.converterLayout);
            AVChannelLayout outLayout{};
            av_channel_layout_default(&outLayout, m_channels);
            int err = swr_alloc_set_opts2(&m_d.converter, &outLayout, AV_SAMPLE_FMT_S16, m_rate, &layout,
                                          format, rate, 0, nullptr);
            av_channel_layout_uninit(&outLayout);
            if (err >= 0) {
                err = swr_init(m_d.converter);
            }
            m_d.converterLayout = layout;
            m_d.converterFormat = format;
            m_d.converterRate = rate;
            if (err < 0) {
                swr_free(&m_d.converter);
                return Failure(err);
            }
        } else {
            av_channel_layout_uninit(&layout);
        }
        return Convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    }

    // Appends what the converter still holds.
    Result Flush() {
        if (!m_d.converter) {
            return Result::Loaded;
        }
        for (;;) {
            const std::size_t before = m_out.Size();
            const Result result = Convert(nullptr, 0);
            if (result != Result::Loaded || m_out.Size() == before) {
                return result;
            }
        }
    }

private:
    Result Convert(const std::uint8_t** in, int count) {
        const int room = swr_get_out_samples(m_d.converter, count);
        if (room < 0) {
            return Failure(room);
        }
        if (room == 0) {
            return Result::Loaded;
        }
        const std::size_t frameBytes = std::size_t(2 * m_channels);
        if (!m_out.MakeRoom(std::size_t(room) * frameBytes)) {
            return Result::NoMemory;
        }
        std::uint8_t* out = m_out.End();
        const int made = swr_convert(m_d.converter, &out, room, in, count);
        if (made < 0) {
            return Failure(made);
        }
        m_out.Grow(std::size_t(made) * frameBytes);
        return Result::Loaded;
    }

    Decoding& m_d;
    SampleBuffer& m_out;
    int m_channels;
    int m_rate;
};

// Hands every frame the decoder has ready to the converter.
Result Drain(Decoding& d, Converter& converter) {
    for (;;) {
        const int err = avcodec_receive_frame(d.decoder, d.frame);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return Result::Loaded;
        }
        if (err < 0) {
            return Failure(err);
        }
        const bool damaged =
            (d.frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || d.frame->decode_error_flags != 0;
        const Result result = damaged ? Result::Corrupt : converter.Append(*d.frame);
        av_frame_unref(d.frame);
        if (result != Result::Loaded) {
            return result;
        }
    }
}

} // namespace

AudioFileDecoder::Result AudioFileDecoder::Read(const std::string& path, const CMemoryGauge& memory,
                                                const std::function<bool(const PcmWaveFormat&)>& canPlay) {
    m_samples.reset();
    m_sampleBytes = 0;
    m_format = PcmWaveFormat{};

    std::uint64_t fileSize = 0;
    if (OpenCheck(path, fileSize) != Result::Loaded) {
        return Result::CannotOpen;
    }
    if (fileSize == 0) {
        return Result::Empty;
    }
    if (WaveDataCutShort(path) || OggCutShort(path, fileSize)) {
        return Result::Corrupt;
    }

    Decoding d;
    int err = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    if (err < 0) {
        return err == AVERROR(ENOENT) || err == AVERROR(EACCES) ? Result::CannotOpen : Failure(err);
    }
    // What the file's header declares of each stream's length, before FFmpeg guesses at what it does not.
    std::vector<std::int64_t> declared;
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        declared.push_back(d.format->streams[i]->duration);
    }
    err = avformat_find_stream_info(d.format, nullptr);
    if (err == AVERROR(ENOMEM)) {
        return Result::NoMemory;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    // A file of streams none of which is sound holds no audio at all; one of no streams is broken.
    if (index == AVERROR_STREAM_NOT_FOUND) {
        return d.format->nb_streams > 0 ? Result::Empty : Result::Corrupt;
    }
    if (index < 0 || codec == nullptr) {
        return Failure(index);
    }
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        if (int(i) != index) {
            d.format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    AVStream& stream = *d.format->streams[index];
    d.decoder = avcodec_alloc_context3(codec);
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.decoder || !d.packet || !d.frame) {
        return Result::NoMemory;
    }
    err = avcodec_parameters_to_context(d.decoder, stream.codecpar);
    if (err < 0) {
        return Failure(err);
    }
    d.decoder->pkt_timebase = stream.time_base;
    err = avcodec_open2(d.decoder, codec, nullptr);
    if (err < 0) {
        return Failure(err);
    }
    const int sourceChannels = d.decoder->ch_layout.nb_channels;
    const int rate = d.decoder->sample_rate;
    if (sourceChannels <= 0 || rate <= 0) {
        return Result::Corrupt;
    }
    const int channels = std::min(sourceChannels, 2);
    const std::uint32_t blockAlign = std::uint32_t(2 * channels);
    if (std::uint64_t(rate) * blockAlign > UINT32_MAX) {
        return Result::Corrupt;
    }
    PcmWaveFormat format;
    format.formatTag = PcmWaveFormat::kPcmTag;
    format.channels = std::uint16_t(channels);
    format.samplesPerSec = std::uint32_t(rate);
    format.avgBytesPerSec = std::uint32_t(rate) * blockAlign;
    format.blockAlign = std::uint16_t(blockAlign);
    format.bitsPerSample = 16;
    if (!canPlay(format)) {
        return Result::NoDevice;
    }

    // Room for the whole track at once when its length is known and the memory is there.
    SampleBuffer samples(memory);
    const AVRational perSample{1, rate};
    std::int64_t expected = 0;
    if (stream.duration > 0) {
        expected = av_rescale_q(stream.duration, stream.time_base, perSample);
    } else if (d.format->duration > 0) {
        expected = av_rescale_q(d.format->duration, AVRational{1, AV_TIME_BASE}, perSample);
    }
    if (expected > 0 && std::uint64_t(expected) < kMaxBytes / blockAlign) {
        const std::uint64_t estimate =
            (std::uint64_t(expected) + std::uint64_t(expected) / 64 + 8192) * blockAlign;
        samples.Reserve(std::size_t(std::min<std::uint64_t>(estimate, kMaxBytes)));
    }

    Converter converter(d, samples, channels, rate);
    Result result = Result::Loaded;
    for (;;) {
        err = av_read_frame(d.format, d.packet);
        if (err == AVERROR_EOF) {
            break;
        }
        if (err < 0) {
            return Failure(err);
        }
        if (d.packet->stream_index != index) {
            av_packet_unref(d.packet);
            continue;
        }
        if (d.packet->flags & AV_PKT_FLAG_CORRUPT) {
            return Result::Corrupt;
        }
        err = avcodec_send_packet(d.decoder, d.packet);
        av_packet_unref(d.packet);
        if (err < 0) {
            return Failure(err);
        }
        result = Drain(d, converter);
        if (result != Result::Loaded) {
            return result;
        }
    }
    err = avcodec_send_packet(d.decoder, nullptr);
    if (err < 0) {
        return Failure(err);
    }
    result = Drain(d, converter);
    if (result == Result::Loaded) {
        result = converter.Flush();
    }
    if (result != Result::Loaded) {
        return result;
    }
    const std::size_t bytes = samples.Size() / blockAlign * blockAlign;
    if (bytes == 0) {
        return Result::Empty;
    }
    // Cut short where the header declares the length: more than a few codec frames of sound are missing.
    const std::int64_t length = std::int64_t(bytes / blockAlign);
    if (std::size_t(index) < declared.size() && declared[std::size_t(index)] > 0) {
        const std::int64_t promised = av_rescale_q(declared[std::size_t(index)], stream.time_base, perSample);
        const std::int64_t slack =
            std::max<std::int64_t>(4 * std::max(d.decoder->frame_size, 1152), rate / 10);
        if (length + slack < promised) {
            return Result::Corrupt;
        }
    }
    m_samples = samples.Take();
    m_sampleBytes = bytes;
    m_format = format;
    return Result::Loaded;
}
