#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CPrompt;
struct CompressorChoice;

// Writes the animation as one AVI file: a compressed video stream and, when given, the sound track.
class CAviWriter {
public:
    // The AVIFile result codes whose messages `ReportAviError` shows; FFmpeg failures are mapped onto them
    // by meaning. Any other value gets the "unknown error" message.
    enum class AviError : std::uint32_t {
        Unsupported = 0x80044065,        // the encoder cannot take this size or picture format
        ClassNotRegistered = 0x80040154, // no AVI muxer
        BadFormat = 0x80044066,          // a sound format that is neither 8-bit mono nor 16-bit PCM
        Memory = 0x80044067,
        FileRead = 0x8004406D,
        FileWrite = 0x8004406E,    // has no message of its own: "An unknown error has occured with avi file."
        FileOpen = 0x8004406F,     // the file cannot be created
        NoCompressor = 0x80044071, // no such encoder, or one the AVI container cannot hold
        ReadOnly = 0x80044072,
    };

    // Failures are shown through `prompt`, which must outlive the writer. An encoder whose key-frame
    // groups code independently (FFV1) encodes up to `lanes` groups side by side; 0 means one per
    // processor. The file is the same either way.
    explicit CAviWriter(CPrompt& prompt, int lanes = 0);
    // Closes, finishing the file.
    ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Creates (or replaces) `fileName` with one video stream named "Vetrin Avi Preview" of `width` x
    // `height` at `frameRate` frames per second, compressed with `compVars.strCodec`, its key-frame
    // interval `compVars.lKey` and `quality` (0..10000, normally `compVars.lQ`). On failure the error has
    // been reported, the writer is closed and the result is false.
    bool Open(const std::string& fileName, int quality, int frameRate, int width, int height,
              const CompressorChoice& compVars);

    // Adds the whole sound track as a PCM audio stream; call at most once, before the first frame.
    // `waveFormat` is the track's format record (at least the 16 bytes of the PCM record; its samples per
    // second become the stream's rate): 8-bit unsigned mono, or 16-bit signed little-endian mono or
    // stereo. `data` holds `byteCount` bytes of whole sample frames. On failure the error has been
    // reported, the writer is closed and the result is false.
    bool AddSoundTrack(const std::uint8_t* waveFormat, const std::uint8_t* data, int byteCount);

    // Writes video frame `index` (0, 1, 2, ...) from `bgr`: width x height pixels of 3 bytes (blue, green,
    // red), rows packed, bottom row first. A closed writer returns false without a message; any other
    // failure is reported, closes the writer and returns false.
    bool WriteFrame(int index, const std::uint8_t* bgr);

    // Writes video frame `index` from `gray`: width x height bytes, rows packed, bottom row first, by table
    // into the encoder's picture format rather than widened to blue, green and red and converted: the
    // picture `WriteFrame` makes of the gray value in blue, green and red, except that YUV chroma is exactly
    // neutral. Formats whose conversion dithers (the 15-bit RGB of Microsoft Video 1) still go through it.
    // Failures as `WriteFrame`.
    bool WriteGrayFrame(int index, const std::uint8_t* gray);

    // Flushes the encoder, finishes the file and returns to the closed state. False when the end of the
    // file could not be written (reported). A closed writer returns true and does nothing.
    bool Close();

    // Shows the fixed message for `code`.
    void ReportAviError(AviError code);
    // The fixed message for `code`.
    static const char* AviErrorText(AviError code);

    bool IsOpen() const { return m_state != nullptr; }

private:
    struct State;
    bool WriteHeader();
    // Makes room in the widening buffer for a frame of blue, green and red and the bytes swscale may read
    // past it; false when there is no memory (reported).
    bool HoldBgr();
    // Encodes the picture that has just been filled in as frame `index` and writes what comes out.
    bool EncodePicture(int index);
    bool WritePackets();
    // Hands frame `index` (gray, or blue, green and red when `bgr` is set) to the encoder lanes and
    // writes what they have finished.
    bool AddToLanes(int index, const std::uint8_t* gray, const std::uint8_t* bgr);
    // Failure of the lanes: of writing when `writeFailed`, else of an encoder.
    bool FailLanes(int averror, bool writeFailed);
    bool FlushToDisk();
    // Reports `code`, closes the writer keeping what was written, and returns false.
    bool Fail(AviError code);

    CPrompt& m_prompt;
    int m_nLanes = 1;
    int m_nHeight = 0;
    int m_nWidth = 0;
    std::unique_ptr<State> m_state;
};
