/*
 * Builds a document through the scripted new-animation dialog, grows it to `frames` frames, then
 * draws four strokes with brushes 3, 4, 6 and 9 on each frame, shifted by the frame index so that
 * no two frames hold the same picture.
 */
#pragma once

#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "support/DocFields.h"
#include "support/ScriptedDialogRunner.h"

// A 724 x 576 animation of `frames` line drawings, a few strokes each, for the file and export figures.
struct BenchDrawings {
    explicit BenchDrawings(int frames) {
        runner.Then<CNewAnimationDlg>([](CNewAnimationDlg& dlg) {
            dlg.m_nXDim = 720;
            dlg.m_nYDim = 576;
        });
        doc.SetServices(doc.Prompt(), runner, doc.Memory());
        doc.OnNewDocument();
        // Frames are only added, never removed, so a `frames` below the new document's own count
        // leaves that count as it is.
        while (doc.FrameCount() < frames) {
            doc.OnAddFrame();
        }
        for (int i = 0; i < frames; ++i) {
            Frame& f = DocFields(doc).m_frames[i];
            // For frame 2 this stroke runs from (52, 100) to (600, 122).
            f.Stroke(doc.GetBrush(3), 50 + i, 100, 600, 120 + i, 0, 255);
            f.Stroke(doc.GetBrush(4), 300, 50, 320 + i, 500, 0, 255);
            f.Stroke(doc.GetBrush(6), 80, 400 - i, 650, 380, 0, 200);
            f.Stroke(doc.GetBrush(9), 200 + i, 200, 260, 260 + i, 0, 120);
        }
    }
    ScriptedDialogRunner runner;
    COrvaneDoc doc;
};
