#pragma once

#include "buildermimes.h"
#include "desktop/popups.h"
#include "desktop/screen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

// The Project Builder's folder tree and lists: they say which button pressed them and start drags
// with either button.
namespace tw {

// The room each entry of the lists gets for its picture.
inline const QSize kListIconSize(16, 16);

struct PressTracking
{
    Qt::MouseButton button = Qt::NoButton;
    QPoint pos;
    bool dragging = false;
};

class BuilderTreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;
    std::function<void(const QModelIndex &)> onClick;
    std::function<void(const QModelIndex &, const QPoint &)> onPopup;
    std::function<void(const QModelIndex &)> onDragOver;
    std::function<void(const QModelIndex &, bool fromFileView, const QPoint &)> onDrop;
    Qt::MouseButton lastButton = Qt::NoButton;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        lastButton = e->button();
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid())
            setCurrentIndex(i);
        QTreeView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QModelIndex i = indexAt(e->position().toPoint());
        const bool onBranch = i.isValid() && e->position().toPoint().x() < visualRect(i).left();
        QTreeView::mouseReleaseEvent(e);
        const bool popup = e->button() == Qt::RightButton && m_popupAtRelease;
        m_popupAtRelease = false;
        if (onBranch)
            return;
        if (e->button() != Qt::RightButton)
            onClick(i);
        else if (popup)
            onPopup(i, e->globalPosition().toPoint());
    }
    // The right button's popup comes from the context-menu event, never from the dialog, which
    // would offer its one-item "What's This?" menu in its place.
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        e->accept();
        if (PopupAwaitsRelease(e)) {
            m_popupAtRelease = true;
            return;
        }
        const QModelIndex i = e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
        onPopup(i, e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : viewport()->mapToGlobal(visualRect(i).center()));
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override { mousePressEvent(e); }
    void dragEnterEvent(QDragEnterEvent *e) override { acceptBuilderDrag(e); }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        if (!acceptBuilderDrag(e))
            return;
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && onDragOver)
            onDragOver(i);
        // Near the top edge the tree scrolls up, so folders above can be reached.
        if (e->position().y() < TwipsToPixelsY(50))
            verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    }
    void dropEvent(QDropEvent *e) override
    {
        if (!acceptBuilderDrag(e))
            return;
        if (onDrop)
            onDrop(indexAt(e->position().toPoint()), e->mimeData()->hasFormat(QLatin1String(kBuilderFilesMime)),
                   mapToGlobal(e->position().toPoint()));
    }

private:
    bool m_popupAtRelease = false;

    bool acceptBuilderDrag(QDropEvent *e)
    {
        const QMimeData *m = e->mimeData();
        if (m->hasFormat(QLatin1String(kBuilderFilesMime)) || m->hasFormat(QLatin1String(kBuilderItemsMime))) {
            e->acceptProposedAction();
            return true;
        }
        e->ignore();
        return false;
    }
};

// Every entry of the lists gets the same room for its picture, so the names start in one column and
// the rows keep one height, whatever size the desktop's icons come in or when an entry has none.
class SmallIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = kListIconSize;
    }
};

class BuilderListView : public QListView
{
public:
    BuilderListView(const char *mimeType, QWidget *parent) : QListView(parent), m_mime(mimeType)
    {
        setIconSize(kListIconSize);
        setItemDelegate(new SmallIconDelegate(this));
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        // Long lists are laid out a batch at a time between events, so the window stays alive.
        setLayoutMode(QListView::Batched);
        setBatchSize(500);
        setDragEnabled(false); // started here, for either button
    }
    std::function<void(Qt::MouseButton)> onDragStarted;
    std::function<void()> onDragEnded;
    std::function<void(const QPoint &)> onPopup;
    std::function<void(const QModelIndex &)> onDoubleClick;
    std::function<bool(QKeyEvent *)> onKey;
    // Drops of the file view's entries.
    std::function<void()> onFilesDropped;
    Qt::MouseButton pressButton() const { return m_press.button; }
    bool dragging() const { return m_press.dragging; }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        m_press.button = e->button();
        m_press.pos = e->position().toPoint();
        const QModelIndex i = indexAt(m_press.pos);
        // A right press on an unselected entry selects it, as a left one does.
        if (e->button() == Qt::RightButton && i.isValid() && !selectionModel()->isSelected(i))
            selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
        if (e->button() != Qt::RightButton)
            QListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const bool held = e->buttons() & (Qt::LeftButton | Qt::RightButton);
        if (held && !m_press.dragging && indexAt(m_press.pos).isValid()
            && (e->position().toPoint() - m_press.pos).manhattanLength() >= QApplication::startDragDistance()) {
            m_press.dragging = true;
            m_popupAtRelease = false; // the drag takes the release
            if (onDragStarted)
                onDragStarted(m_press.button);
            auto *drag = new QDrag(this);
            auto *data = new QMimeData;
            data->setData(QLatin1String(m_mime), QByteArray());
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
            m_press.dragging = false;
            if (onDragEnded)
                onDragEnded();
            return;
        }
        if (e->buttons() & Qt::LeftButton)
            return; // no rubber band while a drag may begin
        QListView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QListView::mouseReleaseEvent(e);
        const bool popup = e->button() == Qt::RightButton && m_popupAtRelease;
        m_popupAtRelease = false;
        if (popup && !m_press.dragging && onPopup)
            onPopup(e->globalPosition().toPoint());
    }
    // As in the folder tree: the popup is ours, and a right press may still begin a drag.
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        e->accept();
        if (PopupAwaitsRelease(e))
            m_popupAtRelease = true;
        else if (onPopup)
            onPopup(e->reason() == QContextMenuEvent::Mouse ? e->globalPos()
                                                            : viewport()->mapToGlobal(visualRect(currentIndex()).center()));
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && e->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick(i);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (onKey && onKey(e))
            return;
        QListView::keyPressEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent *e) override { acceptFiles(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { acceptFiles(e); }
    void dropEvent(QDropEvent *e) override
    {
        if (acceptFiles(e) && onFilesDropped)
            onFilesDropped();
    }

private:
    bool acceptFiles(QDropEvent *e)
    {
        if (onFilesDropped && e->mimeData()->hasFormat(QLatin1String(kBuilderFilesMime))) {
            e->acceptProposedAction();
            return true;
        }
        e->ignore();
        return false;
    }

    const char *m_mime;
    PressTracking m_press;
    bool m_popupAtRelease = false;
};

} // namespace tw
