#pragma once

#include "CArchive.h"
#include "CDialogRunner.h"
#include "CPrompt.h"
#include "ConsolePrompt.h"
#include "MemoryGauge.h"
#include "SerializeStatus.h"

#include <cstdio>
#include <string>
#include <vector>

class CView;

// Base of the document: path name, title, modified flag, its views and the services it shows its
// messages and dialogs through, and the file steps shared by New, Open, Save and Revert.
class CDocument {
public:
    CDocument();
    virtual ~CDocument() = default;

    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Replaces the message, dialog and memory services; they must outlive the document.
    void SetServices(CPrompt& prompt, CDialogRunner& dialogs, const CMemoryGauge& memory);
    CPrompt& Prompt() const { return *m_prompt; }
    CDialogRunner& Dialogs() const { return *m_dialogs; }
    const CMemoryGauge& Memory() const { return *m_memory; }

    const std::string& GetPathName() const { return m_strPathName; }
    // Sets the path name and makes the file's name the title.
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    // Tells every view of a change; each acts on its own bits of the hint.
    void UpdateAllViews(int hint);

    // The framework's new-document step: an untitled document without path that is not modified.
    virtual bool OnNewDocument();
    // Reads the file into the document. On any failure the user is told, and the document is as it was.
    virtual bool OnOpenDocument(const std::string& path);
    // A regular file opened for reading, or null: what Open refuses with "Failed to open document.".
    static std::FILE* OpenForReading(const std::string& path);
    // What Open tells of a file it could not read.
    static const char* ReadFailureText(SerializeStatus status);
    // Writes the document to a temporary file beside `path`, syncs it and renames it over `path`, so a
    // failed save leaves the previous file as it was. Clears the modified flag on success.
    virtual bool OnSaveDocument(const std::string& path);
    // Open as the File menu does it: read the file, then take its path name and title.
    bool OpenDocumentFile(const std::string& path);

    // Reads or writes the document's contents. A failed load must leave the contents untouched.
    virtual SerializeStatus Serialize(CArchive& ar) = 0;

private:
    bool WriteFile(const std::string& target);

    ConsolePrompt m_consolePrompt;
    CancellingDialogRunner m_noDialogs;
    SystemMemoryGauge m_systemMemory;
    CPrompt* m_prompt;
    CDialogRunner* m_dialogs;
    const CMemoryGauge* m_memory;

    std::string m_strPathName;
    std::string m_strTitle = "Untitled";
    bool m_bModified = false;
    std::vector<CView*> m_views;
};
