#pragma once

#include "sourcemap.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLibrary;

namespace tw {

class EditorControl;
class PreviewEngine;

// The pane beside the editor that shows its page as a browser draws it, saved or not, and follows
// the typing. The web engine is loaded the first time the pane is shown.
class LivePreview : public QWidget
{
    Q_OBJECT

public:
    // `pagePath` tells the file the page is (or would be, when untitled) so its relative
    // addresses resolve from the file's folder.
    LivePreview(EditorControl *editor, std::function<QString()> pagePath, QWidget *parent = nullptr);
    ~LivePreview() override;

    // Where the engine library is looked for, first to last.
    static QStringList engineLocations();
    // Tests point the pane at the library they built.
    static void setEngineLocation(const QString &path);

    // The engine, once the pane has been shown and it loaded; else null, and engineProblem() says why.
    PreviewEngine *engine() const { return m_engine; }
    QString engineProblem() const { return m_problem; }
    // Another page is in the editor: shown at once, from its top.
    void pageChanged();
    // Shows the editor's text now rather than when the typing pauses.
    void updateNow();
    const SourceMap &sourceMap() const { return m_map; }

    // How long after the last change the pane catches up.
    static constexpr int kPauseMs = 100;

signals:
    void pageLinkActivated(const QString &path);
    void addressActivated(const QUrl &address);
    // An element was clicked: the caret belongs on its line (0-based).
    void sourceLineClicked(int line);
    void pageShown(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool loadEngine();
    void textChanged();
    void caretMoved();
    void rebuildMap(const QByteArray &html);
    void linkActivated(const QUrl &target);

    EditorControl *m_editor;
    std::function<QString()> m_pagePath;
    std::unique_ptr<QLibrary> m_library;
    PreviewEngine *m_engine = nullptr;
    QLabel *m_problemLabel = nullptr;
    QString m_problem;
    QTimer m_typing;
    QTimer m_caret;
    SourceMap m_map;
    quint64 m_mapGeneration = 0;
    bool m_stale = true;
};

} // namespace tw
