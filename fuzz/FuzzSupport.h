#pragma once

#include "framework/CPrompt.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// A prompt that tells nobody and answers every question with No.
class SilentPrompt : public CPrompt {
public:
    void Message(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    Answer AskYesNoCancel(const std::string&) override { return Answer::Cancel; }
    Answer AskYesNoDiscard(const std::string&) override { return Answer::No; }
};

// A folder of the process's own under $TMPDIR for the readers that only take a path, removed with
// everything in it when the process exits normally.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tamblin-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

// Replaces the file with the bytes; aborts when that fails, since every run after it would be void.
inline void WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out.flush()) {
        std::abort();
    }
}

} // namespace fuzz
