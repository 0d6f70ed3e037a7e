/*
 * Builds the dialog that offers a list of AVI compressors with a percent quality slider and a
 * key-frame spin box, and converts between these controls and a CompressorChoice. SetChoice fills
 * the controls from a record, and Choice reads them back into a new one. Quality moves between the
 * record's scale and percent through integer division, so a record's quality of 7550 shows as 75
 * and comes back as 7500.
 */
#include "CompressorChooserDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The slider shows percent; the record keeps the 0..10000 scale.
constexpr int kQualityPerPercent = CompressorChoice::kMaxQuality / 100;
constexpr int kMaxKeyFrameEvery = CompressorChoice::kMaxKeyFrameEvery;

} // namespace

CompressorChooserDialog::CompressorChooserDialog(std::vector<AviCompressor> compressors, QWidget* parent)
    : QDialog(parent), m_compressors(std::move(compressors)) {
    setWindowTitle("Choose a compressor for render output");

    m_compressor = new QComboBox;
    m_compressor->setObjectName("compressor");
    // The combo box items keep the order of m_compressors, so its current index selects the same
    // entry in the vector, which both SetChoice and Choice rely on.
    for (const AviCompressor& compressor : m_compressors) {
        m_compressor->addItem(QString::fromStdString(compressor.strName));
    }

    m_quality = new QSlider(Qt::Horizontal);
    m_quality->setObjectName("quality");
    m_quality->setRange(0, 100);
    m_qualityValue = new QLabel;
    // The label reserves room for "100" so the slider keeps its width as the number changes.
    m_qualityValue->setMinimumWidth(m_qualityValue->fontMetrics().horizontalAdvance("100"));
    connect(m_quality, &QSlider::valueChanged, this, &CompressorChooserDialog::ShowQuality);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(m_quality);
    qualityRow->addWidget(m_qualityValue);

    m_keyFrames = new QSpinBox;
    m_keyFrames->setObjectName("keyFrames");
    m_keyFrames->setRange(1, kMaxKeyFrameEvery);
    m_keyFrames->setSuffix(" frames");

    auto* form = new QFormLayout;
    form->addRow("&Compressor:", m_compressor);
    // The quality row is a layout, which a row's own label cannot take as its buddy; without one the
    // label would show its "&".
    auto* qualityLabel = new QLabel("Compression &Quality:");
    qualityLabel->setBuddy(m_quality);
    form->addRow(qualityLabel, qualityRow);
    form->addRow("&Key Frame Every", m_keyFrames);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    // With no encoder to offer there is nothing to choose.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_compressors.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The controls start from a default record; unless its codec matches one in the list, the
    // first compressor is selected.
    SetChoice(CompressorChoice{});
}

void CompressorChooserDialog::SetChoice(const CompressorChoice& choice) {
    const auto found = std::find_if(m_compressors.begin(), m_compressors.end(),
                                    [&](const AviCompressor& c) { return c.strCodec == choice.strCodec; });
    // A codec that is not in the list falls back to the first entry rather than leaving nothing
    // selected.
    m_compressor->setCurrentIndex(found == m_compressors.end() ? 0 : int(found - m_compressors.begin()));
    m_quality->setValue(std::clamp(choice.lQ, 0, CompressorChoice::kMaxQuality) / kQualityPerPercent);
    ShowQuality(m_quality->value());
    // lKey goes in unchecked; the spin box holds it within 1 to kMaxKeyFrameEvery.
    m_keyFrames->setValue(choice.lKey);
}

CompressorChoice CompressorChooserDialog::Choice() const {
    CompressorChoice choice;
    const int index = m_compressor->currentIndex();
    // With no compressors the index is out of range, and the default record is returned with
    // bChosen still false.
    if (index < 0 || index >= int(m_compressors.size())) {
        return choice;
    }
    choice.bChosen = true;
    choice.strCodec = m_compressors[std::size_t(index)].strCodec;
    choice.strName = m_compressors[std::size_t(index)].strName;
    // Percent is scaled back up, so a slider at 40 gives lQ of 40 times kQualityPerPercent.
    choice.lQ = m_quality->value() * kQualityPerPercent;
    choice.lKey = m_keyFrames->value();
    return choice;
}

void CompressorChooserDialog::ShowQuality(int percent) {
    m_qualityValue->setNum(percent);
}
