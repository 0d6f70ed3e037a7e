#pragma once

#include <string>
#include <vector>

// One video encoder the compressor chooser offers.
struct AviCompressor {
    std::string strCodec; // FFmpeg encoder name
    std::string strName;  // what the chooser shows
};

// The video encoders of the installed FFmpeg that the AVI container can hold, Microsoft Video 1 first.
std::vector<AviCompressor> ListAviCompressors();
