/*
 * Builds the modal New Animation dialog over a CNewAnimationDlg. It has two line edits prefilled
 * from m_nXDim and m_nYDim, OK and Cancel buttons, and six preset size buttons. OK checks both
 * edits through ReadDimension and writes them back only when both pass, then ends with IDOK. A
 * preset writes its own size and ends with CNewAnimationDlg::kPresetResult. Cancel ends with
 * IDCANCEL and changes nothing, so the caller tells the outcome from the result code. Input errors
 * are reported through the CPrompt.
 */
#include "NewAnimationDialog.h"

#include "doc/CNewAnimationDlg.h"
#include "framework/CPrompt.h"
#include "framework/DataExchange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// The inclusive range for either dimension: ReadDimension turns down 0 and 10001 alike.
constexpr int kMinDimension = 1;
constexpr int kMaxDimension = 10000;

// The preset buttons' places: two rows of three, not in id order.
constexpr int kPresetGrid[2][3] = {{1003, 1004, 1005}, {1002, 1006, 1007}};

// An id not found in kPresets falls back to the first preset, so every grid place still gets a
// working button.
const CNewAnimationDlg::Preset& PresetById(int id) {
    for (const CNewAnimationDlg::Preset& preset : CNewAnimationDlg::kPresets) {
        if (preset.id == id) {
            return preset;
        }
    }
    return CNewAnimationDlg::kPresets.front();
}

} // namespace

NewAnimationDialog::NewAnimationDialog(CNewAnimationDlg& data, CPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_data(data), m_prompt(prompt) {
    setWindowTitle("New Animation");

    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &NewAnimationDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &NewAnimationDialog::reject);

    // The edits start from the data's current size, so a value set before the dialog opens is
    // shown and kept if OK is pressed unchanged.
    m_xEdit = new QLineEdit(QString::number(m_data.m_nXDim));
    m_xEdit->setObjectName("edit1000");
    m_yEdit = new QLineEdit(QString::number(m_data.m_nYDim));
    m_yEdit->setObjectName("edit1001");
    auto* xLabel = new QLabel("Xdimension:");
    auto* yLabel = new QLabel("Ydimension:");
    xLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    yLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    xLabel->setBuddy(m_xEdit);
    yLabel->setBuddy(m_yEdit);

    auto* fields = new QGridLayout;
    fields->addWidget(xLabel, 0, 0);
    fields->addWidget(m_xEdit, 0, 1);
    fields->addWidget(yLabel, 1, 0);
    fields->addWidget(m_yEdit, 1, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addStretch();
    top->addLayout(buttons);

    auto* presets = new QGridLayout;
    std::vector<QWidget*> presetButtons;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The preset is a local copy captured by value, so each button's handler carries its
            // own width and height.
            const CNewAnimationDlg::Preset preset = PresetById(kPresetGrid[row][column]);
            auto* button = new QPushButton(QString("%1x%2").arg(preset.width).arg(preset.height));
            button->setObjectName(QString("button%1").arg(preset.id));
            connect(button, &QPushButton::clicked, this,
                    [this, preset] { OnPreset(preset.width, preset.height); });
            presets->addWidget(button, row, column);
            presetButtons.push_back(button);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(presets);
    // The dialog takes its layouts' size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order follows the dialog's template: OK, Cancel, the two edits, then the presets as placed.
    std::vector<QWidget*> order{ok, cancel, m_xEdit, m_yEdit};
    order.insert(order.end(), presetButtons.begin(), presetButtons.end());
    // Each widget is linked to the one before it, so the chain runs OK, Cancel, X, Y, then the
    // presets in grid order.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // The dialog opens on the width, ready to be typed over; Return still presses OK.
    m_xEdit->setFocus();
    m_xEdit->selectAll();
}

// On success this stores the number in value; on any failure value is left as it was, the user
// gets one message, and the edit is focused and selected for retyping.
bool NewAnimationDialog::ReadDimension(QLineEdit* edit, int& value) {
    int parsed = 0;
    if (!ddx::ParseInt(edit->text().toStdString(), parsed)) {
        m_prompt.Message(ddx::kEnterInteger);
    } else if (parsed < kMinDimension || parsed > kMaxDimension) {
        m_prompt.Message(ddx::RangeMessage(kMinDimension, kMaxDimension));
    } else {
        value = parsed;
        return true;
    }
    edit->setFocus();
    edit->selectAll();
    return false;
}

void NewAnimationDialog::accept() {
    int width = 0;
    int height = 0;
    // Because of the short-circuit, the height is read only when the width passed, so the user
    // sees one message and focus lands on the first bad edit. The data is written only when both
    // are valid.
    if (!ReadDimension(m_xEdit, width) || !ReadDimension(m_yEdit, height)) {
        return;
    }
    m_data.m_nXDim = width;
    m_data.m_nYDim = height;
    done(IDOK);
}

// Escape and the window's close button also come here, so every way out other than OK or a preset
// leaves the data untouched.
void NewAnimationDialog::reject() {
    done(IDCANCEL);
}

void NewAnimationDialog::OnPreset(int width, int height) {
    // A preset does not look at the edits at all, whatever they hold.
    m_data.m_nXDim = width;
    m_data.m_nYDim = height;
    // This result differs from IDOK, so the caller can tell a preset apart from typed sizes.
    done(CNewAnimationDlg::kPresetResult);
}
