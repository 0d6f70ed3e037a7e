#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program's private settings file: INI text whose sections and keys are found without regard to
// case and are kept on disk as they were written.
class CProfile {
public:
    // One change of a key: a value to write, or none to remove the key.
    struct Entry {
        std::string key;
        std::optional<std::string> value;
    };

    explicit CProfile(std::string path) : m_strPath(std::move(path)) {}

    // "tamblin.ini" in $XDG_CONFIG_HOME, or in ~/.config when that is unset or not an absolute path.
    static std::string DefaultPath();
    const std::string& GetPath() const { return m_strPath; }

    // The value of the key, or `def` when the file, the section or the key is missing.
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& def) const;
    // The value read as a decimal number; `def` when missing, not a number or out of range.
    int GetProfileInt(const std::string& section, const std::string& key, int def) const;

    // Each write replaces the whole file through a temporary file beside it, so a failed write leaves the
    // previous file as it was. They return false when nothing was written.
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    bool RemoveProfileKey(const std::string& section, const std::string& key);
    // Applies several changes to one section in a single write.
    bool WriteProfileSection(const std::string& section, const std::vector<Entry>& entries);

    // Whether a text can be stored as a value: a line break would end the line and start another entry.
    static bool IsStorableValue(const std::string& value);

private:
    std::vector<std::string> ReadLines() const;
    bool WriteLines(const std::vector<std::string>& lines) const;

    std::string m_strPath;
};
