#pragma once

#include "CCompressorChooser.h"

class QWidget;

// Shows the compressor chooser dialog over the given window, offering the encoders FFmpeg can put in an AVI.
class QtCompressorChooser : public CCompressorChooser {
public:
    explicit QtCompressorChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    bool Choose(CompressorChoice& inOut) override;

private:
    QWidget* m_parent;
};
