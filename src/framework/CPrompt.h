#pragma once

#include <string>

// Message boxes: a message with an OK button, and a Yes/No question. The window shows them as modal
// boxes captioned "Tamblin"; tests record them and script the answers.
class CPrompt {
public:
    virtual ~CPrompt() = default;
    virtual void Message(const std::string& text) = 0;
    // True unless the answer is No.
    virtual bool AskYesNo(const std::string& text) = 0;

    enum class Answer { Yes, No, Cancel, Discard };
    // A question with Yes, No and Cancel, as when a modified animation is about to be closed.
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // A question with Yes (the default), No and Discard, as when an autosaved copy is offered.
    virtual Answer AskYesNoDiscard(const std::string& text) = 0;
};
