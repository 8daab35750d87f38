#include "webpreview.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace tw {

namespace {

const QByteArray kScheme = QByteArrayLiteral("twpage");
const QString kClickPrefix = QStringLiteral("\x01twclick ");
// A page that keeps asking (alert loops) or keeps loading (a script that never ends) is given up:
// its renderer goes with its page.
constexpr int kDialogsPerPage = 20;
constexpr int kLoadPatienceMs = 2000;
constexpr int kProbePatienceMs = 1500;

// Reports each click as the element's name and place, for the editor to find its source line. It
// runs apart from the page's own scripts, which can neither see nor change it.
const char *const kClickReporter = R"JS(
document.addEventListener('click', function (event) {
    var element = event.target;
    if (!(element instanceof Element))
        element = element.parentElement;
    if (!element)
        return;
    var name = element.localName.toLowerCase();
    var all = document.getElementsByTagName(name);
    var ordinal = Array.prototype.indexOf.call(all, element);
    console.log('\u0001twclick ' + name + ' ' + ordinal);
}, true);
)JS";

void registerScheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local like file: pages of the scheme may load the user's files, web pages may not load them.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

void PageSchemeHandler::setPage(const QString &path, const QByteArray &html)
{
    m_path = path;
    m_html = html;
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = job->requestUrl().path(QUrl::FullyDecoded);
    if (path == m_path) {
        // The editor's text is UTF-8 whatever the page's own charset says; the byte order mark
        // tells the engine so and outranks a <meta charset>.
        QByteArray body = m_html;
        if (!body.startsWith("\xEF\xBB\xBF"))
            body.prepend("\xEF\xBB\xBF");
        auto *buffer = new QBuffer(job);
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
        return;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The engine reads the file on its own thread until the job goes.
    const QMimeDatabase mimes;
    job->reply(mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name().toUtf8(), file);
}

PreviewPage::PreviewPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return type != NavigationTypeLinkClicked || (emit linkClicked(url), false);
    const bool samePage = url.adjusted(QUrl::RemoveFragment) == m_page.adjusted(QUrl::RemoveFragment);
    // Our own loads, and a jump to an anchor of the page shown.
    if (samePage && (type == NavigationTypeTyped || type == NavigationTypeReload || url.hasFragment()))
        return true;
    if (type == NavigationTypeLinkClicked)
        emit linkClicked(url);
    return false;
}

QWebEnginePage *PreviewPage::createWindow(WebWindowType)
{
    return nullptr;
}

void PreviewPage::dialogAsked()
{
    if (++m_dialogs == kDialogsPerPage)
        emit misbehaving();
}

void PreviewPage::javaScriptAlert(const QUrl &, const QString &)
{
    dialogAsked();
}

bool PreviewPage::javaScriptConfirm(const QUrl &, const QString &)
{
    dialogAsked();
    return false;
}

bool PreviewPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    dialogAsked();
    return false;
}

void PreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                           const QString &)
{
    if (!message.startsWith(kClickPrefix))
        return;
    const QStringList parts = message.mid(kClickPrefix.size()).split(QLatin1Char(' '));
    bool ok = false;
    const int ordinal = parts.value(1).toInt(&ok);
    if (parts.size() == 2 && ok && ordinal >= 0)
        emit elementClicked(parts[0].toUtf8(), ordinal);
}

WebPreview::WebPreview(QWidget *parent) : QObject(parent)
{
    // An off-the-record profile of our own: nothing of the previewed pages is kept on the disk.
    m_profile = new QWebEngineProfile(this);
    m_handler = new PageSchemeHandler(this);
    m_profile->installUrlSchemeHandler(kScheme, m_handler);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Every update is a load: the keyboard stays with the editor.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    QWebEngineScript reporter;
    reporter.setName(QStringLiteral("click reporter"));
    reporter.setSourceCode(QString::fromLatin1(kClickReporter));
    reporter.setInjectionPoint(QWebEngineScript::DocumentCreation);
    reporter.setWorldId(QWebEngineScript::ApplicationWorld);
    reporter.setRunsOnSubFrames(false);
    m_profile->scripts()->insert(reporter);

    m_view = new QWebEngineView(parent);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    newPage();
}

WebPreview::~WebPreview()
{
    // The view and its page go before the profile they use.
    delete m_view;
}

void WebPreview::newPage()
{
    auto *page = new PreviewPage(m_profile, m_view);
    connect(page, &PreviewPage::linkClicked, this, [this](const QUrl &target) {
        if (m_callbacks.linkActivated)
            m_callbacks.linkActivated(target);
    });
    connect(page, &PreviewPage::elementClicked, this, [this](const QByteArray &tag, int ordinal) {
        if (m_callbacks.elementClicked)
            m_callbacks.elementClicked(tag, ordinal);
    });
    connect(page, &PreviewPage::misbehaving, this, [this] {
        // Replaced later, not from inside the page's own call.
        QMetaObject::invokeMethod(this, [this] { newPage(); }, Qt::QueuedConnection);
    });
    connect(page, &QWebEnginePage::loadFinished, this, &WebPreview::loadFinished);
    QWebEnginePage *old = m_page;
    m_page = page;
    m_view->setPage(page);
    // Deleting the page lets its renderer go, a busy one too.
    delete old;
    m_loading = false;
    m_restoreScroll = false;
}

QWidget *WebPreview::widget()
{
    return m_view;
}

void WebPreview::setCallbacks(const Callbacks &callbacks)
{
    m_callbacks = callbacks;
}

QUrl WebPreview::pageUrl(const QString &path)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setPath(path);
    return url;
}

void WebPreview::showPage(const QByteArray &html, const QString &pagePath)
{
    m_pendingHtml = html;
    m_pendingPath = pagePath;
    m_pending = true;
    if (!m_loading)
        startLoad();
    else if (m_loadStarted.elapsed() > kLoadPatienceMs)
        probeRenderer();
}

void WebPreview::probeRenderer()
{
    // A long load is either a large page, whose renderer still answers between its parts, or a
    // script that never ends, whose renderer answers nothing: that one goes, with its page.
    if (m_probing)
        return;
    m_probing = true;
    QPointer<PreviewPage> page = m_page;
    auto answered = std::make_shared<bool>(false);
    page->runJavaScript(QStringLiteral("1"), QWebEngineScript::ApplicationWorld, [answered](const QVariant &) {
        *answered = true;
    });
    QTimer::singleShot(kProbePatienceMs, this, [this, page, answered] {
        m_probing = false;
        if (*answered || page != m_page || !m_loading)
            return;
        newPage();
        if (m_pending)
            startLoad();
    });
}

void WebPreview::startLoad()
{
    const QUrl url = pageUrl(m_pendingPath);
    m_restoreScroll = url == m_shown;
    if (m_restoreScroll)
        m_scroll = m_page->scrollPosition();
    m_shown = url;
    m_handler->setPage(m_pendingPath, m_pendingHtml);
    m_pending = false;
    m_pendingHtml.clear();
    m_page->expect(url);
    m_page->resetDialogs();
    m_loading = true;
    m_loadStarted.start();
    m_page->load(url);
}

void WebPreview::loadFinished(bool ok)
{
    if (sender() != m_page)
        return;
    m_loading = false;
    if (ok && m_restoreScroll && !m_scroll.isNull()) {
        m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(m_scroll.x()).arg(m_scroll.y()),
                              QWebEngineScript::ApplicationWorld);
    }
    if (m_callbacks.pageShown)
        m_callbacks.pageShown(ok);
    if (m_pending)
        startLoad();
}

void WebPreview::reveal(const QByteArray &tag, int ordinal)
{
    // The name goes into a script: only what a tag name is made of.
    const bool plainName = !tag.isEmpty() && std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
    });
    if (m_loading || !plainName || ordinal < 0)
        return;
    const QString script = QStringLiteral(
        "(function () { var e = document.getElementsByTagName('%1')[%2];"
        " if (e) e.scrollIntoView({block: 'nearest', inline: 'nearest'}); })()")
                               .arg(QString::fromLatin1(tag), QString::number(ordinal));
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void WebPreview::runScript(const QString &script, const std::function<void(const QVariant &)> &done)
{
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, done);
}

} // namespace tw

extern "C" Q_DECL_EXPORT tw::PreviewEngine *twCreatePreviewEngine(QWidget *parent)
{
    // Chromium's sandbox will not start as root and refuses to run at all; only then is it
    // switched off (the test runs and CI run as root). Everyone else keeps it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    tw::registerScheme();
    return new tw::WebPreview(parent);
}
