// The side file of a recovery copy, as the next start reads it to offer the copy. A side file that is
// taken must say what it names plainly: a path and a time of printable characters, a time as long as
// the program writes it and a positive process id; written out again the way the program writes side
// files, it must read back the same.

#include "doc/RecoveryStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool Printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RecoveryCopy copy;
    if (!ParseRecoverySide(text, copy)) {
        return 0;
    }
    Check(Printable(copy.documentPath) && Printable(copy.savedAt) && copy.savedAt.size() == 19 && copy.pid > 0,
          "a side file was taken with a malformed field");
    const std::string again = "tamblin recovery 1\npath=" + copy.documentPath + "\ntime=" + copy.savedAt +
                              "\npid=" + std::to_string(copy.pid) + "\n";
    RecoveryCopy reread;
    Check(ParseRecoverySide(again, reread) && reread.documentPath == copy.documentPath &&
              reread.savedAt == copy.savedAt && reread.pid == copy.pid,
          "a side file written from what was read reads back changed");
    return 0;
}
