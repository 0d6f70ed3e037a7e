#pragma once

#include "CRecentFileList.h"

#include <string>

class CDocument;
class CFileChooser;
class CProfile;

// The File menu's work on the one document: New, Open, Save, Save As, the recent files, and asking
// "Save changes to %1?" before a modified animation is replaced or closed.
class CDocManager {
public:
    static constexpr const char* kFilter = "Tamblin Animation Files (*.anm)";
    static constexpr const char* kExtension = ".anm";

    CDocManager(CDocument& doc, CFileChooser& files, CProfile& profile);

    CRecentFileList& RecentFiles() { return m_recent; }
    // Reads the recent-file list from the settings file.
    void LoadStdProfileSettings();
    // Writes the recent-file list back; false when the settings file could not be written.
    bool SaveStdProfileSettings();

    // True when the document may be replaced or closed: unmodified, saved, or changes discarded.
    bool SaveModified();
    bool OnFileNew();
    bool OnFileOpen();
    // Opens a file after asking to save changes; a file that opens goes to the top of the recent files.
    bool OpenDocumentFile(const std::string& path);
    // Opens recent file `index`; one that cannot be opened leaves the list.
    bool OnOpenRecentFile(int index);
    // Opens a recent file named by its path, as the start dialog offers them. One that cannot be opened
    // leaves the list, in the settings file too: the program may end before the list is saved.
    bool OpenRecentPath(const std::string& path);
    bool OnFileSave();
    bool OnFileSaveAs();

private:
    // Saves under `path`, or asks for a name when it is empty; the new name becomes the document's.
    bool DoSave(const std::string& path);

    CDocument& m_doc;
    CFileChooser& m_files;
    CProfile& m_profile;
    CRecentFileList m_recent;
};
