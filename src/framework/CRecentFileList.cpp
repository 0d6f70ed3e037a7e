/*
 * Keeps the recently used paths, newest first and without duplicates, and turns them into numbered
 * menu text. The list is read from and written to one profile section, one key per slot; writing
 * removes the keys of empty slots, so a shorter list leaves no old entries behind. Display names
 * are shortened by counting UTF-8 characters rather than bytes, first dropping leading folders,
 * then cutting the file name in its middle.
 */
#include "CRecentFileList.h"

#include "CProfile.h"

#include <algorithm>
#include <cstdio>

namespace {

// Lengths count characters, not bytes, and cuts never split one: paths are UTF-8.
bool IsContinuation(char c) {
    // A byte of the form 10xxxxxx continues a character; every other byte starts one.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int CharCount(const std::string& text) {
    return int(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

std::string Head(const std::string& text, int chars) {
    std::size_t end = 0;
    for (int seen = 0; end < text.size(); ++end) {
        // Only lead bytes are counted, and the loop stops at the lead byte of character number
        // `chars`; for "héllo" and 2 it stops at byte 3, giving "hé".
        if (!IsContinuation(text[end]) && seen++ == chars) {
            break;
        }
    }
    return text.substr(0, end);
}

std::string Tail(const std::string& text, int chars) {
    std::size_t begin = text.size();
    // Stepping back until `chars` lead bytes are seen leaves `begin` on a lead byte, so no
    // character is split.
    for (int seen = 0; begin > 0 && seen < chars;) {
        --begin;
        if (!IsContinuation(text[begin])) {
            ++seen;
        }
    }
    return text.substr(begin);
}

std::string EntryKey(int index) {
    char key[16];
    // Keys are numbered from one: index 0 uses the number 1.
    std::snprintf(key, sizeof key, CRecentFileList::kEntryFormat, index + 1);
    return key;
}

} // namespace

void CRecentFileList::Add(const std::string& path) {
    // A path the profile could not store is never listed, so every entry can be written back.
    if (path.empty() || !CProfile::IsStorableValue(path)) {
        return;
    }
    const auto found = std::find(m_arrNames.begin(), m_arrNames.end(), path);
    if (found != m_arrNames.end()) {
        m_arrNames.erase(found);
    }
    // An existing copy was erased above, so the path moves to the front instead of appearing
    // twice; the oldest entry beyond kMaxEntries is dropped.
    m_arrNames.insert(m_arrNames.begin(), path);
    if (m_arrNames.size() > std::size_t(kMaxEntries)) {
        m_arrNames.resize(kMaxEntries);
    }
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetSize()) {
        m_arrNames.erase(m_arrNames.begin() + index);
    }
}

void CRecentFileList::ReadList(const CProfile& profile) {
    m_arrNames.clear();
    for (int i = 0; i < kMaxEntries; ++i) {
        const std::string path = profile.GetProfileString(kSection, EntryKey(i), "");
        // Empty and repeated values of a hand-edited file are skipped, and the remaining paths
        // close up in order.
        if (!path.empty() && std::find(m_arrNames.begin(), m_arrNames.end(), path) == m_arrNames.end()) {
            m_arrNames.push_back(path);
        }
    }
}

bool CRecentFileList::WriteList(CProfile& profile) const {
    std::vector<CProfile::Entry> entries;
    for (int i = 0; i < kMaxEntries; ++i) {
        if (i < GetSize()) {
            entries.push_back({EntryKey(i), m_arrNames[std::size_t(i)]});
        } else {
            // A slot past the list's end is removed from the file, so an entry dropped from the
            // list does not come back at the next read.
            entries.push_back({EntryKey(i), std::nullopt});
        }
    }
    // All slots change in one write of the section.
    return profile.WriteProfileSection(kSection, entries);
}

std::string CRecentFileList::GetDisplayName(int index) const {
    return AbbreviateName(m_arrNames[std::size_t(index)], kMaxDisplayLength);
}

std::string CRecentFileList::GetNumberPrefix(int index) {
    // The "&" makes the digit the menu's access key: index 0 gives "&1 ".
    return "&" + std::to_string(index + 1) + " ";
}

std::string CRecentFileList::GetMenuText(int index) const {
    std::string text = GetNumberPrefix(index);
    for (const char c : GetDisplayName(index)) {
        text += c;
        // An ampersand in the path is doubled so the menu shows it rather than taking it as an
        // access-key mark.
        if (c == '&') {
            text += '&';
        }
    }
    return text;
}

std::string CRecentFileList::AbbreviateName(const std::string& path, int maxLength) {
    if (CharCount(path) <= maxLength) {
        return path;
    }
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos) {
        // "/home/ann/shots/ball.anm" becomes "/.../shots/ball.anm": the root, then as many of the folders
        // next to the file as fit.
        const std::string root = path.front() == '/' ? "/" : "";
        // For "/home/ann/shots/ball.anm" the folders are "home/ann/shots"; each pass drops the
        // first folder, and once none is left the last try is "/.../ball.anm".
        std::string folders = path.substr(root.size(), slash - root.size());
        while (!folders.empty()) {
            const auto next = folders.find('/');
            folders = next == std::string::npos ? std::string() : folders.substr(next + 1);
            const std::string shortened = root + "..." + (folders.empty() ? "" : "/" + folders) + "/" + name;
            if (CharCount(shortened) <= maxLength) {
                return shortened;
            }
        }
    }
    // The bare file name, without any "..." prefix, is the next try.
    if (CharCount(name) <= maxLength) {
        return name;
    }
    // A file name too long by itself keeps its start and its end, where the extension is.
    if (maxLength < 5) {
        // Below five characters there is no room for both ends and "...", so only the start is
        // kept.
        return Head(name, maxLength);
    }
    // With a limit of 30, the tail is min(10, 13) = 10 characters and the head 17, so 17 + 3 + 10
    // = 30.
    const int tail = std::min(10, (maxLength - 3) / 2);
    return Head(name, maxLength - 3 - tail) + "..." + Tail(name, tail);
}
