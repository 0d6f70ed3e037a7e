/*
 * Wraps every event dispatch in a catch-all that turns the exception into a message and hands it
 * to the reporter, falling back to standard error.
 */
#include "GuardedApplication.h"

#include "framework/Messages.h"

#include <cstdio>
#include <exception>
#include <new>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

std::string GuardedApplication::DescribeCurrentException() {
    // Rethrows the exception being handled, so this must only be called from inside a catch block.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return msg::kNotEnoughMemory;
    } catch (const std::exception& e) {
        return std::string("Unexpected error: ") + e.what();
    } catch (...) {
        return "Unexpected error: unknown exception";
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string text;
        // Building the text can itself throw, for example by allocating the string; the fixed
        // memory message is the fallback.
        try {
            text = DescribeCurrentException();
        } catch (...) {
            text = msg::kNotEnoughMemory;
        }
        Report(text);
        // Returning true marks the event as handled, so the event loop goes on.
        return true;
    }
}

void GuardedApplication::Report(const std::string& text) noexcept {
    // While a report is running, a nested report goes straight to standard error instead of
    // calling the reporter again.
    if (m_report && !m_bReporting) {
        m_bReporting = true;
        try {
            m_report(text);
            m_bReporting = false;
            return;
        } catch (...) {
            m_bReporting = false;
        }
    }
    std::fprintf(stderr, "tamblin: %s\n", text.c_str());
}
