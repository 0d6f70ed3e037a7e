#pragma once

#include <string>
#include <vector>

class CProfile;

// The File menu's most recently opened or saved documents, newest first, kept in the settings file.
class CRecentFileList {
public:
    static constexpr int kMaxEntries = 4;
    static constexpr int kMaxDisplayLength = 30;
    static constexpr const char* kSection = "Recent File List";
    static constexpr const char* kEntryFormat = "File%d";

    int GetSize() const { return int(m_arrNames.size()); }
    const std::string& operator[](int index) const { return m_arrNames[std::size_t(index)]; }

    // Puts the path first, moving it up if it is already listed; the oldest entry beyond four drops out.
    // Empty paths and paths the settings file cannot hold are not listed.
    void Add(const std::string& path);
    // Removes the entry at the index; indexes outside the list are ignored.
    void Remove(int index);

    // Reads "File1" (newest) to "File4"; empty or repeated entries are skipped.
    void ReadList(const CProfile& profile);
    // Writes the entries as "File1" onwards and removes the keys of entries no longer listed.
    bool WriteList(CProfile& profile) const;

    // The path for the menu, at most 30 characters: the file name is kept whole where it fits and
    // the folders nearest the root give way to "...".
    std::string GetDisplayName(int index) const;
    // The menu's numbering of the entry: "&1 " for the first.
    static std::string GetNumberPrefix(int index);
    // Numbering and display name, with the display name's "&" doubled so it is not taken as a mnemonic.
    std::string GetMenuText(int index) const;

    // The abbreviation used for display names, for any path and length limit.
    static std::string AbbreviateName(const std::string& path, int maxLength);

private:
    std::vector<std::string> m_arrNames;
};
