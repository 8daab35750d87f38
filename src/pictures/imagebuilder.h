#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QMenu;
class QRadioButton;
class QStringListModel;
class QTreeView;

namespace tw {

class EditorControl;
class PictureBox;

// The IMG Builder ("imgbuild"): picks a picture from a directory and its file list, previews it,
// and writes an IMG tag with its alternative text and alignment in place of the editor's
// selection.
class ImageBuilder : public QDialog
{
    Q_OBJECT

public:
    // `quote` goes around the attribute values.
    ImageBuilder(EditorControl *rich, const QString &quote, QWidget *parent = nullptr);

    // The directory the file list shows.
    QString directory() const { return m_directory; }
    void setDirectory(const QString &dir);
    // Previews a file of the listed directory.
    void preview(const QString &fileName);
    void viewNormalSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFileList();
    void build();

    EditorControl *m_rich;
    QString m_quote;
    QString m_directory;
    QFileSystemModel *m_dirs;
    QTreeView *m_dir1;
    // Set when the folder was chosen other than in the tree: the tree brings it back into sight as
    // its folders load, until the user works in the tree.
    bool m_keepInSight = false;
    QStringListModel *m_files;
    QListView *m_file1;
    QComboBox *m_pattern;
    PictureBox *m_picture1;
    QList<QRadioButton *> m_option1;
    QLineEdit *m_text1;
    QMenu *m_duh;
};

} // namespace tw
