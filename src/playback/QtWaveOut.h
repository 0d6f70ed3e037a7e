#pragma once

#include "WaveOut.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>

// A wave output device on the sound server: a QAudioSink in the track's format (8-bit unsigned mono, or
// 16-bit signed mono or stereo) at its rate.
//
// Each span is handed to the server as a whole when it is written, as a wave device takes its buffer,
// so it plays on while playback busy-waits between frames without taking events. Only a span longer
// than the server holds at once is topped up from a timer, which needs the event loop every few
// seconds at most.
class QtWaveOut : public WaveOut {
public:
    // How much of a span the server is given ahead of what it has played; well under its 4 MiB limit.
    static constexpr std::size_t kAheadBytes = 2 * 1024 * 1024;

    QtWaveOut(const QAudioDevice& device, const QAudioFormat& format, std::size_t aheadBytes = kAheadBytes);
    ~QtWaveOut() override;

    bool Prepare(const WaveHeader& header) override;
    void Unprepare(const WaveHeader& header) override;
    bool Write(const WaveHeader& header) override;
    void Reset() override;

private:
    // Hands the server as much of the rest of the span as keeps it `m_aheadBytes` ahead.
    bool TopUp();

    QAudioSink m_sink;
    qint64 m_bytesPerSecond;
    int m_frameBytes; // what the server takes only whole of: one sample of each channel
    char m_silence;
    std::size_t m_aheadBytes;
    QIODevice* m_stream = nullptr; // the sink's input while a span plays; owned by the sink
    const WaveHeader* m_prepared = nullptr;
    const std::uint8_t* m_pending = nullptr; // the part of the span the server does not have yet
    std::size_t m_pendingBytes = 0;
    qint64 m_written = 0;
    QElapsedTimer m_sinceStart;
    QTimer m_topUp;
};
