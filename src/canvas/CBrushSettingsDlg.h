#pragma once

#include "framework/CDialogRunner.h"

// The Brush Settings dialog's data: size and hardness of the brush being edited.
class CBrushSettingsDlg : public CDialogData {
public:
    static constexpr int IDD = 136;
    int DialogId() const override { return IDD; }

    int m_nHardness = 0;
    int m_nSize = 0;
};
