#pragma once

#include "projectstore.h"
#include "projecttree.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>

class QMenu;

namespace tw {

struct Workspace;

// The project pane: shows the project tree, opens and manages the referenced files, takes drags
// inside the tree and files dropped from the file manager, and keeps the tree in "projects.dat".
class ProjectView : public QTreeWidget
{
    Q_OBJECT

public:
    ProjectView(Workspace &ws, QWidget *parent = nullptr);
    ~ProjectView() override;

    ProjectTree &tree() { return m_tree; }
    ProjectStore &store() { return m_store; }

    void CreateSpecialFolders();
    // Builds the tree from the store; shows the Load Error message when loading stopped.
    void LoadProjectView();
    void SaveProjectView();
    bool AddFileNode(const QString &parentKey, const QString &path);
    void SetPViewFont();

    ProjectNode *currentNode() const { return m_current; }
    void setCurrentNode(ProjectNode *node) { m_current = node; }
    ProjectNode *nodeOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemOf(const ProjectNode *node) const { return m_items.value(node, nullptr); }
    QIcon imageIcon(int image) const;

    // Chooses the popup for a node and prepares its items and default; nullptr when it has none.
    QMenu *preparePopup(ProjectNode *node);
    QMenu *dragPopup() const { return m_popDrag; }

    // The pane's events.
    void nodeClick(ProjectNode *node);
    void nodeDoubleClick();
    void deletePressed();
    // Runs the drop of tree node `source` (by key) on `target` with the given button.
    void dropNode(ProjectNode *target, const QString &sourceKey, Qt::MouseButton button, const QPoint &at);
    // Adds files dropped from the file manager to the target's folder.
    void dropFiles(ProjectNode *target, const QStringList &paths);

    // Commands; all act on the current node.
    void OpenInEditor();
    void OpenWithAssociation();
    void InsertFile();
    void RemoveNode();
    void DeleteFile();
    void RemoveFolder();
    void ClearFolder();
    void DeleteFilesInRemoved();
    void SortFolder();
    void AddFile();
    void NewHtmlFile();
    void NewProjectFolder();
    void NewSubFolder();
    void ExpandOrCollapse();
    void UploadSettings();
    void DragCopy();
    void DragMove();

    static constexpr char kNodeMime[] = "application/x-tagwright-project-node";

signals:
    // "Settings.": the options dialog is to show its Publish page.
    void uploadSettingsRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void createImages();
    void createPopups();
    QAction *popupItem(QMenu *menu, const char *name, const QString &caption, void (ProjectView::*command)() = nullptr);
    void showPopup(QMenu *menu, const QPoint &globalPos);
    static void setDefaultItem(QMenu *menu, QAction *action);
    bool isNodeDrag(const QDropEvent *event) const;

    // Keeping the widget in step with the tree.
    QTreeWidgetItem *makeItem(ProjectNode *node);
    void onNodeAdded(ProjectNode *node);
    void onNodeAboutToBeRemoved(ProjectNode *node);
    void onNodeChanged(ProjectNode *node);
    void onCleared();
    void onSelectRequested(ProjectNode *node);
    void rebuildItems();
    void forgetItems(ProjectNode *node);
    static void deleteItem(QTreeWidgetItem *item);
    void clearItems();
    void onItemExpanded(QTreeWidgetItem *item, bool expanded);
    void onItemChanged(QTreeWidgetItem *item);

    ProjectNode *nodeAt(const QPoint &viewportPos) const;
    ProjectNode *selectedNode() const;
    void startLabelEdit(ProjectNode *node, double pauseSeconds);
    void status(const QString &text);
    QString associations() const;

    Workspace &m_ws;
    ProjectTree m_tree;
    ProjectStore m_store;
    QHash<const ProjectNode *, QTreeWidgetItem *> m_items;
    QList<QIcon> m_images; // index 0 unused, 1..11 built in
    bool m_syncing = false;
    bool m_bulk = false;

    ProjectNode *m_current = nullptr;
    ProjectNode *m_press = nullptr;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    QPoint m_pressPos;
    bool m_pressOnBranch = false;
    bool m_dragged = false;
    bool m_doubleClicked = false;
    QString m_dragSourceKey;
    QString m_pendingSelect;

    QMenu *m_popHTML = nullptr;
    QMenu *m_popProjectFolder = nullptr;
    QMenu *m_popGeneral = nullptr;
    QMenu *m_popDrag = nullptr;
};

} // namespace tw
