#pragma once

#include "previewengine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;
class QWebEngineView;

namespace tw {

// Serves the page being edited from memory, and every other address of its scheme from the disk,
// so that the page's relative pictures, style sheets and scripts load from its folder whatever the
// page's size.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void setPage(const QString &path, const QByteArray &html);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QString m_path;
    QByteArray m_html;
};

// The pane's page: it shows what it is given and goes nowhere else. Clicked links are handed on,
// new windows, downloads, dialogs and permission requests are refused.
class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    PreviewPage(QWebEngineProfile *profile, QObject *parent);
    void expect(const QUrl &page) { m_page = page; }
    int dialogsAsked() const { return m_dialogs; }
    void resetDialogs() { m_dialogs = 0; }

signals:
    void linkClicked(const QUrl &target);
    void elementClicked(const QByteArray &tag, int ordinal);
    void misbehaving();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &origin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue, QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void dialogAsked();

    QUrl m_page;
    int m_dialogs = 0;
};

class WebPreview : public QObject, public PreviewEngine
{
    Q_OBJECT

public:
    explicit WebPreview(QWidget *parent);
    ~WebPreview() override;

    QWidget *widget() override;
    void setCallbacks(const Callbacks &callbacks) override;
    void showPage(const QByteArray &html, const QString &pagePath) override;
    void reveal(const QByteArray &tag, int ordinal) override;
    void runScript(const QString &script, const std::function<void(const QVariant &)> &done) override;

    static QUrl pageUrl(const QString &path);

private:
    void newPage();
    void startLoad();
    void loadFinished(bool ok);
    void probeRenderer();

    Callbacks m_callbacks;
    QWebEngineProfile *m_profile;
    PageSchemeHandler *m_handler;
    QWebEngineView *m_view;
    QPointer<PreviewPage> m_page;
    QUrl m_shown;
    QPointF m_scroll;
    bool m_restoreScroll = false;
    bool m_loading = false;
    QElapsedTimer m_loadStarted;
    // The text to show once the load under way is done: a large page is not started afresh on
    // every pause in the typing.
    QByteArray m_pendingHtml;
    QString m_pendingPath;
    bool m_pending = false;
    bool m_probing = false;
};

} // namespace tw
