/*
 * Reads an animation file, either whole into a StagedAnimation or, through AnimationStream, one
 * frame at a time into a reused buffer. Both paths share ReadHeader, IsValid and ReadBrushRecords,
 * so the header is read in file order and checked as a whole before any picture memory is made.
 * ReadAnimation asks the memory gauge for room for the frames plus two more pictures, then makes
 * and reads each frame in turn and ends with the brush records. AnimationStream expects Start
 * first, then up to frameCount ReadFrame calls, then ReadBrushes.
 */
#include "AnimationReader.h"

#include "framework/CArchive.h"
#include "framework/MemoryGauge.h"

#include <new>

namespace {

constexpr int kFrameSlots = 500;
// What New can make: widths are widened to the next multiple of 4.
constexpr int kMaxWidth = 10004;
constexpr int kMaxHeight = 10000;

bool IsFlag(std::int32_t value) { return value == 0 || value == 1; }
bool IsBrushIndex(std::int32_t value) { return value >= 0 && value < StagedAnimation::kBrushCount; }

bool ReadHeader(CArchive& ar, AnimationHeader& h) {
    // The && chain stops at the first failed read; fields after it keep their old values, but the
    // caller returns BadFormat either way.
    return ar.ReadInt32(h.frameCount) && ar.ReadInt32(h.currentFrame) && ar.ReadInt32(h.eraserFirstCopy) &&
           ar.ReadInt32(h.width) && ar.ReadInt32(h.height) && ar.ReadInt32(h.eraser) && ar.ReadInt32(h.brush) &&
           ar.ReadInt32(h.eraserBrush);
}

bool IsValid(const AnimationHeader& h) {
    // Ranges are inclusive: width 10004 passes, since 10004 % 4 is 0, while 10005 and 10008 both
    // fail.
    return h.frameCount >= 1 && h.frameCount <= kFrameSlots && h.currentFrame >= 0 &&
           h.currentFrame < h.frameCount && h.width >= 4 && h.width <= kMaxWidth && h.width % 4 == 0 &&
           h.height >= 1 && h.height <= kMaxHeight && IsFlag(h.eraserFirstCopy) && IsFlag(h.eraser) &&
           IsBrushIndex(h.brush) && IsBrushIndex(h.eraserBrush);
}

SerializeStatus ReadBrushRecords(CArchive& ar, BrushRecord (&brushes)[StagedAnimation::kBrushCount]) {
    for (BrushRecord& brush : brushes) {
        // Each record is read before its ranges are checked, so the first bad record stops the
        // loop with earlier records filled and later ones untouched.
        if (!ar.ReadInt32(brush.size) || !ar.ReadInt32(brush.hardness) || brush.size < 2 || brush.size > 40 ||
            brush.hardness < 0 || brush.hardness > 100) {
            return SerializeStatus::BadFormat;
        }
    }
    return SerializeStatus::Done;
}

} // namespace

SerializeStatus ReadAnimation(CArchive& ar, const CMemoryGauge& memory, StagedAnimation& out) {
    AnimationHeader& h = out.header;
    if (!ReadHeader(ar, h) || !IsValid(h)) {
        return SerializeStatus::BadFormat;
    }
    // The frames plus the undo and clipboard pictures.
    if (!memory.CanAllocate(PixelCount(h.width, h.height) * std::uint64_t(h.frameCount + 2))) {
        return SerializeStatus::OutOfMemory;
    }
    // The nothrow form yields null instead of throwing, which the next line checks.
    out.frames.reset(new (std::nothrow) Frame[std::size_t(h.frameCount)]);
    if (!out.frames || !out.undo.Create(h.width, h.height) || !out.clip.Create(h.width, h.height)) {
        return SerializeStatus::OutOfMemory;
    }
    for (int i = 0; i < h.frameCount; ++i) {
        // Each frame is made just before its record is read, so a bad record stops reading before
        // later frames take memory.
        if (!out.frames[i].Create(h.width, h.height)) {
            return SerializeStatus::OutOfMemory;
        }
        const SerializeStatus status = out.frames[i].Serialize(ar);
        if (status != SerializeStatus::Done) {
            return status;
        }
    }
    return ReadBrushRecords(ar, out.brushes);
}

SerializeStatus AnimationStream::Start() {
    if (!ReadHeader(m_ar, m_header) || !IsValid(m_header)) {
        return SerializeStatus::BadFormat;
    }
    return m_frame.Create(m_header.width, m_header.height) ? SerializeStatus::Done : SerializeStatus::OutOfMemory;
}

SerializeStatus AnimationStream::ReadFrame() { return ReadFrame(m_frame); }

SerializeStatus AnimationStream::ReadFrame(Frame& into) {
    // Stops a caller that reads past the header's count from taking the brush records as a frame.
    if (m_nRead >= m_header.frameCount) {
        return SerializeStatus::BadFormat;
    }
    const SerializeStatus status = into.Serialize(m_ar);
    if (status == SerializeStatus::Done) {
        // Only frames read to the end are counted, so FramesRead stays at the last good frame
        // after a failure.
        ++m_nRead;
    }
    return status;
}

SerializeStatus AnimationStream::ReadBrushes(BrushRecord (&brushes)[StagedAnimation::kBrushCount]) {
    return ReadBrushRecords(m_ar, brushes);
}
