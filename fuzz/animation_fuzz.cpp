// Open of an animation file: the document reads the bytes as Open does (through ReadAnimation) with a
// fixed 256 MiB of memory, so an animation the header makes legal but huge is refused the same way on
// every machine. An animation that was read is saved again, and that file must read back and save to
// the very same bytes.

#include "FuzzSupport.h"

#include "doc/COrvaneDoc.h"
#include "framework/CArchive.h"
#include "framework/CDialogRunner.h"
#include "framework/MemoryGauge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class FixedGauge : public CMemoryGauge {
public:
    bool CanAllocate(std::uint64_t bytes) const override { return bytes <= (std::uint64_t(256) << 20); }
};

struct Services {
    fuzz::SilentPrompt prompt;
    CancellingDialogRunner dialogs;
    FixedGauge memory;
};

SerializeStatus Open(COrvaneDoc& doc, const std::uint8_t* data, std::size_t size) {
    CArchive ar(data, size);
    return doc.Serialize(ar);
}

std::vector<std::uint8_t> Save(COrvaneDoc& doc) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        if (doc.Serialize(ar) != SerializeStatus::Done || !ar.Flush()) {
            std::fprintf(stderr, "saving an animation that was read failed\n");
            std::abort();
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Services services;
    COrvaneDoc doc;
    doc.SetServices(services.prompt, services.dialogs, services.memory);
    if (Open(doc, data, size) != SerializeStatus::Done) {
        return 0;
    }
    const std::vector<std::uint8_t> saved = Save(doc);

    COrvaneDoc reopened;
    reopened.SetServices(services.prompt, services.dialogs, services.memory);
    if (Open(reopened, saved.data(), saved.size()) != SerializeStatus::Done) {
        std::fprintf(stderr, "a saved animation does not open\n");
        std::abort();
    }
    if (Save(reopened) != saved) {
        std::fprintf(stderr, "a saved animation opens and saves to other bytes\n");
        std::abort();
    }
    return 0;
}
