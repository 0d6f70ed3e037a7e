/*
 * Builds a Qt dialog over a CFrameSettingsDlg. The constructor copies the rate choice, custom rate
 * and Show Every Frame flag into widgets. accept copies them back only after the custom rate
 * parses as an unsigned number from kMinRate to kMaxRate. Errors go through the given CPrompt and
 * keep the dialog open with the field selected. accept and reject end the dialog with IDOK or
 * IDCANCEL as its result code.
 */
#include "FrameSettingsDialog.h"

#include "doc/CFrameSettingsDlg.h"
#include "framework/CPrompt.h"
#include "framework/DataExchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <iterator>

namespace {

constexpr std::uint32_t kMinRate = 1;
constexpr std::uint32_t kMaxRate = 100;

} // namespace

FrameSettingsDialog::FrameSettingsDialog(CFrameSettingsDlg& data, CPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_data(data), m_prompt(prompt) {
    setWindowTitle("Frame Settings");

    const char* rateTexts[] = {"25-PAL", "30-NTSC", "Custom:"};
    m_rates = new QButtonGroup(this);
    QRadioButton* radios[3] = {};
    for (int i = 0; i < 3; ++i) {
        radios[i] = new QRadioButton(rateTexts[i]);
        radios[i]->setObjectName(QString("radio%1").arg(1038 + i));
        // Each button's id is its index, so checkedId in accept gives 0, 1 or 2, or -1 when no
        // button is checked.
        m_rates->addButton(radios[i], i);
    }
    // Any other choice, -1 included, leaves every button unchecked.
    if (m_data.m_nRateChoice >= 0 && m_data.m_nRateChoice < 3) {
        radios[m_data.m_nRateChoice]->setChecked(true);
    }

    // The edit shows the stored custom rate even when PAL or NTSC is the chosen rate.
    m_customEdit = new QLineEdit(QString::number(m_data.m_nCustomRate));
    m_customEdit->setObjectName("edit1041");
    m_showEvery = new QCheckBox("Show Every Frame");
    m_showEvery->setObjectName("check1036");
    m_showEvery->setChecked(m_data.m_bShowEvery != 0);

    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &FrameSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FrameSettingsDialog::reject);

    auto* rates = new QGridLayout;
    rates->addWidget(radios[0], 0, 0);
    rates->addWidget(radios[1], 1, 0);
    rates->addWidget(radios[2], 2, 0);
    rates->addWidget(m_customEdit, 2, 1);

    // Cancel sits on the left, OK on the right.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rates);
    layout->addWidget(m_showEvery);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at the size of its layout.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* order[] = {radios[0], radios[1], radios[2], m_customEdit, m_showEvery, ok, cancel};
    // Each widget in the list is chained to the one before it, giving the tab order radios, edit,
    // check box, OK, Cancel, even though Cancel is laid out first.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // The dialog opens on the custom rate, the one field that takes typing, ready to be typed over.
    m_customEdit->setFocus();
    m_customEdit->selectAll();
}

void FrameSettingsDialog::accept() {
    // The custom rate is checked whichever rate is chosen, so a bad number blocks PAL and NTSC too.
    std::uint32_t rate = 0;
    // An unparsable entry and an out-of-range number each get their own message; only a valid
    // number writes all three fields back and closes the dialog.
    if (!ddx::ParseUInt(m_customEdit->text().toStdString(), rate)) {
        m_prompt.Message(ddx::kEnterPositiveInteger);
    } else if (rate < kMinRate || rate > kMaxRate) {
        m_prompt.Message(ddx::RangeMessage(kMinRate, kMaxRate));
    } else {
        m_data.m_nCustomRate = rate;
        m_data.m_nRateChoice = m_rates->checkedId();
        m_data.m_bShowEvery = m_showEvery->isChecked() ? 1 : 0;
        done(IDOK);
        return;
    }
    m_customEdit->setFocus();
    m_customEdit->selectAll();
}

void FrameSettingsDialog::reject() {
    done(IDCANCEL);
}
