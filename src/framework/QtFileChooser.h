#pragma once

#include "CFileChooser.h"

class QWidget;

// Qt's own file dialogs (not the desktop's native ones, so they behave the same everywhere).
class QtFileChooser : public CFileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    std::optional<std::string> ChooseOpenPath(const std::string& filter) override;
    std::optional<std::string> ChooseSavePath(const std::string& suggested, const std::string& filter) override;
    std::optional<std::string> ChooseAudioPath() override;
    std::vector<std::string> ChooseImportPaths() override;

private:
    QWidget* m_parent;
};
