#pragma once

#include "framework/CDialogRunner.h"

#include <array>

// The New Animation dialog's data: the picture size asked for, and the preset buttons that end the
// dialog at once with their size.
class CNewAnimationDlg : public CDialogData {
public:
    static constexpr int IDD = 130;
    int DialogId() const override { return IDD; }

    struct Preset {
        int id;
        int width;
        int height;
    };
    // In the order of their control ids.
    static constexpr std::array<Preset, 6> kPresets{{
        {1002, 720, 576},
        {1003, 640, 480},
        {1004, 1024, 768},
        {1005, 320, 240},
        {1006, 800, 600},
        {1007, 360, 288},
    }};
    // Presets close the dialog with this result, which the caller accepts like OK.
    static constexpr int kPresetResult = 0;

    int m_nXDim = 250;
    int m_nYDim = 250;
};
