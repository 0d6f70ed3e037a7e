// The Audio Load file dialog, offscreen: which files of a folder it offers.
#include "support/DocFixture.h"
#include "support/WhenModal.h"

#include "framework/QtFileChooser.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

// Writes one-byte files with seven sound extensions in mixed letter case, plus two others, then
// checks what the dialog lists, its single name filter and the path it returns.
TEST(AudioFileDialog, OffersEveryKindOfSoundFileInAnyLetterCase) {
    TempDir dir;
    for (const char* name :
         {"a.wav", "B.MP3", "c.Flac", "d.ogg", "e.OPUS", "f.m4a", "g.aac", "notes.txt", "clip.avi"}) {
        WriteBytes(dir.Path(name), {0});
    }
    QtFileChooser chooser;
    QStringList filters;
    QStringList offered;
    // The act runs inside the dialog's modal loop, which ChooseAudioPath starts below, so filters
    // and offered are filled before that call returns.
    const WhenModal script([&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        filters = dialog.nameFilters();
        dialog.setDirectory(QString::fromStdString(dir.Path()));
        auto* list = dialog.findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        // The folder's files arrive from a thread of the dialog's own.
        const auto enabledNames = [list] {
            QStringList names;
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                // Only enabled rows count, so a file the dialog lists but greys out is not taken
                // as offered.
                if (model->flags(index) & Qt::ItemIsEnabled) {
                    names << index.data().toString();
                }
            }
            // Sorting without regard to case puts "B.MP3" between "a.wav" and "c.Flac", as the
            // expected list has it.
            names.sort(Qt::CaseInsensitive);
            return names;
        };
        // qWaitFor keeps the event loop turning for up to three seconds, which lets the listing's
        // results arrive until all seven sound files show.
        EXPECT_TRUE(QTest::qWaitFor([&] { return enabledNames().size() >= 7; }, 3000));
        offered = enabledNames();
        // Typed, as a user may: the name is in capitals.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("B.MP3");
        // Calls the accept slot, which ends the modal loop so that ChooseAudioPath can return the
        // typed name.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(chooser.ChooseAudioPath(), dir.Path("B.MP3"));
    EXPECT_EQ(filters, QStringList{"Audio Files (*.wav *.mp3 *.flac *.ogg *.opus *.m4a *.aac)"});
    EXPECT_EQ(offered, (QStringList{"a.wav", "B.MP3", "c.Flac", "d.ogg", "e.OPUS", "f.m4a", "g.aac"}));
}
