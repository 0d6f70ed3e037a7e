#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

// The About box: the program's name and version, and a short help on the frame keys.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    void reject() override;

    // The lines of the keyboard help, top to bottom.
    static QStringList HelpLines();
    // The application icon at dialog size from the resources, or a null picture when there is none.
    static QPixmap ApplicationPixmap();
};
