#pragma once

#include <string>

// The compressor settings the user chose for AVI export (what the export keeps of the chooser's answer).
struct CompressorChoice {
    // Quality on the 0..10000 scale of the chooser's record; the chooser shows it as 0..100.
    static constexpr int kMaxQuality = 10000;
    static constexpr int kDefaultQuality = 7500;
    static constexpr int kDefaultKeyFrameEvery = 15;
    static constexpr int kMaxKeyFrameEvery = 9999;

    // False until a compressor has been chosen; cleared again when a later chooser is cancelled.
    bool bChosen = false;
    // The FFmpeg encoder name, such as "msvideo1" or "ffv1".
    std::string strCodec;
    // The name the chooser shows, such as "Microsoft Video 1".
    std::string strName;
    // 0 (smallest file) to 10000 (best picture); passed to `CAviWriter::Open` as its quality.
    int lQ = kDefaultQuality;
    // A key frame at least every this many frames (1: every frame is a key frame).
    int lKey = kDefaultKeyFrameEvery;

    // Back to "nothing chosen". There is no encoder handle to free: this is all releasing takes.
    void Clear() { *this = CompressorChoice{}; }
};

// Asks the user for a video compressor. The window shows the dialog "Choose a compressor for render
// output"; tests script the answer.
class CCompressorChooser {
public:
    virtual ~CCompressorChooser() = default;
    // Shows the chooser with `inOut` preselected when it holds a choice. On OK fills `inOut` (bChosen set)
    // and returns true; on Cancel clears `inOut` and returns false. Shows no message of its own.
    virtual bool Choose(CompressorChoice& inOut) = 0;
};
