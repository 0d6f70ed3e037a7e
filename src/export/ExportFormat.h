#pragma once

// What Export writes; the values are the indexes of the format buttons of the Export Settings dialog.
enum class ExportFormat : int {
    DrawingSequence = 0, // one .vdw file per frame
    GrayTarga = 1,       // one 8-bit grayscale .tga file per frame
    TrueColorTarga = 2,  // one 24-bit .tga file per frame
    AviVideo = 3,        // one .avi file for the whole animation
};
