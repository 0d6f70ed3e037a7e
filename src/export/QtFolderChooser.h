#pragma once

#include "CFolderChooser.h"

#include <QString>

class QWidget;

// Shows the "Choose Folder" dialog over the given window, starting where the last choice ended.
class QtFolderChooser : public CFolderChooser {
public:
    explicit QtFolderChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    std::optional<std::string> ChooseFolder() override;

private:
    QWidget* m_parent;
    QString m_lastFolder;
};
