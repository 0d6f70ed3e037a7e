#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

class GrayPictureFiller;
struct SwsContext;

// Encodes whole key-frame groups side by side, each lane an encoder and a thread of its own, and hands the
// packets back in frame order. Only for encoders whose key frames start afresh (nothing carries over
// from one group to the next) and that give one packet per picture at once: each lane then writes, frame
// for frame, the bytes one encoder fed every frame would have written, because it counts its own pictures
// and a group of `groupLength` begins each time that count comes round.
class EncoderLanes {
public:
    struct CodecContextFree {
        void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    };
    using Encoder = std::unique_ptr<AVCodecContext, CodecContextFree>;
    struct PacketFree {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };
    using Packet = std::unique_ptr<AVPacket, PacketFree>;
    // Takes a finished packet (its time stamps in the encoder's time base); 0 or an AVERROR.
    using PacketWriter = std::function<int(AVPacket&)>;

    // One lane per encoder in `encoders`: opened alike, on pictures of `width` x `height` in their pixel
    // format, which `gray` is prepared to fill. At most `queuedBytes` of frames wait to be encoded or
    // written at a time (at least one frame a lane).
    EncoderLanes(std::vector<Encoder> encoders, int groupLength, const GrayPictureFiller& gray, int width,
                 int height, std::size_t queuedBytes);
    // Stops the threads; what was not written is dropped.
    ~EncoderLanes();
    EncoderLanes(const EncoderLanes&) = delete;
    EncoderLanes& operator=(const EncoderLanes&) = delete;

    // The lanes worth running on this machine: one per processor, at most four.
    static int LanesForThisMachine();

    // Writes, through `write`, the packets that are ready in frame order, waits while too many frames are
    // queued, then queues this frame, stamped `pts`: `gray` (width x height bytes, bottom row first) when
    // `bgr` is null, else `bgr` (3 bytes a pixel, blue, green, red, bottom row first). The pictures are
    // copied before the call returns. 0, or the first failure of an encoder or of `write` (after which
    // nothing more is encoded).
    int Add(std::int64_t pts, const std::uint8_t* gray, const std::uint8_t* bgr, const PacketWriter& write);
    // Flushes every encoder and writes all that is left, in frame order; 0 or the first failure.
    int Finish(const PacketWriter& write);

private:
    struct Job {
        std::int64_t ordinal = 0; // the frame's place in the stream: 0, 1, 2, ...
        std::int64_t pts = 0;
        bool bgr = false;
        bool flush = false; // no picture: the encoder is flushed
        std::vector<std::uint8_t> bytes;
    };
    struct Done {
        std::int64_t ordinal = 0;
        Packet packet;
    };
    struct Lane;

    void Run(Lane& lane);
    // Encodes one job on `lane`'s encoder, giving its packet (none for a flush); 0 or an AVERROR.
    int Encode(Lane& lane, Job& job, Packet& packet);
    // Writes the packets ready in frame order, waiting for more until `writtenUpTo` frames (at most
    // those added) have been written.
    int WriteReady(std::unique_lock<std::mutex>& lock, const PacketWriter& write, std::int64_t writtenUpTo);
    Lane& LaneOf(std::int64_t ordinal);

    const GrayPictureFiller& m_gray;
    const int m_nWidth;
    const int m_nHeight;
    const int m_nGroupLength;
    std::size_t m_maxQueued = 1;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::vector<std::vector<std::uint8_t>> m_spare; // buffers of frames already filled in, to reuse
    std::int64_t m_nAdded = 0;
    std::int64_t m_nWritten = 0;
    int m_error = 0;
    bool m_bStopping = false;
};
