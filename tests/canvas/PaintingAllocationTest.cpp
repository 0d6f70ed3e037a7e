// Painting allocates nothing: counts every operator new while strokes are laid.
#include "doc/Brush.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "doc/Frame.h"
#include "support/ScriptedDialogRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Every replacement operator new below bumps this counter, including allocations made by gtest, so
// tests compare readings taken around the code they measure.
std::atomic<long> g_allocations{0};
}

// Replacing the global operator new affects the whole test binary. A size of 0 asks malloc for 1
// byte, so a non-null pointer comes back as the language requires of new.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// The array forms forward to the single forms, so each new[] is counted exactly once.
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow form is counted too but returns null instead of throwing when malloc fails.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every delete form frees with free to match malloc; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(Painting, DabsAndStrokesAllocateNothing) {
    const Brush brush(25, 40);
    Frame frame;
    ASSERT_TRUE(frame.Create(724, 576));
    frame.Fill(255);
    // The reading is taken after Create and Fill, so the pixel buffer's own allocation falls
    // outside the measured span.
    const long before = g_allocations.load();
    for (int i = 0; i < 200; ++i) {
        // i % 2 alternates the two modes while the intensity falls from 255 to 56.
        frame.Dab(brush, i * 3, i * 2, i % 2, 255 - i);
        frame.Stroke(brush, i * 3, i * 2, 700 - i, 500 - i * 2, i % 2, 255 - i);
    }
    EXPECT_EQ(g_allocations.load(), before);
}

// A stroke through the document: the press takes its snapshot into a buffer made with the animation,
// the moves paint; only the release makes the history's entry.
TEST(Painting, StrokeMovesThroughTheDocumentAllocateNothing) {
    ScriptedDialogRunner dialogs;
    dialogs.Then<CNewAnimationDlg>([](CNewAnimationDlg& dlg) {
        dlg.m_nXDim = 720;
        dlg.m_nYDim = 576;
    });
    COrvaneDoc doc;
    // The scripted runner answers the new-animation dialog with 720 by 576, so OnNewDocument makes
    // the animation without any window.
    doc.SetServices(doc.Prompt(), dialogs, doc.Memory());
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SelectBrush(9);
    // The reading follows document creation and brush selection, so only BeginStroke and the
    // ContinueStroke calls are measured.
    const long before = g_allocations.load();
    doc.BeginStroke(10, 10, 255);
    for (int i = 0; i < 200; ++i) {
        doc.ContinueStroke(10 + i * 3, 10 + i * 2, 13 + i * 3, 12 + i * 2, 255 - i);
    }
    EXPECT_EQ(g_allocations.load(), before);
    // EndStroke comes after the check because it makes the history entry, which may allocate;
    // CanUndo confirms the entry exists.
    doc.EndStroke();
    EXPECT_TRUE(doc.History().CanUndo());
}
