#pragma once

#include "CExportProgress.h"

#include <cstdio>

// Progress for the command-line tool: one line per frame on standard error.
class ConsoleExportProgress : public CExportProgress {
public:
    explicit ConsoleExportProgress(std::FILE* out = stderr) : m_out(out) {}
    void Show() override {}
    void SetProgress(const std::string& text, int percent) override;
    void Close() override {}

private:
    std::FILE* m_out;
};
