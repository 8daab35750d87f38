/*
 * Runs a four-step page wizard: title and meta text; link, text and base-font options; background
 * colour, picture and sound; then a file name. The steps sit in a QStackedWidget. m_curPicture
 * holds the step shown, and one button acts as Next until the last step, where its caption becomes
 * Finish. finish asks the document session to save pending changes and builds the page with
 * PageDocument::build. It then either writes the page to the chosen file and hands that path to
 * the session, or loads it into the current document as an unnamed one. Swatches and file pickers
 * tick their boxes when a choice is made, and an event filter limits typing in the size box.
 */
#include "pagewizard.h"

#include "builderwidgets.h"
#include "pagedocument.h"
#include "tagtext.h"

#include "desktop/screen.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "util/filenames.h"
#include "util/utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tw {

namespace {

// A fixed stack width gives every step the same width and makes the explanation labels wrap inside
// it.
constexpr int kPageWidth = 440;
// The click handler compares the button caption with kNext to pick between next and finish, so the
// caption doubles as the wizard's state.
const char kNext[] = "&Next >";
const char kFinish[] = "&Finish";
const char kPictureTitle[] = "Select your BackGround Picture";
// Each filter is a run of caption|pattern pairs, handed to Prompts as one string.
const char kPictureFilter[] = "Images(*.jpg,*.gif,*.bmp,*.ico)|*.jpg;*.gif;*.bmp;*.ico|All Files(*.*)|*.*";
const char kSoundTitle[] = "Select your BackGround Sound";
const char kSoundFilter[] = "Audio(*.wav,*.mid*,*.au)|*.wav;*.mid*;*.au|All Files(*.*)|*.*";

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Auto-default is off so that Enter is taken only by m_next, the one button made default.
    b->setAutoDefault(false);
    return b;
}

QWidget *page(int index, QWidget *parent)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QStringLiteral("Picture1"));
    // Every step gets the same object name; its position is kept in the "index" property.
    p->setProperty("index", index);
    return p;
}

// The wizard's picture down its left side: a new page taking shape.
QPixmap sidePicture(int height)
{
    const int width = 150;
    QPixmap pm(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0, 0, 128));
    sky.setColorAt(1, QColor(0, 128, 128));
    p.fillRect(pm.rect(), sky);
    // The sheet spans x 28 to 122 and y 40 to 162. The outline cuts 22 px off its top-right corner
    // to draw a folded corner.
    const QRectF sheet(28, 40, 94, 122);
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - 22, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + 22);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 64), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setPen(QColor(0, 0, 128));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(sheet.left() + 8, sheet.top() + 8, 60, 14), Qt::AlignLeft, QStringLiteral("<HTML>"));
    p.setPen(QPen(QColor(128, 128, 128), 3, Qt::SolidLine, Qt::RoundCap));
    // Each fraction is the share of the sheet's inner width a grey bar covers. For example, 0.7 ×
    // (94 − 20) gives a 51.8 px bar; the bars sit 12 px apart, starting 36 px below the sheet's
    // top.
    const qreal lines[] = {0.7, 0.55, 0.75, 0.45, 0.65, 0.5};
    for (int i = 0; i < 6; ++i) {
        const qreal y = sheet.top() + 36 + i * 12;
        p.drawLine(QPointF(sheet.left() + 10, y), QPointF(sheet.left() + 10 + (sheet.width() - 20) * lines[i], y));
    }
    p.setPen(Qt::white);
    f.setPixelSize(15);
    p.setFont(f);
    // The caption box starts 18 px under the sheet, at y 180.
    p.drawText(QRectF(0, sheet.bottom() + 18, width, 22), Qt::AlignHCenter, QStringLiteral("Page Builder"));
    return pm;
}

} // namespace

PageWizard::PageWizard(DocumentSession *session, const QString &quote, QWidget *owner)
    : QDialog(owner), m_session(session), m_quote(quote)
{
    setObjectName(QStringLiteral("pWizard"));
    setWindowTitle(QStringLiteral("Page Builder"));
    if (owner)
        setWindowIcon(owner->windowIcon());

    m_pages = new QStackedWidget(this);
    m_pages->setFixedWidth(kPageWidth);
    m_pages->addWidget(createTitlePage());
    m_pages->addWidget(createTextPage());
    m_pages->addWidget(createBodyPage());
    m_pages->addWidget(createFilePage());

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // The stack's size hint is taken only after all four steps are added, so the picture is as
    // tall as the tallest step.
    picture->setPixmap(sidePicture(m_pages->sizeHint().height()));
    picture->setAlignment(Qt::AlignTop);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Frame1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *cancel = button("Command3", QStringLiteral("&Cancel"), this);
    m_previous = button("Command2", QStringLiteral("< &Previous"), this);
    m_next = button("Command1", QLatin1String(kNext), this);
    m_next->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &PageWizard::reject);
    connect(m_previous, &QPushButton::clicked, this, &PageWizard::previous);
    // One button serves both roles: next switches its caption to Finish on the last step, and
    // previous switches it back.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_next->text() == QLatin1String(kNext))
            next();
        else
            finish();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    fillFontFaces(m_faces);
    // The size list starts at its third entry; what that entry is depends on TagText::fixedSizes.
    m_sizes->addItems(TagText::fixedSizes());
    m_sizes->setCurrentIndex(2);
    showPage(0);
    // The wizard opens on the first step, so there is nothing to go back to yet.
    m_previous->setEnabled(false);
    m_title->setFocus();
    adjustSize();
    CenterOnScreen(this);
}

QWidget *PageWizard::createTitlePage()
{
    QWidget *p = page(0, this);
    m_title = new QLineEdit(p);
    m_title->setObjectName(QStringLiteral("Text1"));
    m_description = new QLineEdit(p);
    m_description->setObjectName(QStringLiteral("Text3"));
    m_keywords = new QLineEdit(p);
    m_keywords->setObjectName(QStringLiteral("Text2"));
    for (QLineEdit *box : {m_title, m_description, m_keywords})
        KeepWholeText(box);

    auto *fields = new QGridLayout;
    fields->addWidget(textLabel(nullptr, QStringLiteral("Title:"), p), 0, 0);
    fields->addWidget(m_title, 0, 1);
    fields->addWidget(textLabel(nullptr, QStringLiteral("Description:"), p), 1, 0);
    fields->addWidget(m_description, 1, 1);
    fields->addWidget(textLabel(nullptr, QStringLiteral("KeyWords:"), p), 2, 0);
    fields->addWidget(m_keywords, 2, 1);
    fields->addWidget(textLabel(nullptr, QStringLiteral("Seperate Keywords with Commas.."), p), 3, 1);
    fields->addWidget(
        textLabel(nullptr, QStringLiteral("Example: Cookies, Chocolate, Chocolate Chip Cookies, Recipe"), p, true), 4, 1);

    auto *layout = new QVBoxLayout(p);
    layout->addWidget(textLabel(nullptr,
                                QStringLiteral("The page wizard is designed to help you get started with your web page. "
                                               "Please Follow the steps and your Web Page will be up and running in no "
                                               "time."),
                                p, true));
    layout->addWidget(textLabel(
        nullptr,
        QStringLiteral("First we need to determine a Title for your web page and any Keywords that may apply to the "
                       "subject of your page. The title is very important because alot of search engines simply check "
                       "the TITLE tag of your web page for KeyWords. Some Search Engines such as Alta Vista will use "
                       "your description, when returning search results."),
        p, true));
    layout->addLayout(fields);
    layout->addStretch(1);
    return p;
}

// The new box and swatch are written through the out-pointers so the caller's members are set. The
// lambda captures the plain pointers, so it keeps working after this call returns.
void PageWizard::addColourRow(QWidget *page, QGridLayout *grid, int row, const char *boxName, const QString &caption,
                              const char *swatchName, QCheckBox **box, ColourSwatch **swatch)
{
    *box = checkBox(boxName, caption, page);
    *swatch = new ColourSwatch(swatchName, PageDocument::kSwatchColour, page);
    QCheckBox *theBox = *box;
    ColourSwatch *theSwatch = *swatch;
    connect(theSwatch, &ColourSwatch::clicked, this,
            [this, theSwatch, theBox] { chooseSwatchColour(theSwatch, theBox); });
    grid->addWidget(theBox, row, 0);
    grid->addWidget(theSwatch, row, 1);
}

QWidget *PageWizard::createTextPage()
{
    QWidget *p = page(1, this);
    auto *colours = new QGridLayout;
    addColourRow(p, colours, 0, "LinkColor", QStringLiteral("Link Color"), "ColPopup1", &m_linkColour, &m_linkSwatch);
    addColourRow(p, colours, 1, "vLinkColor", QStringLiteral("Visited Link Color"), "ColPopup2", &m_visitedColour,
                 &m_visitedSwatch);
    addColourRow(p, colours, 2, "chkFontColor", QStringLiteral("Font Color.."), "ColPopup3", &m_fontColour,
                 &m_fontSwatch);
    // The stretch in the empty third column keeps the box and swatch columns at their natural
    // width.
    colours->setColumnStretch(2, 1);
    m_otherFont = checkBox("chkOtherFont", QStringLiteral("Other Font options"), p);
    m_faces = new QComboBox(p);
    m_faces->setObjectName(QStringLiteral("Combo1"));
    m_faces->setMinimumContentsLength(20);
    m_faces->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sizes = new QComboBox(p);
    m_sizes->setObjectName(QStringLiteral("Combo2"));
    // The box is editable so any size can be typed. NoInsert keeps typed values out of the list,
    // and finish reads the typed text through currentText.
    m_sizes->setEditable(true);
    m_sizes->setInsertPolicy(QComboBox::NoInsert);
    m_sizes->setMinimumContentsLength(3);
    // Sizes are typed, never pasted or dropped in.
    m_sizes->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    m_sizes->lineEdit()->setAcceptDrops(false);
    // The filter is put on both the combo box and its line edit, since a key press can reach
    // either one.
    m_sizes->installEventFilter(this);
    m_sizes->lineEdit()->installEventFilter(this);

    auto *font = new QGridLayout;
    font->addWidget(m_otherFont, 0, 0, 1, 2);
    font->addWidget(textLabel(nullptr, QStringLiteral("Face/Name"), p), 1, 0);
    font->addWidget(m_faces, 1, 1);
    font->addWidget(textLabel(nullptr, QStringLiteral("Size"), p), 2, 0);
    font->addWidget(m_sizes, 2, 1, Qt::AlignLeft);
    font->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(p);
    layout->addWidget(textLabel(nullptr,
                                QStringLiteral("Next thing we'll do is figure out how you want your Text to appear. Most "
                                               "browsers allow you to set the Name and Size of the initial Font along "
                                               "with allowing customization of Link color. "),
                                p, true));
    layout->addWidget(textLabel(nullptr, QStringLiteral("Select font colors by clicking on the color thingies.."), p, true));
    layout->addLayout(colours);
    layout->addSpacing(8);
    layout->addLayout(font);
    layout->addStretch(1);
    return p;
}

QWidget *PageWizard::createBodyPage()
{
    QWidget *p = page(2, this);
    auto *options = new QGridLayout;
    addColourRow(p, options, 0, "chkBGColor", QStringLiteral("Back Color"), "ColPopup4", &m_backColour, &m_backSwatch);
    m_backImage = checkBox("chkBGImage", QStringLiteral("BackGround Image"), p);
    auto *pictureButton = button("Command4", QStringLiteral("..."), p);
    m_imageName = textLabel("Label3", QStringLiteral("None"), p);
    m_backSound = checkBox("ChkBGSound", QStringLiteral("Back Ground Sound"), p);
    auto *soundButton = button("Command5", QStringLiteral("..."), p);
    m_soundName = textLabel("Label5", QStringLiteral("None"), p);
    m_loop = checkBox("chkLoop", QStringLiteral("Play BackGround Sound Infinately"), p);
    // The loop box starts disabled because the sound box starts unticked; the toggled connection
    // below keeps the two in step afterwards.
    m_loop->setEnabled(false);
    for (QPushButton *small : {pictureButton, soundButton})
        small->setFixedWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    for (QLabel *name : {m_imageName, m_soundName})
        name->setMinimumWidth(160);

    const QString pictureTitle = QLatin1String(kPictureTitle), pictureFilter = QLatin1String(kPictureFilter);
    const QString soundTitle = QLatin1String(kSoundTitle), soundFilter = QLatin1String(kSoundFilter);
    // The captures are copies of the titles and filters, so the lambdas do not depend on these
    // locals after the function returns.
    connect(pictureButton, &QPushButton::clicked, this,
            [=, this] { chooseFile(m_imageName, m_backImage, pictureTitle, pictureFilter); });
    connect(soundButton, &QPushButton::clicked, this,
            [=, this] { chooseFile(m_soundName, m_backSound, soundTitle, soundFilter); });
    // clicked fires only on user clicks, not on setChecked, so chooseFile ticking or unticking the
    // box does not reopen the picker.
    connect(m_backImage, &QCheckBox::clicked, this,
            [=, this] { boxClicked(m_imageName, m_backImage, pictureTitle, pictureFilter); });
    connect(m_backSound, &QCheckBox::clicked, this,
            [=, this] { boxClicked(m_soundName, m_backSound, soundTitle, soundFilter); });
    // The loop only means something with a sound, however the sound box changed.
    connect(m_backSound, &QCheckBox::toggled, m_loop, &QWidget::setEnabled);

    options->addWidget(m_backImage, 1, 0);
    options->addWidget(pictureButton, 1, 1);
    options->addWidget(m_imageName, 1, 2);
    options->addWidget(m_backSound, 2, 0);
    options->addWidget(soundButton, 2, 1);
    options->addWidget(m_soundName, 2, 2);
    options->addWidget(m_loop, 3, 0, 1, 3);
    options->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(p);
    layout->addWidget(textLabel(nullptr,
                                QStringLiteral("Now lets get Some information on the layout or Body of the  Document...The "
                                               "appearance of your Web page is very important the more attractive or eye "
                                               "catching your page is the more people will keep coming back."),
                                p, true));
    layout->addWidget(textLabel(nullptr,
                                QStringLiteral("Check all the options you wish to apply to web page.. The Options that "
                                               "are left Un-Checked will not be applied and the browsers defaults will "
                                               "determine the settings."),
                                p, true));
    layout->addLayout(options);
    layout->addStretch(1);
    layout->addWidget(textLabel(
        nullptr, QStringLiteral("Internet Explorer 3.0 Supports midi or wavs to be played when your page loads. "), p, true));
    return p;
}

QWidget *PageWizard::createFilePage()
{
    QWidget *p = page(3, this);
    m_file = new QLineEdit(p);
    m_file->setObjectName(QStringLiteral("txtFile"));
    KeepWholeText(m_file);
    auto *browse = button("Command6", QStringLiteral("&Browse"), p);
    connect(browse, &QPushButton::clicked, this, &PageWizard::browse);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(textLabel("Label6", QStringLiteral("Filename."), p));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    auto *layout = new QVBoxLayout(p);
    layout->addWidget(textLabel(
        nullptr,
        QStringLiteral("YOUR READY! The page wizard has gathered enough information to start your web page off. Now you "
                       "should choose a filename to save the new document as. If you'd rather just load the page into "
                       "Tagwright now and save the file later just leave the filename text box blank.."),
        p, true));
    layout->addWidget(textLabel(nullptr,
                                QStringLiteral("If you'd like to make changes use the previous button to go back and "
                                               "change options. If your ready to create the html document press Finish "
                                               "Now."),
                                p, true));
    layout->addLayout(fileRow);
    layout->addWidget(textLabel(nullptr,
                                QStringLiteral("IMPORTANT NOTE: Remember that only the options you have checked will be "
                                               "applied. So if you changed the Font Color and didn't check the checkbox "
                                               "then it will not be added..."),
                                p, true));
    layout->addStretch(1);
    return p;
}

void PageWizard::showPage(int index)
{
    // m_curPicture must change together with the stack, because next and previous work from it
    // rather than from the stack.
    m_curPicture = index;
    m_pages->setCurrentIndex(index);
}

void PageWizard::next()
{
    // Leaving the first step copies the typed title into the window caption.
    if (m_curPicture == 0)
        setWindowTitle(m_title->text() + QStringLiteral(" - Page Builder!"));
    m_previous->setEnabled(true);
    // qMin stops at the last step, index 3. Reaching it turns the caption into Finish, so the next
    // click runs finish.
    showPage(qMin(m_curPicture + 1, 3));
    m_next->setText(QLatin1String(m_curPicture == 3 ? kFinish : kNext));
}

void PageWizard::previous()
{
    // qMax stops at the first step, where Previous is disabled again. Any step back restores Next
    // as the enabled default with the Next caption, so going from step 3 to 2 undoes the Finish
    // caption.
    showPage(qMax(m_curPicture - 1, 0));
    if (m_curPicture == 0)
        m_previous->setEnabled(false);
    m_next->setEnabled(true);
    m_next->setDefault(true);
    m_next->setText(QLatin1String(kNext));
}

void PageWizard::chooseSwatchColour(ColourSwatch *swatch, QCheckBox *box)
{
    QColor chosen;
    // A cancelled dialog or an invalid colour leaves both the swatch and the box as they were. A
    // chosen colour ticks the box so the colour is actually used.
    if (!Prompts::instance()->chooseColor(swatch->colour(), &chosen) || !chosen.isValid())
        return;
    swatch->setColour(chosen);
    box->setChecked(true);
}

void PageWizard::chooseFile(QLabel *label, QCheckBox *box, const QString &title, const QString &filter)
{
    // The label shows only the file name, which is what finish puts in the page. The full path is
    // kept in its "path" property to preset the next dialog.
    const QString preset = label->property("path").toString();
    const QString path = Prompts::instance()->openFileName(title, preset, filter);
    // A cancelled picker clears both the name and the path and unticks the box, so the page leaves
    // that part out.
    if (path.isEmpty()) {
        label->setText(QStringLiteral("None"));
        label->setProperty("path", QString());
        box->setChecked(false);
        return;
    }
    label->setText(FileNameOf(path));
    label->setProperty("path", path);
    box->setChecked(true);
}

void PageWizard::boxClicked(QLabel *label, QCheckBox *box, const QString &title, const QString &filter)
{
    // Unticking sets the text to "none" but keeps the stored path, so reopening the picker still
    // starts from it.
    if (!box->isChecked()) {
        label->setText(QStringLiteral("none"));
        return;
    }
    chooseFile(label, box, title, filter);
    // After a cancel the label reads "None". The case-insensitive compare with "none" unticks the
    // box in that case too.
    if (label->text().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        box->setChecked(false);
}

void PageWizard::browse()
{
    // The dialog starts from the typed name, or from "New html.htm" when the box is empty.
    const QString preset = m_file->text().isEmpty() ? QStringLiteral("New html.htm") : m_file->text();
    const QString path = Prompts::instance()->saveFileName(
        QStringLiteral("Save Document"), QString(), preset,
        QStringLiteral("html documents(*.htm*)|*.htm*|All Files(*.*)|*.*"));
    // A cancelled save dialog keeps whatever name was already typed.
    if (!path.isEmpty())
        m_file->setText(path);
}

void PageWizard::finish()
{
    // The new page takes the open document's place: its unsaved changes are offered for saving
    // first, and a cancel keeps the wizard open with nothing written.
    if (!m_session->CheckSave())
        return;

    // Every field is read whether or not its box is ticked; PageDocument drops the unticked parts.
    // The image and sound names come from the labels, so the page refers to file names only.
    PageFields page;
    page.title = m_title->text();
    page.description = m_description->text();
    page.keywords = m_keywords->text();
    page.baseFont = m_otherFont->isChecked();
    page.fontFace = m_faces->currentText();
    page.fontSize = m_sizes->currentText();
    page.linkColour = m_linkColour->isChecked();
    page.link = m_linkSwatch->colour();
    page.visitedColour = m_visitedColour->isChecked();
    page.visited = m_visitedSwatch->colour();
    page.textColour = m_fontColour->isChecked();
    page.text = m_fontSwatch->colour();
    page.backColour = m_backColour->isChecked();
    page.back = m_backSwatch->colour();
    page.backImage = m_backImage->isChecked();
    page.imageName = m_imageName->text();
    page.backSound = m_backSound->isChecked();
    page.soundName = m_soundName->text();
    page.loopSound = m_loop->isChecked();
    // The page text is built before anything is written, so a failed write can still fall through
    // to loading it.
    const QString text = PageDocument::build(page, m_quote);

    const QString file = m_file->text();
    // An empty name skips writing altogether. A name that UnrepresentableNameProblem objects to,
    // or a failed write, shows the message and then loads the page unnamed below.
    if (!file.isEmpty()) {
        // A name shown with a replacement character would be written as a different file.
        if (UnrepresentableNameProblem(file).isEmpty() && WriteTextFile(file, text.toUtf8())) {
            m_session->PutFile(file);
            accept();
            return;
        }
        Prompts::instance()->messageBox(QStringLiteral("An error occured while trying to save the new document. It "
                                                       "will still be loaded into Tagwright though.."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Page Wizard"));
    }
    // A new document without a name: it counts as changed, so saving it asks for a name.
    Document *document = m_session->document();
    // The document is cleared under its default title suffix before the page replaces its text.
    document->clear(QLatin1String(Document::kTitleSuffix));
    EditorControl *rich = document->editor();
    // The editor is set to CR LF, matching the line breaks build joins the page with.
    rich->setLineBreak(EditorControl::LineBreak::CrLf);
    rich->replaceAllText(text);
    // The viewport is repainted so the new text shows at once.
    rich->viewport()->update();
    accept();
}

bool PageWizard::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the size box, or on its line edit, are checked; everything else goes
    // straight to the base filter.
    if ((watched == m_sizes || watched == m_sizes->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Dialog and delete keys return false without calling the base filter, so they reach the
        // box unchanged.
        if (IsDialogOrDeleteKey(key->key()))
            return false;
        // Keys that type something pass only as a digit, "+" or "-"; Backspace is dropped too.
        const QString typed = key->text();
        // A key with no text, such as an arrow, passes. A key with text is kept only by isSizeKey,
        // so "a" is swallowed while "5" and "+" get through.
        if (!typed.isEmpty() && !PageDocument::isSizeKey(typed))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tw
