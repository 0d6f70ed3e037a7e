#pragma once

#include "framework/CDialogRunner.h"

// The start-up disclaimer's data: it has no fields; "Yes" ends it with IDOK, "No" with IDCANCEL.
class DisclaimerDlgData : public CDialogData {
public:
    static constexpr int IDD = 141;
    int DialogId() const override { return IDD; }
};
