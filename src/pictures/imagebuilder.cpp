/*
 * Builds an IMG tag from a picture the user browses to. Choosing a folder in the directory tree
 * calls setDirectory, which refills the file list with the names matching the pattern box's
 * current pattern. A double click loads that file into the preview, and the preview's tag then
 * holds the file's full path. OK reads that tag, the checked alignment caption and the alternative
 * text, and puts the finished tag into the editor. m_keepInSight is shared by setDirectory, the
 * tree's background loading and the event filter: the code sets it when it moves the tree, and the
 * user's work in the tree clears it.
 */
#include "imagebuilder.h"

#include "picturebox.h"
#include "picturefile.h"
#include "picturewindow.h"

#include "desktop/screen.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "util/utility.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace tw {

namespace {
// The preview's fixed size, converted to pixels separately for each axis when the dialog is built.
constexpr int kPreviewWidthTwips = 2460;
constexpr int kPreviewHeightTwips = 1950;

QString captionFor(const QString &name, const QString &pattern)
{
    // For example, captionFor("Pictures", p) gives "Pictures (p)".
    return name + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
} // namespace

ImageBuilder::ImageBuilder(EditorControl *rich, const QString &quote, QWidget *parent)
    : QDialog(parent), m_rich(rich), m_quote(quote.isEmpty() ? QStringLiteral("\"") : quote)
{
    setObjectName(QStringLiteral("imgbuild"));
    setWindowTitle(QStringLiteral("IMG Builder"));

    m_dirs = new QFileSystemModel(this);
    // Only directories and drive roots are listed, without "." and "..". The empty root path lets
    // the model load from the top of the file system.
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QString());
    m_dir1 = new QTreeView(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setModel(m_dirs);
    // Every column but the name is hidden; together with the hidden header, the tree shows names
    // only.
    for (int column = 1; column < m_dirs->columnCount(); ++column)
        m_dir1->hideColumn(column);
    m_dir1->header()->hide();
    m_dir1->setMinimumSize(200, 150);

    m_files = new QStringListModel(this);
    m_file1 = new QListView(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setModel(m_files);
    // The string list model is editable, so edit triggers are switched off to keep the file names
    // from being renamed in place.
    m_file1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_file1->setMinimumSize(200, 150);

    // The classic pattern first; the second adds the formats of today's pages.
    m_pattern = new QComboBox(this);
    m_pattern->setObjectName(QStringLiteral("cboPattern"));
    // Each item's data is the pattern itself; fillFileList reads it back with currentData.
    m_pattern->addItem(captionFor(QStringLiteral("Pictures"), PictureFile::classicPattern()),
                       PictureFile::classicPattern());
    m_pattern->addItem(captionFor(QStringLiteral("All pictures"), PictureFile::allPicturesPattern()),
                       PictureFile::allPicturesPattern());
    // Wide enough for the whole of its longest caption.
    m_pattern->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    m_picture1 = new PictureBox(this);
    m_picture1->setObjectName(QStringLiteral("picture1"));
    m_picture1->setFixedSize(TwipsToPixelsX(kPreviewWidthTwips), TwipsToPixelsY(kPreviewHeightTwips));

    auto *frame1 = new QGroupBox(QStringLiteral("Surrounding Text Alignment"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *alignments = new QGridLayout(frame1);
    const QStringList captions = {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                                  QStringLiteral("Top"),  QStringLiteral("Middle"), QStringLiteral("Bottom"),
                                  QStringLiteral("None")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *option = new QRadioButton(captions[i], frame1);
        // All seven buttons share one object name, so their index property tells them apart.
        // Having the same parent makes them mutually exclusive.
        option->setObjectName(QStringLiteral("Option1"));
        option->setProperty("index", i);
        // The grid fills rows 0 to 3 and then the next column. For i = 5 ("Bottom") that is row 1,
        // column 1; Left to Top fill column 0.
        alignments->addWidget(option, i % 4, i / 4);
        m_option1 << option;
    }
    // "None" starts checked; build passes the checked button's caption on as the alignment.
    m_option1.last()->setChecked(true);

    auto *frame2 = new QGroupBox(QStringLiteral("Alternative Text"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto *altLayout = new QVBoxLayout(frame2);
    m_text1 = new QLineEdit(frame2);
    m_text1->setObjectName(QStringLiteral("Text1"));
    KeepWholeText(m_text1);
    auto *label1 = new QLabel(QStringLiteral("for text-only browsers.."), frame2);
    label1->setObjectName(QStringLiteral("Label1"));
    altLayout->addWidget(m_text1);
    altLayout->addWidget(label1);

    auto *label2 = new QLabel(
        QStringLiteral("Most popular image formats are supported. The Compuserve GIF image is not."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);

    auto *command1 = new QPushButton(QStringLiteral("&OK"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    auto *command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    // Enter in the text box does not build the tag by itself.
    command1->setAutoDefault(false);
    command2->setAutoDefault(false);

    m_duh = new QMenu(QStringLiteral("duh"), this);
    m_duh->setObjectName(QStringLiteral("duh"));
    QAction *viewNormal = m_duh->addAction(QStringLiteral("View Normal Size"));
    viewNormal->setObjectName(QStringLiteral("mnuViewNormal"));

    auto *left = new QVBoxLayout;
    left->addWidget(m_dir1, 1);
    left->addWidget(m_file1, 1);
    left->addWidget(m_pattern);
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_picture1);
    middle->addWidget(label2);
    middle->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto *right = new QVBoxLayout;
    right->addWidget(frame1);
    right->addWidget(frame2);
    right->addStretch(1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle);
    layout->addLayout(right);
    // The label is capped at the preview's width so that its sentence wraps under the picture
    // instead of widening the middle column.
    label2->setMaximumWidth(m_picture1->width());

    connect(m_dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // An invalid current index, such as a cleared selection, leaves the directory
                // unchanged.
                if (current.isValid())
                    setDirectory(m_dirs->filePath(current));
            });
    // The tree learns the directories in the background, which moves the rows: a folder chosen
    // from outside the tree is brought back into sight, but only until the user works in the tree,
    // whose scrolling and expanding are then left as the user made them.
    connect(m_dirs, &QFileSystemModel::directoryLoaded, this, [this] {
        if (m_keepInSight)
            m_dir1->scrollTo(m_dir1->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // actionTriggered comes only from the user's own use of the scroll bar, not from scrollTo, so
    // it also ends keeping the folder in sight.
    connect(m_dir1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_keepInSight = false; });
    // Both the view and its viewport are filtered: mouse and wheel events arrive at the viewport,
    // key presses at the view.
    m_dir1->installEventFilter(this);
    m_dir1->viewport()->installEventFilter(this);
    // A new pattern refills the list from the same directory.
    connect(m_pattern, &QComboBox::currentIndexChanged, this, &ImageBuilder::fillFileList);
    // A single click only selects; a double click previews.
    connect(m_file1, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { preview(index.data().toString()); });
    connect(m_picture1, &PictureBox::mouseReleased, this, [this](const QPoint &at) { m_duh->popup(at); });
    connect(viewNormal, &QAction::triggered, this, &ImageBuilder::viewNormalSize);
    connect(command1, &QPushButton::clicked, this, &ImageBuilder::build);
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);

    setDirectory(QDir::currentPath());
    // The dialog is fixed at its layout's preferred size and is centred over its parent when it
    // has one.
    setFixedSize(sizeHint());
    if (parent)
        CenterOver(this, parent);
}

void ImageBuilder::setDirectory(const QString &dir)
{
    // absolutePath makes relative and absolute spellings of one folder compare equal. The same
    // folder returns early, without refilling the list.
    const QString path = QDir(dir).absolutePath();
    if (path == m_directory)
        return;
    m_directory = path;
    const QModelIndex index = m_dirs->index(path);
    // When the call came from the tree's own currentChanged, the index is already current, so the
    // tree is neither moved nor told to keep it in sight. A path the model has no index for leaves
    // the tree alone, and the list is still refilled.
    if (index.isValid() && m_dir1->currentIndex() != index) {
        // Every ancestor is expanded so that the chosen row can be shown at all.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            m_dir1->expand(parent);
        m_dir1->setCurrentIndex(index);
        m_dir1->expand(index);
        m_dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
        m_keepInSight = true;
    }
    fillFileList();
}

bool ImageBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dir1 || watched == m_dir1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // These events only clear the flag; they still reach the tree through the normal
            // filter chain.
            m_keepInSight = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ImageBuilder::fillFileList()
{
    m_files->setStringList(PictureFile::matchingFiles(m_directory, m_pattern->currentData().toString()));
    // The list is scrolled back to its first name after each refill.
    m_file1->scrollToTop();
}

void ImageBuilder::preview(const QString &fileName)
{
    const QString path = JoinPath(m_directory, fileName);
    WaitCursor wait;
    QImage picture;
    if (!PictureFile::LoadPicture(path, &picture)) {
        // The wait cursor is restored before the error prompt.
        wait.restore();
        // The picture shown before stays; only its path is forgotten.
        m_picture1->setTag(QString());
        Prompts::instance()->messageBox(QStringLiteral("An error occured while trying to load this image."),
                                        Prompts::Critical, QStringLiteral("Image Builder"));
        return;
    }
    m_picture1->setPicture(picture);
    // The tag is set only after a successful load, and build reads it as the picture's path.
    m_picture1->setTag(path);
}

void ImageBuilder::viewNormalSize()
{
    // A modal window shows the current preview picture, centred on the screen; exec returns when
    // it is closed.
    PictureWindow window(m_picture1->picture(), this);
    CenterOnScreen(&window);
    window.exec();
}

void ImageBuilder::build()
{
    const QString path = m_picture1->tag();
    // An empty tag means no picture was previewed or the last preview failed. The dialog then
    // stays open.
    if (path.isEmpty()) {
        Prompts::instance()->messageBox(QStringLiteral("No picture selected."), Prompts::Critical,
                                        QStringLiteral("IMG Builder"));
        return;
    }
    QString align;
    for (QRadioButton *option : m_option1) {
        if (option->isChecked()) {
            // The checked option's caption, for example "Top", is what ImgTag receives as the
            // alignment.
            align = option->text();
            break;
        }
    }
    // The tag goes to the editor through setSelText, and the dialog is accepted only after that.
    m_rich->setSelText(PictureFile::ImgTag(path, m_text1->text(), align, m_quote));
    accept();
}

} // namespace tw
