/*
 * Spreads frames over encoder lanes by key-frame group and writes their packets back in frame
 * order. Add copies a frame into a job buffer, queues it on the lane LaneOf picks, and first
 * writes whatever packets are ready. Each lane's thread in Run takes its jobs in order, Encode
 * turns each into one packet, and the packet waits in the lane's done queue. WriteReady, on the
 * caller's thread, writes packets strictly by ordinal, and Finish queues a flush behind every
 * lane's frames. One mutex and one condition variable guard all shared state, and the first
 * failure stops all further encoding.
 */
#include "EncoderLanes.h"

#include "GrayPictureFiller.h"

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Picture = std::unique_ptr<AVFrame, FrameFree>;
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

constexpr int kMostLanes = 4;

} // namespace

// A lane's state: jobs, done and flushed are touched only under m_mutex; pictures, scaler and the
// encoder are used only by the lane's own thread.
struct EncoderLanes::Lane {
    Encoder encoder;
    // Filled in turn: the encoder may still hold on to the picture before.
    Picture pictures[2];
    int nextPicture = 0;
    std::unique_ptr<SwsContext, ScalerFree> scaler; // made for the first colour frame
    std::deque<Job> jobs;
    std::deque<Done> done;
    // Set once the lane has taken its flush job; Finish waits for this on every lane.
    bool flushed = false;
    std::thread thread;
};

EncoderLanes::EncoderLanes(std::vector<Encoder> encoders, int groupLength, const GrayPictureFiller& gray,
                           int width, int height, std::size_t queuedBytes)
    : m_gray(gray), m_nWidth(width), m_nHeight(height), m_nGroupLength(std::max(1, groupLength)) {
    // At least 1, so a zero picture size cannot divide by zero below.
    const std::size_t frameBytes = std::max<std::size_t>(1, std::size_t(width) * std::size_t(height));
    // Example: 4 lanes, groups of 30, 640x480 frames and 64 MiB give min(120, 218) = 120 queued
    // frames; the outer max keeps one frame per lane even when memory allows fewer.
    const std::size_t lanes = encoders.size();
    // Enough frames to keep every lane busy with a group of its own, as far as the memory allows.
    m_maxQueued = std::max(lanes, std::min(lanes * std::size_t(m_nGroupLength), queuedBytes / frameBytes));
    for (Encoder& encoder : encoders) {
        auto lane = std::make_unique<Lane>();
        lane->encoder = std::move(encoder);
        m_lanes.push_back(std::move(lane));
    }
    // Each thread holds a reference to its Lane, which stays at one address because the lanes are
    // owned through unique_ptr.
    for (auto& lane : m_lanes) {
        lane->thread = std::thread([this, &lane = *lane] { Run(lane); });
    }
}

EncoderLanes::~EncoderLanes() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Setting the flag under the lock means no lane can miss the wake-up between its check and
        // its wait; a lane busy encoding finishes that job first.
        m_bStopping = true;
    }
    m_changed.notify_all();
    for (auto& lane : m_lanes) {
        lane->thread.join();
    }
}

int EncoderLanes::LanesForThisMachine() {
    // hardware_concurrency may report 0, which the clamp turns into one lane.
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostLanes);
}

EncoderLanes::Lane& EncoderLanes::LaneOf(std::int64_t ordinal) {
    // Groups of consecutive frames go round the lanes: with groups of 30 and 4 lanes, frames 0-29
    // go to lane 0, 90-119 to lane 3, and 120 back to lane 0.
    return *m_lanes[std::size_t((ordinal / m_nGroupLength) % std::int64_t(m_lanes.size()))];
}

int EncoderLanes::Add(std::int64_t pts, const std::uint8_t* gray, const std::uint8_t* bgr,
                      const PacketWriter& write) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits until, counting this frame, at most m_maxQueued frames are unwritten: with a limit of
    // 120 and 150 added, it writes until 31 are written. A negative target only writes what is
    // ready.
    int err = WriteReady(lock, write, m_nAdded + 1 - std::int64_t(m_maxQueued));
    if (err < 0) {
        return err;
    }
    Job job;
    job.ordinal = m_nAdded;
    job.pts = pts;
    job.bgr = bgr != nullptr;
    // A buffer a lane has handed back after encoding spares a new allocation.
    if (!m_spare.empty()) {
        job.bytes = std::move(m_spare.back());
        m_spare.pop_back();
    }
    // The copy runs without the lock, so the lanes keep encoding meanwhile.
    lock.unlock();
    const std::size_t bytes = std::size_t(m_nWidth) * std::size_t(m_nHeight) * (job.bgr ? 3 : 1);
    try {
        // On allocation failure the frame is not queued and m_nAdded is unchanged.
        job.bytes.resize(bytes + GrayPictureFiller::kSwscaleSlack);
    } catch (const std::bad_alloc&) {
        return AVERROR(ENOMEM);
    }
    std::memcpy(job.bytes.data(), job.bgr ? bgr : gray, bytes);
    lock.lock();
    // The ordinal taken before unlocking still equals m_nAdded here only while Add and Finish are
    // called from one thread.
    LaneOf(m_nAdded).jobs.push_back(std::move(job));
    ++m_nAdded;
    m_changed.notify_all();
    return 0;
}

int EncoderLanes::Finish(const PacketWriter& write) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Each flush sits behind every frame already queued on its lane, so an encoder is drained only
    // after its last picture.
    for (auto& lane : m_lanes) {
        Job flush;
        flush.flush = true;
        lane->jobs.push_back(std::move(flush));
    }
    m_changed.notify_all();
    // Writes every packet up to the last added frame before waiting for the flushes; a lane's
    // error ends both waits.
    const int err = WriteReady(lock, write, m_nAdded);
    if (err < 0) {
        return err;
    }
    m_changed.wait(lock, [this] {
        return m_error < 0 || std::all_of(m_lanes.begin(), m_lanes.end(), [](auto& l) { return l->flushed; });
    });
    return m_error;
}

int EncoderLanes::WriteReady(std::unique_lock<std::mutex>& lock, const PacketWriter& write,
                             std::int64_t writtenUpTo) {
    writtenUpTo = std::min(writtenUpTo, m_nAdded);
    for (;;) {
        if (m_error < 0) {
            return m_error;
        }
        // A lane's done queue holds ascending ordinals, so the next frame's packet, once encoded,
        // is at the front of its lane's queue.
        Lane& lane = LaneOf(m_nWritten);
        if (m_nWritten < m_nAdded && !lane.done.empty() && lane.done.front().ordinal == m_nWritten) {
            Packet packet = std::move(lane.done.front().packet);
            lane.done.pop_front();
            // The muxer is this thread's alone; the lanes go on meanwhile.
            lock.unlock();
            const int err = write(*packet);
            // The packet is freed before the lock is taken again.
            packet.reset();
            lock.lock();
            // Storing the write failure in m_error makes every lane drop its remaining jobs.
            if (err < 0) {
                m_error = err;
                return err;
            }
            ++m_nWritten;
            continue;
        }
        if (m_nWritten >= writtenUpTo) {
            return 0;
        }
        // Woken whenever a lane finishes a job; the loop then checks again from the top.
        m_changed.wait(lock);
    }
}

void EncoderLanes::Run(Lane& lane) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The stop flag wins even over jobs still queued.
        m_changed.wait(lock, [&] { return m_bStopping || !lane.jobs.empty(); });
        if (m_bStopping) {
            return;
        }
        Job job = std::move(lane.jobs.front());
        lane.jobs.pop_front();
        // After a failure the rest is dropped: nothing more will be written.
        const bool failed = m_error < 0;
        lock.unlock();
        Packet packet;
        const int err = failed ? 0 : Encode(lane, job, packet);
        lock.lock();
        // Flush jobs carry no frame buffer, so only frame buffers go back to m_spare.
        if (!job.flush) {
            m_spare.push_back(std::move(job.bytes));
        }
        // Only the first failure is kept.
        if (err < 0 && m_error == 0) {
            m_error = err;
        }
        if (packet) {
            lane.done.push_back(Done{job.ordinal, std::move(packet)});
        }
        lane.flushed = lane.flushed || job.flush;
        m_changed.notify_all();
    }
}

int EncoderLanes::Encode(Lane& lane, Job& job, Packet& packet) {
    AVCodecContext& encoder = *lane.encoder;
    if (job.flush) {
        // A null frame starts draining; a delay-free encoder must then answer AVERROR_EOF.
        int err = avcodec_send_frame(&encoder, nullptr);
        // An encoder without delay has nothing left to give.
        Packet rest(av_packet_alloc());
        // Any packet still coming out counts as AVERROR_BUG, since each picture's packet was
        // already taken; if no packet can be allocated, the send's result is returned.
        while (err >= 0 && rest) {
            err = avcodec_receive_packet(&encoder, rest.get());
            if (err >= 0) {
                err = AVERROR_BUG;
            }
        }
        return err == AVERROR_EOF ? 0 : err;
    }
    // The two slots alternate, so the picture sent last stays untouched while this one is filled.
    Picture& slot = lane.pictures[lane.nextPicture];
    lane.nextPicture ^= 1;
    // Allocated on first use, in the encoder's pixel format and the lanes' size.
    if (!slot) {
        slot.reset(av_frame_alloc());
        if (!slot) {
            return AVERROR(ENOMEM);
        }
        slot->format = encoder.pix_fmt;
        slot->width = m_nWidth;
        slot->height = m_nHeight;
        if (const int err = av_frame_get_buffer(slot.get(), 0); err < 0) {
            return err;
        }
    }
    AVFrame& picture = *slot;
    // If the encoder still references this frame's buffers, libavutil gives the frame new ones
    // before they are overwritten.
    if (const int err = av_frame_make_writable(&picture); err < 0) {
        return err;
    }
    if (job.bgr) {
        // Made once per lane, on its first colour frame; ENOSYS when it cannot be made.
        if (!lane.scaler) {
            lane.scaler.reset(GrayPictureFiller::ColourScaler(m_nWidth, m_nHeight, encoder.pix_fmt));
            if (!lane.scaler) {
                return AVERROR(ENOSYS);
            }
        }
        // Rows arrive bottom row first: start at the top row, the last in memory, and step backwards.
        const int rowBytes = m_nWidth * 3;
        // Example: 640x480 gives rows of 1920 bytes and a top row starting at byte 479 x 1920 =
        // 919680.
        const std::uint8_t* top = job.bytes.data() + std::size_t(m_nHeight - 1) * std::size_t(rowBytes);
        const int stride = -rowBytes;
        sws_scale(lane.scaler.get(), &top, &stride, 0, m_nHeight, picture.data, picture.linesize);
    } else {
        m_gray.Fill(job.bytes.data(), m_nWidth, m_nHeight, picture);
    }
    picture.pts = job.pts;
    // Each picture carries the encoder's global quality as its own.
    picture.quality = encoder.global_quality;
    int err = avcodec_send_frame(&encoder, &picture);
    if (err < 0) {
        return err;
    }
    packet.reset(av_packet_alloc());
    if (!packet) {
        return AVERROR(ENOMEM);
    }
    // Exactly one receive per picture.
    err = avcodec_receive_packet(&encoder, packet.get());
    if (err < 0) {
        packet.reset();
        // One packet a picture, at once, is what the lanes are for.
        return err == AVERROR(EAGAIN) ? AVERROR_BUG : err;
    }
    return 0;
}
