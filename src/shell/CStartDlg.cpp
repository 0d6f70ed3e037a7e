/*
 * Builds the start dialog and writes the user's choice into the caller's StartDlgData: m_bNew for
 * a new animation, or m_bOpen with m_strPath for an existing one. The constructor clears all three
 * fields first, so an earlier choice never carries over. The recent list is filled from
 * m_recentFiles with empty entries dropped. Create New and Open Existing, or a double-click on a
 * list item, end the dialog with kChosenResult; closing it goes through reject and ends with
 * IDCANCEL.
 */
#include "CStartDlg.h"

#include "shell/AboutDialog.h"
#include "shell/StartDlgData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CStartDlg::CStartDlg(StartDlgData& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setWindowTitle("Tamblin");
    m_data.m_bNew = false;
    m_data.m_bOpen = false;
    m_data.m_strPath.clear();

    auto* icon = new QLabel;
    icon->setObjectName("icon");
    icon->setPixmap(AboutDialog::ApplicationPixmap());

    auto* createNew = new QPushButton("Create New Animation");
    createNew->setObjectName("button1001");
    auto* openExisting = new QPushButton("Open Existing Animation");
    openExisting->setObjectName("button1002");
    connect(createNew, &QPushButton::clicked, this, &CStartDlg::OnCreateNew);
    connect(openExisting, &QPushButton::clicked, this, &CStartDlg::OnOpenExisting);

    // Sorted by path text as a list box sorts, ignoring case; not by how recently each was used.
    QStringList paths;
    for (const std::string& path : m_data.m_recentFiles) {
        if (!path.empty()) {
            paths.push_back(QString::fromStdString(path));
        }
    }
    // The sort is stable, so paths that differ only in case keep their given order.
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_recent = new QListWidget;
    m_recent->setObjectName("list1046");
    m_recent->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recent->addItems(paths);
    connect(m_recent, &QListWidget::itemDoubleClicked, this, &CStartDlg::OnOpenExisting);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(createNew);
    buttons->addWidget(openExisting);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(buttons, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_recent, 1);
    // The size is in font units: 186/4 average character widths by 103/8 line heights.
    resize(fontMetrics().averageCharWidth() * 186 / 4, fontMetrics().height() * 103 / 8);

    setTabOrder(createNew, openExisting);
    setTabOrder(openExisting, m_recent);
}

// Both flags are cleared so the caller sees no choice even if a handler had set one.
void CStartDlg::reject() {
    m_data.m_bNew = false;
    m_data.m_bOpen = false;
    done(IDCANCEL);
}

void CStartDlg::OnCreateNew() {
    m_data.m_bNew = true;
    done(StartDlgData::kChosenResult);
}

void CStartDlg::OnOpenExisting() {
    const QList<QListWidgetItem*> selected = m_recent->selectedItems();
    // With nothing selected the path stays empty, and m_bOpen alone leads the caller to show the
    // open dialog instead.
    m_data.m_strPath = selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
    m_data.m_bOpen = true;
    done(StartDlgData::kChosenResult);
}
