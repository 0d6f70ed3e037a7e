#pragma once

#include "CExportProgress.h"

#include <csignal>
#include <cstdio>

// Progress for the command-line tool: one line per frame on standard error. The export is cancelled
// once the flag it is given is set (by the tool's interrupt handler).
class ConsoleExportProgress : public CExportProgress {
public:
    explicit ConsoleExportProgress(std::FILE* out = stderr, const volatile std::sig_atomic_t* stop = nullptr)
        : m_out(out), m_stop(stop) {}
    void Show() override {}
    void SetProgress(const std::string& text, int percent) override;
    void Close() override {}
    bool CancelRequested() const override { return m_stop != nullptr && *m_stop != 0; }

private:
    std::FILE* m_out;
    const volatile std::sig_atomic_t* m_stop;
};
