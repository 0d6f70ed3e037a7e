#pragma once

#include <QDialog>

// The disclaimer shown at every start: "Yes" goes on, "No", Esc or the close box end the program.
class CDisclaimerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDisclaimerDlg(QWidget* parent = nullptr);

    void accept() override;
    void reject() override;
};
