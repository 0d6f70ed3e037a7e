// tamblin-make-example: draws the example animation, a ball bouncing in place with squash and stretch,
// through the document's own New, Add Frame, brushes and Save, so the file is exactly what the editor
// would write. Usage: tamblin-make-example OUTPUT.anm
#include "doc/COrvaneDoc.h"
#include "doc/FixedSizeDialogs.h"
#include "framework/ConsolePrompt.h"
#include "framework/MemoryGauge.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kFrames = 12;
constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr int kGround = 72;      // rows above the bottom edge; frame rows count upwards
constexpr double kRadius = 48.0; // the ball at rest
constexpr double kApex = 300.0;  // height of the bottom of the ball at the top of the bounce
constexpr int kOutlineBrush = 3; // brushes of the default palette: 5 pixels
constexpr int kGroundBrush = 3;
constexpr int kShadowBrush = 1; // 3 pixels
constexpr int kFullPressure = 255;

// Traces an ellipse on the current frame as one closed stroke of the given brush, as a pen would.
void Ellipse(COrvaneDoc& doc, int brush, double cx, double cy, double rx, double ry) {
    const int segments = 48;
    int lastX = int(std::lround(cx + rx));
    int lastY = int(std::lround(cy));
    doc.SelectBrush(brush);
    doc.BeginStroke(lastX, lastY, kFullPressure);
    for (int i = 1; i <= segments; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / segments;
        const int x = int(std::lround(cx + rx * std::cos(angle)));
        const int y = int(std::lround(cy + ry * std::sin(angle)));
        doc.ContinueStroke(lastX, lastY, x, y, kFullPressure);
        lastX = x;
        lastY = y;
    }
    doc.EndStroke();
}

void DrawFrame(COrvaneDoc& doc, int index) {
    doc.SetCurrentFrame(index);
    const double centreX = doc.Width() / 2.0;

    // The bounce is a parabola in time: slow at the top, fast near the ground. Frame 0 is the contact.
    const double t = double(index) / kFrames;
    const double height = kApex * 4.0 * t * (1.0 - t);
    double rx = kRadius;
    double ry = kRadius;
    if (index == 0) {
        rx *= 1.3; // squash on the ground
        ry *= 0.7;
    } else if (index == 1 || index == kFrames - 1) {
        rx *= 0.88; // stretch at speed, just off the ground
        ry *= 1.15;
    }

    doc.SelectBrush(kGroundBrush);
    doc.BeginStroke(80, kGround, kFullPressure);
    doc.ContinueStroke(80, kGround, doc.Width() - 80, kGround, kFullPressure);
    doc.EndStroke();

    // The shadow shrinks as the ball rises.
    const double shadow = kRadius * (1.1 - 0.6 * height / kApex);
    Ellipse(doc, kShadowBrush, centreX, kGround - 9, shadow, 4);

    Ellipse(doc, kOutlineBrush, centreX, kGround + ry + height, rx, ry);
}

// Answers New's dialog with the example's picture size; every other dialog is cancelled.
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: tamblin-make-example OUTPUT.anm\n", stderr);
        return 2;
    }
    ConsolePrompt prompt;
    SystemMemoryGauge memory;
    FixedSizeDialogs dialogs(kWidth, kHeight);

    COrvaneDoc doc;
    doc.SetServices(prompt, dialogs, memory);
    if (!doc.OnNewDocument()) {
        return 1;
    }
    for (int i = 1; i < kFrames; ++i) {
        doc.OnAddFrame();
    }
    if (doc.FrameCount() != kFrames) {
        return 1;
    }
    for (int i = 0; i < kFrames; ++i) {
        DrawFrame(doc, i);
    }
    doc.SelectBrush(0); // the file keeps the drawing brush: the palette's first, as in a new animation
    doc.SetCurrentFrame(0);
    return doc.OnSaveDocument(argv[1]) ? 0 : 1;
}
