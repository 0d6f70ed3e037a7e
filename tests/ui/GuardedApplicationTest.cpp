// The application object catches what event handlers throw, tells the user, and goes on.
#include "WindowFixture.h"

#include "framework/Messages.h"
#include "shell/GuardedApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// An object whose event handler runs the given action.
class Handler : public QObject {
public:
    explicit Handler(std::function<void()> action) : m_action(std::move(action)) {}
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            m_action();
            return true;
        }
        return QObject::event(e);
    }

private:
    std::function<void()> m_action;
};

GuardedApplication& App() { return *static_cast<GuardedApplication*>(QCoreApplication::instance()); }

// Address space of the process now, in bytes.
std::uint64_t AddressSpace() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * std::uint64_t(getpagesize());
}

} // namespace

class GuardedApp : public WindowFixture {
protected:
    GuardedApp() {
        App().SetReporter([this](const std::string& text) { reported.push_back(text); });
    }
    ~GuardedApp() override { App().SetReporter(nullptr); }
    // Sends an event to an object whose handler runs `action`, then one more that must still be handled.
    void Deliver(std::function<void()> action) {
        Handler throwing(std::move(action));
        bool after = false;
        Handler next([&] { after = true; });
        QCoreApplication::postEvent(&throwing, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&next, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(after);
    }
    std::vector<std::string> reported;
};

TEST_F(GuardedApp, ExceptionsFromHandlersAreToldAndTheProgramGoesOn) {
    Deliver([] { throw std::bad_alloc(); });
    Deliver([] { throw std::runtime_error("boom"); });
    Deliver([] { throw 7; });
    EXPECT_EQ(reported, (std::vector<std::string>{msg::kNotEnoughMemory, "Unexpected error: boom",
                                                  "Unexpected error: unknown exception"}));
}

// With the address space limited, a handler that runs out of memory costs only its own work: the
// animation can still be saved afterwards.
TEST_F(GuardedApp, RunningOutOfAddressSpaceInAHandlerKeepsTheAnimation) {
    ASSERT_NO_FATAL_FAILURE(StartNew());
    COrvaneDoc& doc = app.Doc();
    doc.OnAddFrame();
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(AddressSpace() + (std::uint64_t(256) << 20));
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    std::size_t got = 0;
    Deliver([&] {
        std::vector<char> huge(std::size_t(2) << 30, 1); // more than is left
        got = huge.size();
    });
    const std::string path = dir.Path("kept.anm");
    const bool saved = doc.OnSaveDocument(path);
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(reported, std::vector<std::string>{msg::kNotEnoughMemory});
    EXPECT_TRUE(saved);
    COrvaneDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(path));
    EXPECT_EQ(reread.FrameCount(), 2);
}
