/*
 * A folder-only Qt file dialog whose GetFolder turns the first selected entry into an absolute
 * path ending in a slash, or into an empty string when no folder was chosen.
 */
#include "CDChooseFolder.h"

#include <QFileInfo>

CDChooseFolder::CDChooseFolder(QWidget* parent, const QString& start)
    : QFileDialog(parent, "Choose Folder", start) {
    // Qt's own dialog is used because the native one may not show the "Set" label below.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, "Set");
}

std::string CDChooseFolder::GetFolder() const {
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty()) {
        return {};
    }
    const QFileInfo folder(chosen.front());
    if (!folder.isDir()) {
        return {};
    }
    std::string path = folder.absoluteFilePath().toStdString();
    // The slash is added only when missing, so the root stays "/".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}
