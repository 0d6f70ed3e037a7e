#pragma once

#include "doc/CNewAnimationDlg.h"
#include "framework/CDialogRunner.h"

// Dialogs for a document without a window: New Animation is answered with a given size, every other
// dialog is cancelled.
class FixedSizeDialogs : public CDialogRunner {
public:
    FixedSizeDialogs(int width, int height) : m_width(width), m_height(height) {}
    int DoModal(CDialogData& dialog) override {
        auto* size = dynamic_cast<CNewAnimationDlg*>(&dialog);
        if (size == nullptr) {
            return IDCANCEL;
        }
        size->m_nXDim = m_width;
        size->m_nYDim = m_height;
        return IDOK;
    }

private:
    int m_width;
    int m_height;
};
