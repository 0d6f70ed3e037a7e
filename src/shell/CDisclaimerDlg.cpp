/*
 * Builds the start-up disclaimer: three wrapped paragraphs of one fixed width above Yes and No
 * buttons, at a fixed size. Yes closes it with IDOK; No, Esc or the close box close it with
 * IDCANCEL.
 */
#include "CDisclaimerDlg.h"

#include "framework/CDialogRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDisclaimerDlg::CDisclaimerDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tamblin");

    auto* layout = new QVBoxLayout(this);
    // Three paragraphs, each 335 dialog units wide (a dialog unit is a quarter of the mean character).
    const int textWidth = fontMetrics().averageCharWidth() * 335 / 4;
    const char* paragraphs[] = {
        "Tamblin is an editor for frame-by-frame animation: you draw each frame, and play the frames back "
        "with a sound track.",
        "Tamblin comes with no warranty of any kind, to the extent permitted by law. You use it at your own "
        "risk: keep copies of the animations you care about.",
        "For the terms under which you may use, copy and share it, see the file LICENSE that comes with the "
        "program. Do you want to go on?",
    };
    for (const char* text : paragraphs) {
        auto* label = new QLabel(text);
        label->setObjectName("text");
        label->setWordWrap(true);
        // Word wrap with a fixed width makes every paragraph break at the same width.
        label->setFixedWidth(textWidth);
        layout->addWidget(label);
    }

    auto* yes = new QPushButton("Yes");
    yes->setObjectName("yes");
    // Enter means Yes.
    yes->setDefault(true);
    auto* no = new QPushButton("No");
    no->setObjectName("no");
    connect(yes, &QPushButton::clicked, this, &CDisclaimerDlg::accept);
    connect(no, &QPushButton::clicked, this, &CDisclaimerDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(yes);
    // The stretch pushes Yes to the left edge and No to the right edge.
    buttons->addStretch();
    buttons->addWidget(no);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDisclaimerDlg::accept() {
    done(IDOK);
}

void CDisclaimerDlg::reject() {
    done(IDCANCEL);
}
