/*
 * Tests CRecentFileList, which holds at most four paths, newest first, and saves them to a
 * CProfile's [Recent File List] section as File1 to File4. Add moves a repeated path to the front
 * and drops the oldest beyond four. It ignores paths the profile could not store. The list also
 * builds display names abbreviated to kMaxDisplayLength characters and numbered menu text. Reading
 * from the profile replaces the list's contents and skips empty, repeated or damaged entries.
 */
#include "framework/CRecentFileList.h"

#include "framework/CProfile.h"
#include "support/DocFixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Entries(const CRecentFileList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i) {
        names.push_back(list[i]);
    }
    return names;
}

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx, so the two
// bytes C3 A9 count as one.
int Chars(const std::string& text) {
    int n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

} // namespace

TEST(CRecentFileList, KeepsFourNewestFirstAndMovesRepeatsToTheFront) {
    CRecentFileList list;
    for (const char* path : {"/a.anm", "/b.anm", "/c.anm"}) {
        list.Add(path);
    }
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/c.anm", "/b.anm", "/a.anm"}));
    list.Add("/a.anm");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/a.anm", "/c.anm", "/b.anm"}));
    list.Add("/d.anm");
    list.Add("/e.anm"); // "/b.anm" is the oldest and drops out
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/e.anm", "/d.anm", "/a.anm", "/c.anm"}));
    // Paths are compared exactly: these name other files, or may.
    list.Add("/A.anm");
    list.Add("/a.anm/");
    // Starting from /e, /d, /a, /c, adding /A.anm pushes out /c.anm, and adding /a.anm/ pushes out
    // /a.anm.
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/a.anm/", "/A.anm", "/e.anm", "/d.anm"}));

    list.Remove(1);
    // -1, and then 3 once three entries remain, are out of range and ignored.
    list.Remove(-1);
    list.Remove(3);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/a.anm/", "/e.anm", "/d.anm"}));
}

TEST(CRecentFileList, IgnoresPathsItCouldNotStore) {
    CRecentFileList list;
    list.Add("/kept.anm");
    // An empty path and one holding a line break are skipped, since the profile refuses to write
    // either.
    list.Add("");
    list.Add("/two\nlines.anm");
    EXPECT_EQ(Entries(list), std::vector<std::string>{"/kept.anm"});
}

TEST(CRecentFileList, WritesFileOneNewestAndRemovesStaleEntries) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", 0));

    CRecentFileList list;
    for (const char* path : {"/old.anm", "/b.anm", "/c.anm", "/new.anm"}) {
        list.Add(path);
    }
    // The newest entry is written as File1, in a new section after the existing one, separated by
    // a blank line.
    ASSERT_TRUE(list.WriteList(profile));
    EXPECT_EQ(ReadText(profile.GetPath()), "[Settings]\n"
                                           "PreviewPages=0\n"
                                           "\n"
                                           "[Recent File List]\n"
                                           "File1=/new.anm\n"
                                           "File2=/c.anm\n"
                                           "File3=/b.anm\n"
                                           "File4=/old.anm\n");

    CRecentFileList read;
    read.ReadList(profile);
    EXPECT_EQ(Entries(read), Entries(list));

    read.Remove(0);
    read.Remove(0);
    // Writing two entries also removes the now stale File3 and File4 keys.
    ASSERT_TRUE(read.WriteList(profile));
    EXPECT_EQ(ReadText(profile.GetPath()), "[Settings]\n"
                                           "PreviewPages=0\n"
                                           "\n"
                                           "[Recent File List]\n"
                                           "File1=/b.anm\n"
                                           "File2=/old.anm\n");
}

TEST(CRecentFileList, ReadSkipsEmptyAndRepeatedEntriesAndReplacesWhatItHeld) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    const std::string text =
        "[recent file list]\nfile1=\nFile2=/b.anm\nFile3=/b.anm\nFILE4=/d.anm\nFile5=/e.anm\n";
    WriteBytes(profile.GetPath(), {text.begin(), text.end()});

    CRecentFileList list;
    list.Add("/held before.anm");
    // What the list held is replaced. The empty file1 and the repeated /b.anm in File3 are
    // skipped, and File5 is not read, so only /b.anm and /d.anm remain.
    list.ReadList(profile);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/b.anm", "/d.anm"}));

    CRecentFileList none;
    // A missing file gives an empty list.
    none.ReadList(CProfile(dir.Path("missing.ini")));
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(CRecentFileList, AbbreviatesLongPathsToThirtyCharactersKeepingTheFileName) {
    struct Case {
        const char* path;
        const char* shown;
    };
    // Characters, not bytes, are counted, and none is cut in two: "\xC3\xA9" is one letter in two bytes.
    const auto e = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    };
    // 10 + 3 + 1 + 10 + 4 = 28 characters in 41 bytes, so the path is shown whole.
    const std::string fitting = "/home/ann/" + e(3) + "/" + e(10) + ".anm";
    // 40 characters, and even the name alone, at 34, is too long, so the middle of the name is
    // cut.
    const std::string tooLong = "/home/" + e(30) + ".anm";
    const std::string tooLongShown = e(17) + "..." + e(6) + ".anm";
    // An over-long path first loses leading folders, marked "/..." or "..." for a relative path.
    // If even "/.../name" is too long, the name alone is shown, and a name over 30 keeps its first
    // 17 and last 10 characters around "...".
    const Case cases[] = {
        {"/home/ann/ball.anm", "/home/ann/ball.anm"},
        {"/home/ann/work/shots/aaa/b.anm", "/home/ann/work/shots/aaa/b.anm"},  // 30: as it is
        {"/home/ann/work/shots/aaaa/b.anm", "/.../ann/work/shots/aaaa/b.anm"}, // 31
        {"/home/ann/projects/short film/scene 12/ball.anm", "/.../scene 12/ball.anm"},
        {"/home/ann/projects/a-rather-long-folder/ball.anm", "/.../ball.anm"},
        {"/home/ann/nearly-thirty-characters.anm", "nearly-thirty-characters.anm"},
        {"/home/ann/an-animation-name-far-too-long-to-show-whole.anm", "an-animation-name...-whole.anm"},
        {"relative/folders/here/and/more/ball.anm", ".../here/and/more/ball.anm"},
        {"an-animation-name-far-too-long-to-show-whole.anm", "an-animation-name...-whole.anm"},
        {fitting.c_str(), fitting.c_str()},
        {tooLong.c_str(), tooLongShown.c_str()},
    };
    for (const Case& c : cases) {
        CRecentFileList list;
        list.Add(c.path);
        const std::string shown = list.GetDisplayName(0);
        EXPECT_EQ(shown, c.shown) << c.path;
        // Whatever the path, the shown name never exceeds the limit in characters.
        EXPECT_LE(Chars(shown), CRecentFileList::kMaxDisplayLength) << c.path;
    }
}

TEST(CRecentFileList, MenuTextNumbersTheEntryAndKeepsAmpersandsLiteral) {
    CRecentFileList list;
    list.Add("/home/ann/salt & pepper.anm");
    list.Add("/b.anm");
    // The prefix counts from 1, and '&' marks the digit as the menu mnemonic.
    EXPECT_EQ(CRecentFileList::GetNumberPrefix(0), "&1 ");
    EXPECT_EQ(CRecentFileList::GetNumberPrefix(3), "&4 ");
    EXPECT_EQ(list.GetMenuText(0), "&1 /b.anm");
    // A literal '&' is doubled so it is not taken as a mnemonic marker.
    EXPECT_EQ(list.GetMenuText(1), "&2 /home/ann/salt && pepper.anm");
}

// A damaged entry (a NUL or a CR inside the value) is left out when reading, so the list can still be
// written back, and the damage goes with the next write.
TEST(CRecentFileList, DamagedEntriesAreDroppedAndTheListStillSaves) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    // The NUL is appended separately because a string literal would end at it.
    const std::string text = std::string("[Recent File List]\nFile1=/a.anm\nFile2=/b") + '\0' +
                             ".anm\nFile3=/c\r.anm\nFile4=/d.anm\n";
    WriteBytes(profile.GetPath(), std::vector<std::uint8_t>(text.begin(), text.end()));
    CRecentFileList list;
    list.ReadList(profile);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], "/a.anm");
    EXPECT_EQ(list[1], "/d.anm");
    list.Add("/e.anm");
    ASSERT_TRUE(list.WriteList(profile));
    // Entries are renumbered from File1, so the damaged File2 and File3 lines are overwritten and
    // the old File4 is gone.
    EXPECT_EQ(ReadText(profile.GetPath()), "[Recent File List]\nFile1=/e.anm\nFile2=/a.anm\nFile3=/d.anm\n");
}
