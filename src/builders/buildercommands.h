#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace tw {

struct BuilderItems;
class DocumentSession;
class EditorControl;

// Opens the link builder, the font builder and the page builder from their menu items and tag
// toolbar buttons; each is modal and writes into the editor itself.
class BuilderCommands : public QObject
{
    Q_OBJECT

public:
    // `window` owns the dialogs.
    BuilderCommands(EditorControl *rich, DocumentSession *session, const BuilderItems &items, QWidget *window,
                    QObject *parent = nullptr);

    // The character put around attribute values (the double quote unless set otherwise).
    void setQuoteChar(const QString &quote) { m_quote = quote; }

    void showLinkBuilder();
    void showFontBuilder();
    void showPageBuilder();

private:
    QString quote() const;

    EditorControl *m_rich;
    DocumentSession *m_session;
    QWidget *m_window;
    QString m_quote = QStringLiteral("\"");
};

} // namespace tw
