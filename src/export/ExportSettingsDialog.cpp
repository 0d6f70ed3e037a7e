/*
 * Builds the Export Settings dialog on top of its data object and hands every check and store back
 * to it. The constructor lays out the widgets, gives each format button its ExportFormat value as
 * id, and fills the controls through ShowValues. ReadControls gathers the controls into a Controls
 * value for TakeValues and CheckExport, and the field they report is focused by FocusField.
 * Whether Choose Codec, quality and key frames are enabled follows the checked format through
 * EnableFormatControls.
 */
#include "ExportSettingsDialog.h"

#include "framework/CPrompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// A format radio button: id goes into its object name, text is its label.
struct FormatButton {
    int id;
    const char* text;
};
// In the order of ExportFormat.
constexpr FormatButton kFormatButtons[] = {
    {1026, "Vetrin Drawing Sequence"},
    {1027, "Grayscale Targa Sequence"},
    {1030, "Truecolor Targa Sequence"},
    {1031, "Microsoft Avi Video"},
    {1048, "PNG Sequence"},
    {1049, "MP4 Video (H.264, AAC sound)"},
    {1050, "WebM Video (VP9, Opus sound)"},
    {1051, "Animated GIF"},
};

} // namespace

ExportSettingsDialog::ExportSettingsDialog(CExportSettingsDlg& data, CPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_data(data), m_prompt(prompt) {
    setWindowTitle("Export Settings");

    auto* selectPath = new QPushButton("Select Output Path");
    selectPath->setObjectName("button1028");
    connect(selectPath, &QPushButton::clicked, this, &ExportSettingsDialog::OnSelectOutputPath);
    m_pathEdit = new QLineEdit;
    m_pathEdit->setObjectName("edit1029");
    // Read-only: the folder changes only through Select Output Path.
    m_pathEdit->setReadOnly(true);
    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName("edit1024");
    m_nameEdit->setAlignment(Qt::AlignCenter);
    // Every edit reapplies the length limit, which depends on the text's current length.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ExportSettingsDialog::LimitName);
    m_startEdit = new QLineEdit;
    m_startEdit->setObjectName("edit1025");
    m_startEdit->setAlignment(Qt::AlignCenter);
    // Digits only; the empty string also passes this validator.
    m_startEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_startEdit));
    auto* nameLabel = new QLabel("Sequence Name :");
    nameLabel->setBuddy(m_nameEdit);
    auto* startLabel = new QLabel("Start Frame No :");
    startLabel->setBuddy(m_startEdit);

    auto* sequence = new QGroupBox("Sequence");
    auto* sequenceLayout = new QGridLayout(sequence);
    sequenceLayout->addWidget(selectPath, 0, 0);
    sequenceLayout->addWidget(m_pathEdit, 0, 1);
    sequenceLayout->addWidget(nameLabel, 1, 0);
    sequenceLayout->addWidget(m_nameEdit, 1, 1);
    sequenceLayout->addWidget(startLabel, 2, 0);
    sequenceLayout->addWidget(m_startEdit, 2, 1);

    m_formats = new QButtonGroup(this);
    auto* format = new QGroupBox("Format");
    auto* formatLayout = new QVBoxLayout(format);
    std::vector<QWidget*> radios;
    for (int i = 0; i < int(std::size(kFormatButtons)); ++i) {
        auto* radio = new QRadioButton(kFormatButtons[i].text);
        radio->setObjectName(QString("radio%1").arg(kFormatButtons[i].id));
        // The button id is the index into kFormatButtons, which equals the ExportFormat value, so
        // checkedId() reads back as a format.
        m_formats->addButton(radio, i);
        formatLayout->addWidget(radio);
        radios.push_back(radio);
    }
    // Only the AVI format uses a compressor, and only MP4 and WebM the quality and key-frame interval; the
    // controls' states follow the checked format.
    connect(m_formats, &QButtonGroup::idClicked, this, &ExportSettingsDialog::EnableFormatControls);
    m_btnCodec = new QPushButton("<< Choose Codec");
    m_btnCodec->setObjectName("button1047");
    connect(m_btnCodec, &QPushButton::clicked, this, &ExportSettingsDialog::OnChooseCodec);
    formatLayout->addWidget(m_btnCodec);
    m_quality = new QSpinBox;
    m_quality->setObjectName("spin1052");
    // The ranges come from the data's limits, so setValue clamps a stored value into them.
    m_quality->setRange(CExportSettingsDlg::kMinVideoQuality, CExportSettingsDlg::kMaxVideoQuality);
    m_keyFrames = new QSpinBox;
    m_keyFrames->setObjectName("spin1053");
    m_keyFrames->setRange(CExportSettingsDlg::kMinKeyFrameEvery, CExportSettingsDlg::kMaxKeyFrameEvery);
    m_keyFrames->setSuffix(" frames");
    auto* qualityLabel = new QLabel("Video Quality :");
    qualityLabel->setBuddy(m_quality);
    auto* keyFramesLabel = new QLabel("Key Frame Every :");
    keyFramesLabel->setBuddy(m_keyFrames);
    auto* videoLayout = new QGridLayout;
    videoLayout->addWidget(qualityLabel, 0, 0);
    videoLayout->addWidget(m_quality, 0, 1);
    videoLayout->addWidget(keyFramesLabel, 1, 0);
    videoLayout->addWidget(m_keyFrames, 1, 1);
    formatLayout->addLayout(videoLayout);

    auto* ok = new QPushButton("Export");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &ExportSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ExportSettingsDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sequence);
    layout->addWidget(format);
    layout->addLayout(buttons);
    // The window keeps the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    std::vector<QWidget*> order{selectPath, m_pathEdit, m_nameEdit, m_startEdit};
    order.insert(order.end(), radios.begin(), radios.end());
    order.insert(order.end(), {m_btnCodec, m_quality, m_keyFrames, ok, cancel});
    // Chains each widget to the next, from the folder button to Cancel.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // Choose Codec follows the format shown, which may be AVI when the last export's is offered.
    ShowValues();
}

CExportSettingsDlg::Controls ExportSettingsDialog::ReadControls() const {
    // checkedId() is -1 when no format is checked.
    return {m_nameEdit->text().toStdString(), m_startEdit->text().toStdString(), m_formats->checkedId(),
            m_quality->value(), m_keyFrames->value()};
}

void ExportSettingsDialog::ShowValues() {
    m_pathEdit->setText(QString::fromStdString(m_data.m_strOutputPath));
    // The limit is raised before setText because QLineEdit cuts text longer than its maxLength;
    // LimitName then sets the real limit.
    m_nameEdit->setMaxLength(32767);
    m_nameEdit->setText(QString::fromStdString(m_data.m_strSequenceName));
    LimitName();
    m_startEdit->setText(QString::number(m_data.m_nStartFrame));
    // A format outside the buttons leaves the checks as they are.
    if (QAbstractButton* radio = m_formats->button(m_data.m_nFormat)) {
        radio->setChecked(true);
    }
    m_quality->setValue(m_data.m_nVideoQuality);
    m_keyFrames->setValue(m_data.m_nKeyFrameEvery);
    // Uses the data's format even when no button matched it.
    EnableFormatControls(m_data.m_nFormat);
}

void ExportSettingsDialog::EnableFormatControls(int format) {
    m_btnCodec->setEnabled(format == int(ExportFormat::AviVideo));
    m_quality->setEnabled(HasVideoQuality(ExportFormat(format)));
    m_keyFrames->setEnabled(HasVideoQuality(ExportFormat(format)));
}

// Example: with kMaxNameLength at 25 and a 30-character name shown, the limit stays 30; deleting
// down to 27 lowers it to 27, so characters can be removed but never typed past the larger of the
// two.
void ExportSettingsDialog::LimitName() {
    // Never below the text's own length, which would cut a longer proposed name.
    m_nameEdit->setMaxLength(std::max<int>(CExportSettingsDlg::kMaxNameLength, m_nameEdit->text().size()));
}

void ExportSettingsDialog::FocusField(CExportSettingsDlg::Field field) {
    // Fields other than the name and the start number have no edit here and get no focus.
    QLineEdit* edit = field == CExportSettingsDlg::Field::SequenceName ? m_nameEdit
                      : field == CExportSettingsDlg::Field::StartFrame ? m_startEdit
                                                                       : nullptr;
    if (edit != nullptr) {
        edit->setFocus();
        // Selecting all lets the user retype the rejected value at once.
        edit->selectAll();
    }
}

void ExportSettingsDialog::OnSelectOutputPath() {
    // A failing field is told, and the chooser opens all the same.
    FocusField(m_data.TakeValues(ReadControls(), m_prompt));
    // The controls are refreshed only when a folder was chosen.
    if (m_data.ChooseOutputPath()) {
        ShowValues();
    }
}

void ExportSettingsDialog::OnChooseCodec() {
    // The data object runs the compressor chooser; the controls are neither read nor refreshed
    // here.
    m_data.OnChooseCodec(m_prompt);
}

void ExportSettingsDialog::accept() {
    CExportSettingsDlg::Field failed = CExportSettingsDlg::Field::None;
    // On failure the dialog stays open with the failing field focused.
    if (!m_data.CheckExport(ReadControls(), m_prompt, &failed)) {
        FocusField(failed);
        return;
    }
    // done() with IDOK rather than QDialog::accept(), so exec() returns IDOK; reject likewise
    // returns IDCANCEL.
    done(IDOK);
}

void ExportSettingsDialog::reject() {
    done(IDCANCEL);
}
