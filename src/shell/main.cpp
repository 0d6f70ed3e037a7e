// tamblin: the animation editor.
#include "COrvaneApp.h"
#include "CMainFrame.h"
#include "GuardedApplication.h"
#include "QtDialogRunner.h"
#include "export/QtCompressorChooser.h"
#include "export/QtExportProgress.h"
#include "export/QtFolderChooser.h"
#include "framework/CProfile.h"
#include "framework/QtFileChooser.h"
#include "framework/QtPrompt.h"

#include <QApplication>

int main(int argc, char** argv) {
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
    if (!app.InitInstance(args)) {
        return 0;
    }
    prompt.SetParent(app.MainFrame());
    dialogs.SetParent(app.MainFrame());
    files.SetParent(app.MainFrame());
    QtExportProgress exportProgress(app.MainFrame());
    QtFolderChooser folders(app.MainFrame());
    QtCompressorChooser compressors(app.MainFrame());
    app.Doc().SetExportServices(&exportProgress, &folders, &compressors);
    const int status = QApplication::exec();
    app.Doc().SetExportServices(nullptr, nullptr, nullptr);
    return status;
}
