// tamblin: the animation editor.
#include "COrvaneApp.h"
#include "CMainFrame.h"
#include "GuardedApplication.h"
#include "CommandLine.h"
#include "QtDialogRunner.h"
#include "export/QtCompressorChooser.h"
#include "export/QtExportProgress.h"
#include "export/QtFolderChooser.h"
#include "framework/CProfile.h"
#include "framework/QtFileChooser.h"
#include "framework/QtPrompt.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // A file that reaches the size limit fails its write, which is reported like a full disk, instead of
    // the signal ending the editor with the animation unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    // Usage and version need no display: they are answered before Qt starts.
    const CommandLine early = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (early.action != CommandLine::Action::Start) {
        const std::string text = early.action == CommandLine::Action::Help
                                     ? std::string(CommandLine::Usage())
                                     : CommandLine::VersionText() + "\n";
        // Output that cannot be written (to a full disk, say) is a failure.
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }

    GuardedApplication qapp(argc, argv);
    Q_INIT_RESOURCE(tamblin);
    QApplication::setApplicationName("Tamblin");
    QApplication::setWindowIcon(QIcon(":/icons/tamblin-48.png"));

    QtPrompt prompt;
    qapp.SetReporter([&prompt](const std::string& text) { prompt.Message(text); });
    QtDialogRunner dialogs(prompt, nullptr);
    QtFileChooser files;
    CProfile profile(CProfile::DefaultPath());
    COrvaneApp app(prompt, dialogs, files, profile);

    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        args.push_back(arguments[i].toStdString());
    }
    for (const std::string& error : CommandLine::Parse(args).errors) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    if (!app.InitInstance(args)) {
        return 0;
    }
    prompt.SetParent(app.MainFrame());
    dialogs.SetParent(app.MainFrame());
    files.SetParent(app.MainFrame());
    QtExportProgress exportProgress(app.MainFrame());
    QtFolderChooser folders(app.MainFrame());
    QtCompressorChooser compressors(app.MainFrame());
    app.Doc().SetExportServices(&exportProgress, &folders, &compressors, &profile);
    const int status = QApplication::exec();
    app.Doc().SetExportServices(nullptr, nullptr, nullptr);
    return status;
}
