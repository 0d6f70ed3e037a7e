#pragma once

#include "doc/Frame.h"

#include <functional>
#include <string>
#include <vector>

struct AVFrame;
struct SwsContext;

// Turns picture files (PNG, JPEG, Targa, BMP, TIFF, WebP) and videos into frames of an animation's
// size: colour to gray by luma, transparency over white paper, a larger picture scaled down to fit
// (aspect kept, area averaging), a smaller one centred, white around. A video is sampled at the
// animation's frame rate: new frame k shows the video as it is at k / rate seconds from its start,
// whatever the video's own rate, so its timing plays true.
class FrameImporter {
public:
    enum class Result {
        Done,
        CannotOpen, // no such file, or not a picture or video FFmpeg reads
        NoPicture,  // opened, but nothing in it decodes
        Stopped,    // the sink asked to stop
        NoMemory,
    };

    FrameImporter(int width, int height, int rate);
    ~FrameImporter();
    FrameImporter(const FrameImporter&) = delete;
    FrameImporter& operator=(const FrameImporter&) = delete;

    // Hands every frame the file yields to `sink`, which takes it over and returns false to stop.
    Result Read(const std::string& path, const std::function<bool(Frame&)>& sink);

    // The size of a file's first picture, or 0 x 0 when it has none.
    static bool PictureSize(const std::string& path, int& width, int& height);
    // Sorts file names as people count: "2.png" before "10.png", case ignored.
    static void SortNatural(std::vector<std::string>& paths);

private:
    // Makes an animation frame of a decoded picture.
    bool Convert(const AVFrame& picture, Frame& out);

    int m_width;
    int m_height;
    int m_rate;
    SwsContext* m_toRgba = nullptr;
    SwsContext* m_fit = nullptr;
    std::vector<std::uint8_t> m_rgba; // the decoded picture as RGBA, reused
    std::vector<std::uint8_t> m_gray; // ...flattened on white paper
    std::vector<std::uint8_t> m_fitted;
};
