/*
 * Plays one span at a time on a QAudioSink in push mode. Write cuts off what was playing, starts a
 * new stream and hands it as much of the span as keeps the server `m_aheadBytes` ahead; a timer
 * tops up the rest. How much has played is estimated from wall time since the start, not asked of
 * the sink. Prepare only records which header Write will accept, and Reset stops the timer and the
 * sink and drops the unsent rest.
 */
#include "QtWaveOut.h"

#include <QByteArray>

#include <algorithm>

namespace {

constexpr int kTopUpIntervalMs = 250;

} // namespace

QtWaveOut::QtWaveOut(const QAudioDevice& device, const QAudioFormat& format, std::size_t aheadBytes)
    : m_sink(device, format),
      m_bytesPerSecond(qint64(format.sampleRate()) * std::max(format.bytesPerFrame(), 1)),
      m_frameBytes(std::max(format.bytesPerFrame(), 1)),
      // The middle of unsigned 8-bit samples; signed ones are silent at 0.
      m_silence(format.sampleFormat() == QAudioFormat::UInt8 ? char(128) : char(0)),
      m_aheadBytes(std::max<std::size_t>(aheadBytes, std::size_t(m_frameBytes))) {
    m_topUp.setInterval(kTopUpIntervalMs);
    QObject::connect(&m_topUp, &QTimer::timeout, &m_topUp, [this] { TopUp(); });
}

QtWaveOut::~QtWaveOut() {
    Reset();
}

bool QtWaveOut::Prepare(const WaveHeader& header) {
    if (header.data == nullptr && header.length > 0) {
        return false;
    }
    m_prepared = &header;
    return true;
}

void QtWaveOut::Unprepare(const WaveHeader& header) {
    if (m_prepared == &header) {
        m_prepared = nullptr;
    }
}

bool QtWaveOut::Write(const WaveHeader& header) {
    if (m_prepared != &header) {
        return false;
    }
    // Any span already playing is cut off and its stream closed before the new one starts.
    Reset();
    m_stream = m_sink.start();
    // A failed start emits no state change: only error() tells.
    if (m_stream == nullptr || m_sink.error() != QAudio::NoError) {
        Reset();
        return false;
    }
    m_pending = header.data;
    m_pendingBytes = header.length;
    m_written = 0;
    m_sinceStart.start();
    if (!TopUp()) {
        Reset();
        return false;
    }
    // The server starts a stream once its buffer is full: silence after a short span starts it now.
    const qint64 buffer = m_sink.bufferSize();
    if (m_pendingBytes == 0 && m_written < buffer) {
        // Fills the server's buffer up to its size, in whole frames only.
        const QByteArray silence(int((buffer - m_written) / m_frameBytes * m_frameBytes), m_silence);
        m_stream->write(silence);
    }
    if (m_pendingBytes > 0) {
        m_topUp.start();
    }
    return true;
}

bool QtWaveOut::TopUp() {
    if (m_stream == nullptr || m_pendingBytes == 0) {
        m_topUp.stop();
        return true;
    }
    // At 8000 bytes a second, 500 ms elapsed gives 4000 bytes played; with 10000 written, 6000 are
    // still queued.
    const qint64 played = m_sinceStart.elapsed() * m_bytesPerSecond / 1000;
    const qint64 queued = std::max<qint64>(m_written - played, 0);
    // Rounded down to whole frames: with 4-byte frames, 10 bytes of room become 8.
    const qint64 room = (qint64(m_aheadBytes) - queued) / m_frameBytes * m_frameBytes;
    if (room <= 0) {
        return true;
    }
    const qint64 count = std::min<qint64>(room, qint64(m_pendingBytes));
    const qint64 taken = m_stream->write(reinterpret_cast<const char*>(m_pending), count);
    // A write that takes nothing counts as a failure; Write then resets the device.
    if (taken <= 0) {
        return false;
    }
    m_pending += taken;
    m_pendingBytes -= std::size_t(taken);
    m_written += taken;
    if (m_pendingBytes == 0) {
        m_topUp.stop();
    }
    return true;
}

void QtWaveOut::Reset() {
    m_topUp.stop();
    m_pending = nullptr;
    m_pendingBytes = 0;
    // Stopping drops what the server still holds of the span, and the stream with it.
    if (m_stream != nullptr) {
        m_sink.stop();
        m_stream = nullptr;
    }
}
