#pragma once

#include "projectactions.h"
#include "projectstore.h"
#include "projecttree.h"
#include "projecttreemodel.h"

#include <QIcon>
#include <QTreeView>

#include <utility>

class QMenu;

namespace tw {

class DocumentSession;
struct Settings;

// The project pane: shows the project tree, opens and manages the referenced files, takes drags
// inside the tree and files dropped from the file manager, and keeps the tree in "projects.dat".
// Documents are opened and made only through the document; the window shows the status texts
// and runs the deferred commands the pane asks for.
class ProjectView : public QTreeView
{
    Q_OBJECT

public:
    ProjectView(DocumentSession *document, Settings *settings, QWidget *parent = nullptr);
    ~ProjectView() override;

    ProjectTree &tree() { return m_tree; }
    ProjectStore &store() { return m_store; }
    ProjectTreeModel *treeModel() { return &m_model; }
    const ProjectPopups &popups() const { return m_popups; }

    void CreateSpecialFolders();
    // Builds the tree from the store; shows the Load Error message when loading stopped.
    void LoadProjectView();
    void SaveProjectView();
    bool AddFileNode(const QString &parentKey, const QString &path);
    void SetPViewFont();

    ProjectNode *currentNode() const { return m_current; }
    void setCurrentNode(ProjectNode *node) { m_current = node; }
    QModelIndex indexOf(const ProjectNode *node) const { return m_model.indexOf(node); }
    ProjectNode *nodeAt(const QPoint &viewportPos) const;

    // Chooses the popup for a node and prepares its items and default; nullptr when it has none.
    QMenu *preparePopup(ProjectNode *node);
    QMenu *dragPopup() const { return m_popups.drag; }

    // The pane's events.
    void nodeClick(ProjectNode *node);
    void nodeDoubleClick();
    void deletePressed();
    // Runs the drop of tree node `source` (by key) on `target` with the given button.
    void dropNode(ProjectNode *target, const QString &sourceKey, Qt::MouseButton button, const QPoint &at);
    // Adds files dropped from the file manager to the target's folder.
    void dropFiles(ProjectNode *target, const QStringList &paths);

    static constexpr char kNodeMime[] = "application/x-tagwright-project-node";

signals:
    // A text for the first panel of the status bar.
    void statusChanged(const QString &text);
    // The options dialog should open at this page once the current event has finished.
    void optionsRequested(int page);
    // The file should be inserted at the caret of the document.
    void fileInsertRequested(const QString &path);
    // The entries of a Publish folder are to be uploaded: each file's path (empty for a sub folder)
    // with its picture.
    void uploadRequested(const QList<std::pair<QString, QIcon>> &entries);
    // The options dialog should open at this page once the current event has finished.
    void optionsDeferred(int page);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void connectPopups();
    void connectTree();
    bool isNodeDrag(const QDropEvent *event) const;

    // Keeping the view's open folders and selection in step with the tree.
    void followExpansion(const QModelIndex &index);
    void followAllExpansions();
    void onViewExpanded(const QModelIndex &index, bool expanded);
    void onSelectRequested(ProjectNode *node);
    void forget(const ProjectNode *removed);

    ProjectNode *selectedNode() const;
    void startLabelEdit(ProjectNode *node, double pauseSeconds);
    void status(const QString &text);
    QString associations() const;

    // Commands of the popups; all act on the current node.
    void OpenInEditor();
    void NewHtmlFile();
    void NewProjectFolder();
    void NewSubFolder();
    void RemoveNode();
    void RemoveFolder();
    void SortFolder();
    void ExpandOrCollapse();
    void UploadSettings();
    // "Upload Files" on a Publish folder: asks for the remote settings when one is missing, else
    // hands the folder's entries on to be published.
    void Upload();

    DocumentSession *m_document;
    Settings *m_settings;
    ProjectTree m_tree;
    ProjectStore m_store;
    ProjectTreeModel m_model;
    ProjectPopups m_popups;
    bool m_syncing = false;

    ProjectNode *m_current = nullptr;
    ProjectNode *m_press = nullptr;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    QPoint m_pressPos;
    bool m_pressOnBranch = false;
    bool m_dragged = false;
    bool m_doubleClicked = false;
    QString m_dragSourceKey;
};

} // namespace tw
