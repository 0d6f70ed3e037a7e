/*
 * Implements the shared test support: a temporary folder removed with its contents, whole-file
 * byte reads and writes, and the document fixture that wires scripted services and a recording
 * view into a document. NewAnimation queues the New Animation dialog's answer before running New,
 * and MakeFrames then grows the animation through the Add Frame command and wipes the recorded
 * state, so a test's checks see only what it triggers itself.
 */
#include "DocFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamblin-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern becomes the folder's path; on
    // failure the test is marked failed and construction goes on.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::List() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

DocFixture::DocFixture() {
    doc.SetServices(prompt, dialogs, memory);
    doc.AddView(&view);
}

DocFixture::~DocFixture() { doc.RemoveView(&view); }

void DocFixture::NewAnimation(int width, int height) {
    dialogs.Then<CNewAnimationDlg>([=](CNewAnimationDlg& dlg) {
        dlg.m_nXDim = width;
        dlg.m_nYDim = height;
    });
    ASSERT_TRUE(doc.OnNewDocument());
}

void DocFixture::MakeFrames(int count, int current) {
    // A count at or below the current frame count adds nothing; the fill then writes each frame's
    // index into its pixels, frame 3 getting all 3s.
    while (doc.FrameCount() < count) {
        ASSERT_TRUE(Run(ID_FRAME_ADD));
    }
    for (int i = 0; i < count; ++i) {
        DocFields(doc).m_frames[i].Fill(std::uint8_t(i));
    }
    DocFields(doc).m_nCurFrame = current;
    DocFields(doc).m_history.Clear();
    doc.SetModifiedFlag(false);
    view.hints.clear();
    prompt.Clear();
}

std::vector<std::uint8_t> DocFixture::FrameBytes(int frame) const {
    const Frame& f = doc.GetFrame(frame);
    return {f.GetPixels(), f.GetPixels() + PixelCount(f.GetWidth(), f.GetHeight())};
}
