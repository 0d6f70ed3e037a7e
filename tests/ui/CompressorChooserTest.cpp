// The compressor chooser offscreen: what it lists, and what OK and Cancel hand back.
#include "export/CompressorChooserDialog.h"
#include "export/QtCompressorChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `user` on the chooser once it is shown and waiting.
void WhenChooserShows(std::function<void(QDialog&)> user) {
    // A zero-delay timer runs only once the event loop turns, which happens inside the chooser's
    // modal loop. This call must therefore come before Choose, and activeModalWidget then returns
    // the chooser.
    QTimer::singleShot(0, [user = std::move(user)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
    });
}

void Click(QDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
}

// A name not in the list gives index -1, which leaves the combo box with nothing selected.
void SelectCompressor(QDialog& dialog, const QString& name) {
    auto* combo = dialog.findChild<QComboBox*>("compressor");
    combo->setCurrentIndex(combo->findText(name));
}

// Selecting all first makes the typed text replace the value; otherwise "5" would join the default
// 15.
void TypeKeyFrames(QDialog& dialog, const QString& text) {
    auto* spin = dialog.findChild<QSpinBox*>("keyFrames");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

// The list is built from ListAviCompressors. The first entry is selected by default, with quality
// 75 and a key frame every 15 frames.
TEST(CompressorChooser, ListsMicrosoftVideo1FirstByName) {
    CompressorChooserDialog dialog(ListAviCompressors());
    EXPECT_EQ(dialog.windowTitle(), "Choose a compressor for render output");
    auto* combo = dialog.findChild<QComboBox*>("compressor");
    ASSERT_GT(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Microsoft Video 1");
    EXPECT_NE(combo->findText("FFV1 (lossless)"), -1);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(dialog.findChild<QSlider*>("quality")->value(), 75);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("keyFrames")->value(), 15);
}

// Every label's "&" marks a mnemonic that moves to its field; none is shown as a character.
TEST(CompressorChooser, LabelsShowNoAmpersandAndTheirKeysReachTheirFields) {
    // The dialog must be shown and active before Alt key presses reach it as mnemonics.
    CompressorChooserDialog dialog(ListAviCompressors());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().contains('&')) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }
    const struct {
        Qt::Key key;
        const char* field;
    } mnemonics[] = {{Qt::Key_Q, "quality"}, {Qt::Key_K, "keyFrames"}, {Qt::Key_C, "compressor"}};
    for (const auto& m : mnemonics) {
        QTest::keyClick(&dialog, m.key, Qt::AltModifier);
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName(), m.field);
    }
}

// Quality is handed back as the slider value times 100: one Right key press takes 79 to 80, giving
// 8000. The codec comes back as its short name with the display name alongside.
TEST(CompressorChooser, OkHandsBackTheEncoderQualityAndKeyFrameInterval) {
    QtCompressorChooser chooser;
    CompressorChoice choice;
    WhenChooserShows([](QDialog& dialog) {
        SelectCompressor(dialog, "FFV1 (lossless)");
        auto* quality = dialog.findChild<QSlider*>("quality");
        quality->setFocus();
        quality->setValue(79);
        QTest::keyClick(quality, Qt::Key_Right); // 80
        TypeKeyFrames(dialog, "5");
        Click(dialog, "ok");
    });
    ASSERT_TRUE(chooser.Choose(choice));
    EXPECT_TRUE(choice.bChosen);
    EXPECT_EQ(choice.strCodec, "ffv1");
    EXPECT_EQ(choice.strName, "FFV1 (lossless)");
    EXPECT_EQ(choice.lQ, 8000);
    EXPECT_EQ(choice.lKey, 5);

    // Shown again, it starts from that choice; OK without changes gives the same back.
    WhenChooserShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>("compressor")->currentText(), "FFV1 (lossless)");
        EXPECT_EQ(dialog.findChild<QSlider*>("quality")->value(), 80);
        EXPECT_EQ(dialog.findChild<QSpinBox*>("keyFrames")->value(), 5);
        Click(dialog, "ok");
    });
    // The choice is passed back in as a copy, so the second dialog starts from the first result
    // and the first result stays untouched.
    CompressorChoice again = choice;
    ASSERT_TRUE(chooser.Choose(again));
    EXPECT_EQ(again.strCodec, "ffv1");
    EXPECT_EQ(again.lQ, 8000);
    EXPECT_EQ(again.lKey, 5);
}

// The choice comes in already chosen with a codec. Cancel makes Choose return false, clears
// bChosen, and empties the codec, so nothing of the earlier choice or the new selection survives.
TEST(CompressorChooser, CancelLeavesNothingChosen) {
    QtCompressorChooser chooser;
    CompressorChoice choice;
    choice.bChosen = true;
    choice.strCodec = "mpeg4";
    WhenChooserShows([](QDialog& dialog) {
        SelectCompressor(dialog, "Motion JPEG");
        Click(dialog, "cancel");
    });
    EXPECT_FALSE(chooser.Choose(choice));
    EXPECT_FALSE(choice.bChosen);
    EXPECT_TRUE(choice.strCodec.empty());
}

} // namespace
