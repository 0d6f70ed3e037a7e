#include "CProfile.h"

#include "SafeFile.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFileName = "tamblin.ini";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view TrimStart(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// A line as read, without the carriage return of a file written with CRLF line ends.
std::string_view Content(const std::string& line) {
    std::string_view view = line;
    if (!view.empty() && view.back() == '\r') {
        view.remove_suffix(1);
    }
    return view;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// The name of a "[Section]" line.
std::optional<std::string_view> SectionOf(const std::string& line) {
    const std::string_view text = Trim(Content(line));
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    const auto close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(text.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// A "key=value" line; comments, section lines and anything without "=" are not.
std::optional<KeyLine> KeyOf(const std::string& line) {
    const std::string_view text = TrimStart(Content(line));
    if (text.empty() || text.front() == ';' || text.front() == '#' || text.front() == '[') {
        return std::nullopt;
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view key = Trim(text.substr(0, equals));
    if (key.empty()) {
        return std::nullopt;
    }
    return KeyLine{key, TrimStart(text.substr(equals + 1))};
}

// Lines [begin, end) of the first section of that name: begin is the line after its header.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (name && SameName(*name, section)) {
            std::size_t end = i + 1;
            while (end < lines.size() && !SectionOf(lines[end])) {
                ++end;
            }
            return SectionRange{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, const SectionRange& range,
                                   std::string_view key) {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto entry = KeyOf(lines[i]);
        if (entry && SameName(entry->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

bool HasAny(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

// Names that would read back as something else, or not at all, are refused.
bool IsStorableSection(std::string_view section) {
    return !section.empty() && Trim(section) == section && !HasAny(section, std::string_view("]\r\n\0", 4));
}

bool IsStorableKey(std::string_view key) {
    return !key.empty() && Trim(key) == key && !HasAny(key, std::string_view("=\r\n\0", 4)) &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

// Makes the folder and any missing parents, private to the user as configuration folders should be.
bool MakeFolders(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) {
        return false;
    }
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string CProfile::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/" + kFileName;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "";
    }
    return std::string(home) + "/.config/" + kFileName;
}

bool CProfile::IsStorableValue(const std::string& value) {
    return !HasAny(value, std::string_view("\r\n\0", 3)) && TrimStart(value).size() == value.size();
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& key,
                                       const std::string& def) const {
    const std::vector<std::string> lines = ReadLines();
    const auto range = FindSection(lines, section);
    if (!range) {
        return def;
    }
    const auto index = FindKey(lines, *range, key);
    if (!index) {
        return def;
    }
    // A value holding a control character (a NUL or CR of a damaged or hand-edited file) could not be
    // written back, so it is as good as absent: passed on, it would make its whole section unwritable.
    const std::string_view value = KeyOf(lines[*index])->value;
    const bool control = std::any_of(value.begin(), value.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f';
    });
    return control ? def : std::string(value);
}

int CProfile::GetProfileInt(const std::string& section, const std::string& key, int def) const {
    const std::string text = GetProfileString(section, key, std::string());
    std::string_view digits = Trim(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    // Like the platform's reader, trailing text after the number is ignored.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    return error == std::errc() ? value : def;
}

bool CProfile::WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value) {
    return WriteProfileSection(section, {Entry{key, value}});
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool CProfile::RemoveProfileKey(const std::string& section, const std::string& key) {
    return WriteProfileSection(section, {Entry{key, std::nullopt}});
}

bool CProfile::WriteProfileSection(const std::string& section, const std::vector<Entry>& entries) {
    if (!IsStorableSection(section)) {
        return false;
    }
    for (const Entry& entry : entries) {
        if (!IsStorableKey(entry.key) || (entry.value && !IsStorableValue(*entry.value))) {
            return false;
        }
    }
    std::vector<std::string> lines = ReadLines();
    auto range = FindSection(lines, section);
    for (const Entry& entry : entries) {
        if (!range) {
            if (!entry.value) {
                continue;
            }
            if (!lines.empty() && !Trim(Content(lines.back())).empty()) {
                lines.emplace_back();
            }
            lines.push_back("[" + section + "]");
            range = SectionRange{lines.size() - 1, lines.size()};
        }
        const auto index = FindKey(lines, *range, entry.key);
        if (!entry.value) {
            // Every copy goes, so that a duplicate further down does not take the removed key's place.
            for (auto found = index; found; found = FindKey(lines, *range, entry.key)) {
                lines.erase(lines.begin() + std::ptrdiff_t(*found));
                --range->end;
            }
            continue;
        }
        if (index) {
            // The key keeps the spelling it already has in the file.
            lines[*index] = std::string(KeyOf(lines[*index])->key) + "=" + *entry.value;
            continue;
        }
        // A new key goes after the section's last entry, before the blank lines that end it.
        std::size_t at = range->end;
        while (at > range->header + 1 && Trim(Content(lines[at - 1])).empty()) {
            --at;
        }
        lines.insert(lines.begin() + std::ptrdiff_t(at), entry.key + "=" + *entry.value);
        ++range->end;
    }
    return WriteLines(lines);
}

std::vector<std::string> CProfile::ReadLines() const {
    std::vector<std::string> lines;
    // Anything but a readable regular file (a folder in its place, say) reads as an empty file.
    const int fd = open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return lines;
    }
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            text.append(buffer, std::size_t(n));
        }
    }
    close(fd);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool CProfile::WriteLines(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    // A settings file kept as a link (to a folder of shared dotfiles, say) is replaced where it lies.
    const std::string target = ResolveLink(m_strPath);
    if (!MakeFolders(FolderOf(target))) {
        return false;
    }
    return ReplaceFile(target, NewFileAccess::Private, [&text](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}
