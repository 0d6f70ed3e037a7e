/*
 * Writes each progress report as one line and flushes it at once.
 */
#include "ConsoleExportProgress.h"

void ConsoleExportProgress::SetProgress(const std::string& text, int percent) {
    std::fprintf(m_out, "%s (%d%%)\n", text.c_str(), percent);
    std::fflush(m_out);
}
