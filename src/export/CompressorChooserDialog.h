#pragma once

#include "AviCompressorList.h"
#include "CCompressorChooser.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

// The compressor chooser "Choose a compressor for render output": an encoder by its readable name, the
// quality and the key-frame interval.
class CompressorChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit CompressorChooserDialog(std::vector<AviCompressor> compressors, QWidget* parent = nullptr);

    // Preselects the choice's encoder (when it is offered), quality and key-frame interval.
    void SetChoice(const CompressorChoice& choice);
    // What the controls show, as a made choice.
    CompressorChoice Choice() const;

private:
    void ShowQuality(int percent);

    std::vector<AviCompressor> m_compressors;
    QComboBox* m_compressor;
    QSlider* m_quality;
    QLabel* m_qualityValue;
    QSpinBox* m_keyFrames;
};
