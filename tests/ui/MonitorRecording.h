#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTest>

#include <cstdint>
#include <vector>

// Records what the sound server's default sink plays, through its monitor, with parec: unsigned 8-bit
// mono at the given rate. The test script's null sink has that format, so the samples come back as
// they were played. Silence records as 128.
class MonitorRecording {
public:
    static constexpr std::uint8_t kSilence = 128;

    explicit MonitorRecording(int rate) : m_rate(rate) {
        m_parec.start("parec", {"--device=@DEFAULT_MONITOR@", "--format=u8", "--channels=1",
                                "--rate=" + QString::number(rate), "--raw", "--latency-msec=10"});
    }
    ~MonitorRecording() {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished(3000);
        }
    }

    // True once the monitor delivers samples (it records silence while nothing plays).
    bool Started() {
        if (!m_parec.waitForStarted(5000)) {
            return false;
        }
        for (int tries = 0; tries < 50 && m_data.size() < m_rate / 20; ++tries) {
            m_parec.waitForReadyRead(100);
            m_data += m_parec.readAllStandardOutput();
        }
        return m_data.size() >= m_rate / 20;
    }
    // Records for `ms` more, handling events meanwhile, then stops and returns everything recorded.
    std::vector<std::uint8_t> StopAfter(int ms) {
        QTest::qWait(ms);
        m_parec.terminate();
        m_parec.waitForFinished(3000);
        m_data += m_parec.readAllStandardOutput();
        return {m_data.begin(), m_data.end()};
    }

    // The samples that are not silence, in the order they played.
    static std::vector<std::uint8_t> Sounded(const std::vector<std::uint8_t>& recording) {
        std::vector<std::uint8_t> sounded;
        for (std::uint8_t s : recording) {
            if (s != kSilence) {
                sounded.push_back(s);
            }
        }
        return sounded;
    }

private:
    int m_rate;
    QProcess m_parec;
    QByteArray m_data;
};
