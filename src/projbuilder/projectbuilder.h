#pragma once

#include "builderfiles.h"
#include "buildermimes.h"
#include "directorylister.h"
#include "locationhistory.h"
#include "projects/projecttree.h"
#include "projects/projecttreemodel.h"

#include <QDialog>
#include <QHash>
#include <QIcon>

class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QToolBar;
class QTreeView;

namespace tw {

class ProjectView;
class FileViewModel;
class FolderModel;
class BuilderTreeView;
class BuilderListView;

// The Project Builder: a file browser beside the project folders, working on its own copy of the
// project store. OK writes the copy to the store and rebuilds the project pane from it; Cancel
// drops it.
class ProjectBuilder : public QDialog
{
    Q_OBJECT

public:
    // `pane` is the main window's project pane, saved to the store just before.
    explicit ProjectBuilder(ProjectView *pane, QWidget *parent = nullptr);
    ~ProjectBuilder() override;

    // The working copy and what the window shows of it.
    ProjectTree &workingCopy() { return m_work; }
    ProjectNode *currentNode() const { return m_current; }
    ProjectNode *shownFolder() const { return m_shown; }
    QString currentPath() const { return m_currentPath; }
    bool listing() const { return m_lister.busy(); }

    // Public operations of the window.
    void ApplySettings();
    void CollapseOld();
    void exNode(ProjectNode *folder);
    void LoadDrive();
    void LoadNodes();
    void LoadPath(const QString &path);

    // Events and commands, as the controls run them.
    void nodeClick(ProjectNode *node);
    void showContents(ProjectNode *folder);
    void fileViewDoubleClick(int row);
    void upOneLevel();
    void chooseLocation(int index);
    void chooseFilter(int index);
    void refresh();
    void addSelected();
    void addAllHtml();
    void removeFolder();
    void removeItems();
    void deleteFiles();
    void moveItems();
    void copyItems();
    void sortContents();
    void clearContents();
    void newProjectFolder();
    void newSubFolder(bool ofShownFolder);
    void expandCurrent();
    void folderListDoubleClick(ProjectNode *node);
    void selectFolder(ProjectNode *node);
    // A drop on the folder tree: from the file view, or of the shown folder's items pressed with
    // `button` (the drag popup opens for another button than the left).
    void dropOnFolder(ProjectNode *target, bool fromFileView, Qt::MouseButton button, const QPoint &globalPos);
    // The popups, prepared for a node (nullptr when it has none); the drag popup with its default.
    QMenu *prepareFolderPopup(ProjectNode *node);
    QMenu *prepareDragPopup(bool moves);

    static constexpr const char *kFilesMime = kBuilderFilesMime;
    static constexpr const char *kItemsMime = kBuilderItemsMime;

    void reject() override;

signals:
    // A listing has been shown in the file view, or ended in a message.
    void listingDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createPopups();
    void connectControls();
    void openProjects();
    void onListed(int request, const BuilderFiles::Listing &listing);
    void fillLocations();
    void diskNotReady();
    void accepted();

    QList<ProjectNode *> selectedItems() const;
    QStringList selectedFilePaths() const;
    ProjectNode *folderAt(const QModelIndex &proxyIndex) const;
    QModelIndex folderIndex(const ProjectNode *node) const;
    void startLabelEdit(ProjectNode *node);
    void setExpandedInTree(ProjectNode *node, bool expanded);
    void reportAdded(int unstorable);
    void forget(ProjectNode *removed);
    void restoreViews();
    void setHint(const QString &text);

    ProjectView *m_pane;
    ProjectTree m_work; // the working copy of the store
    ProjectTreeModel m_workModel;
    FolderModel *m_folders = nullptr;
    FileViewModel *m_files = nullptr;
    QStandardItemModel *m_blank = nullptr;
    DirectoryLister m_lister;
    LocationHistory m_history;
    QList<BuilderFiles::Drive> m_drives;

    BuilderTreeView *m_project = nullptr;
    BuilderListView *m_pView = nullptr;
    BuilderListView *m_pc = nullptr;
    QSplitter *m_sizer = nullptr;
    QComboBox *m_combo1 = nullptr;
    QComboBox *m_combo2 = nullptr;
    QToolBar *m_toolbar1 = nullptr;
    QAction *m_cdup = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    QMenu *m_popProjectFolder = nullptr;
    QAction *m_popExpand = nullptr;
    QMenu *m_popHtml = nullptr;
    QMenu *m_popFileView = nullptr;
    QMenu *m_popDrag = nullptr;
    QAction *m_popMove = nullptr;
    QAction *m_popCopy = nullptr;

    QString m_currentPath;
    QString m_listedPath; // the directory the file view lists, empty at the drive level
    bool m_loading = false;
    bool m_syncing = false;
    int m_request = -1;
    int m_openingCount = 0;
    ProjectNode *m_current = nullptr;
    ProjectNode *m_shown = nullptr;
    QString m_currentKey, m_shownKey; // kept over a reset of the working copy
};

} // namespace tw
