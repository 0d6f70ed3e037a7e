#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

class COrvaneDoc;
class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;

// The brush palette at the left edge: ten brush buttons showing their masks, the RUBBER switch and
// the current frame number in large heavy type.
class CBrushBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFirstBrushButton = 1008;
    static constexpr int kRubberButton = 1018;
    static constexpr int kFrameNumberBox = 1003;
    static constexpr int kPictureSide = 40;

    explicit CBrushBar(COrvaneDoc& doc, QWidget* parent = nullptr);

    // Makes a new picture for each of the ten brushes.
    void RefreshBrushButtons();
    // Checks RUBBER when the eraser is on, and brush button n alone among the ten.
    void CheckBrushButton(int n);
    // Shows frame + 1.
    void ShowFrameNumber(int frame);
    // The 40 x 40 picture of a brush: its mask centred on white; a mask larger than the picture is cut
    // to its middle 40 x 40.
    static QImage MakeBrushPicture(const std::uint8_t* mask, int size);

    QAbstractButton* BrushButton(int i) const;
    QPushButton* RubberButton() const { return m_rubber; }
    QLineEdit* FrameNumberBox() const { return m_frameNumber; }

private:
    void OnBrushButton(int i);
    void OnRubber();

    COrvaneDoc& m_doc;
    QButtonGroup* m_brushes;
    QPushButton* m_rubber;
    QLineEdit* m_frameNumber;
};
