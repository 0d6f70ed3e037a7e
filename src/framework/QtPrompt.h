#pragma once

#include "CPrompt.h"

class QWidget;

// Message boxes captioned "Tamblin": OK with a warning icon for messages, Yes/No without an icon for
// questions.
class QtPrompt : public CPrompt {
public:
    explicit QtPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    void Message(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    Answer AskYesNoCancel(const std::string& text) override;
    Answer AskYesNoDiscard(const std::string& text) override;

private:
    QWidget* m_parent;
};
