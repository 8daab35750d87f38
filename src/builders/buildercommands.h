#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace tw {

struct BuilderItems;
class DocumentSession;
class EditorControl;
class ProjectView;

// Opens the builders: the Link, Font, Page and IMG Builders, which write into the editor
// themselves, and the Project Builder, which works on the project pane's store. Each is modal.
class BuilderCommands : public QObject
{
    Q_OBJECT

public:
    enum class Builder { Link, Font, Page, Image, Project };

    struct Places
    {
        EditorControl *rich = nullptr;
        DocumentSession *session = nullptr;
        ProjectView *projects = nullptr;
        QWidget *window = nullptr; // owns the dialogs
        // Runs before any builder shows (the window closes its tag popup).
        std::function<void()> beforeOpening;
    };

    // Connects the Builders menu's items and the tag toolbar's buttons.
    BuilderCommands(const Places &places, const BuilderItems &items, QObject *parent = nullptr);

    // The character put around attribute values (the double quote unless set otherwise).
    void setQuoteChar(const QString &quote) { m_quote = quote; }

    void open(Builder builder);
    // Opens it once the event that asked for it has returned, so that a popup's or a button's own
    // handling ends first; `item` opens it that way from now on.
    void openLater(Builder builder);
    void openLaterFrom(QAction *item, Builder builder);

private:
    QString quote() const;

    Places m_places;
    QString m_quote = QStringLiteral("\"");
};

} // namespace tw
