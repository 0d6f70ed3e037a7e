#pragma once

#include <QApplication>

#include <functional>
#include <string>

// The application object, and the last place an exception thrown by an event handler is caught: running
// out of memory in any handler costs that handler's work, never the animation. The user is told once,
// with the memory message or "Unexpected error: %1", and the program goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // Where a caught exception is told; standard error until one is set.
    void SetReporter(std::function<void(const std::string&)> report) { m_report = std::move(report); }
    // The text the user is shown for the exception being handled.
    static std::string DescribeCurrentException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Report(const std::string& text) noexcept;

    std::function<void(const std::string&)> m_report;
    bool m_bReporting = false; // a report that fails in its turn goes to standard error
};
