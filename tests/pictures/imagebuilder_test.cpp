/*
 * Tests the ImageBuilder dialog. It lists the picture files of a folder chosen in a tree, previews
 * a double-clicked one in a PictureBox, and on OK writes an IMG tag over the editor's selection.
 * The fixture fills a temporary "pictures" folder with a real JPG, a PCX from a test helper,
 * damaged files, a GIF and a text file. It then opens the dialog on an EditorControl whose
 * selection is "[sel]". whileModal handles the modal windows that the View Normal Size item and
 * the main window's builder items open, since the call that shows each one blocks until it closes.
 */
#include "app/mainwindow.h"
#include "desktop/screen.h"
#include "help/whatsthis.h"
#include "pcxwriter.h"
#include "pictures/imagebuilder.h"
#include "pictures/picturebox.h"
#include "platform/editorcontrol.h"
#include "support/fifo.h"
#include "support/windowtest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace tw;

namespace {

// Runs `open` (which shows a modal window) and, once a modal window other than `outer` is up,
// `inside` with it. Fails when none comes up.
void whileModal(QWidget *outer, const std::function<void()> &open, const std::function<void(QWidget *)> &inside)
{
    // Set only when `inside` has run; the check at the end reads it.
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    int tries = 0;
    // Each tick of the local timer runs inside the event loop of the modal window that open()
    // started. It looks for a modal window other than `outer`, and `ran` keeps `inside` from
    // running twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != outer && !ran) {
            ran = true;
            poll.stop();
            inside(modal);
            return;
        }
        // After 500 ticks of 10 ms, about five seconds, polling stops. Any modal window still up
        // is closed so that open() returns and the test fails at the check below instead of
        // hanging.
        if (++tries > 500) {
            poll.stop();
            if (QWidget *stray = QApplication::activeModalWidget(); stray && stray != outer)
                stray->close();
        }
    });
    // The timer has to be running before open() blocks, or no tick would come while the modal
    // window is up.
    poll.start();
    open();
    EXPECT_TRUE(ran) << "no modal window came up";
}

class ImageBuilderTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        pictures = path(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        // Each pixel is (x*2, y*4, 128), so the middle, at (45, 30), is (90, 120, 128): the colour
        // the preview test expects at the centre of the box.
        QImage photo(90, 60, QImage::Format_RGB32);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x)
                photo.setPixel(x, y, qRgb(x * 2, y * 4, 128));
        ASSERT_TRUE(photo.save(pictures + QStringLiteral("/Photo.JPG"), "jpg"));
        writeFile(QStringLiteral("pictures/planes.pcx"), test::writePcx(test::samplePcx(1, 4, 70, 40)));
        // These files carry only a signature or text, and the file-type box hides "notes.txt"
        // under both patterns tested below.
        writeFile(QStringLiteral("pictures/broken.bmp"), "BM not really");
        writeFile(QStringLiteral("pictures/anim.gif"), "GIF89a");
        writeFile(QStringLiteral("pictures/notes.txt"), "x");
        // Keeps only the first 128 bytes of a helper PCX and overwrites header bytes 8 to 11. The
        // failed-preview test expects loading this file to fail.
        QByteArray huge = test::writePcx(test::samplePcx(8, 1)).left(128);
        huge[8] = huge[10] = char(0x5F);
        huge[9] = huge[11] = char(0xEA);
        writeFile(QStringLiteral("pictures/huge.pcx"), huge);

        rich = std::make_unique<EditorControl>();
        rich->setDocumentBytes("before [sel] after");
        // "before " is 7 characters and "[sel]" is 5, so the selection is exactly "[sel]". The
        // tags written by OK replace it, for example "before <IMG SRC=\"Photo.JPG\"> after".
        rich->setSelection(7, 5);
        dialog = std::make_unique<ImageBuilder>(rich.get(), QStringLiteral("\""));
        dialog->setDirectory(pictures);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template <typename T> T *child(const char *name) const
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a missing child returns nullptr after the failure.
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QStringList listed() const
    {
        QStringList names;
        auto *model = child<QListView>("File1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    QPoint itemCentre(const QString &name) const
    {
        auto *list = child<QListView>("File1");
        // The position in listed() is the model row, because both read rows of column 0 in order.
        const int row = int(listed().indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString();
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    void doubleClick(const QString &name)
    {
        // A person's double click: a click, then the second press that makes it a double one, and
        // its release (without it, the next press's release would still go to this list).
        QWidget *viewport = child<QListView>("File1")->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, itemCentre(name));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, itemCentre(name));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, itemCentre(name));
    }
    void pressOk() { child<QPushButton>("Command1")->click(); }
    QString editorText() const { return QString::fromUtf8(rich->documentBytes()); }
    PictureBox *picture1() const { return child<PictureBox>("picture1"); }

    QString pictures;
    std::unique_ptr<EditorControl> rich;
    std::unique_ptr<ImageBuilder> dialog;
};

TEST_F(ImageBuilderTest, ControlsAndTexts)
{
    EXPECT_EQ(dialog->windowTitle(), "IMG Builder");
    EXPECT_EQ(dialog->objectName(), "imgbuild");
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Surrounding Text Alignment");
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), "Alternative Text");
    EXPECT_EQ(child<QLabel>("Label1")->text(), "for text-only browsers..");
    EXPECT_EQ(child<QLabel>("Label2")->text(),
              "Most popular image formats are supported. The Compuserve GIF image is not.");
    EXPECT_EQ(child<QPushButton>("Command1")->text(), "&OK");
    EXPECT_EQ(child<QPushButton>("Command2")->text(), "&Cancel");
    EXPECT_TRUE(child<QLineEdit>("Text1")->text().isEmpty());
    QStringList options;
    for (QRadioButton *o : dialog->findChildren<QRadioButton *>(QStringLiteral("Option1")))
        options << o->text() + (o->isChecked() ? "*" : "");
    // A "*" marks the checked option, so "None" is the starting alignment.
    EXPECT_EQ(options, (QStringList{"Left", "Center", "Right", "Top", "Middle", "Bottom", "None*"}));
    // The file-type box shows the whole of each caption.
    auto *pattern = child<QComboBox>("cboPattern");
    QStyleOptionComboBox box;
    box.initFrom(pattern);
    // The text area of the combo box, without its arrow, must be at least as wide as every
    // caption.
    const QRect field = pattern->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, pattern);
    for (int i = 0; i < pattern->count(); ++i)
        EXPECT_GE(field.width(), pattern->fontMetrics().horizontalAdvance(pattern->itemText(i))) << i;
    auto *duh = child<QMenu>("duh");
    ASSERT_TRUE(duh);
    EXPECT_EQ(duh->title(), "duh");
    ASSERT_EQ(duh->actions().size(), 1);
    EXPECT_EQ(duh->actions()[0]->objectName(), "mnuViewNormal");
    EXPECT_EQ(duh->actions()[0]->text(), "View Normal Size");
    EXPECT_TRUE(picture1()->picture().isNull());
}

TEST_F(ImageBuilderTest, FolderTreeStaysWhereTheUserScrolledItWhileFoldersLoad)
{
    // Sixty folders make the tree scroll. "d05/inner/more" gives d05 a child, so expanding it has
    // something to load.
    for (int i = 0; i < 60; ++i)
        QDir().mkpath(path(QStringLiteral("many/d%1").arg(i, 2, 10, QLatin1Char('0'))));
    QDir().mkpath(path(QStringLiteral("many/d05/inner/more")));
    auto *dir1 = child<QTreeView>("Dir1");
    auto *dirs = qobject_cast<QFileSystemModel *>(dir1->model());
    ASSERT_TRUE(dirs);
    // The folder's neighbours are known first, then it is chosen from outside the tree.
    dialog->setDirectory(path(QStringLiteral("many")));
    // The tree fills in the background, so the test waits until all sixty neighbours are known
    // before choosing d50.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dirs->rowCount(dirs->index(path(QStringLiteral("many")))) == 60; }, 5000));
    dialog->setDirectory(path(QStringLiteral("many/d50")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return dir1->currentIndex().data().toString() == QLatin1String("d50")
               && dir1->viewport()->rect().intersects(dir1->visualRect(dir1->currentIndex()));
    }, 5000));
    // Gives any scrolling still pending from choosing d50 time to finish before the user's scroll.
    QTest::qWait(200);

    // The user scrolls to the top and opens a folder there: its loading leaves the tree alone.
    dir1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_EQ(dir1->verticalScrollBar()->value(), 0);
    // The spy is made before the expand so the load signal cannot be missed.
    QSignalSpy loaded(dirs, &QFileSystemModel::directoryLoaded);
    dir1->expand(dirs->index(path(QStringLiteral("many/d05"))));
    ASSERT_TRUE(loaded.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(dir1->verticalScrollBar()->value(), 0);
    // Expanding a folder must neither scroll the tree nor change the chosen directory.
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("many/d50")));
}

TEST_F(ImageBuilderTest, AnotherFolderListsItsFilesFromTheTop)
{
    // Two folders of 200 files each, so the list has something to scroll in both.
    for (const char *dir : {"long1", "long2"})
        for (int i = 0; i < 200; ++i)
            writeFile(QStringLiteral("%1/p%2.bmp").arg(QLatin1String(dir)).arg(i, 3, 10, QLatin1Char('0')), "BM");
    auto *file1 = child<QListView>("File1");
    dialog->setDirectory(path(QStringLiteral("long1")));
    file1->scrollToBottom();
    ASSERT_GT(file1->verticalScrollBar()->value(), 0);
    dialog->setDirectory(path(QStringLiteral("long2")));
    EXPECT_EQ(file1->verticalScrollBar()->value(), 0);
}

TEST_F(ImageBuilderTest, ListsTheDirectoryByPatternIgnoringCase)
{
    // The first pattern leaves out GIF and text, and the order ignores case: "huge" before "Photo"
    // before "planes".
    EXPECT_EQ(listed(), (QStringList{"broken.bmp", "huge.pcx", "Photo.JPG", "planes.pcx"}));
    child<QComboBox>("cboPattern")->setCurrentIndex(1); // "All pictures" adds GIF and the others
    EXPECT_EQ(listed(), (QStringList{"anim.gif", "broken.bmp", "huge.pcx", "Photo.JPG", "planes.pcx"}));

    // Choosing another directory in the tree lists that one.
    QDir().mkpath(pictures + QStringLiteral("/more"));
    writeFile(QStringLiteral("pictures/more/x.tif"), "x");
    auto *dir1 = child<QTreeView>("Dir1");
    auto *model = dir1->model();
    // The model learns a directory's children in the background.
    const QModelIndex at = dir1->currentIndex();
    QModelIndex more;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int row = 0; row < model->rowCount(at); ++row)
            if (model->index(row, 0, at).data().toString() == QLatin1String("more"))
                more = model->index(row, 0, at);
        return more.isValid();
    }, 5000));
    // Choosing an index in the tree must change the dialog's directory and the list together.
    dir1->setCurrentIndex(more);
    EXPECT_EQ(dialog->directory(), pictures + QStringLiteral("/more"));
    EXPECT_EQ(listed(), QStringList{"x.tif"});
}

TEST_F(ImageBuilderTest, DoubleClickPreviewsAndOkWritesTheTag)
{
    // A single click selects without previewing.
    QTest::mouseClick(child<QListView>("File1")->viewport(), Qt::LeftButton, {}, itemCentre("Photo.JPG"));
    pressOk();
    EXPECT_EQ(prompts.asked,
              QList{test::ScriptedPrompts::message("No picture selected.", "IMG Builder", Prompts::Critical)});
    // With no preview the dialog reports the problem, stays open and leaves the editor alone.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(editorText(), "before [sel] after");

    doubleClick("Photo.JPG");
    // The preview keeps the full path as the box's tag, while the tag written below names only the
    // file.
    EXPECT_EQ(picture1()->tag(), pictures + "/Photo.JPG");
    EXPECT_EQ(picture1()->picture().size(), QSize(90, 60));
    // The preview fills the box: its middle shows the picture, not the background.
    const QImage shown = picture1()->grab().toImage();
    // The middle of a preview that fills the box maps to the middle of the photo, whose colour is
    // (90, 120, 128); a tolerance of 12 allows for JPG loss.
    const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(qRed(middle), 90, 12);
    EXPECT_NEAR(qGreen(middle), 120, 12);
    EXPECT_NEAR(qBlue(middle), 128, 12);

    pressOk();
    EXPECT_EQ(editorText(), "before <IMG SRC=\"Photo.JPG\"> after");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ImageBuilderTest, AltTextAndAlignment)
{
    doubleClick("planes.pcx");
    child<QLineEdit>("Text1")->setText("Four planes");
    // The radio buttons share one name, and index 1 is "Center" in the order checked by
    // ControlsAndTexts.
    dialog->findChildren<QRadioButton *>(QStringLiteral("Option1"))[1]->click(); // Center
    pressOk();
    EXPECT_EQ(editorText(), "before <IMG SRC=\"planes.pcx\" ALT=\"Four planes\" ALIGN=CENTER> after");
}

TEST_F(ImageBuilderTest, FailedPreviewKeepsThePictureAndForgetsItsPath)
{
    doubleClick("Photo.JPG");
    const QImage before = picture1()->picture();
    // Each failure must show one critical message, keep the earlier picture, clear the tag and
    // leave no override cursor.
    for (const char *bad : {"broken.bmp", "huge.pcx"}) {
        prompts.clear();
        doubleClick(QString::fromLatin1(bad));
        ASSERT_EQ(prompts.asked.size(), 1) << bad;
        EXPECT_EQ(prompts.asked[0].text, "An error occured while trying to load this image.");
        EXPECT_EQ(prompts.asked[0].caption, "Image Builder");
        EXPECT_EQ(prompts.asked[0].style, Prompts::Critical);
        EXPECT_EQ(picture1()->picture(), before) << bad;
        EXPECT_TRUE(picture1()->tag().isEmpty()) << bad;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait pointer stayed after " << bad;
    }
    prompts.clear();
    // With the tag cleared, OK refuses as if nothing had been previewed.
    pressOk();
    EXPECT_EQ(prompts.lastMessage(), "No picture selected.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(editorText(), "before [sel] after");
}

TEST_F(ImageBuilderTest, ANameThatBecameAPipeIsRefusedWithoutWaiting)
{
    ASSERT_TRUE(listed().contains(QStringLiteral("broken.bmp")));
    // Listed as a plain file, a pipe by the time it is double-clicked.
    ASSERT_TRUE(QFile::remove(pictures + QStringLiteral("/broken.bmp")));
    // The name was listed as a regular file and is now a FIFO. On POSIX, opening a FIFO for
    // reading blocks until a writer appears, so the preview must turn it down with its usual error
    // instead of opening it.
    test::Fifo pipe(pictures + QStringLiteral("/broken.bmp"));
    ASSERT_TRUE(pipe.isMade());
    doubleClick(QStringLiteral("broken.bmp"));
    EXPECT_FALSE(pipe.released()) << "the preview waited for a writer";
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, "An error occured while trying to load this image.");
    EXPECT_TRUE(picture1()->tag().isEmpty());
}

TEST_F(ImageBuilderTest, CancelLeavesTheEditor)
{
    doubleClick("Photo.JPG");
    child<QPushButton>("Command2")->click();
    // Cancel must leave the editor untouched even after a successful preview.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(editorText(), "before [sel] after");
}

TEST_F(ImageBuilderTest, RightClickOnThePreviewOpensItsPopup)
{
    // A right-click on the preview opens the popup at the mouse, also where the preview has its
    // What's-This text (a dialog offers its own menu for such controls at the press).
    applyWhatsThis(dialog.get());
    ASSERT_FALSE(picture1()->whatsThis().isEmpty());
    auto *duh = child<QMenu>("duh");
    QString stray;
    // test::rightClick returns the popup that opened and puts the title of any other popup in
    // `stray`.
    EXPECT_EQ(test::rightClick(picture1(), QPoint(20, 20), &stray), duh);
    EXPECT_TRUE(stray.isEmpty()) << "a popup not ours: " << stray.toStdString();
    // The popup must open within 3 pixels, in Manhattan distance, of the click point.
    EXPECT_LT((duh->pos() - picture1()->mapToGlobal(QPoint(20, 20))).manhattanLength(), 3);
    duh->hide();
    // The menu key asks for it too.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), picture1()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(picture1(), &key);
    EXPECT_TRUE(duh->isVisible());
    duh->hide();
}

TEST_F(ImageBuilderTest, ViewNormalSizeShowsTheRealSizeAndClosesOnClickOrKey)
{
    // Before any preview: an empty window of the picture area's design size.
    whileModal(dialog.get(), [&] { dialog->viewNormalSize(); }, [&](QWidget *window) {
        EXPECT_EQ(window->objectName(), "picNormal");
        EXPECT_EQ(window->windowTitle(), "Click picture when done..");
        auto *image1 = window->findChild<QLabel *>(QStringLiteral("Image1"));
        ASSERT_TRUE(image1);
        // Before any preview the window takes the picture area's design size, converted from
        // twips, and is no larger than the label.
        EXPECT_EQ(image1->size(), QSize(TwipsToPixelsX(6630), TwipsToPixelsY(3735)));
        EXPECT_EQ(window->size(), image1->size());
        QTest::keyClick(window, Qt::Key_Space);
    });

    doubleClick("Photo.JPG");
    enum Close { ClickPicture, ClickWindow, Key };
    for (Close how : {ClickPicture, ClickWindow, Key}) {
        bool closed = false;
        // The popup's only item, mnuViewNormal, opens the window; each pass closes it in a
        // different way.
        whileModal(dialog.get(), [&] { child<QMenu>("duh")->actions()[0]->trigger(); }, [&](QWidget *window) {
            auto *image1 = window->findChild<QLabel *>(QStringLiteral("Image1"));
            ASSERT_TRUE(image1);
            // Both images are converted to RGB32 so that only the pixels are compared, not the
            // storage formats.
            ASSERT_TRUE(image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32) ==
                        picture1()->picture().convertToFormat(QImage::Format_RGB32));
            // The window is the picture's height, and wide enough for its caption.
            EXPECT_EQ(image1->size(), QSize(90, 60));
            EXPECT_EQ(window->height(), 60);
            EXPECT_GT(window->width(), window->fontMetrics().horizontalAdvance(window->windowTitle()));
            if (how == ClickPicture)
                QTest::mouseClick(image1, Qt::LeftButton, {}, QPoint(5, 5));
            else if (how == ClickWindow)
                QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
            else
                QTest::keyClick(window, Qt::Key_A);
            // Read inside the callback, right after the click or key, while the window object
            // still exists.
            closed = !window->isVisible();
        });
        EXPECT_TRUE(closed) << "closing by " << int(how);
    }
}

// The HTML menu's item and the tag toolbar's button open the builder over the main window, and its
// tag goes through the editor's selection.
class ImageBuilderInWindow : public test::WindowTest
{
};

TEST_F(ImageBuilderInWindow, MenuAndButtonOpenIt)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(path(QStringLiteral("dot.bmp")), "bmp"));
    const QString before = QDir::currentPath();
    // The builder starts in the current directory, so home is made current here and the old one is
    // put back at the end.
    QDir::setCurrent(home()); // the builder starts in the current directory
    const BuilderItems &b = authoring()->builders();
    // One pass goes through the HTML menu item and one through the toolbar button; both must open
    // the same builder.
    for (QAction *item : {b.imageBuilder, b.imageButton}) {
        setMarked("<P>[old]</P>");
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        whileModal(w.get(), [&] { item->trigger(); }, [&](QWidget *window) {
            EXPECT_EQ(window->objectName(), "imgbuild");
            auto *builder = qobject_cast<ImageBuilder *>(window);
            ASSERT_TRUE(builder);
            EXPECT_EQ(builder->directory(), home());
            // The preview is called directly with the file name instead of a double-click.
            builder->preview(QStringLiteral("dot.bmp"));
            window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        // The tag replaces the selected "old" and the caret ends right after it with nothing
        // selected.
        EXPECT_EQ(marked(), "<P><IMG SRC=\"dot.bmp\">[]</P>");
    }
    QDir::setCurrent(before);
}

} // namespace
