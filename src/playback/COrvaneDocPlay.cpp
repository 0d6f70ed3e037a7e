// Playback of the animation document: Play.
#include "doc/COrvaneDoc.h"

#include "playback/EventPump.h"
#include "playback/FrameTimer.h"
#include "playback/SoundTrack.h"

#include <algorithm>

namespace {

constexpr const char* kPlaying = "Playing...     Press any key to stop";
constexpr const char* kStopped = "Stopped.";
constexpr const char* kFinished = "Finished.";

// How a run ended.
enum class RunEnd { Finished, Stopped, Quitting, Replaced };

} // namespace

void COrvaneDoc::OnPlay() {
    // Play chosen with the mouse between two frames would start a second run inside this one.
    if (m_bPlaying) {
        return;
    }
    m_bPlaying = 1;
    EndStroke();
    struct PlayingFlag {
        int& flag;
        ~PlayingFlag() { flag = 0; }
    } playing{m_bPlaying};

    const std::uint32_t period = 1000u / std::uint32_t(std::max(m_nFrameRate, 1));
    const int start = m_nCurFrame;
    const unsigned contents = m_nContentsSerial;
    SetMessageText(kPlaying);
    // The first frame shown is the one after the start frame, at once: its sound starts with it.
    if (m_sound->Loaded()) {
        PlaySoundSpan(start + 1, m_nFrameCount - start - 1);
    }
    FrameTimer timer(*m_pClock, period);
    RunEnd end = RunEnd::Finished;
    // The frame count is read again on every pass: a frame may be added or deleted between frames.
    for (std::uint32_t i = 0; m_nFrameCount > 0 && i < std::uint32_t(m_nFrameCount); ++i) {
        const std::uint32_t elapsed = timer.WaitFor(i);
        if (++m_nCurFrame >= m_nFrameCount) {
            if (m_sound->Loaded()) {
                PlaySoundSpan(0, start + 1); // the frames up to the start frame, shown last
            }
            m_nCurFrame = 0;
        }
        UpdateAllViews(HINT_CANVAS | HINT_FRAME_SHOWN);

        const EventPump::Pending pending =
            m_pEvents != nullptr ? m_pEvents->DispatchPending() : EventPump::Pending::Nothing;
        // A key or a click ends the run: neither reaches the frame now playing.
        if (pending == EventPump::Pending::KeyDown || pending == EventPump::Pending::MouseDown) {
            end = RunEnd::Stopped;
            break;
        }
        if (pending == EventPump::Pending::Quit) {
            end = RunEnd::Quitting;
            break;
        }
        // New, Open or Revert between frames: the run's start frame means nothing in the new animation.
        if (m_nContentsSerial != contents) {
            end = RunEnd::Replaced;
            break;
        }
        if (!m_bShowEveryFrame) {
            i = elapsed / period; // after a late frame, catch up with the clock
        }
    }

    if (end != RunEnd::Finished) {
        m_sound->Stop();
        SetMessageText(kStopped);
    }
    // Frames deleted during the run may have taken the start frame with them.
    const int restore = std::min(start, m_nFrameCount - 1);
    if (end != RunEnd::Replaced && restore >= 0 && m_nCurFrame != restore) {
        m_nCurFrame = restore;
        UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
    }
    if (end == RunEnd::Finished) {
        SetMessageText(kFinished);
    }
}
