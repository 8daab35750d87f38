/*
 * Builds the modal Properties dialog over a Settings record and the option helpers. The
 * constructor makes five pages, lays them on one grid cell, lets the tab bar switch between them,
 * and then fills them in a fixed order: fonts, custom tags, associations, general and publish.
 * Edits stay in the widgets, in m_tags and in a few member copies until an Apply method writes
 * them. apply() writes only the shown page; ok() checks the Publish page first and then writes
 * every page. The OptionsTarget is told afterwards. Problems found while loading appear as notes
 * on their page, and the dialog's size is fixed after those notes.
 */
#include "propsheet.h"

#include "optionstarget.h"
#include "desktop/screen.h"
#include "platform/prompts.h"
#include "settings/settingsstore.h"
#include "util/utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFileInfo>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

namespace {
// These limits bound the spin bars, clamp the stored values in LoadFonts, and appear in its notes.
constexpr int kFontSizeLow = 7, kFontSizeHigh = 46;
constexpr int kSecondsLow = 5, kSecondsHigh = 60;

const char kCustomTagsHelp[] =
    "         Tagwright allows you to define your own custom tags. In the Box labeled 'Begin Tag' enter the text to go "
    "at the beginning of selected text. The box labeled 'End Tag' is what will be placed at the end of selected text. "
    "After you have completed defining your begin and end tags type a name into the 'Name:' box. Now simply press "
    "'Add', The custom tags will be on the Custom Tags menu the next time you start Tagwright...";

// The pointer shows the hourglass while the dialog loads its lists, and is restored on every way out.
struct BusyPointer
{
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
};

// Returns the same pointer with its own type, so a widget can be made and named in one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QScrollBar *spinBar(const char *name, int low, int high, QWidget *parent)
{
    auto *bar = named(new QScrollBar(Qt::Vertical, parent), name);
    // The bar counts negated, so that its upper arrow raises the number (see spinValue).
    bar->setRange(-high, -low);
    // A page step of 1 makes a click in the trough move by one, like the arrows.
    bar->setPageStep(1);
    bar->setFixedHeight(34);
    return bar;
}
int spinValue(const QScrollBar *bar)
{
    return -bar->value();
}

void setSpinValue(QScrollBar *bar, int value)
{
    bar->setValue(-value);
}
} // namespace

PropSheet::PropSheet(Settings *settings, OptionsTarget *target, int page, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_target(target)
{
    // Lives for the whole constructor, so the pointer covers font enumeration and file reading.
    BusyPointer busy;
    setObjectName(QStringLiteral("propsheet"));
    setWindowTitle(QStringLiteral("Tagwright Properties"));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    // Tab i shows m_pages[i], and page numbers are tab index + 1 (General is 1), as selectPage and
    // shownPage assume.
    m_tabs = named(new QTabBar(this), "TabStrip1");
    for (const char *tab : {"General", "Editor", "Publish", "Custom Tags", "File Types"})
        m_tabs->addTab(QString::fromLatin1(tab));
    layout->addWidget(m_tabs);
    // The order must match the tab order, because showTab indexes m_pages by tab index.
    m_pages = {createGeneralPage(), createEditorPage(), createPublishPage(), createCustomTagsPage(),
               createFileTypesPage()};
    // This runs after every page exists, so findChildren reaches every line edit; the port box is
    // left out.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        if (box != m_txtPort)
            KeepWholeText(box);
    // The pages lie on one another; the area is as large as the largest, so the dialog keeps its
    // size whichever page is shown.
    auto *area = new QWidget(this);
    auto *stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setObjectName(QStringLiteral("Picture1"));
        // Every page has the same object name; this 1-based index tells them apart.
        m_pages[i]->setProperty("index", i + 1);
        // The pages were made as children of the dialog and move here into the shared area.
        m_pages[i]->setParent(area);
        stack->addWidget(m_pages[i], 0, 0);
    }
    layout->addWidget(area, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *okButton = named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    auto *cancelButton = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    auto *applyButton = named(new QPushButton(QStringLiteral("&Apply"), this), "cmdApply");
    for (QPushButton *b : {okButton, cancelButton, applyButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &PropSheet::ok);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &PropSheet::apply);
    connect(m_tabs, &QTabBar::currentChanged, this, &PropSheet::showTab);

    // The slots were connected while the pages were built, so setting check boxes here already
    // runs them. LoadFonts comes first because LoadTags and the publish load do not depend on it.
    LoadFonts();
    LoadTags();
    LoadAss();
    loadGeneral();
    loadPublish();
    // Enter in a box must not close the dialog: it adds an extension on the File Types page and
    // does nothing elsewhere.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // expandedTo takes width and height apart: 400x300 and 350x420 give 400x420.
    QSize largest; // with the notes the loading may have shown
    for (QWidget *p : m_pages)
        largest = largest.expandedTo(p->sizeHint());
    area->setMinimumSize(largest);
    // Called last, so the page asked for is shown after sizing; a number out of range shows
    // General.
    selectPage(page);
}

// ---- pages ---------------------------------------------------------------------------------------

QWidget *PropSheet::createGeneralPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    m_chkToolbar = named(new QCheckBox(QStringLiteral("Show Toolbar"), page), "chkToolbar");
    m_chkStatus = named(new QCheckBox(QStringLiteral("Show Status Bar"), page), "chkStatus");
    m_chkpView = named(new QCheckBox(QStringLiteral("Show Project View"), page), "chkpView");
    for (QCheckBox *c : {m_chkToolbar, m_chkStatus, m_chkpView})
        v->addWidget(c);
    auto *frame = named(new QGroupBox(QStringLiteral("File Settings"), page), "Frame1");
    auto *f = new QVBoxLayout(frame);
    m_check4 = named(new QCheckBox(QStringLiteral("Auto Load Last Saved file"), frame), "Check4");
    m_check5 = named(new QCheckBox(QStringLiteral("Auto Tag New Files"), frame), "Check5");
    f->addWidget(m_check4);
    f->addWidget(m_check5);
    f->addWidget(caption(QStringLiteral("Template new files will follow:"), frame));
    m_text1 = named(new QPlainTextEdit(frame), "Text1");
    m_text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f->addWidget(m_text1, 1);
    v->addWidget(frame, 1);
    // The template box is usable only while new files are auto-tagged. loadGeneral also sets it
    // directly, because setChecked does not emit toggled when the state stays the same.
    connect(m_check5, &QCheckBox::toggled, m_text1, &QWidget::setEnabled);
    return page;
}

QWidget *PropSheet::createEditorPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);

    auto *general = named(new QGroupBox(QStringLiteral("General"), page), "Frame2");
    auto *g = new QVBoxLayout(general);
    m_check3 = named(new QCheckBox(QStringLiteral("Word Wrap"), general), "Check3");
    g->addWidget(m_check3);
    v->addWidget(general);

    auto *popups = named(new QGroupBox(QStringLiteral("Tag Popups"), page), "Frame3");
    auto *p = new QGridLayout(popups);
    m_check7 = named(new QCheckBox(QStringLiteral("Show Tag Popups"), popups), "Check7");
    m_check8 = named(new QCheckBox(QStringLiteral("Auto Close After"), popups), "Check8");
    m_vscroll2 = spinBar("VScroll2", kSecondsLow, kSecondsHigh, popups);
    m_label6 = named(new QLabel(popups), "Label6");
    m_label6->setMinimumWidth(24);
    m_label6->setAlignment(Qt::AlignCenter);
    auto *seconds = named(new QLabel(QStringLiteral("Seconds"), popups), "Label7");
    m_check6 = named(new QCheckBox(QStringLiteral("Enable Selection Tag Popups."), popups), "Check6");
    p->addWidget(m_check7, 0, 0, 1, 4);
    p->addWidget(m_check8, 1, 0);
    p->addWidget(m_vscroll2, 1, 1);
    p->addWidget(m_label6, 1, 2);
    p->addWidget(seconds, 1, 3);
    p->addWidget(m_check6, 2, 0, 1, 4);
    p->setColumnStretch(3, 1);
    v->addWidget(popups);

    auto *fonts = named(new QGroupBox(QStringLiteral("Fonts"), page), "Frame4");
    auto *fl = new QGridLayout(fonts);
    fl->addWidget(caption(QStringLiteral("Font:"), fonts), 0, 0);
    m_combo2 = named(new QComboBox(fonts), "Combo2");
    m_combo2->setEditable(false);
    fl->addWidget(m_combo2, 0, 1, 1, 4);
    m_check1 = named(new QCheckBox(QStringLiteral("Bold"), fonts), "Check1");
    m_check2 = named(new QCheckBox(QStringLiteral("Italic"), fonts), "Check2");
    m_vscroll1 = spinBar("VScroll1", kFontSizeLow, kFontSizeHigh, fonts);
    m_label4 = named(new QLabel(fonts), "Label4");
    m_label4->setFrameShape(QFrame::Box);
    m_label4->setMinimumWidth(28);
    m_label4->setAlignment(Qt::AlignCenter);
    m_textColor = named(new QLabel(fonts), "TextColor");
    m_textColor->setFrameShape(QFrame::Box);
    m_textColor->setFixedSize(28, 28);
    // Without autofill the Window colour that setSwatch sets would not be painted.
    m_textColor->setAutoFillBackground(true);
    m_textColor->setCursor(Qt::PointingHandCursor);
    m_textColor->setToolTip(QStringLiteral("Background colour"));
    // eventFilter turns a left click on this swatch into the colour dialog.
    m_textColor->installEventFilter(this);
    fl->addWidget(m_check1, 1, 0, 1, 2);
    fl->addWidget(m_check2, 2, 0, 1, 2);
    fl->addWidget(m_vscroll1, 1, 2, 2, 1);
    fl->addWidget(m_label4, 1, 3, 2, 1);
    fl->addWidget(m_textColor, 1, 4, 2, 1, Qt::AlignLeft);
    fl->addWidget(caption(QStringLiteral("Preview:"), fonts), 3, 0, 1, 5);
    m_label5 = named(new QLabel(QStringLiteral("<Tagwright>"), fonts), "Label5");
    // Plain text, so "<Tagwright>" shows literally instead of being read as markup.
    m_label5->setTextFormat(Qt::PlainText);
    m_label5->setFrameShape(QFrame::Box);
    m_label5->setAutoFillBackground(true);
    m_label5->setAlignment(Qt::AlignCenter);
    m_label5->setMinimumHeight(64);
    fl->addWidget(m_label5, 4, 0, 1, 5);
    fl->setColumnStretch(1, 1);
    v->addWidget(fonts, 1);

    m_editorNote = named(new QLabel(page), "lblEditorNote");
    m_editorNote->setWordWrap(true);
    m_editorNote->setVisible(false);
    v->addWidget(m_editorNote);

    connect(m_check7, &QCheckBox::toggled, this, &PropSheet::updateTagPopupControls);
    // The bar holds the negated seconds, so the label shows -value.
    connect(m_vscroll2, &QScrollBar::valueChanged, this, [this](int value) { m_label6->setNum(-value); });
    // A size change updates both the number beside the bar and the preview font.
    connect(m_vscroll1, &QScrollBar::valueChanged, this, [this](int value) {
        m_label4->setNum(-value);
        updatePreview();
    });
    connect(m_check1, &QCheckBox::toggled, this, &PropSheet::updatePreview);
    connect(m_check2, &QCheckBox::toggled, this, &PropSheet::updatePreview);
    connect(m_combo2, &QComboBox::currentIndexChanged, this, &PropSheet::updatePreview);
    return page;
}

QWidget *PropSheet::createPublishPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *remote = named(new QGroupBox(QStringLiteral("Remote Settings"), page), "Frame5");
    auto *r = new QGridLayout(remote);
    m_txtAddress = named(new QLineEdit(remote), "txtAddress");
    m_txtUserID = named(new QLineEdit(remote), "txtUserID");
    m_txtPassword = named(new QLineEdit(remote), "txtPassword");
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_cboSecurity = named(new QComboBox(remote), "cboSecurity");
    for (const UploadProtocolInfo &protocol : uploadProtocols())
        m_cboSecurity->addItem(QString::fromLatin1(protocol.label), int(protocol.id));
    m_txtPort = named(new QLineEdit(remote), "txtPort");
    m_txtPort->setPlaceholderText(QStringLiteral("default"));
    // Five characters allow 65535, but "99999" still gets in, so portOk checks the range.
    m_txtPort->setMaxLength(5);
    m_chkPassive = named(new QCheckBox(QStringLiteral("Passive Mode"), remote), "chkPassive");
    m_spnUploads = named(new QSpinBox(remote), "spnUploads");
    m_spnUploads->setRange(Settings::kMinUploads, Settings::kMaxUploads);
    int row = 0;
    for (auto [label, box] : {std::pair{"Remote Address:", m_txtAddress}, {"UserID:", m_txtUserID},
                              {"Password:", m_txtPassword}}) {
        r->addWidget(caption(QString::fromLatin1(label), remote), row, 0);
        r->addWidget(box, row++, 1, 1, 3);
    }
    r->addWidget(caption(QStringLiteral("Security:"), remote), row, 0);
    r->addWidget(m_cboSecurity, row++, 1, 1, 3);
    r->addWidget(caption(QStringLiteral("Port:"), remote), row, 0);
    r->addWidget(m_txtPort, row, 1);
    r->addWidget(m_chkPassive, row++, 2, 1, 2);
    r->addWidget(caption(QStringLiteral("Simultaneous uploads:"), remote), row, 0);
    r->addWidget(m_spnUploads, row++, 1);
    auto *note = named(new QLabel(QStringLiteral("Note: Your password will be encrypted.. before stored"), remote),
                       "lblPasswordNote");
    r->addWidget(note, row++, 0, 1, 4);
    auto *hint = named(new QLabel(QStringLiteral("The remote address usually begins with \"ftp.\", such as "
                                                 "ftp.example.net. Your UserID is usually the part of your e-mail "
                                                 "address before the @."),
                                  remote),
                       "lblAddressHint");
    hint->setWordWrap(true);
    r->addWidget(hint, row++, 0, 1, 4);
    r->setColumnStretch(1, 1);
    v->addWidget(remote);

    auto *dirs = named(new QGroupBox(QStringLiteral("Remote Directories"), page), "Frame6");
    auto *d = new QGridLayout(dirs);
    m_check9 = named(new QCheckBox(QStringLiteral("My html directory is not 'public_html'"), dirs), "Check9");
    m_txtAltDir = named(new QLineEdit(dirs), "txtAltDir");
    d->addWidget(m_check9, 0, 0, 1, 2);
    d->addWidget(caption(QStringLiteral("Remote Directory:"), dirs), 1, 0);
    d->addWidget(m_txtAltDir, 1, 1);
    auto *dirNote = named(new QLabel(QStringLiteral("By default Tagwright will upload files to a public_html "
                                                    "directory. Some people have a different directory such as "
                                                    "public_www contact your system admin for more info."),
                                     dirs),
                          "lblDirectoryNote");
    dirNote->setWordWrap(true);
    d->addWidget(dirNote, 2, 0, 1, 2);
    v->addWidget(dirs);
    v->addStretch(1);

    // Unticking resets the box to public_html; ApplyPublish stores public_html whenever the box is
    // unticked anyway.
    connect(m_check9, &QCheckBox::toggled, this, [this](bool ticked) {
        m_txtAltDir->setEnabled(ticked);
        if (!ticked)
            m_txtAltDir->setText(QStringLiteral("public_html"));
    });
    return page;
}

QWidget *PropSheet::createCustomTagsPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *frame = named(new QGroupBox(QStringLiteral("Custom Tags"), page), "Frame7");
    auto *g = new QGridLayout(frame);
    m_tagName = named(new QComboBox(frame), "tagName");
    m_tagName->setEditable(true);
    // Names typed here are never added as items. Combo item i must stay the same tag as m_tags
    // entry i, and only addTag and removeTag change the items, each at the index m_tags used.
    m_tagName->setInsertPolicy(QComboBox::NoInsert);
    m_tagName->setCompleter(nullptr); // the typing rule below chooses entries, ignoring case
    m_begTag = named(new QLineEdit(frame), "begTag");
    m_endTag = named(new QLineEdit(frame), "endTag");
    m_btnAdd = named(new QPushButton(QStringLiteral("Add"), frame), "btnAdd");
    m_btnRemove = named(new QPushButton(QStringLiteral("Remove"), frame), "btnRemove");
    g->addWidget(caption(QStringLiteral("Name:"), frame), 0, 0);
    g->addWidget(m_tagName, 0, 1);
    g->addWidget(caption(QStringLiteral("Begin Tag:"), frame), 1, 0);
    g->addWidget(m_begTag, 1, 1);
    g->addWidget(caption(QStringLiteral("End Tag:"), frame), 2, 0);
    g->addWidget(m_endTag, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnRemove);
    g->addLayout(buttons, 3, 0, 1, 2);
    auto *help = named(new QLabel(QString::fromLatin1(kCustomTagsHelp), frame), "lblCustomHelp");
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    g->addWidget(help, 4, 0, 1, 2);
    g->setRowStretch(4, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(frame, 1);
    m_tagsNote = named(new QLabel(page), "lblTagsNote");
    m_tagsNote->setWordWrap(true);
    m_tagsNote->setVisible(false);
    v->addWidget(m_tagsNote);

    // The eventFilter selects these boxes' whole text when they gain focus.
    for (QWidget *box : {static_cast<QWidget *>(m_tagName->lineEdit()), static_cast<QWidget *>(m_begTag),
                         static_cast<QWidget *>(m_endTag)})
        box->installEventFilter(this);
    // A combo index is valid for m_tags because the two lists stay aligned.
    connect(m_tagName, &QComboBox::activated, this, [this](int index) { showEntry(index); });
    connect(m_tagName, &QComboBox::editTextChanged, this, &PropSheet::nameTyped);
    connect(m_btnAdd, &QPushButton::clicked, this, &PropSheet::addTag);
    connect(m_btnRemove, &QPushButton::clicked, this, &PropSheet::removeTag);
    return page;
}

QWidget *PropSheet::createFileTypesPage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    m_text2 = named(new QLineEdit(page), "Text2");
    m_command5 = named(new QPushButton(QStringLiteral("Add"), page), "Command5");
    m_list2 = named(new QListWidget(page), "List2");
    m_command4 = named(new QPushButton(QStringLiteral("Remove"), page), "Command4");
    auto *note0 = named(new QLabel(QStringLiteral("By Default Tagwright will open html files in the editor when you "
                                                  "double click them. All other file types not listed here will be "
                                                  "opened with there associated programs."),
                                   page),
                        "Label1");
    // Both notes share the name Label1; this index property tells them apart.
    note0->setProperty("index", 0);
    auto *note1 = named(new QLabel(QStringLiteral("NOTE: Tagwright can not open file's with any binary data."), page),
                        "Label1");
    note1->setProperty("index", 1);
    for (QLabel *note : {note0, note1})
        note->setWordWrap(true);
    g->addWidget(note0, 0, 0, 1, 2);
    g->addWidget(m_text2, 1, 0);
    g->addWidget(m_command5, 1, 1);
    g->addWidget(m_list2, 2, 0, 2, 1);
    g->addWidget(m_command4, 2, 1, Qt::AlignTop);
    g->addWidget(note1, 4, 0, 1, 2);
    g->setRowStretch(3, 1);
    // Add starts disabled because the box is empty; the textChanged connection keeps the button in
    // step with the box.
    m_command5->setEnabled(false);
    connect(m_text2, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_command5->setEnabled(!text.isEmpty()); });
    // Enter adds only when Add is enabled, i.e. the box is not empty.
    connect(m_text2, &QLineEdit::returnPressed, this, [this] {
        if (m_command5->isEnabled())
            addExtension();
    });
    connect(m_command5, &QPushButton::clicked, this, &PropSheet::addExtension);
    connect(m_command4, &QPushButton::clicked, this, &PropSheet::removeExtension);
    return page;
}

// ---- tabs ----------------------------------------------------------------------------------------

void PropSheet::selectPage(int page)
{
    // Page numbers outside General..FileTypes fall back to General.
    if (page < General || page > FileTypes)
        page = General;
    const int index = page - 1;
    // Setting the index the tab bar already has emits no currentChanged. At construction tab 0 is
    // current with every page still unhidden, so showTab has to be called directly.
    if (m_tabs->currentIndex() == index)
        showTab(index);
    else
        m_tabs->setCurrentIndex(index); // shows it through currentChanged
}

int PropSheet::shownPage() const
{
    // With no current tab this gives 0, which matches no case in apply.
    return m_tabs->currentIndex() + 1;
}

void PropSheet::showTab(int index)
{
    // Every page is hidden before one is shown, so only one page is ever visible on the shared
    // cell; an index out of range leaves none shown.
    for (QWidget *page : m_pages)
        page->hide();
    if (index >= 0 && index < m_pages.size())
        m_pages[index]->show();
}

// ---- loading -------------------------------------------------------------------------------------

void PropSheet::loadGeneral()
{
    const Settings &s = *m_settings;
    m_chkToolbar->setChecked(s.window.tVisible);
    m_chkStatus->setChecked(s.window.sVisible);
    m_chkpView->setChecked(s.window.pVisible);
    m_check4->setChecked(s.autoLoad);
    m_check5->setChecked(s.autoTagNew);
    // Set directly, as toggled does not fire when the box was already in this state.
    m_text1->setEnabled(s.autoTagNew);
    QString text;
    const QString file = TemplateFile::path();
    // Unreadable: the box starts empty, and that emptiness is never written over the file.
    m_templateLoaded = TemplateFile::read(file, &text, &m_templateWasUtf8) || !QFileInfo::exists(file);
    m_text1->setPlainText(text);
    // Taken back from the box rather than from `text`, so writeTemplate compares like with like
    // and an untouched box counts as unchanged.
    m_templateShown = m_text1->toPlainText();
}

void PropSheet::LoadFonts()
{
    const Settings &s = *m_settings;
    QStringList families;
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(family);
    // Sorted ignoring case, then exact duplicates are removed; families differing only in case
    // both stay.
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    {
        // Signals are blocked so filling the combo does not run updatePreview before m_previewFont
        // is set up below.
        const QSignalBlocker quiet(m_combo2);
        m_combo2->addItems(families);
        // The match is exact and case-sensitive; -1 leaves no entry selected.
        m_combo2->setCurrentIndex(int(families.indexOf(s.fontName))); // exact; none selected when missing
    }
    QStringList notes;
    // Without a selection the preview keeps a font of its own, and that is what "OK" applies.
    m_previewFont = QFont(m_combo2->currentIndex() >= 0
                              ? s.fontName
                              : QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    if (m_combo2->currentIndex() < 0)
        notes << QStringLiteral("The font \"%1\" is not installed; the preview shows %2 instead.")
                     .arg(s.fontName, m_previewFont.family());
    // A stored 72 is shown as 46 and a stored 0 as 7, each with a note.
    const int size = qBound(kFontSizeLow, int(s.fontSize), kFontSizeHigh);
    if (size != s.fontSize)
        notes << QStringLiteral("The stored font size %1 is outside %2 to %3; it is shown as %4.")
                     .arg(s.fontSize)
                     .arg(kFontSizeLow)
                     .arg(kFontSizeHigh)
                     .arg(size);
    {
        // Blocked so the preview is not rebuilt for each change; updatePreview runs once below.
        const QSignalBlocker quiet1(m_vscroll1), quiet2(m_check1), quiet3(m_check2);
        setSpinValue(m_vscroll1, size);
        m_label4->setNum(size);
        m_check1->setChecked(s.bold);
        m_check2->setChecked(s.italic);
    }
    // The raw stored value is kept and written back unchanged by ApplyEditor unless a new colour
    // is chosen, so an unchanged colour never makes a round trip through QColor.
    m_backColorValue = s.backColor;
    setSwatch(Settings::colourOf(s.backColor));

    m_check7->setChecked(s.tagHelp);
    m_check8->setChecked(s.closeTag > 0);
    // Zero or less means auto-close is off, and the bar then rests at 5 seconds. A stored 90 shows
    // 60 and a stored 3 shows 5, each with a note.
    const int seconds = s.closeTag > 0 ? qBound(kSecondsLow, int(s.closeTag), kSecondsHigh) : kSecondsLow;
    if (s.closeTag > 0 && seconds != s.closeTag)
        notes << QStringLiteral("The stored auto-close time of %1 seconds is outside %2 to %3; it is shown as %4.")
                     .arg(s.closeTag)
                     .arg(kSecondsLow)
                     .arg(kSecondsHigh)
                     .arg(seconds);
    setSpinValue(m_vscroll2, seconds);
    m_label6->setNum(seconds);
    m_check3->setChecked(s.wordWrap);
    m_check6->setChecked(s.autoCopy);
    // Called explicitly because setChecked emits nothing when the state does not change.
    updateTagPopupControls();
    updatePreview();
    m_editorNote->setText(notes.join(QLatin1Char('\n')));
    m_editorNote->setVisible(!notes.isEmpty());
}

void PropSheet::loadPublish()
{
    const Settings &s = *m_settings;
    m_txtAddress->setText(s.host);
    m_txtUserID->setText(s.userId);
    m_txtPassword->setText(s.password);
    // findData returns -1 for a stored value no protocol carries, which leaves no item selected.
    m_cboSecurity->setCurrentIndex(m_cboSecurity->findData(int(s.ftpSecurity)));
    // Port 0 is shown as an empty box, which means the protocol's default.
    m_txtPort->setText(s.ftpPort > 0 ? QString::number(s.ftpPort) : QString());
    m_chkPassive->setChecked(s.ftpPassive);
    m_spnUploads->setValue(s.simultaneousUploads);
    const bool other = s.alternateDirectory != QLatin1String("public_html");
    // setChecked(false) runs the toggled lambda, which writes public_html into the box. The text
    // is set only after that, so the stored directory wins when it is the other one. The
    // comparison above is case-sensitive.
    m_check9->setChecked(other);
    m_txtAltDir->setEnabled(other);
    m_txtAltDir->setText(other ? s.alternateDirectory : QStringLiteral("public_html"));
}

void PropSheet::LoadTags()
{
    m_tags.load(CustomTagFile::path());
    // Filling the combo changes its edit text; the flag keeps nameTyped from running in the middle
    // of it.
    m_fillingNames = true;
    m_tagName->addItems(m_tags.names());
    m_fillingNames = false;
    QStringList notes;
    if (m_tags.droppedDuplicates() > 0)
        notes << QStringLiteral("%1 custom tags had the name of another one in a different letter case; only the "
                                "first of each name is kept.")
                     .arg(m_tags.droppedDuplicates());
    if (!m_tags.keptLines().isEmpty())
        notes << QStringLiteral("%1 lines of the custom tags file are not custom tags; they stay in the file as "
                                "they are.")
                     .arg(m_tags.keptLines().size());
    m_tagsNote->setText(notes.join(QLatin1Char('\n')));
    m_tagsNote->setVisible(!notes.isEmpty());
    // With no tags the name box is cleared and nameTyped puts the page in Add mode; otherwise the
    // first tag is shown.
    if (m_tags.entries().isEmpty()) {
        m_tagName->setEditText(QString());
        nameTyped(QString());
    } else {
        showEntry(0);
    }
}

void PropSheet::LoadAss()
{
    // Cleared first, so loading again does not duplicate entries.
    m_list2->clear();
    m_list2->addItems(FileTypes::entries(m_settings->associations));
}

// ---- Editor page ---------------------------------------------------------------------------------

void PropSheet::updatePreview()
{
    // With no family selected, the fallback family chosen in LoadFonts is kept.
    if (m_combo2->currentIndex() >= 0)
        m_previewFont.setFamily(m_combo2->currentText());
    m_previewFont.setPointSize(spinValue(m_vscroll1));
    m_previewFont.setBold(m_check1->isChecked());
    m_previewFont.setItalic(m_check2->isChecked());
    m_label5->setFont(m_previewFont);
}

void PropSheet::updateTagPopupControls()
{
    const bool on = m_check7->isChecked();
    m_check8->setEnabled(on);
    m_vscroll2->setEnabled(on);
    QPalette pal = m_label6->palette();
    // Only the seconds label is greyed by hand, at 128,128,128; the check box and bar use
    // setEnabled.
    pal.setColor(QPalette::WindowText, on ? QColor(Qt::black) : QColor(128, 128, 128));
    m_label6->setPalette(pal);
}

void PropSheet::setSwatch(const QColor &colour)
{
    // Kept so the colour dialog opens on the colour shown.
    m_swatch = colour;
    // The swatch and the preview's background get the same colour.
    for (QLabel *label : {m_textColor, m_label5}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, colour);
        label->setPalette(pal);
    }
}

void PropSheet::chooseSwatchColour()
{
    QColor chosen;
    // Cancelling, or getting back an invalid colour, leaves both the swatch and the stored value
    // as they were.
    if (!Prompts::instance()->chooseColor(m_swatch, &chosen) || !chosen.isValid())
        return;
    m_backColorValue = Settings::valueOf(chosen);
    setSwatch(chosen);
}

// ---- Custom Tags page ----------------------------------------------------------------------------

void PropSheet::showEntry(int index)
{
    // Out-of-range indexes, such as -1 from a combo with no selection, are ignored.
    if (index < 0 || index >= m_tags.entries().size())
        return;
    m_chosen = index;
    const CustomTag &tag = m_tags.entries().at(index);
    // The box is rewritten only when the name differs ignoring case, so typing "BOLD" for the
    // entry "bold" leaves the typed text and caret alone. Signals are blocked so that setEditText
    // does not call nameTyped again.
    if (m_tagName->currentText().compare(tag.name, Qt::CaseInsensitive) != 0) {
        const QSignalBlocker quiet(m_tagName);
        m_tagName->setCurrentIndex(index);
        m_tagName->setEditText(tag.name);
    }
    m_begTag->setText(tag.begin);
    m_endTag->setText(tag.end);
    // The button reads Update because addTag changes an existing name in place.
    m_btnAdd->setText(QStringLiteral("Update"));
    m_btnRemove->setEnabled(true);
}

void PropSheet::nameTyped(const QString &text)
{
    if (m_fillingNames)
        return;
    // Runs on every keystroke: a name that matches, in any case, shows that entry; anything else
    // puts the page in new-tag mode.
    const int index = m_tags.indexOf(text);
    if (index >= 0) {
        showEntry(index);
        return;
    }
    m_chosen = -1;
    m_btnAdd->setText(QStringLiteral("Add"));
    m_btnRemove->setEnabled(false);
}

void PropSheet::addTag()
{
    // Blanks around the name are not kept by the file; neither are those after the end text.
    CustomTag tag{m_tagName->currentText().trimmed(), m_begTag->text(), m_endTag->text()};
    // Only trailing spaces of the end text are cut; the begin text is kept exactly.
    while (tag.end.endsWith(QLatin1Char(' ')))
        tag.end.chop(1);
    // A name is required, and at least one of the begin and end texts.
    if (tag.name.isEmpty() || (tag.begin.isEmpty() && tag.end.isEmpty())) {
        Prompts::instance()->messageBox(
            QStringLiteral("You have to have a Beginning tag OR an End Tag and the tag must have a name."),
            Prompts::OkOnly | Prompts::Information, QStringLiteral("Custom Tags"));
        return;
    }
    const QString problem = CustomTagProblem(tag);
    if (!problem.isEmpty()) {
        Prompts::instance()->messageBox(problem, Prompts::OkOnly | Prompts::Information, QStringLiteral("Custom Tags"));
        return;
    }
    // An existing name, in any case, gets new texts but keeps its stored spelling, so the sorted
    // order does not change.
    const int existing = m_tags.indexOf(tag.name);
    int index = existing;
    if (existing >= 0) {
        m_tags.update(existing, tag.begin, tag.end);
    } else {
        index = m_tags.insert(tag);
        // insertItem can change the edit text; the flag keeps nameTyped from running meanwhile.
        m_fillingNames = true;
        // Inserted at the same index m_tags chose, keeping the combo aligned with the list.
        m_tagName->insertItem(index, tag.name);
        m_fillingNames = false;
    }
    showEntry(index);
}

void PropSheet::removeTag()
{
    // m_chosen is -1 while the typed name matches no tag, and Remove then does nothing.
    if (m_tags.entries().isEmpty() || m_chosen < 0)
        return;
    const int index = m_chosen;
    m_tags.remove(index);
    m_fillingNames = true;
    // The same index as in m_tags, keeping the two lists aligned.
    m_tagName->removeItem(index);
    m_fillingNames = false;
    if (!m_tags.entries().isEmpty()) {
        showEntry(0);
    } else {
        m_chosen = -1;
        m_btnRemove->setEnabled(false);
        // After the last tag is removed, nameTyped sets the buttons from whatever text is still in
        // the box.
        nameTyped(m_tagName->currentText());
    }
}

// ---- File Types page -----------------------------------------------------------------------------

void PropSheet::addExtension()
{
    const QString ext = FileTypes::normalise(m_text2->text());
    QStringList entries;
    for (int i = 0; i < m_list2->count(); ++i)
        entries.append(m_list2->item(i)->text());
    if (ext.isEmpty()) {
        Prompts::instance()->messageBox(QStringLiteral("Type an extension such as .txt; it can not hold spaces, "
                                                       "wildcards or path separators."),
                                        Prompts::OkOnly | Prompts::Critical, QStringLiteral("Add"));
    } else if (FileTypes::contains(entries, ext)) {
        Prompts::instance()->messageBox(QStringLiteral("Extension already added."), Prompts::OkOnly | Prompts::Critical,
                                        QStringLiteral("Add"));
    } else {
        // Stored in lower case. contains ignores case, so ".TXT" is refused as a duplicate of
        // ".txt".
        m_list2->addItem(ext.toLower());
    }
    // The box is cleared and focused in every case, errors included.
    m_text2->clear();
    m_text2->setFocus();
}

void PropSheet::removeExtension()
{
    const int row = m_list2->currentRow();
    // Only an item that is both current and selected is removed. takeItem hands the item over, so
    // it is deleted here.
    if (row >= 0 && m_list2->currentItem() && m_list2->currentItem()->isSelected())
        delete m_list2->takeItem(row);
}

bool PropSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textColor && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        chooseSwatchColour();
        // The click is consumed, so the swatch does nothing else with it.
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll); // after the click has placed the caret
    }
    // Everything else goes on to QDialog.
    return QDialog::eventFilter(watched, event);
}

// ---- applying ------------------------------------------------------------------------------------

void PropSheet::ApplyGeneral()
{
    Settings &s = *m_settings;
    s.autoLoad = m_check4->isChecked();
    // The template is written only while auto-tagging is ticked; unticking leaves the file as it
    // is.
    if (m_check5->isChecked()) {
        s.autoTagNew = true;
        writeTemplate();
    } else {
        s.autoTagNew = false;
    }
    s.window.tVisible = m_chkToolbar->isChecked();
    s.window.pVisible = m_chkpView->isChecked();
    s.window.sVisible = m_chkStatus->isChecked();
}

void PropSheet::writeTemplate()
{
    const QString text = m_text1->toPlainText();
    if (text == m_templateShown)
        return; // unchanged, or an unreadable file's empty box
    if (!m_templateLoaded) {
        // The text counts as shown, so the warning appears once per edit, not on each Apply.
        m_templateShown = text;
        Prompts::instance()->messageBox(QStringLiteral("The template file could not be read, so your "
                                                       "changes to the template were not saved over it."),
                                        Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Template"));
        return;
    }
    // A failed write leaves the old template whole; the other settings apply regardless. It is
    // reported once; the same text is not tried again.
    m_templateShown = text;
    QString error;
    // The bytes keep the file's UTF-8 form when it had one (see TemplateFile::bytesFor).
    if (!WriteFileBytes(TemplateFile::path(), TemplateFile::bytesFor(text, m_templateWasUtf8), &error))
        Prompts::instance()->messageBox(QStringLiteral("The template could not be saved: ") + error,
                                        Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Template"));
}

void PropSheet::ApplyEditor()
{
    Settings &s = *m_settings;
    // Taken from the preview font rather than the combo, so the fallback family is stored when no
    // family is selected.
    s.fontName = m_previewFont.family();
    // The size comes from the bar, which is held to 7..46, so it fits qint16.
    s.fontSize = qint16(m_previewFont.pointSize());
    s.bold = m_previewFont.bold();
    s.italic = m_previewFont.italic();
    s.backColor = m_backColorValue;
    s.tagHelp = m_check7->isChecked();
    // The tag popup reads its auto-close time from here each time it shows.
    s.closeTag = qint16(m_check8->isChecked() ? spinValue(m_vscroll2) : 0);
    s.wordWrap = m_check3->isChecked();
    s.autoCopy = m_check6->isChecked();
}

bool PropSheet::ApplyPublish()
{
    int port = 0;
    // An invalid port returns false before anything is stored.
    if (!PublishCheck::portOk(m_txtPort->text(), &port)) {
        Prompts::instance()->messageBox(QStringLiteral("The port must be a number from 1 to 65535, or empty for the "
                                                       "usual port."),
                                        Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Publish"));
        return false;
    }
    if (m_check9->isChecked() && !PublishCheck::directoryOk(m_txtAltDir->text())) {
        Prompts::instance()->messageBox(QStringLiteral("The remote directory can not hold line breaks or other "
                                                       "control characters."),
                                        Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Publish"));
        return false;
    }
    Settings &s = *m_settings;
    // Stored when it changed: OK after Apply, or an unchanged page, neither stores nor warns again.
    const bool passwordChanged = s.userId != m_txtUserID->text() || s.password != m_txtPassword->text()
        || s.host != m_txtAddress->text();
    s.userId = m_txtUserID->text();
    s.password = m_txtPassword->text();
    s.host = m_txtAddress->text();
    // Unticked always stores public_html, whatever the box holds.
    s.alternateDirectory = m_check9->isChecked() ? m_txtAltDir->text() : QStringLiteral("public_html");
    s.ftpSecurity = Settings::FtpSecurity(m_cboSecurity->currentData().toInt());
    // Empty leaves port 0, the protocol's default.
    s.ftpPort = port;
    s.ftpPassive = m_chkPassive->isChecked();
    s.simultaneousUploads = m_spnUploads->value();
    // The password goes to the secret service now, never into the settings file.
    if (passwordChanged && !SettingsStore::StorePassword(s)) {
        // The store's own notice comes first; the fixed text is used only when it gives none.
        QString notice = SettingsStore::takeSecretServiceNotice();
        if (notice.isEmpty())
            notice = QStringLiteral("The FTP password could not be stored: no secret service answered. It is kept "
                                    "until Tagwright closes.");
        Prompts::instance()->messageBox(notice, Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Publish"));
    }
    return true;
}

void PropSheet::ApplyTags()
{
    QString error;
    // On failure the target is not told, and the Custom Tags menu keeps its old contents.
    if (!m_tags.save(CustomTagFile::path(), &error)) {
        Prompts::instance()->messageBox(QStringLiteral("An error occured while trying to create the custom tags file!"),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Error!"));
        return;
    }
    // m_target may be null; the file is written either way.
    if (m_target)
        m_target->customTagsChanged();
}

void PropSheet::SaveAss()
{
    QStringList entries;
    for (int i = 0; i < m_list2->count(); ++i)
        entries.append(m_list2->item(i)->text());
    // The list's order is kept, with one space between entries.
    m_settings->associations = FileTypes::associations(entries);
}

void PropSheet::ok()
{
    // Checked first, so that a Publish page that cannot be applied leaves everything unapplied.
    int port = 0;
    // These are the same two checks ApplyPublish makes, run before any page is applied.
    if (!PublishCheck::portOk(m_txtPort->text(), &port)
        || (m_check9->isChecked() && !PublishCheck::directoryOk(m_txtAltDir->text()))) {
        selectPage(Publish);
        // Repeats the check to show the message, stores nothing, and the dialog stays open on the
        // Publish page.
        ApplyPublish(); // says what is wrong
        return;
    }
    ApplyGeneral();
    ApplyEditor();
    ApplyPublish();
    // The custom tag file is rewritten on every OK, even when the list did not change.
    ApplyTags();
    SaveAss();
    // The window is told once, after every page has been written.
    if (m_target)
        m_target->applySettings();
    accept();
}

void PropSheet::apply()
{
    // Only the shown page is written; edits on other pages wait for their own Apply or for OK.
    switch (shownPage()) {
    case General:
        ApplyGeneral();
        break;
    case Editor:
        ApplyEditor();
        break;
    case Publish:
        ApplyPublish();
        break;
    case CustomTags:
        ApplyTags();
        break;
    case FileTypes:
        SaveAss();
        break;
    }
    // Runs after every Apply, even when ApplyPublish refused or ApplyTags failed to write.
    if (m_target)
        m_target->applySettings();
}

} // namespace tw
