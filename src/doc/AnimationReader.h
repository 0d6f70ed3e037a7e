#pragma once

#include "doc/Frame.h"
#include "framework/SerializeStatus.h"

#include <cstdint>
#include <memory>

class CArchive;
class CMemoryGauge;

// The animation file's eight header fields, in file order.
struct AnimationHeader {
    std::int32_t frameCount = 0;
    std::int32_t currentFrame = 0;
    std::int32_t eraserFirstCopy = 0; // overwritten by the second copy on loading
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t eraser = 0;
    std::int32_t brush = 0;
    std::int32_t eraserBrush = 0;
};

// A brush record as the file holds it.
struct BrushRecord {
    std::int32_t size = 0;
    std::int32_t hardness = 0;
};

// A whole animation read from a file and checked, ready to replace the open one: its frames and
// freshly allocated undo and clipboard pictures of the same size.
struct StagedAnimation {
    static constexpr int kBrushCount = 10;

    AnimationHeader header;
    std::unique_ptr<Frame[]> frames; // header.frameCount of them
    Frame undo;
    Frame clip;
    BrushRecord brushes[kBrushCount];
};

// Reads and checks an animation file: frame count 1 to 500, current frame inside it, width a multiple of
// 4 from 4 to 10004, height 1 to 10000, eraser flags 0 or 1, brush indexes 0 to 9, frame records of the
// header's size whose runs cover their picture exactly, brush sizes 2 to 40 with hardness 0 to 100.
// Bytes after the last brush record are ignored. Animations that would not fit in memory are refused
// before anything is allocated for them.
SerializeStatus ReadAnimation(CArchive& ar, const CMemoryGauge& memory, StagedAnimation& out);

// Reads an animation file a frame at a time into one reused buffer, with the checks ReadAnimation
// makes in the same order, so that memory does not grow with the frame count: the header and its
// checks first, then each frame record, then the brush records.
class AnimationStream {
public:
    explicit AnimationStream(CArchive& ar) : m_ar(ar) {}
    // Reads and checks the header and makes the frame buffer.
    SerializeStatus Start();
    const AnimationHeader& Header() const { return m_header; }
    // Reads the next frame record into Current(), or into `into`, a frame of the header's size.
    SerializeStatus ReadFrame();
    SerializeStatus ReadFrame(Frame& into);
    const Frame& Current() const { return m_frame; }
    int FramesRead() const { return m_nRead; }
    // After the last frame record: the brush records.
    SerializeStatus ReadBrushes(BrushRecord (&brushes)[StagedAnimation::kBrushCount]);

private:
    CArchive& m_ar;
    AnimationHeader m_header;
    Frame m_frame;
    int m_nRead = 0;
};
