#pragma once

// Results of a modal dialog, numbered as the dialog's buttons are.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// The data of one modal dialog: its fields before and after the run. The window builds the dialog's
// controls around it; tests fill the fields directly.
class CDialogData {
public:
    virtual ~CDialogData() = default;
    // The dialog's resource number.
    virtual int DialogId() const = 0;
};

// Runs modal dialogs. The document shows every dialog through this, so tests can script the result.
class CDialogRunner {
public:
    virtual ~CDialogRunner() = default;
    // Shows the dialog and returns how it ended (IDOK, IDCANCEL, or a value the dialog chose).
    virtual int DoModal(CDialogData& dialog) = 0;
};

// Runner for a program without windows: every dialog is cancelled.
class CancellingDialogRunner : public CDialogRunner {
public:
    int DoModal(CDialogData&) override { return IDCANCEL; }
};
