/*
 * Builds the brush palette widget over a COrvaneDoc: one checkable button per brush in an
 * exclusive group laid out in two columns, a checkable RUBBER button and a read-only frame-number
 * box. Clicks only tell the document, through SelectBrush and ToggleEraser. The pictures, the
 * RUBBER state and the frame number change when the owner calls RefreshBrushButtons,
 * CheckBrushButton or ShowFrameNumber. OnRubber calls CheckBrushButton itself, so RUBBER follows
 * the document's eraser state rather than the click.
 */
#include "CBrushBar.h"

#include "doc/COrvaneDoc.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CBrushBar::CBrushBar(COrvaneDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setObjectName("brushBar");
    // A checked button's sunken look is hard to tell from the others: the chosen brush and a pressed
    // RUBBER are framed in the highlight colour, in the margin the button leaves around its picture.
    // Each button keeps the size it has unchecked, so that the frame moves nothing.
    setStyleSheet("QToolButton:checked, QPushButton:checked { border: 3px solid palette(highlight); }");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The group is exclusive, so checking one brush button unchecks the last. The group ids are
    // the brush indices, so idClicked hands OnBrushButton the index directly.
    m_brushes = new QButtonGroup(this);
    m_brushes->setExclusive(true);
    // Brushes 0 to 4 in the left column, 5 to 9 in the right.
    for (int i = 0; i < COrvaneDoc::kBrushCount; ++i) {
        auto* button = new QToolButton(this);
        // Object names count up from kFirstBrushButton: brush 3 is "button1011".
        button->setObjectName(QString("button%1").arg(kFirstBrushButton + i));
        button->setCheckable(true);
        button->setIconSize(QSize(kPictureSide, kPictureSide));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(button->sizeHint());
        m_brushes->addButton(button, i);
        // Row i % 5, column i / 5: brush 7 goes to row 2, column 1.
        grid->addWidget(button, i % 5, i / 5);
    }
    connect(m_brushes, &QButtonGroup::idClicked, this, [this](int i) { OnBrushButton(i); });
    layout->addLayout(grid);

    m_rubber = new QPushButton("RUBBER", this);
    m_rubber->setObjectName(QString("button%1").arg(kRubberButton));
    m_rubber->setCheckable(true);
    m_rubber->setFocusPolicy(Qt::NoFocus);
    m_rubber->setFixedSize(m_rubber->sizeHint());
    // By the time this runs, Qt has already toggled the button; OnRubber then sets its state from
    // the document.
    connect(m_rubber, &QPushButton::clicked, this, [this] { OnRubber(); });
    layout->addWidget(m_rubber, 0, Qt::AlignHCenter);

    m_frameNumber = new QLineEdit(this);
    m_frameNumber->setObjectName(QString("edit%1").arg(kFrameNumberBox));
    m_frameNumber->setReadOnly(true);
    m_frameNumber->setAlignment(Qt::AlignCenter);
    m_frameNumber->setFocusPolicy(Qt::NoFocus);
    QFont font = m_frameNumber->font();
    font.setPixelSize(45);
    font.setWeight(QFont::Black);
    m_frameNumber->setFont(font);
    // Two picture sides plus 12 each: 2 * (40 + 12) = 104 pixels.
    m_frameNumber->setFixedWidth(2 * (kPictureSide + 12));
    layout->addWidget(m_frameNumber, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QAbstractButton* CBrushBar::BrushButton(int i) const { return m_brushes->button(i); }

// The mask is read as size * size bytes, row by row. The offset centres it: size 10 gives offset
// 15 and fills columns 15 to 24; size 50 gives offset -5, so mask rows and columns 5 to 44 land on
// 0 to 39 and the rest are skipped.
QImage CBrushBar::MakeBrushPicture(const std::uint8_t* mask, int size) {
    QImage picture(kPictureSide, kPictureSide, QImage::Format_Grayscale8);
    // White background, so any pixel the mask does not cover stays 255.
    picture.fill(255);
    // A null mask or a size of zero or less gives a plain white picture.
    if (mask == nullptr || size <= 0) {
        return picture;
    }
    const int offset = (kPictureSide - size) / 2;
    for (int n = 0; n < size; ++n) {
        const int y = offset + n;
        if (y < 0 || y >= kPictureSide) {
            continue;
        }
        std::uint8_t* row = picture.scanLine(y);
        for (int i = 0; i < size; ++i) {
            const int x = offset + i;
            if (x >= 0 && x < kPictureSide) {
                // Mask bytes are copied as grey levels, unchanged.
                row[x] = mask[std::size_t(n) * std::size_t(size) + std::size_t(i)];
            }
        }
    }
    return picture;
}

void CBrushBar::RefreshBrushButtons() {
    for (int i = 0; i < COrvaneDoc::kBrushCount; ++i) {
        const Brush& brush = m_doc.GetBrush(i);
        BrushButton(i)->setIcon(QPixmap::fromImage(MakeBrushPicture(brush.GetMask(), brush.GetSize())));
    }
}

void CBrushBar::CheckBrushButton(int n) {
    // RUBBER is checked only when EraserOn returns exactly 1.
    m_rubber->setChecked(m_doc.EraserOn() == 1);
    // For an n with no button, the group returns null and no new brush is checked; the exclusive
    // group keeps the old one checked.
    if (QAbstractButton* button = BrushButton(n)) {
        button->setChecked(true);
    }
}

// Frames count from 0 but are shown from 1: frame 0 shows "1".
void CBrushBar::ShowFrameNumber(int frame) { m_frameNumber->setText(QString::number(frame + 1)); }

void CBrushBar::OnBrushButton(int i) {
    // Only the document is told; the button shows as checked because the click itself checked it.
    m_doc.SelectBrush(i);
}

void CBrushBar::OnRubber() {
    // Toggle first, then re-sync both RUBBER and the brush buttons from the document.
    m_doc.ToggleEraser();
    CheckBrushButton(m_doc.ActiveBrushIndex());
}
