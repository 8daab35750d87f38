#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tw {

class ColourSwatch;
class DocumentSession;

// The "Page Builder": four pages gather a new page's title, fonts, colours, background and file
// name; Finish writes the page and opens it, or puts it into the editor as a new, unnamed document.
class PageWizard : public QDialog
{
    Q_OBJECT

public:
    PageWizard(DocumentSession *session, const QString &quote, QWidget *owner);

    // The page shown, 0 to 3.
    int curPicture() const { return m_curPicture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createTitlePage();
    QWidget *createTextPage();
    QWidget *createBodyPage();
    QWidget *createFilePage();
    void showPage(int page);
    void next();
    void previous();
    void finish();
    void chooseSwatchColour(ColourSwatch *swatch, QCheckBox *box);
    // A check box with its colour swatch, on a row of the page's colour grid.
    void addColourRow(QWidget *page, QGridLayout *grid, int row, const char *boxName, const QString &caption,
                      const char *swatchName, QCheckBox **box, ColourSwatch **swatch);
    // Asks for the background picture or sound; the label shows the file's name, its "path"
    // property the whole path, and the box is ticked, or all three are cleared on Cancel.
    void chooseFile(QLabel *label, QCheckBox *box, const QString &title, const QString &filter);
    void boxClicked(QLabel *label, QCheckBox *box, const QString &title, const QString &filter);
    void browse();

    DocumentSession *m_session;
    QString m_quote;
    int m_curPicture = 0;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_next = nullptr, *m_previous = nullptr;

    QLineEdit *m_title = nullptr, *m_keywords = nullptr, *m_description = nullptr;
    QCheckBox *m_linkColour = nullptr, *m_visitedColour = nullptr, *m_fontColour = nullptr, *m_otherFont = nullptr;
    ColourSwatch *m_linkSwatch = nullptr, *m_visitedSwatch = nullptr, *m_fontSwatch = nullptr;
    QComboBox *m_faces = nullptr, *m_sizes = nullptr;
    QCheckBox *m_backColour = nullptr, *m_backImage = nullptr, *m_backSound = nullptr, *m_loop = nullptr;
    ColourSwatch *m_backSwatch = nullptr;
    QLabel *m_imageName = nullptr, *m_soundName = nullptr;
    QLineEdit *m_file = nullptr;
};

} // namespace tw
