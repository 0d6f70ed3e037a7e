/*
 * Tests CProfile, which reads and writes an INI-style settings file through section and key calls.
 * Every call goes to the file itself, so a second CProfile over the same path sees the same
 * values. Writes keep unknown lines and the stored spelling, and they change only the lines they
 * must. Refused or failed writes leave the old file and no temporary file behind. The tests also
 * cover case-insensitive lookup, tolerance of junk, lenient number parsing, batched edits, folder
 * creation, writes through a symbolic link, and the default path taken from XDG_CONFIG_HOME or
 * HOME.
 */
#include "support/FileSizeLimit.h"
#include "framework/CProfile.h"

#include "support/DocFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the file's raw bytes through the fixture, so CRs and NULs reach the comparison unchanged.
std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, {text.begin(), text.end()});
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // Saves any prior value first so the destructor can restore it; a null value unsets the
    // variable instead.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back the saved value, or unsets the variable if it was unset before.
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Points at the caller's string, which must outlive this object; the literals used in these
    // tests do.
    const char* m_name;
    // Empty when the variable was unset, which lets the destructor tell unset apart from set to an
    // empty string.
    std::optional<std::string> m_old;
};

} // namespace

TEST(CProfile, WritesSectionsAndKeysAsGivenAndReadsThemBack) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    // The first write creates the section. File2 is later appended to that section, Settings
    // follows after a blank line, and the second PreviewPages write replaces its line in place.
    EXPECT_TRUE(profile.WriteProfileString("Recent File List", "File1", "/home/ann/ball.anm"));
    EXPECT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", 0));
    EXPECT_TRUE(profile.WriteProfileString("Recent File List", "File2", "/tmp/walk cycle.anm"));
    EXPECT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", -2));

    EXPECT_EQ(ReadText(profile.GetPath()), "[Recent File List]\n"
                                           "File1=/home/ann/ball.anm\n"
                                           "File2=/tmp/walk cycle.anm\n"
                                           "\n"
                                           "[Settings]\n"
                                           "PreviewPages=-2\n");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", "x"), "/home/ann/ball.anm");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File2", "x"), "/tmp/walk cycle.anm");
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 5), -2);
    // A second profile over the same file sees the same values: nothing is held back in memory.
    EXPECT_EQ(CProfile(profile.GetPath()).GetProfileString("Recent File List", "File1", ""),
              "/home/ann/ball.anm");
}

TEST(CProfile, FindsSectionsAndKeysInAnyCaseAndKeepsTheirSpelling) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    // The file is written directly, so the stored spelling differs from the case used in the calls
    // below.
    WriteText(profile.GetPath(), "[Recent File List]\nFile1=/a.anm\n[Settings]\nPreviewPages=1\n");

    EXPECT_EQ(profile.GetProfileString("recent file list", "FILE1", ""), "/a.anm");
    EXPECT_EQ(profile.GetProfileInt("SETTINGS", "previewpages", 0), 1);
    // Updating File1 through another case keeps the stored section and key spelling and changes
    // only the value. The new key file2 takes the caller's spelling and goes after the last key of
    // the section.
    ASSERT_TRUE(profile.WriteProfileString("RECENT FILE LIST", "file1", "/b.anm"));
    ASSERT_TRUE(profile.WriteProfileString("recent file list", "file2", "/c.anm"));
    EXPECT_EQ(ReadText(profile.GetPath()),
              "[Recent File List]\nFile1=/b.anm\nfile2=/c.anm\n[Settings]\nPreviewPages=1\n");
}

TEST(CProfile, MissingFileSectionOrKeyGivesTheDefaultsAndReadingCreatesNothing) {
    TempDir dir;
    // The folder "none" does not exist; reads must neither fail nor create it.
    CProfile missing(dir.Path("none/tamblin.ini"));
    EXPECT_EQ(missing.GetProfileString("Recent File List", "File1", ""), "");
    EXPECT_EQ(missing.GetProfileString("Recent File List", "File1", "dflt"), "dflt");
    EXPECT_EQ(missing.GetProfileInt("Settings", "PreviewPages", 0), 0);
    // An empty folder shows that reading created neither the missing folder nor the file.
    EXPECT_TRUE(dir.List().empty());

    CProfile present(dir.Path("tamblin.ini"));
    WriteText(present.GetPath(), "[Settings]\nPreviewPages=3\n");
    // A missing key in a present section and a present key in a missing section both give the
    // default.
    EXPECT_EQ(present.GetProfileInt("Settings", "Other", 7), 7);
    EXPECT_EQ(present.GetProfileInt("Elsewhere", "PreviewPages", 7), 7);
}

TEST(CProfile, ToleratesJunkAndKeepsItWhenWriting) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    const std::string junk = "stray=before any section\n"
                             "garbage line\r\n"
                             "; File1=/commented.anm\n"
                             "[Recent File List]\r\n"
                             "=no key\n"
                             "  File1 =  /spaced.anm\r\n"
                             "File1=/second copy.anm\n"
                             "[broken\n"
                             "\n"
                             "[Settings] trailing\n"
                             "PreviewPages=2 pages\n"
                             "[Recent File List]\n"
                             "File2=/hidden by the first section.anm\n";
    WriteText(profile.GetPath(), junk);

    // Key and value are trimmed, the first of the two File1 lines wins, and the CR before the line
    // end is not part of the value.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", ""), "/spaced.anm");
    // Only the first [Recent File List] is searched, so File2 in the later copy is not found.
    // "stray" comes before any section and belongs to none.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File2", "none"), "none");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "stray", "none"), "none");
    // "[Settings] trailing" still opens Settings, and "2 pages" parses as 2.
    EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", 0), 2);

    // Only the PreviewPages line is rewritten; every other line, CRs and junk included, stays byte
    // for byte.
    ASSERT_TRUE(profile.WriteProfileString("Settings", "PreviewPages", "1"));
    const std::string expected = "stray=before any section\n"
                                 "garbage line\r\n"
                                 "; File1=/commented.anm\n"
                                 "[Recent File List]\r\n"
                                 "=no key\n"
                                 "  File1 =  /spaced.anm\r\n"
                                 "File1=/second copy.anm\n"
                                 "[broken\n"
                                 "\n"
                                 "[Settings] trailing\n"
                                 "PreviewPages=1\n"
                                 "[Recent File List]\n"
                                 "File2=/hidden by the first section.anm\n";
    EXPECT_EQ(ReadText(profile.GetPath()), expected);
}

TEST(CProfile, ReadsNumbersLeniently) {
    struct Case {
        const char* text;
        int expected;
    };
    // Leading spaces and a sign are accepted, and digits stop at the first non-digit, so "12abc"
    // gives 12. No digits, a space after the sign, or a value beyond int range gives the default
    // -1, while 2147483647 still fits.
    const Case cases[] = {
        {"12", 12},  {"-3", -3}, {"+4", 4},   {"  7  ", 7},        {"12abc", 12},
        {"abc", -1}, {"", -1},   {"- 5", -1}, {"99999999999", -1}, {"2147483647", 2147483647},
    };
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    for (const Case& c : cases) {
        WriteText(profile.GetPath(), std::string("[Settings]\nPreviewPages=") + c.text + "\n");
        EXPECT_EQ(profile.GetProfileInt("Settings", "PreviewPages", -1), c.expected) << '"' << c.text << '"';
    }
}

TEST(CProfile, RemovesKeysWithTheirDuplicatesAndWritesBatchesOnce) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    WriteText(profile.GetPath(),
              "[Recent File List]\nFile1=/a.anm\nFile2=/b.anm\nfile2=/dup.anm\nFile3=/c.anm\n\n"
              "[Settings]\nPreviewPages=0\n");
    // One call applies every change. A value sets a key, and nullopt removes the key together with
    // its duplicates in any case, here File2 and file2. The new File4 goes after the section's
    // last key, and removing the absent File5 changes nothing.
    ASSERT_TRUE(profile.WriteProfileSection(
        "Recent File List",
        {{"File1", "/new.anm"}, {"File2", std::nullopt}, {"File4", "/d.anm"}, {"File5", std::nullopt}}));
    EXPECT_EQ(
        ReadText(profile.GetPath()),
        "[Recent File List]\nFile1=/new.anm\nFile3=/c.anm\nFile4=/d.anm\n\n[Settings]\nPreviewPages=0\n");
    // Removing from a section that does not exist writes no empty section.
    ASSERT_TRUE(profile.RemoveProfileKey("Nowhere", "File1"));
    EXPECT_EQ(ReadText(profile.GetPath()).find("Nowhere"), std::string::npos);
}

TEST(CProfile, RefusesTextThatWouldNotReadBackAndLeavesTheFileAlone) {
    TempDir dir;
    CProfile profile(dir.Path("tamblin.ini"));
    const std::string before = "[Settings]\nPreviewPages=0\n";
    WriteText(profile.GetPath(), before);
    // A file name may hold a line break; stored as it is, it would add a line of its own making.
    EXPECT_FALSE(
        profile.WriteProfileString("Recent File List", "File1", "/tmp/x\n[Settings]\nPreviewPages=9"));
    // Each of these would not read back as written. A lone CR is taken as part of a line end, a
    // leading space is trimmed, '=' splits a key, an empty key cannot be found, and ']' ends the
    // section header early.
    EXPECT_FALSE(profile.WriteProfileString("Recent File List", "File1", "/tmp/x\r"));
    EXPECT_FALSE(profile.WriteProfileString("Recent File List", "File1", " /leading space"));
    EXPECT_FALSE(profile.WriteProfileString("Recent File List", "File=1", "/a"));
    EXPECT_FALSE(profile.WriteProfileString("Recent File List", "", "/a"));
    EXPECT_FALSE(profile.WriteProfileString("Recent] File List", "File1", "/a"));
    // A batch is refused as a whole when any entry is bad, so the good File1 is not written
    // either.
    EXPECT_FALSE(profile.WriteProfileSection("Recent File List", {{"File1", "/ok"}, {"File2", "/bad\n"}}));
    EXPECT_EQ(ReadText(profile.GetPath()), before);
    // Refused writes also leave no other file in the folder.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"tamblin.ini"});
}

TEST(CProfile, CreatesMissingFoldersPrivateToTheUser) {
    TempDir dir;
    CProfile profile(dir.Path("config/deeper/tamblin.ini"));
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", 1));
    EXPECT_EQ(ReadText(profile.GetPath()), "[Settings]\nPreviewPages=1\n");
    struct stat st {};
    ASSERT_EQ(stat(dir.Path("config").c_str(), &st), 0);
    // A folder created for the settings gets mode 0700, so only the user can enter it; the test
    // checks the outermost one.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CProfile, WritingThroughALinkReplacesTheFileItPointsTo) {
    TempDir dir;
    WriteText(dir.Path("real.ini"), "[Settings]\nPreviewPages=0\n");
    // The link's target is relative and so resolves inside the same folder.
    ASSERT_EQ(symlink("real.ini", dir.Path("tamblin.ini").c_str()), 0);
    CProfile profile(dir.Path("tamblin.ini"));
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "PreviewPages", 2));
    EXPECT_EQ(ReadText(dir.Path("real.ini")), "[Settings]\nPreviewPages=2\n");
    struct stat st {};
    ASSERT_EQ(lstat(dir.Path("tamblin.ini").c_str(), &st), 0);
    // The link itself survives: the new text went to real.ini instead of replacing the link with a
    // plain file.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(CProfile, FailedWritesReportFailureAndLeaveWhatWasThere) {
    TempDir dir;

    // The settings path is taken by a folder.
    ASSERT_EQ(mkdir(dir.Path("taken.ini").c_str(), 0700), 0);
    // A write cannot replace a folder at the settings path; the folder stays, and reading through
    // it gives the default.
    EXPECT_FALSE(CProfile(dir.Path("taken.ini")).WriteProfileInt("Settings", "PreviewPages", 1));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("taken.ini")));
    EXPECT_EQ(CProfile(dir.Path("taken.ini")).GetProfileInt("Settings", "PreviewPages", 4), 4);

    // A file stands where the settings folder should be.
    WriteText(dir.Path("plain"), "not a folder");
    // The missing folder "plain" cannot be created because a file has that name, and that file is
    // left as it was.
    EXPECT_FALSE(CProfile(dir.Path("plain/tamblin.ini")).WriteProfileInt("Settings", "PreviewPages", 1));
    EXPECT_EQ(ReadText(dir.Path("plain")), "not a folder");

    // The disk refuses the new text part-way: a file size limit stands in for a full disk.
    const std::string before = "[Settings]\nPreviewPages=0\n";
    WriteText(dir.Path("tamblin.ini"), before);
    bool written;
    {
        // The limit lasts only for this scope. The old text is 26 bytes, but the new line alone is
        // over 200, so it cannot be written within 64.
        FileSizeLimit full(64);
        written = CProfile(dir.Path("tamblin.ini"))
                      .WriteProfileString("Recent File List", "File1", "/" + std::string(200, 'a'));
    }
    EXPECT_FALSE(written);
    // The old text survives whole rather than as a part-written replacement.
    EXPECT_EQ(ReadText(dir.Path("tamblin.ini")), before);

    // No temporary file is left behind by any of them.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"plain", "taken.ini", "tamblin.ini"}));
}

// What the child that tries the write reports through its exit status.
enum ReadOnlyWrite { kRefused = 0, kWritten = 1, kStillPrivileged = 2, kUnreadable = 3 };

// Folder permissions do not bind the superuser, so the write is tried by a child process that first
// gives up root for the user and group "nobody" (65534). Without root the child is the caller itself.
TEST(CProfile, FailedWriteInAReadOnlyFolderLeavesTheFile) {
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    const std::string before = "[Settings]\nPreviewPages=0\n";
    const std::string path = dir.Path("tamblin.ini");
    WriteText(path, before);
    // Others may read the file and enter the folder; nobody may write in it.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // 0555 on the folder forbids creating, renaming or removing entries in it, while the file
    // itself stays readable.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // setgroups drops supplementary groups, which setgid alone would keep. setgid comes before
        // setuid because after setuid the process may no longer change its group.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(kStillPrivileged);
        }
        // This rules out a refusal caused only by being unable to read the file, so a refusal
        // below comes from the folder.
        if (access(path.c_str(), R_OK) != 0) {
            _exit(kUnreadable);
        }
        const bool written = CProfile(path).WriteProfileInt("Settings", "PreviewPages", 3);
        // _exit skips atexit handlers and the test framework's teardown in the child, leaving all
        // reporting to the parent.
        _exit(written ? kWritten : kRefused);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Write permission is given back before the remaining assertions, so TempDir can still clean
    // up if one of them returns early.
    chmod(dir.Path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), kRefused) << "1: written, 2: could not give up root, 3: could not read";
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"tamblin.ini"});
}

TEST(CProfile, DefaultPathFollowsTheConfigFolderSetting) {
    {
        // An absolute XDG_CONFIG_HOME is used as the folder directly.
        ScopedEnv config("XDG_CONFIG_HOME", "/srv/cfg");
        EXPECT_EQ(CProfile::DefaultPath(), "/srv/cfg/tamblin.ini");
    }
    ScopedEnv home("HOME", "/home/ann");
    // Unset, empty or relative XDG_CONFIG_HOME values are all ignored, and the path falls back to
    // HOME/.config.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        ScopedEnv config("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(CProfile::DefaultPath(), "/home/ann/.config/tamblin.ini")
            << (unusable ? unusable : "unset");
    }
}
