/*
 * Drives the page wizard, either opened modally from mnuPageWiz or built directly as a window, and
 * checks its four pages, the navigation buttons, the colour, picture, sound and file pickers, and
 * what Finish writes into the editor and onto disk. FilterSpy sits in front of the scripted
 * prompts so tests can see the file filter each picker passes, and answers are queued on prompts
 * before the click that asks for them. The pages are children named Picture1, told apart by an
 * index property, and goToPage walks forward with Next. The failure test makes a file whose name
 * is not UTF-8, and it may use a small file system filled to the brim.
 */
#include "builderstest.h"

#include "app/mainwindow.h"
#include "authoring/tagvocabulary.h"
#include "builders/pagewizard.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "support/smallfs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace tw;

namespace {

const QString kGenerator = QStringLiteral("<META NAME=\"Generator\" CONTENT=\"Tagwright beta numero uno\">");

// Passes every question on to the scripted answers and keeps the file dialogs' filters.
class FilterSpy : public Prompts
{
public:
    explicit FilterSpy(Prompts *answers) : m_answers(answers) {}
    QStringList filters;

    int messageBox(const QString &text, int style, const QString &caption) override
    {
        return m_answers->messageBox(text, style, caption);
    }
    int choice(const QString &text, const QStringList &buttons, int defaultButton, const QString &caption) override
    {
        return m_answers->choice(text, buttons, defaultButton, caption);
    }
    bool inputBox(const QString &prompt, const QString &caption, const QString &defaultText, QString *result) override
    {
        return m_answers->inputBox(prompt, caption, defaultText, result);
    }
    QString openFileName(const QString &caption, const QString &directory, const QString &filter) override
    {
        filters << filter;
        return m_answers->openFileName(caption, directory, filter);
    }
    QString saveFileName(const QString &caption, const QString &directory, const QString &fileName,
                         const QString &filter) override
    {
        filters << filter;
        return m_answers->saveFileName(caption, directory, fileName, filter);
    }
    bool chooseColor(const QColor &initial, QColor *chosen) override { return m_answers->chooseColor(initial, chosen); }

private:
    Prompts *m_answers;
};

class PageWizardTest : public test::BuilderWindowTest
{
protected:
    // The spy is installed after the base SetUp, so the test's prompts go through it before
    // reaching the scripted answers.
    void SetUp() override
    {
        test::BuilderWindowTest::SetUp();
        Prompts::setInstance(&spy);
    }

    // prompts belongs to the base class, so it is built before this member takes its address.
    FilterSpy spy{&prompts};

    // Builds and shows the wizard on the main window's document without a modal loop. The caller
    // drives it directly, and the unique_ptr destroys it.
    std::unique_ptr<PageWizard> open()
    {
        auto d = std::make_unique<PageWizard>(w->document(), QStringLiteral("\""), w.get());
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // All pages share the object name Picture1, and the index property tells them apart. A missing
    // index fails the test and returns null.
    static QWidget *pageWidget(QWidget *d, int index)
    {
        for (QWidget *p : d->findChildren<QWidget *>(QStringLiteral("Picture1")))
            if (p->property("index").toInt() == index)
                return p;
        ADD_FAILURE() << "no page " << index;
        return nullptr;
    }
    static QList<int> visiblePages(QWidget *d)
    {
        QList<int> out;
        for (QWidget *p : d->findChildren<QWidget *>(QStringLiteral("Picture1")))
            if (p->isVisible())
                out << p->property("index").toInt();
        return out;
    }
    static QStringList labelTexts(QWidget *page)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                out << l->text();
        return out;
    }
    // Only moves forward: Next is clicked until curPicture reaches page, so calling it from a
    // later page does nothing.
    static void goToPage(QWidget *d, int page)
    {
        while (qobject_cast<PageWizard *>(d)->curPicture() < page)
            click(d, "Command1");
    }
    // The visible caption of any button, mnemonic ampersand included.
    static QString caption(QWidget *d, const char *name) { return ctl<QAbstractButton>(d, name)->text(); }
    // Fills the wizard the way a person would: a title, keywords, a base font, a picture and a
    // looping sound chosen from folders (the page names the files only).
    void fillSomeOptions(QDialog *d)
    {
        ctl<QLineEdit>(d, "Text1")->setText(QStringLiteral("Cookies"));
        ctl<QLineEdit>(d, "Text2")->setText(QStringLiteral("Chocolate, Chip"));
        click(d, "Command1");
        ctl<QCheckBox>(d, "chkOtherFont")->click();
        // Index 4 of the 1 to 7 list is '5', which the expected BASEFONT line shows as SIZE=5.
        ctl<QComboBox>(d, "Combo2")->setCurrentIndex(4);
        click(d, "Command1");
        prompts.answerFile(home() + QStringLiteral("/pics/tile.gif"));
        click(d, "Command4");
        // This answer is taken when ticking the sound box opens its picker. Once a sound is chosen
        // the loop box is enabled, so its click ticks it.
        prompts.answerFile(home() + QStringLiteral("/tunes/song.mid"));
        ctl<QCheckBox>(d, "ChkBGSound")->click();
        ctl<QCheckBox>(d, "chkLoop")->click();
        click(d, "Command1");
        EXPECT_EQ(qobject_cast<PageWizard *>(d)->curPicture(), 3);
    }
    // The text the editor holds, as the page's lines.
    QStringList editorLines() const { return QString::fromUtf8(rich->documentBytes()).split(QStringLiteral("\r\n")); }
};

// Checks the wizard as first shown: the page labels, button captions, box states, swatch colours,
// picker buttons and both combo boxes.
TEST_F(PageWizardTest, PagesShowTheirTextsAndInitialValues)
{
    auto d = open();
    EXPECT_EQ(d->objectName(), QStringLiteral("pWizard"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Page Builder"));
    EXPECT_EQ(d->windowIcon().cacheKey(), w->windowIcon().cacheKey());
    EXPECT_TRUE(ctl<QLabel>(d.get(), "Image1"));
    EXPECT_TRUE(ctl<QFrame>(d.get(), "Frame1"));
    EXPECT_EQ(caption(d.get(), "Command3"), QStringLiteral("&Cancel"));
    EXPECT_EQ(caption(d.get(), "Command2"), QStringLiteral("< &Previous"));
    EXPECT_EQ(caption(d.get(), "Command1"), QStringLiteral("&Next >"));

    const QStringList texts[4] = {
        {"The page wizard is designed to help you get started with your web page. Please Follow the steps and your Web "
         "Page will be up and running in no time.",
         "First we need to determine a Title for your web page and any Keywords that may apply to the subject of your "
         "page. The title is very important because alot of search engines simply check the TITLE tag of your web page "
         "for KeyWords. Some Search Engines such as Alta Vista will use your description, when returning search results.",
         "Title:", "Description:", "KeyWords:", "Seperate Keywords with Commas..",
         "Example: Cookies, Chocolate, Chocolate Chip Cookies, Recipe"},
        {"Next thing we'll do is figure out how you want your Text to appear. Most browsers allow you to set the Name "
         "and Size of the initial Font along with allowing customization of Link color. ",
         "Select font colors by clicking on the color thingies..", "Face/Name", "Size"},
        {"Now lets get Some information on the layout or Body of the  Document...The appearance of your Web page is very "
         "important the more attractive or eye catching your page is the more people will keep coming back.",
         "Check all the options you wish to apply to web page.. The Options that are left Un-Checked will not be applied "
         "and the browsers defaults will determine the settings.",
         "Internet Explorer 3.0 Supports midi or wavs to be played when your page loads. ", "None", "None"},
        {"YOUR READY! The page wizard has gathered enough information to start your web page off. Now you should choose "
         "a filename to save the new document as. If you'd rather just load the page into Tagwright now and save the "
         "file later just leave the filename text box blank..",
         "If you'd like to make changes use the previous button to go back and change options. If your ready to create "
         "the html document press Finish Now.",
         "IMPORTANT NOTE: Remember that only the options you have checked will be applied. So if you changed the Font "
         "Color and didn't check the checkbox then it will not be added...",
         "Filename."},
    };
    for (int i = 0; i < 4; ++i) {
        // Every expected text must be on the page and the counts must match, so a page with an
        // extra non-empty label fails too.
        const QStringList shown = labelTexts(pageWidget(d.get(), i));
        for (const QString &text : texts[i])
            EXPECT_TRUE(shown.contains(text)) << "page " << i << ": " << text.toStdString();
        EXPECT_EQ(shown.size(), texts[i].size()) << "page " << i;
    }

    for (const char *name : {"Text1", "Text2", "Text3", "txtFile"})
        EXPECT_EQ(ctl<QLineEdit>(d.get(), name)->text(), QString()) << name;
    const struct { const char *name; QString caption; bool enabled; } boxes[] = {
        {"LinkColor", "Link Color", true},
        {"vLinkColor", "Visited Link Color", true},
        {"chkFontColor", "Font Color..", true},
        {"chkOtherFont", "Other Font options", true},
        {"chkBGColor", "Back Color", true},
        {"chkBGImage", "BackGround Image", true},
        {"ChkBGSound", "Back Ground Sound", true},
        {"chkLoop", "Play BackGround Sound Infinately", false},
    };
    // All boxes open unticked; only the loop box is disabled.
    for (const auto &b : boxes) {
        auto *box = ctl<QCheckBox>(d.get(), b.name);
        EXPECT_EQ(box->text(), b.caption);
        EXPECT_FALSE(box->isChecked()) << b.name;
        EXPECT_EQ(box->isEnabled(), b.enabled) << b.name;
    }
    // 224, 224, 224 is the same grey that PageDocument writes as #E0E0E0.
    for (const char *name : {"ColPopup1", "ColPopup2", "ColPopup3", "ColPopup4"})
        EXPECT_EQ(ctl<QLabel>(d.get(), name)->palette().color(QPalette::Window), QColor(224, 224, 224)) << name;
    EXPECT_EQ(caption(d.get(), "Command4"), QStringLiteral("..."));
    EXPECT_EQ(caption(d.get(), "Command5"), QStringLiteral("..."));
    EXPECT_EQ(caption(d.get(), "Command6"), QStringLiteral("&Browse"));
    EXPECT_EQ(ctl<QLabel>(d.get(), "Label3")->text(), QStringLiteral("None"));
    EXPECT_EQ(ctl<QLabel>(d.get(), "Label5")->text(), QStringLiteral("None"));
    EXPECT_EQ(ctl<QLabel>(d.get(), "Label6")->text(), QStringLiteral("Filename."));

    const QStringList fonts = TagVocabulary::fontFaceNames(QFontDatabase::families());
    auto *faces = ctl<QComboBox>(d.get(), "Combo1");
    ASSERT_EQ(faces->count(), fonts.size());
    EXPECT_EQ(faces->currentIndex(), fonts.isEmpty() ? -1 : 0);
    auto *sizes = ctl<QComboBox>(d.get(), "Combo2");
    EXPECT_TRUE(sizes->isEditable());
    QStringList sizeItems;
    for (int i = 0; i < sizes->count(); ++i)
        sizeItems << sizes->itemText(i);
    EXPECT_EQ(sizeItems, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    // The size combo is editable and opens on '3'.
    EXPECT_EQ(sizes->currentText(), QStringLiteral("3"));
}

// Next renames the wizard from Text1 only when it leaves page 0, so the later edit to Text1 shows
// only after walking back to the first page. An empty title leaves ' - Page Builder!'. Next reads
// &Finish on the last page, and Previous is disabled on the first. No step raises a prompt or
// closes the dialog.
TEST_F(PageWizardTest, NextAndPreviousWalkThePagesAndSetTheCaption)
{
    auto d = open();
    auto *next = ctl<QPushButton>(d.get(), "Command1");
    auto *previous = ctl<QPushButton>(d.get(), "Command2");
    auto expectAt = [&](int page, const QString &nextCaption, bool previousEnabled) {
        EXPECT_EQ(d->curPicture(), page);
        EXPECT_EQ(visiblePages(d.get()), QList<int>{page});
        EXPECT_EQ(next->text(), nextCaption) << "page " << page;
        EXPECT_EQ(previous->isEnabled(), previousEnabled) << "page " << page;
    };
    expectAt(0, "&Next >", false);
    EXPECT_TRUE(next->isDefault());

    ctl<QLineEdit>(d.get(), "Text1")->setText(QStringLiteral("Cookies"));
    next->click();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Cookies - Page Builder!"));
    expectAt(1, "&Next >", true);
    ctl<QLineEdit>(d.get(), "Text1")->setText(QStringLiteral("Changed later"));
    next->click();
    expectAt(2, "&Next >", true);
    next->click();
    expectAt(3, "&Finish", true);
    // Only the step from the first page renames the wizard.
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Cookies - Page Builder!"));

    previous->click();
    expectAt(2, "&Next >", true);
    EXPECT_TRUE(next->isDefault());
    previous->click();
    previous->click();
    expectAt(0, "&Next >", false);
    next->click();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Changed later - Page Builder!"));
    ctl<QLineEdit>(d.get(), "Text1")->clear();
    previous->click();
    next->click();
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" - Page Builder!"));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(PageWizardTest, SizeBoxTakesOnlyDigitsPlusAndMinus)
{
    auto d = open();
    goToPage(d.get(), 1);
    auto *sizes = ctl<QComboBox>(d.get(), "Combo2");
    sizes->setFocus();
    // Keys go both to the combo and to its line edit, so the filter holds wherever they arrive. Of
    // 'a+x2 -.9', only +, 2, - and 9 land after the starting '3'. The Backspace and Ctrl+V that
    // follow leave '3+2-9' as it was.
    for (QWidget *target : {static_cast<QWidget *>(sizes), static_cast<QWidget *>(sizes->lineEdit())}) {
        sizes->lineEdit()->setText(QStringLiteral("3"));
        sizes->lineEdit()->end(false);
        QTest::keyClicks(target, QStringLiteral("a+x2 -.9"));
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier); // no paste either
        EXPECT_EQ(sizes->currentText(), QStringLiteral("3+2-9")) << target->metaObject()->className();
    }
    // Keys that type nothing still move the caret and delete.
    QTest::keyClick(sizes, Qt::Key_Home);
    QTest::keyClick(sizes, Qt::Key_Delete);
    // Delete at the start removes the '3'.
    EXPECT_EQ(sizes->currentText(), QStringLiteral("+2-9"));
}

// Each swatch lives on the page given. prompts is cleared for each row, so the three colour
// prompts are asked[0] to asked[2]. A cancelled pick leaves the box unticked; a chosen colour
// ticks it and repaints the swatch, and the next dialog opens on that colour.
TEST_F(PageWizardTest, SwatchesTickTheirBoxes)
{
    auto d = open();
    const struct { const char *swatch; const char *box; int page; } rows[] = {
        {"ColPopup1", "LinkColor", 1}, {"ColPopup2", "vLinkColor", 1}, {"ColPopup3", "chkFontColor", 1},
        {"ColPopup4", "chkBGColor", 2}};
    for (const auto &row : rows) {
        goToPage(d.get(), row.page);
        auto *swatch = ctl<QLabel>(d.get(), row.swatch);
        auto *box = ctl<QCheckBox>(d.get(), row.box);
        prompts.clear();
        prompts.answerColour(QColor()); // cancelled: nothing changes
        QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
        EXPECT_FALSE(box->isChecked()) << row.box;
        prompts.answerColour(QColor(1, 2, 3));
        QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
        ASSERT_EQ(prompts.asked.size(), 2) << row.swatch;
        EXPECT_EQ(prompts.asked[0].text, QStringLiteral("#e0e0e0")) << row.swatch;
        EXPECT_TRUE(box->isChecked()) << row.box;
        EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(1, 2, 3)) << row.swatch;
        // The dialog starts from the swatch's colour; the box stays ticked.
        prompts.answerColour(QColor());
        QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
        EXPECT_EQ(prompts.asked[2].text, QStringLiteral("#010203"));
        EXPECT_TRUE(box->isChecked());
    }
    // Every other box stayed as it was.
    for (const char *name : {"chkOtherFont", "chkBGImage", "ChkBGSound", "chkLoop"})
        EXPECT_FALSE(ctl<QCheckBox>(d.get(), name)->isChecked()) << name;
}

// Runs the same cycle for the picture picker and the sound picker. For the sound, chkLoop is
// enabled only while a sound is chosen.
TEST_F(PageWizardTest, PictureAndSoundChoices)
{
    auto d = open();
    goToPage(d.get(), 2);
    const struct {
        const char *button, *box, *label;
        QString title, filter, path;
    } rows[] = {
        {"Command4", "chkBGImage", "Label3", "Select your BackGround Picture",
         "Images(*.jpg,*.gif,*.bmp,*.ico)|*.jpg;*.gif;*.bmp;*.ico|All Files(*.*)|*.*", home() + "/pics/tile.gif"},
        {"Command5", "ChkBGSound", "Label5", "Select your BackGround Sound",
         "Audio(*.wav,*.mid*,*.au)|*.wav;*.mid*;*.au|All Files(*.*)|*.*", home() + "/tunes/song.mid"},
    };
    auto *loop = ctl<QCheckBox>(d.get(), "chkLoop");
    for (const auto &r : rows) {
        SCOPED_TRACE(r.box);
        auto *box = ctl<QCheckBox>(d.get(), r.box);
        auto *label = ctl<QLabel>(d.get(), r.label);
        // Only the sound row checks the loop box.
        const bool sound = QLatin1String(r.box) == QLatin1String("ChkBGSound");

        // The button: a choice shows the file's name and ticks the box.
        prompts.clear();
        prompts.answerFile(r.path);
        click(d.get(), r.button);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].kind, QStringLiteral("open"));
        EXPECT_EQ(prompts.asked[0].caption, r.title);
        EXPECT_EQ(prompts.asked[0].text, QString()); // nothing to start from yet
        EXPECT_EQ(label->text(), QFileInfo(r.path).fileName());
        EXPECT_TRUE(box->isChecked());
        if (sound)
            EXPECT_TRUE(loop->isEnabled());

        // Clearing the box: the label reads "none", and the next tick starts from the last file.
        box->click();
        EXPECT_FALSE(box->isChecked());
        // Clearing the box writes 'none' in lower case, while a cancelled pick writes 'None'.
        EXPECT_EQ(label->text(), QStringLiteral("none"));
        if (sound)
            EXPECT_FALSE(loop->isEnabled());
        prompts.answerFile(QString()); // cancelled
        box->click();
        ASSERT_EQ(prompts.asked.size(), 2);
        // The tick after clearing opens the dialog on the last chosen file, and its cancel leaves
        // the box unticked.
        EXPECT_EQ(prompts.asked[1].text, r.path);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(label->text(), QStringLiteral("None"));
        if (sound)
            EXPECT_FALSE(loop->isEnabled());

        // Ticking with a choice; then the button cancelled clears everything.
        prompts.answerFile(r.path);
        box->click();
        EXPECT_EQ(prompts.asked[2].text, QString()); // the cancel forgot the file
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(label->text(), QFileInfo(r.path).fileName());
        prompts.answerFile(QString());
        click(d.get(), r.button);
        EXPECT_EQ(prompts.asked[3].text, r.path);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(label->text(), QStringLiteral("None"));
        if (sound)
            EXPECT_FALSE(loop->isEnabled());
        // Every answer queued in the row was used.
        EXPECT_TRUE(prompts.unused().isEmpty());
    }
    // Four picker calls per row, each passing that row's filter in the description|pattern form.
    EXPECT_EQ(spy.filters, (QStringList{rows[0].filter, rows[0].filter, rows[0].filter, rows[0].filter,
                                        rows[1].filter, rows[1].filter, rows[1].filter, rows[1].filter}));
}

// The save dialog opens on 'New html.htm' while the box is empty and on the box's text otherwise.
// A cancelled choice keeps whatever the box held.
TEST_F(PageWizardTest, BrowseChoosesTheFileName)
{
    auto d = open();
    goToPage(d.get(), 3);
    auto *file = ctl<QLineEdit>(d.get(), "txtFile");
    prompts.answerFile(QString());
    click(d.get(), "Command6");
    EXPECT_EQ(file->text(), QString());
    prompts.answerFile(home() + "/site/index.htm");
    click(d.get(), "Command6");
    EXPECT_EQ(file->text(), home() + "/site/index.htm");
    prompts.answerFile(QString());
    click(d.get(), "Command6");
    EXPECT_EQ(file->text(), home() + "/site/index.htm");
    ASSERT_EQ(prompts.asked.size(), 3);
    for (const auto &a : prompts.asked) {
        EXPECT_EQ(a.kind, QStringLiteral("save"));
        EXPECT_TRUE(a.caption.startsWith(QStringLiteral("Save Document|")));
    }
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("New html.htm"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("New html.htm"));
    EXPECT_EQ(prompts.asked[2].text, home() + "/site/index.htm");
    for (const QString &filter : spy.filters)
        EXPECT_EQ(filter, QStringLiteral("html documents(*.htm*)|*.htm*|All Files(*.*)|*.*"));
}

// The page that fillSomeOptions produces: keywords but no description, the background and sound
// named by file name only, SIZE=5 from the fifth size item, and a looping sound.
QStringList expectedLines(const QString &face)
{
    return {"<HTML>", "<HEAD>", "<TITLE>Cookies</TITLE>", "<META NAME=\"Keywords\" CONTENT=\"Chocolate, Chip\">",
            kGenerator, "</HEAD>", "", "<BODY BACKGROUND=\"tile.gif\">",
            "<BASEFONT FACE=\"" + face + "\" SIZE=5>", "<BGSOUND SRC=\"song.mid\" LOOP=INFINITE>",
            "", "", "", "", "", "</BODY>", "</HTML>"};
}

// The face the wizard selects first, or an empty string when no family qualifies.
QString firstFont()
{
    const QStringList fonts = TagVocabulary::fontFaceNames(QFontDatabase::families());
    return fonts.isEmpty() ? QString() : fonts.first();
}

// An old file is loaded first, so the test can see that Finish with no file name replaces the
// editor text without touching that file. The new page has CR LF breaks and no trailing one, no
// current file, and is dirty, so Save asks for a name and then writes the lines exactly.
TEST_F(PageWizardTest, FinishWithoutAFileGivesANewUnnamedChangedDocument)
{
    const QString old = writeFile("old.htm", "<P>old</P>\n");
    ASSERT_TRUE(w->document()->PutFile(old));
    ASSERT_TRUE(whenShown([this] { action("mnuPageWiz")->trigger(); }, [&](QDialog *d) {
        fillSomeOptions(d);
        EXPECT_EQ(caption(d, "Command1"), QStringLiteral("&Finish"));
        click(d, "Command1");
        EXPECT_FALSE(d->isVisible());
    }));
    EXPECT_EQ(editorLines(), expectedLines(firstFont()));
    EXPECT_FALSE(rich->documentBytes().endsWith('\n'));
    // The main window title shows an empty file name.
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" - Tagwright *BETA*"));
    EXPECT_EQ(w->document()->currentFile(), QString());
    EXPECT_TRUE(w->document()->isDirty());
    EXPECT_EQ(rich->lineBreak(), EditorControl::LineBreak::CrLf);
    EXPECT_EQ(readFile(old), QByteArray("<P>old</P>\n"));
    // Saving asks for a name.
    const QString saved = path("saved.htm");
    prompts.answerFile(saved);
    EXPECT_TRUE(w->document()->Save());
    EXPECT_EQ(prompts.asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(readFile(saved), expectedLines(firstFont()).join("\r\n").toUtf8());
}

// An existing file is overwritten. Unlike the unnamed case, the written file and the editor both
// end with CR LF, and the document takes the file's name and is clean. No *tw-save* file may be
// left in the home folder, and every queued answer must have been used.
TEST_F(PageWizardTest, FinishWithAFileWritesItAndOpensIt)
{
    const QString target = writeFile("page.htm", "an older page, overwritten");
    ASSERT_TRUE(whenShown([this] { action("mnuPageWiz")->trigger(); }, [&](QDialog *d) {
        fillSomeOptions(d);
        ctl<QLineEdit>(d, "txtFile")->setText(target);
        click(d, "Command1");
        EXPECT_FALSE(d->isVisible());
    }));
    const QByteArray expected = expectedLines(firstFont()).join("\r\n").toUtf8();
    EXPECT_EQ(readFile(target), expected + "\r\n");
    EXPECT_EQ(w->document()->currentFile(), target);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("page.htm - Tagwright *BETA*"));
    EXPECT_FALSE(w->document()->isDirty());
    EXPECT_EQ(rich->documentBytes(), expected + "\r\n");
    EXPECT_TRUE(prompts.unused().isEmpty());
    const QStringList leftovers = QDir(home()).entryList(QStringList{"*tw-save*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
}

TEST_F(PageWizardTest, FailedWriteSaysSoAndLoadsTheDocumentUnnamed)
{
    // The full-disk case is added only when a small file system is mounted and could be filled
    // down to zero free space.
    test::SmallFileSystem fs;
    const bool full = fs.isMounted() && fs.leaveFree(0);
    // A file whose name is not UTF-8 shows with a replacement character: writing that text as a
    // name would make a second file beside the one chosen.
    const QByteArray oddName = QFile::encodeName(home()) + "/caf\xe9.htm";
    {
        // Created with POSIX calls on the raw bytes, so the name reaches the disk exactly as
        // given.
        const int fd = ::open(oddName.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "old", 3), 3);
        ::close(fd);
    }
    QList<std::pair<const char *, QString>> cases = {{"no such folder", home() + "/missing/folder/page.htm"},
                                                     {"name not UTF-8", home() + QStringLiteral("/caf\uFFFD.htm")}};
    if (full)
        cases.append({"full disk", fs.filePath(QStringLiteral("page.htm"))});
    // Every path fails to write. The wizard still closes, raises one message, makes no file at
    // that path, and loads the page as an unnamed, changed document.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        setMarked("old[]");
        w->document()->setDirty(false);
        prompts.clear();
        ASSERT_TRUE(whenShown([this] { action("mnuPageWiz")->trigger(); }, [&](QDialog *d) {
            ctl<QLineEdit>(d, "Text1")->setText(QStringLiteral("T"));
            goToPage(d, 3);
            ctl<QLineEdit>(d, "txtFile")->setText(c.second);
            click(d, "Command1");
            EXPECT_FALSE(d->isVisible());
        }));
        EXPECT_EQ(prompts.asked,
                  QList{test::ScriptedPrompts::message(
                      QStringLiteral("An error occured while trying to save the new document. It "
                                     "will still be loaded into Tagwright though.."),
                      QStringLiteral("Page Wizard"), 64)});
        // For the replacement-character name, this shows no file was made under the name as
        // displayed.
        EXPECT_FALSE(QFile::exists(c.second));
        EXPECT_EQ(editorLines(), (QStringList{"<HTML>", "<HEAD>", "<TITLE>T</TITLE>", kGenerator, "</HEAD>", "", "<BODY>",
                                              "", "", "", "", "", "</BODY>", "</HTML>"}));
        EXPECT_EQ(w->windowTitle(), QStringLiteral(" - Tagwright *BETA*"));
        EXPECT_EQ(w->document()->currentFile(), QString());
        EXPECT_TRUE(w->document()->isDirty());
    }
    {
        // The file with the raw name still holds its three bytes, so the failed write did not
        // reach it either.
        char old[8] = {};
        const int fd = ::open(oddName.constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::read(fd, old, sizeof old), 3);
        ::close(fd);
        EXPECT_STREQ(old, "old");
    }
    // The last check needs the full file system; without one the test is skipped with the reason
    // the file system gives.
    if (!full)
        GTEST_SKIP() << "no full file system to write onto: " << fs.reason().toStdString();
    // After release, no file of any kind may be left behind, hidden ones included.
    fs.release();
    const QStringList leftovers = QDir(fs.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
}

// Loads a file and edits it so the document is dirty. Finish with a file name must then offer to
// save those changes first.
TEST_F(PageWizardTest, UnsavedChangesAreOfferedBeforeTheNewPageReplacesThem)
{
    const QString old = writeFile("old.htm", "<P>old</P>");
    ASSERT_TRUE(w->document()->PutFile(old));
    // An insertion at the start of the text marks the document dirty.
    rich->setSelection(0, 0);
    rich->setSelText(QStringLiteral("edited "));
    ASSERT_TRUE(w->document()->isDirty());
    const QString target = path("new.htm");
    ASSERT_TRUE(whenShown([this] { action("mnuPageWiz")->trigger(); }, [&](QDialog *d) {
        goToPage(d, 3);
        ctl<QLineEdit>(d, "txtFile")->setText(target);
        // Cancel keeps the wizard open, nothing written, the edit in place.
        prompts.answerMessage(Prompts::Cancel);
        click(d, "Command1");
        ASSERT_TRUE(d->isVisible());
        ASSERT_EQ(prompts.asked.size(), 1);
        // The unsaved-changes question comes before any write, and Cancel leaves the wizard on its
        // last page.
        EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Save changes to file?"));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(rich->documentBytes(), QByteArray("edited <P>old</P>"));
        // Yes saves the old document first.
        prompts.answerMessage(Prompts::Yes);
        click(d, "Command1");
        EXPECT_FALSE(d->isVisible());
    }));
    // Yes wrote the edited text back to the old file before the wizard's page took over the
    // document under the new name.
    EXPECT_EQ(readFile(old), QByteArray("edited <P>old</P>"));
    EXPECT_EQ(w->document()->currentFile(), target);
    EXPECT_TRUE(readFile(target).startsWith("<HTML>\r\n"));
}

// Cancel on the last page, with a file name filled in, writes nothing, leaves the editor as it was
// and asks nothing.
TEST_F(PageWizardTest, CancelWritesNothing)
{
    setMarked("a[bc]d");
    w->document()->setDirty(false);
    const QString target = path("never.htm");
    ASSERT_TRUE(whenShown([this] { action("mnuPageWiz")->trigger(); }, [&](QDialog *d) {
        goToPage(d, 3);
        ctl<QLineEdit>(d, "txtFile")->setText(target);
        click(d, "Command3");
        EXPECT_FALSE(d->isVisible());
    }));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(marked(), QStringLiteral("a[bc]d"));
    EXPECT_FALSE(w->document()->isDirty());
    EXPECT_TRUE(prompts.asked.isEmpty());
}

} // namespace
