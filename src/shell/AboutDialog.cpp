/*
 * Builds the About box in code: a row with the application icon, the version text and an OK
 * button, and below it one label per help line, all at a fixed size. Both ways out end the dialog
 * with the runner's IDOK or IDCANCEL rather than QDialog's own result codes.
 */
#include "AboutDialog.h"

#include "framework/CDialogRunner.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Tamblin");

    auto* icon = new QLabel;
    icon->setObjectName("icon");
    icon->setPixmap(ApplicationPixmap());

    auto* version = new QLabel("Tamblin Version 1.1");
    version->setObjectName("version");

    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    // OK ends the dialog with IDOK, the code the dialog runner expects.
    connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });

    auto* header = new QHBoxLayout;
    header->addWidget(icon);
    // The version label takes all the spare width, which pushes OK to the right end of the row.
    header->addWidget(version, 1);
    header->addWidget(ok);

    auto* help = new QVBoxLayout;
    // No spacing between the labels, so the help lines read as one block.
    help->setSpacing(0);
    for (const QString& line : HelpLines()) {
        auto* label = new QLabel(line);
        label->setObjectName("help");
        help->addWidget(label);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(help);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Esc and the close box come here.
void AboutDialog::reject() {
    done(IDCANCEL);
}

QStringList AboutDialog::HelpLines() {
    return {
        "Frame ShortCuts:",
        "1: Four Frames Back From Current Frame",
        "2: Three Frames Back From Current Frame",
        "3: Two Frames Back From Current Frame",
        "4: One Frame Back From Current Frame",
        "5: Current Frame",
        "6: One Frame Forward From Current Frame",
        "7: Two Frames Forward From Current Frame",
        "8: Three Frames Forward From Current Frame",
        "9: Four Frames Forward From Current Frame",
        "In Onion skin mode these keys add or remove that from onion skin list.",
        "Cursor Right: Next frame",
        "Cursor Left: Previous frame",
        "All other shortcuts and explanations of functions are documented in the menus",
    };
}

QPixmap AboutDialog::ApplicationPixmap() {
    constexpr int kIconSize = 32;
    // The scalable picture needs Qt's SVG plug-in, which may be missing; a PNG then stands in.
    for (const char* path : {":/icons/tamblin.svg", ":/icons/tamblin.png", ":/icons/tamblin-32.png"}) {
        if (!QFile::exists(path)) {
            continue;
        }
        const QPixmap pixmap = QIcon(path).pixmap(kIconSize, kIconSize);
        if (!pixmap.isNull()) {
            return pixmap;
        }
    }
    return {};
}
