#pragma once

#include <QFileDialog>

#include <string>

// The folder chooser "Choose Folder": Qt's own file dialog showing folders only, confirmed with "Set".
class CDChooseFolder : public QFileDialog {
    Q_OBJECT
public:
    explicit CDChooseFolder(QWidget* parent = nullptr, const QString& start = QString());

    // The chosen folder ending with "/" (the root is "/"), or empty when none exists.
    std::string GetFolder() const;
};
