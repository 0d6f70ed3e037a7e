// The settings file: the bytes are the file the program starts with. The keys the program reads are
// read, the recent file list and settings are written as at exit, and what was written must then read
// back as written, with the rest of the file still readable.

#include "FuzzSupport.h"

#include "framework/CProfile.h"
#include "framework/CRecentFileList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

std::vector<std::string> Names(const CRecentFileList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i) {
        names.push_back(list[i]);
        // What the File menu shows of each.
        list.GetMenuText(i);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchFolder() + "/tamblin.ini";
    fuzz::WriteWhole(path, data, size);
    CProfile profile(path);

    // Start-up.
    CRecentFileList recent;
    recent.ReadList(profile);
    const std::vector<std::string> listed = Names(recent);
    profile.GetProfileInt("Settings", "AutosaveSeconds", 60);
    const int pages = profile.GetProfileInt("Settings", "PreviewPages", 0);
    profile.GetProfileString("Settings", "Other", "");

    // Exit: the list as it was read, one more file opened, and the print preview pages.
    // Written whole, or (with an entry no settings file can hold) not at all.
    recent.WriteList(profile);
    CRecentFileList reread;
    reread.ReadList(profile);
    Check(Names(reread) == listed, "the recent file list reads back changed");

    recent.Add("/fuzz/opened.anm");
    const bool written = recent.WriteList(profile);
    reread.ReadList(profile);
    Check(!written || Names(reread) == Names(recent), "the recent file list reads back other than written");

    const int newPages = pages == 1 ? 2 : 1;
    if (profile.WriteProfileInt("Settings", "PreviewPages", newPages)) {
        Check(profile.GetProfileInt("Settings", "PreviewPages", 0) == newPages, "a setting reads back changed");
    }
    if (profile.RemoveProfileKey("Settings", "AutosaveSeconds")) {
        Check(profile.GetProfileInt("Settings", "AutosaveSeconds", -7) == -7, "a removed setting is still there");
    }
    if (profile.WriteProfileSection("Settings", {{"Other", "x = y"}, {"PreviewPages", std::nullopt}})) {
        Check(profile.GetProfileString("Settings", "Other", "") == "x = y", "a setting reads back changed");
        Check(profile.GetProfileInt("Settings", "PreviewPages", -7) == -7, "a removed setting is still there");
    }
    return 0;
}
