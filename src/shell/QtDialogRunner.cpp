/*
 * Maps the number each dialog's data reports to the Qt dialog that edits that data, and runs it
 * modally. The value exec() returns becomes the dialog's result, and any number it does not know
 * is cancelled without showing a window.
 */
#include "QtDialogRunner.h"

#include "canvas/BrushSettingsDialog.h"
#include "canvas/CBrushSettingsDlg.h"
#include "doc/CFrameSettingsDlg.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/FrameSettingsDialog.h"
#include "doc/NewAnimationDialog.h"
#include "export/CExportSettingsDlg.h"
#include "export/ExportSettingsDialog.h"
#include "shell/AboutDialog.h"
#include "shell/AboutDlgData.h"
#include "shell/CDisclaimerDlg.h"
#include "shell/CStartDlg.h"
#include "shell/DisclaimerDlgData.h"
#include "shell/StartDlgData.h"

#include <memory>

namespace {

// The data's type must match its number: a stray data class with a known number is cancelled too.
template <class Data, class Make> int Run(CDialogData& dialog, Make make) {
    // This fails when a data class reports a number that belongs to another class; nothing is
    // shown and the dialog counts as cancelled.
    auto* data = dynamic_cast<Data*>(&dialog);
    if (!data) {
        return IDCANCEL;
    }
    // make receives the data already cast to its own type; the returned unique_ptr destroys the
    // window once exec() has returned.
    auto window = make(*data);
    // The exec() result is passed back unchanged as DoModal's result.
    return window->exec();
}

} // namespace

int QtDialogRunner::DoModal(CDialogData& dialog) {
    switch (dialog.DialogId()) {
    case CNewAnimationDlg::IDD:
        // The lambdas capture this, so m_prompt and m_parent are read when the dialog opens, and a
        // parent given later through SetParent applies.
        return Run<CNewAnimationDlg>(dialog, [this](CNewAnimationDlg& data) {
            return std::make_unique<NewAnimationDialog>(data, m_prompt, m_parent);
        });
    case CFrameSettingsDlg::IDD:
        return Run<CFrameSettingsDlg>(dialog, [this](CFrameSettingsDlg& data) {
            return std::make_unique<FrameSettingsDialog>(data, m_prompt, m_parent);
        });
    case CBrushSettingsDlg::IDD:
        return Run<CBrushSettingsDlg>(dialog, [this](CBrushSettingsDlg& data) {
            return std::make_unique<BrushSettingsDialog>(data, m_prompt, m_parent);
        });
    case CExportSettingsDlg::IDD:
        return Run<CExportSettingsDlg>(dialog, [this](CExportSettingsDlg& data) {
            return std::make_unique<ExportSettingsDialog>(data, m_prompt, m_parent);
        });
    // The About and disclaimer dialogs take nothing from their data; the cast only checks the
    // type, and the window gets just the parent.
    case AboutDlgData::IDD:
        return Run<AboutDlgData>(dialog,
                                 [this](AboutDlgData&) { return std::make_unique<AboutDialog>(m_parent); });
    case DisclaimerDlgData::IDD:
        return Run<DisclaimerDlgData>(
            dialog, [this](DisclaimerDlgData&) { return std::make_unique<CDisclaimerDlg>(m_parent); });
    case StartDlgData::IDD:
        return Run<StartDlgData>(
            dialog, [this](StartDlgData& data) { return std::make_unique<CStartDlg>(data, m_parent); });
    default:
        return IDCANCEL;
    }
}
