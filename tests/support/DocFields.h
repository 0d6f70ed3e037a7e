#pragma once

#include "doc/COrvaneDoc.h"
#include "playback/SoundTrack.h"

// Direct access to a document's fields, for tests and measurements that set up a state faster or more
// oddly than the document's operations would (frames filled with one value, a frame count without
// frames, a sound track that no file was read for). Programs change the document only through its
// operations.
class DocFields {
public:
    explicit DocFields(COrvaneDoc& doc)
        : m_undoFrame(doc.m_undoFrame), m_clipFrame(doc.m_clipFrame), m_nOnionCount(doc.m_nOnionCount), m_anOnionFrames(doc.m_anOnionFrames), m_bViewsReady(doc.m_bViewsReady),
          m_nBrush(doc.m_nBrush), m_nEraserBrush(doc.m_nEraserBrush), m_nCurFrame(doc.m_nCurFrame),
          m_nFrameCount(doc.m_nFrameCount), m_bUndoReady(doc.m_bUndoReady), m_bEraser(doc.m_bEraser), m_frames(doc.m_frames),
          m_brushes(doc.m_brushes), m_bOnionSkin(doc.m_bOnionSkin), m_bBoxSelect(doc.m_bBoxSelect),
          m_nBoxLeft(doc.m_nBoxLeft), m_nBoxTop(doc.m_nBoxTop), m_nBoxRight(doc.m_nBoxRight),
          m_nBoxBottom(doc.m_nBoxBottom), m_nFrameRate(doc.m_nFrameRate), m_bShowEveryFrame(doc.m_bShowEveryFrame),
          m_history(doc.m_history), m_sound(*doc.m_sound) {}

    Frame& m_undoFrame;
    Frame& m_clipFrame;
    int& m_nOnionCount;
    int (&m_anOnionFrames)[COrvaneDoc::kOnionSlots];
    int& m_bViewsReady;
    int& m_nBrush;
    int& m_nEraserBrush;
    int& m_nCurFrame;
    int& m_nFrameCount;
    int& m_bUndoReady;
    int& m_bEraser;
    Frame (&m_frames)[COrvaneDoc::kFrameSlots];
    Brush (&m_brushes)[COrvaneDoc::kBrushCount];
    int& m_bOnionSkin;
    int& m_bBoxSelect;
    int& m_nBoxLeft;
    int& m_nBoxTop;
    int& m_nBoxRight;
    int& m_nBoxBottom;
    int& m_nFrameRate;
    int& m_bShowEveryFrame;
    UndoHistory& m_history;
    SoundTrack& m_sound;
};
