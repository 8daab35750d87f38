#pragma once

#include "optionsdata.h"
#include "settings/settings.h"

#include <QDialog>
#include <QFont>

class QCheckBox;
class QSpinBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabBar;

namespace tw {

class OptionsTarget;

// The options dialog "Tagwright Properties": five pages over the preferences record, the new-file
// template, the custom tag file and the file types opened in the editor. Every opening loads its
// controls afresh; nothing reaches the record, the files or the window before it is applied.
class PropSheet : public QDialog
{
    Q_OBJECT

public:
    enum Page { General = 1, Editor, Publish, CustomTags, FileTypes };

    // `page` is the one shown first (0 counts as 1).
    PropSheet(Settings *settings, OptionsTarget *target, int page, QWidget *parent = nullptr);

    int shownPage() const;
    void selectPage(int page);

    // One apply step per page. ApplyPublish is false (with a message shown, nothing stored) when
    // the page holds a port or remote directory that cannot be used.
    void ApplyGeneral();
    void ApplyEditor();
    bool ApplyPublish();
    void ApplyTags();
    void SaveAss();

    // "&OK": every page's apply in page order, then close; stays open when the Publish page
    // cannot be applied.
    void ok();
    // "&Apply": the shown page's apply only.
    void apply();

    // The preview's font, as the Editor page applies it.
    QFont previewFont() const { return m_previewFont; }

private:
    QWidget *createGeneralPage();
    void writeTemplate();
    QWidget *createEditorPage();
    QWidget *createPublishPage();
    QWidget *createCustomTagsPage();
    QWidget *createFileTypesPage();

    void loadGeneral();
    void LoadFonts();
    void loadPublish();
    void LoadTags();
    void LoadAss();

    void showTab(int index);
    void updatePreview();
    void updateTagPopupControls();
    void setSwatch(const QColor &colour);
    void chooseSwatchColour();
    void showEntry(int index);
    void nameTyped(const QString &text);
    void addTag();
    void removeTag();
    void addExtension();
    void removeExtension();
    bool eventFilter(QObject *watched, QEvent *event) override;

    Settings *m_settings;
    OptionsTarget *m_target;

    QTabBar *m_tabs = nullptr;
    QList<QWidget *> m_pages; // index 0 is page 1

    // General
    QCheckBox *m_chkToolbar = nullptr, *m_chkStatus = nullptr, *m_chkpView = nullptr;
    QCheckBox *m_check4 = nullptr, *m_check5 = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
    bool m_templateWasUtf8 = false;
    // What the template box showed when it was loaded or last written, and whether that was the
    // file's content (or there was no file yet): only then may the box's text replace the file.
    QString m_templateShown;
    bool m_templateLoaded = false;

    // Editor
    QCheckBox *m_check3 = nullptr, *m_check7 = nullptr, *m_check8 = nullptr, *m_check6 = nullptr;
    QScrollBar *m_vscroll2 = nullptr;
    QLabel *m_label6 = nullptr;
    QComboBox *m_combo2 = nullptr;
    QCheckBox *m_check1 = nullptr, *m_check2 = nullptr;
    QScrollBar *m_vscroll1 = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_textColor = nullptr;
    QLabel *m_label5 = nullptr;
    QLabel *m_editorNote = nullptr;
    QFont m_previewFont;
    QColor m_swatch;
    qint32 m_backColorValue = 0; // kept as stored (a system colour too) until a colour is chosen

    // Publish
    QLineEdit *m_txtAddress = nullptr, *m_txtUserID = nullptr, *m_txtPassword = nullptr;
    QComboBox *m_cboSecurity = nullptr;
    QLineEdit *m_txtPort = nullptr;
    QCheckBox *m_chkPassive = nullptr;
    QSpinBox *m_spnUploads = nullptr;
    QCheckBox *m_check9 = nullptr;
    QLineEdit *m_txtAltDir = nullptr;

    // Custom Tags
    QComboBox *m_tagName = nullptr;
    QLineEdit *m_begTag = nullptr, *m_endTag = nullptr;
    QPushButton *m_btnAdd = nullptr, *m_btnRemove = nullptr;
    QLabel *m_tagsNote = nullptr;
    CustomTagList m_tags;
    int m_chosen = -1;
    bool m_fillingNames = false;

    // File Types
    QLineEdit *m_text2 = nullptr;
    QPushButton *m_command5 = nullptr, *m_command4 = nullptr;
    QListWidget *m_list2 = nullptr;
};

} // namespace tw
