#pragma once

#include "framework/CDialogRunner.h"

#include <cstdint>

// The Frame Settings dialog's data: the playback rate choice and Show Every Frame.
class CFrameSettingsDlg : public CDialogData {
public:
    static constexpr int IDD = 140;
    int DialogId() const override { return IDD; }

    enum RateChoice { kPal = 0, kNtsc = 1, kCustom = 2 };

    std::uint32_t m_nCustomRate = 0;
    int m_nRateChoice = -1; // index of the checked radio button, -1 for none
    int m_bShowEvery = 0;
};
