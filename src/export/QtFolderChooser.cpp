#include "QtFolderChooser.h"

#include "CDChooseFolder.h"

#include <QApplication>

std::optional<std::string> QtFolderChooser::ChooseFolder() {
    // Over the dialog that asks for the folder, when there is one, so it stacks above it.
    QWidget* modal = QApplication::activeModalWidget();
    CDChooseFolder dialog(modal != nullptr ? modal : m_parent, m_lastFolder);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const std::string folder = dialog.GetFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    m_lastFolder = QString::fromStdString(folder);
    return folder;
}
