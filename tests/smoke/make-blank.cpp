// tamblin-test-blank: writes an animation of one blank frame of the given size through the document's
// own New and Save, for the tests that start the real program. Usage: tamblin-test-blank OUT.anm W H
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "framework/CDialogRunner.h"
#include "framework/ConsolePrompt.h"
#include "framework/MemoryGauge.h"

#include <cstdio>
#include <cstdlib>

namespace {

class FixedSize : public CDialogRunner {
public:
    FixedSize(int width, int height) : m_width(width), m_height(height) {}
    int DoModal(CDialogData& dialog) override {
        auto* size = dynamic_cast<CNewAnimationDlg*>(&dialog);
        if (size == nullptr) {
            return IDCANCEL;
        }
        size->m_nXDim = m_width;
        size->m_nYDim = m_height;
        return IDOK;
    }

private:
    int m_width;
    int m_height;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Usage: tamblin-test-blank OUT.anm WIDTH HEIGHT\n", stderr);
        return 2;
    }
    ConsolePrompt prompt;
    SystemMemoryGauge memory;
    FixedSize dialogs(std::atoi(argv[2]), std::atoi(argv[3]));
    COrvaneDoc doc;
    doc.SetServices(prompt, dialogs, memory);
    return doc.OnNewDocument() && doc.OnSaveDocument(argv[1]) ? 0 : 1;
}
