#pragma once

// What the views ask of the main window: the brush palette, the frame-number box, the active pane and
// the status bar. The main window implements it; view tests record the calls.
class CMainFrameCalls {
public:
    virtual ~CMainFrameCalls() = default;
    // The palette rebuilds its ten brush pictures from the masks.
    virtual void RefreshBrushButtons() = 0;
    // The palette shows brush button n (0 to 9) as chosen and the RUBBER button as the eraser switch.
    virtual void CheckBrushButton(int n) = 0;
    // Makes the canvas the active pane and runs its digit-key behaviour with the offset (-4 to +4).
    virtual void ForwardOnionKey(int offset) = 0;
    // Shows frame + 1 in the palette's frame-number box.
    virtual void ShowFrameNumber(int frame) = 0;
    // Shows a text in the status bar's message pane.
    virtual void SetMessageText(const char* text) = 0;
    // The canvas shows the picture at another zoom level (in percent).
    virtual void ZoomChanged(int percent) = 0;
};
