/*
 * Shows a CBrushSettingsDlg's size and hardness in a Qt dialog and writes them back only when the
 * typed size passes its checks. The constructor loads both fields from the data object. accept
 * parses the size and checks it against kMinSize to kMaxSize; on failure it shows a message
 * through CPrompt and keeps the dialog open. reject closes the dialog and leaves the data as it
 * was.
 */
#include "BrushSettingsDialog.h"

#include "canvas/CBrushSettingsDlg.h"
#include "framework/CPrompt.h"
#include "framework/DataExchange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The label says "(1-40)", but a brush of size 1 is refused.
constexpr int kMinSize = 2;
constexpr int kMaxSize = 40;
constexpr int kMinHardness = 1;
constexpr int kMaxHardness = 100;

} // namespace

// The data and the prompt are held by reference, so both must outlive the dialog.
BrushSettingsDialog::BrushSettingsDialog(CBrushSettingsDlg& data, CPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_data(data), m_prompt(prompt) {
    setWindowTitle("Brush Settings");

    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    // Both buttons go to the overridden accept and reject, so pressing OK always runs the size
    // check.
    connect(ok, &QPushButton::clicked, this, &BrushSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BrushSettingsDialog::reject);

    m_sizeEdit = new QLineEdit(QString::number(m_data.m_nSize));
    m_sizeEdit->setObjectName("edit1021");
    auto* sizeLabel = new QLabel("Size:");
    sizeLabel->setBuddy(m_sizeEdit);

    // A hardness below the range, such as the 0 of several default brushes, shows at 1.
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName("slider1023");
    m_slider->setRange(kMinHardness, kMaxHardness);
    m_slider->setValue(m_data.m_nHardness);
    m_slider->setTickPosition(QSlider::NoTicks);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(m_sizeEdit);
    sizeRow->addWidget(new QLabel("(1-40)"));
    sizeRow->addStretch();

    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel("Soft"));
    ends->addStretch();
    ends->addWidget(new QLabel("Hard"));

    auto* fields = new QVBoxLayout;
    fields->addLayout(sizeRow);
    fields->addWidget(new QLabel("Hardness:"));
    fields->addLayout(ends);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_slider);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The slider's minimum width follows the font's average character width, so the dialog grows
    // with the font.
    m_slider->setMinimumWidth(fontMetrics().averageCharWidth() * 176 / 4);

    // Tab runs OK, Cancel, size field, slider: each widget is chained to the one before it, which
    // takes three setTabOrder calls for four widgets.
    QWidget* order[] = {ok, cancel, m_sizeEdit, m_slider};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void BrushSettingsDialog::accept() {
    int size = 0;
    // Text that does not parse, such as "abc" or an empty field, gets the integer message; a
    // parsed 1 or 41 gets the range message for 2 to 40.
    if (!ddx::ParseInt(m_sizeEdit->text().toStdString(), size)) {
        m_prompt.Message(ddx::kEnterInteger);
    } else if (size < kMinSize || size > kMaxSize) {
        m_prompt.Message(ddx::RangeMessage(kMinSize, kMaxSize));
    } else {
        // Size and hardness are written together and only here, so a failed check changes nothing
        // in m_data.
        m_data.m_nSize = size;
        m_data.m_nHardness = m_slider->value();
        // done(IDOK) rather than QDialog::accept, so exec returns IDOK.
        done(IDOK);
        return;
    }
    // The size field gets focus with its text selected, so the next keystrokes replace the refused
    // value.
    m_sizeEdit->setFocus();
    m_sizeEdit->selectAll();
}

// Escape also comes here through QDialog, so exec returns IDCANCEL.
void BrushSettingsDialog::reject() {
    done(IDCANCEL);
}
