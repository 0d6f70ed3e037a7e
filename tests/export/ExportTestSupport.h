#pragma once

#include "support/FileSizeLimit.h"
#include "doc/Frame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

// The standard output of a shell command, as bytes.
inline std::vector<std::uint8_t> CommandOutput(const std::string& command) {
    std::vector<std::uint8_t> out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.insert(out.end(), buffer, buffer + n);
    }
    pclose(pipe);
    return out;
}

inline std::string CommandText(const std::string& command) {
    const auto bytes = CommandOutput(command);
    return {bytes.begin(), bytes.end()};
}

// A picture in which every pixel differs from its neighbours and from its mirror images, so a flip or a
// swap of rows or columns shows.
inline void FillAsymmetric(Frame& frame, int offset = 0) {
    std::uint8_t* p = frame.GetPixels();
    for (int row = 0; row < frame.GetHeight(); ++row) {
        for (int col = 0; col < frame.GetWidth(); ++col) {
            p[row * frame.GetWidth() + col] = std::uint8_t(offset + row * 37 + col * 3 + (row * col) % 7);
        }
    }
}

// The frame's rows top row first, as decoders hand pictures out; each pixel repeated `channels` times.
inline std::vector<std::uint8_t> TopDown(const Frame& frame, int channels = 1) {
    std::vector<std::uint8_t> out;
    for (int row = frame.GetHeight() - 1; row >= 0; --row) {
        for (int col = 0; col < frame.GetWidth(); ++col) {
            out.insert(out.end(), std::size_t(channels), frame.GetPixels()[row * frame.GetWidth() + col]);
        }
    }
    return out;
}

// The pixels ffmpeg decodes from a Targa file (drawing sequences read as Targa too), top row first.
inline std::vector<std::uint8_t> DecodeTarga(const std::string& path, const char* pixelFormat) {
    return CommandOutput("ffmpeg -v error -f image2 -c:v targa -i '" + path + "' -f rawvideo -pix_fmt " +
                         pixelFormat + " -");
}
