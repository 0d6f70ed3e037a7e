#pragma once

#include "ExportFormat.h"
#include "SoundSamples.h"

#include <cstdint>
#include <memory>
#include <string>

class CPrompt;

// Writes the animation as one MP4 file (H.264 video in yuv420p, AAC sound, the index at the front so it
// streams), one WebM file (VP9 video in yuv420p, Opus sound) or one animated GIF (gray palette, frame
// delays in GIF's 10 ms steps, looping forever, no sound), through FFmpeg's libraries.
class VideoWriter {
public:
    static constexpr const char* kNoMemory = "There is not enough memory to create the video file.";
    static constexpr const char* kUnsupported = "The system does not support the required compression";

    // Sound is encoded at 48000 samples per second, mono or stereo as the track is.
    static constexpr int kSoundRate = 48000;
    static constexpr int kAacBitRate = 128000;
    static constexpr int kOpusBitRate = 96000;
    static constexpr int kMaxQuality = 100;

    struct Settings {
        ExportFormat format = ExportFormat::Mp4Video;
        int width = 0;
        int height = 0;
        int frameRate = 25;     // frames per second
        int quality = 75;       // MP4 and WebM: 0 (smallest file) to 100 (best picture)
        int keyFrameEvery = 15; // MP4 and WebM: a key frame at least every this many frames
    };

    // Failures are shown through `prompt`, which must outlive the writer.
    explicit VideoWriter(CPrompt& prompt);
    // Closes, finishing the file.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Creates (or truncates) `path` for `settings` and, for MP4 and WebM, a sound stream for `sound` when
    // it holds samples (GIF carries no sound). On failure the error has been reported, the writer is
    // closed and the result is false.
    bool Open(const std::string& path, const Settings& settings, const SoundSamples& sound = {});

    // Writes the next frame from `gray`: width x height bytes, rows packed, bottom row first. A closed
    // writer returns false without a message; any other failure is reported, closes the writer and
    // returns false. The sound that belongs to the frames written so far follows each frame.
    bool WriteFrame(const std::uint8_t* gray);

    // Encodes the rest of the sound track (all of it, however few frames were written), flushes the
    // encoders and finishes the file. False when that failed (reported). A closed writer returns true.
    bool Close();

    bool IsOpen() const { return m_state != nullptr; }

    // ".mp4", ".webm" or ".gif"; empty for the other formats.
    static const char* Extension(ExportFormat format);
    // The FFmpeg encoders the format needs: "libx264", "libvpx-vp9", "gif"; "aac", "libopus" or null.
    static const char* VideoEncoder(ExportFormat format);
    static const char* SoundEncoder(ExportFormat format);
    // Whether the installed FFmpeg has the muxer and the encoders of the format; otherwise `missing`, when
    // given, names the first one missing.
    static bool Available(ExportFormat format, std::string* missing = nullptr);
    // Quality 0..100 on the encoder's constant-quality scale: CRF 51 (0) to 1 (100) for H.264, which
    // leaves out the lossless CRF 0 that few players take; CRF 63 to 0 for VP9.
    static int ConstantRateFactor(ExportFormat format, int quality);
    // The side the encoder takes for a picture side: H.264 and VP9 in yuv420p need even sides, so an odd
    // side gets one more line of white; GIF takes any side.
    static int PaddedSide(ExportFormat format, int side);
    // "This system's FFmpeg has no libx264 encoder."
    static std::string NoEncoderMessage(const std::string& name);

private:
    struct State;
    bool OpenSound(const SoundSamples& sound);
    // Encodes the sound up to source sample `until`; with `last` also what the resampler and the encoder
    // still hold.
    bool EncodeSound(std::int64_t until, bool last);
    bool EncodeSoundFrame(int samples);
    // Writes every packet the encoder has ready.
    bool WritePackets(bool video);
    bool FlushToDisk();
    // Reports `message`, closes the writer keeping what was written, and returns false.
    bool Fail(const std::string& message);
    bool FailWrite();
    bool FailWith(int averror, const std::string& otherwise);

    CPrompt& m_prompt;
    std::string m_strPath;
    Settings m_settings;
    std::unique_ptr<State> m_state;
};
