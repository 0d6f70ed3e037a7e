#include "QtWaveMapper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

#include <climits>
#include <optional>

namespace {

// Unsigned 8-bit mono or signed 16-bit mono or stereo at the track's rate, as the track holds its
// samples; the sound server converts them for the device. Nothing for a format Qt cannot hold.
std::optional<QAudioFormat> SinkFormat(const PcmWaveFormat& format) {
    const bool sixteenBit = format.formatTag == PcmWaveFormat::kPcmTag && format.bitsPerSample == 16 &&
                            (format.channels == 1 || format.channels == 2);
    if ((!format.IsEightBitMonoPcm() && !sixteenBit) || format.samplesPerSec == 0 ||
        format.samplesPerSec > unsigned(INT_MAX)) {
        return std::nullopt;
    }
    QAudioFormat sink;
    sink.setSampleRate(int(format.samplesPerSec));
    sink.setChannelCount(format.channels);
    sink.setSampleFormat(sixteenBit ? QAudioFormat::Int16 : QAudioFormat::UInt8);
    return sink;
}

} // namespace

bool QtWaveMapper::Query(const PcmWaveFormat& format) {
    const std::optional<QAudioFormat> sink = SinkFormat(format);
    // Without a sound server there is no output device at all.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return sink && !device.isNull() && device.isFormatSupported(*sink);
}

std::unique_ptr<WaveOut> QtWaveMapper::Open(const PcmWaveFormat& format) {
    if (!Query(format)) {
        return nullptr;
    }
    const QAudioFormat sink = *SinkFormat(format);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return std::make_unique<QtWaveOut>(device, sink, m_aheadBytes);
}
