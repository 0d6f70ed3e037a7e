/*
 * Runs the compressor dialog, seeded with the earlier choice. Cancel clears the choice; accept
 * stores the dialog's choice and reports whether it holds one.
 */
#include "QtCompressorChooser.h"

#include "AviCompressorList.h"
#include "CompressorChooserDialog.h"

bool QtCompressorChooser::Choose(CompressorChoice& inOut) {
    CompressorChooserDialog dialog(ListAviCompressors(), m_parent);
    if (inOut.bChosen) {
        dialog.SetChoice(inOut);
    }
    if (dialog.exec() != QDialog::Accepted) {
        inOut.Clear();
        return false;
    }
    inOut = dialog.Choice();
    return inOut.bChosen;
}
