#pragma once

#include <QDialog>

class QListWidget;
class StartDlgData;

// The start dialog: create a new animation, or open an existing one, picked from the recent files or
// through the open dialog.
class CStartDlg : public QDialog {
    Q_OBJECT
public:
    explicit CStartDlg(StartDlgData& data, QWidget* parent = nullptr);

    void reject() override;

private:
    void OnCreateNew();
    void OnOpenExisting();

    StartDlgData& m_data;
    QListWidget* m_recent;
};
