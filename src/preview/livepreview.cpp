/*
 * Gives the editor a live preview pane whose web engine comes from a separate library, loaded the
 * first time the pane is shown. Edits mark the pane stale and restart a single-shot timer, so the
 * engine gets the whole document once typing pauses. Each update also rebuilds a SourceMap on a
 * worker thread. The map turns a caret line into an element to scroll to, and a clicked element
 * back into a line. Link clicks come back from the engine and are sorted into page links and web
 * addresses.
 */
#include "livepreview.h"

#include "platform/editorcontrol.h"
#include "previewengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tw {

namespace {

// A function-local static, so a path set by setEngineLocation holds for every pane; an empty path
// adds no location.
QString &locationForTests()
{
    static QString path;
    return path;
}

#ifdef Q_OS_WIN
const char *const kEngineFile = "tw_previewengine.dll";
#else
const char *const kEngineFile = "libtw_previewengine.so";
#endif

} // namespace

LivePreview::LivePreview(EditorControl *editor, std::function<QString()> pagePath, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_pagePath(std::move(pagePath))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each change restarts this single-shot timer, so the page updates kPauseMs after the last
    // change, not on every keystroke.
    m_typing.setSingleShot(true);
    m_typing.setInterval(kPauseMs);
    connect(&m_typing, &QTimer::timeout, this, &LivePreview::updateNow);
    m_caret.setSingleShot(true);
    // The map may still describe an older text until the rebuild after the last update finishes.
    m_caret.setInterval(100);
    connect(&m_caret, &QTimer::timeout, this, [this] {
        int line = 0, index = 0;
        m_editor->getCursorPosition(&line, &index);
        if (const std::optional<SourceMap::Element> element = m_map.elementAt(line))
            m_engine->reveal(element->tag, element->ordinal);
    });
    connect(m_editor, &QsciScintilla::textChanged, this, &LivePreview::textChanged);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, &LivePreview::caretMoved);
}

LivePreview::~LivePreview()
{
    // The engine's widgets are ours; they go before the library that holds their code.
    delete m_engine;
    m_engine = nullptr;
    // Any direct child widgets still left go here, while the library's code is still loaded.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The library stays loaded: the engine's threads may still run its code while they wind down.
}

// First the path set by tests, then beside the executable, then under
// ../TAGWRIGHT_LIBDIR/tagwright/ relative to it.
QStringList LivePreview::engineLocations()
{
    QStringList locations;
    if (!locationForTests().isEmpty())
        locations << locationForTests();
    const QString dir = QCoreApplication::applicationDirPath();
    locations << QDir(dir).filePath(QLatin1String(kEngineFile));
    locations << QDir::cleanPath(dir + QStringLiteral("/../" TAGWRIGHT_LIBDIR "/tagwright/") + QLatin1String(kEngineFile));
    return locations;
}

void LivePreview::setEngineLocation(const QString &path)
{
    locationForTests() = path;
}

bool LivePreview::loadEngine()
{
    // One attempt only: a failed search leaves an empty m_library behind, so later calls return
    // false without searching again.
    if (m_engine || m_library)
        return m_engine != nullptr;
    QStringList failures;
    for (const QString &location : engineLocations()) {
        // Absent files are skipped without a note, so an empty failure list means "not installed"
        // and not "could not be loaded".
        if (!QFileInfo::exists(location))
            continue;
        auto library = std::make_unique<QLibrary>(location);
        auto create = reinterpret_cast<CreatePreviewEngine>(library->resolve(kCreatePreviewEngineSymbol));
        if (!create) {
            failures << library->errorString();
            continue;
        }
        m_library = std::move(library);
        m_engine = create(this);
        break;
    }
    if (!m_engine) {
        m_library = std::make_unique<QLibrary>();
        m_problem = failures.isEmpty()
                        ? QStringLiteral("The live preview's engine (%1) is not installed.").arg(QLatin1String(kEngineFile))
                        : QStringLiteral("The live preview's engine could not be loaded: %1").arg(failures.join(QLatin1String("; ")));
        m_problemLabel = new QLabel(m_problem, this);
        m_problemLabel->setWordWrap(true);
        m_problemLabel->setAlignment(Qt::AlignCenter);
        layout()->addWidget(m_problemLabel);
        return false;
    }
    PreviewEngine::Callbacks callbacks;
    callbacks.linkActivated = [this](const QUrl &target) { linkActivated(target); };
    // If the map lacks that tag and ordinal, for example while it is being rebuilt, no line is
    // emitted.
    callbacks.elementClicked = [this](const QByteArray &tag, int ordinal) {
        if (const std::optional<int> line = m_map.lineOf(tag, ordinal))
            emit sourceLineClicked(*line);
    };
    callbacks.pageShown = [this](bool ok) { emit pageShown(ok); };
    m_engine->setCallbacks(callbacks);
    layout()->addWidget(m_engine->widget());
    return true;
}

void LivePreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Edits made while the pane was hidden only set m_stale; they are shown here, once the engine
    // has loaded.
    if (loadEngine() && m_stale)
        updateNow();
}

void LivePreview::textChanged()
{
    m_stale = true;
    if (m_engine && isVisible())
        m_typing.start();
}

void LivePreview::caretMoved()
{
    // While an update is pending the map is about to change, so caret moves are ignored until it
    // has run.
    if (m_engine && isVisible() && !m_typing.isActive())
        m_caret.start();
}

void LivePreview::pageChanged()
{
    m_stale = true;
    if (m_engine && isVisible())
        updateNow();
}

void LivePreview::updateNow()
{
    // Stopped so that an explicit update is not followed by a redundant timed one.
    m_typing.stop();
    if (!m_engine)
        return;
    // One copy of the text here; the rest of the work is the engine's, in its own processes, and
    // the element map's, on a worker thread.
    const QByteArray html = m_editor->documentBytes();
    // An absolute, cleaned path lets relative addresses resolve from the file's folder and lets
    // the same page be recognised again.
    m_engine->showPage(html, QDir::cleanPath(QFileInfo(m_pagePath()).absoluteFilePath()));
    m_stale = false;
    rebuildMap(html);
}

void LivePreview::rebuildMap(const QByteArray &html)
{
    // Each rebuild takes a newer number and only the newest result is kept: if build 3 finishes
    // after build 4, its map is dropped.
    const quint64 generation = ++m_mapGeneration;
    auto *watcher = new QFutureWatcher<SourceMap>(this);
    connect(watcher, &QFutureWatcher<SourceMap>::finished, this, [this, watcher, generation] {
        if (generation == m_mapGeneration)
            m_map = watcher->result();
        watcher->deleteLater();
    });
    // The bytes are captured by value, so the worker never touches the editor.
    watcher->setFuture(QtConcurrent::run([html] { return SourceMap::Build(html); }));
}

void LivePreview::linkActivated(const QUrl &target)
{
    // twpage links carry the file path in their URL path, file: links as a local file; both go out
    // as page links.
    if (target.scheme() == QLatin1String("twpage") || target.isLocalFile()) {
        const QString path = target.scheme() == QLatin1String("twpage") ? target.path(QUrl::FullyDecoded)
                                                                         : target.toLocalFile();
        emit pageLinkActivated(path);
        return;
    }
    static const QStringList web = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                    QStringLiteral("mailto")};
    // Web schemes go out as addresses; links of any other scheme are dropped.
    if (web.contains(target.scheme()))
        emit addressActivated(target);
}

} // namespace tw
