#pragma once

#include "framework/CDialogRunner.h"

// The About box's data: it has no fields; the runner shows it by its number.
class AboutDlgData : public CDialogData {
public:
    static constexpr int IDD = 100;
    int DialogId() const override { return IDD; }
};
