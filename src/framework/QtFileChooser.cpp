/*
 * Runs Qt's modal file dialogs, parented to m_parent, for opening and saving animations, picking a
 * sound track and importing pictures or videos. Each returns what the user picked, or nothing (an
 * empty list for import) when the dialog is cancelled or left with no selection.
 */
#include "QtFileChooser.h"

#include <QFileDialog>

std::optional<std::string> QtFileChooser::ChooseOpenPath(const std::string& filter) {
    QFileDialog dialog(m_parent, "Open", QString(), QString::fromStdString(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Only a file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtFileChooser::ChooseSavePath(const std::string& suggested, const std::string& filter) {
    QFileDialog dialog(m_parent, "Save As", QString::fromStdString(suggested), QString::fromStdString(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".anm" added.
    dialog.setDefaultSuffix("anm");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtFileChooser::ChooseAudioPath() {
    // Qt takes a filter's patterns from the parentheses at its end, so the name carries no trailing space.
    QFileDialog dialog(m_parent, "Select an audio file", QString(),
                       "Audio Files (*.wav *.mp3 *.flac *.ogg *.opus *.m4a *.aac)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("wav");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

std::vector<std::string> QtFileChooser::ChooseImportPaths() {
    // The second filter, All Files, lets files with other extensions be tried as well.
    QFileDialog dialog(m_parent, "Import pictures or a video", QString(),
                       "Pictures and Videos (*.png *.jpg *.jpeg *.tga *.bmp *.tif *.tiff *.webp *.mp4 *.m4v *.mov "
                       "*.mkv *.webm *.avi *.gif);;All Files (*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Several files may be picked at once; they come back in the dialog's order, and OnImport
    // sorts them itself.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    std::vector<std::string> paths;
    // A cancel returns an empty list, the same as picking nothing.
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& path : dialog.selectedFiles()) {
            paths.push_back(path.toStdString());
        }
    }
    return paths;
}
