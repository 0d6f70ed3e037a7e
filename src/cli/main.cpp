// tamblin-cli: animation files from the command line, built on the logic library alone.
#include "doc/AnimationReader.h"
#include "framework/CArchive.h"
#include "framework/CDocument.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: tamblin-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE.anm   print the frame count, picture size, current frame and brushes of an animation\n"
    "  --help          show this text\n";

// Reads an animation file through the program's own open step, so a file the program refuses gives
// the same message here; keeps the records as the file holds them.
class AnimationInfo : public CDocument {
public:
    SerializeStatus Serialize(CArchive& ar) override {
        return ar.IsLoading() ? ReadAnimation(ar, Memory(), m_staged) : SerializeStatus::BadFormat;
    }
    const StagedAnimation& Staged() const { return m_staged; }

private:
    StagedAnimation m_staged;
};

int Info(const char* path) {
    AnimationInfo info; // messages go to standard error
    if (!info.OnOpenDocument(path)) {
        return 1;
    }
    const AnimationHeader& h = info.Staged().header;
    std::printf("frames: %d\n", h.frameCount);
    std::printf("size: %dx%d\n", h.width, h.height);
    std::printf("current: %d\n", h.currentFrame);
    std::printf("eraser: %d\n", h.eraser);
    std::printf("brush: %d\n", h.brush);
    std::printf("eraser brush: %d\n", h.eraserBrush);
    std::string brushes;
    for (const BrushRecord& brush : info.Staged().brushes) {
        brushes += (brushes.empty() ? "" : " ") + std::to_string(brush.size) + "/" + std::to_string(brush.hardness);
    }
    std::printf("brushes: %s\n", brushes.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
        return Info(argv[2]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
