/*
 * Checks each local reference of a site's pages against the disk, the way a case-sensitive web
 * server would resolve it, and against the site's Publish folder. Check builds a Checker, which
 * reads every page and scans it for references and anchors. It then resolves each reference
 * through a Disk that lists each folder once and caches each path's Target, and finally notes
 * published pages that nothing links to. Findings gather in the Checker and come back sorted by
 * file, line and column. ReadPage, also public, decodes a page's bytes.
 */
#include "linkcheck.h"

#include "references.h"
#include "util/textcodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace tw::LinkCheck {

namespace {

constexpr qsizetype kBinaryProbe = 8192;

// A path whose only slash comes first, or that has none, gives "/". So "/a/b" gives "/a", and both
// "/x" and "x" give "/".
QString dirOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString join(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// `rel` joined to the folder `dir`, without "." and ".." segments or a trailing '/'. Leading
// "../" and "./", the common case, are taken off without the general clean-up.
QString cleanJoin(const QString &dir, const QString &rel)
{
    QStringView base(dir);
    QStringView rest(rel);
    for (;;) {
        // Each leading "../" drops the last segment of base, stopping at "/": base "/a/b" with
        // "../../../c" ends at "/" with rest "c".
        if (rest.startsWith(u"../")) {
            const qsizetype slash = base.lastIndexOf(u'/');
            base = base.left(slash <= 0 ? 1 : slash);
            rest = rest.mid(3);
        } else if (rest.startsWith(u"./")) {
            rest = rest.mid(2);
        } else {
            break;
        }
    }
    // A rest with no dot segment, empty segment or trailing slash needs no clean-up; anything else
    // goes through QDir::cleanPath. For example, "/s/a" and "../img/x.png" give base "/s" and rest
    // "img/x.png", joined to "/s/img/x.png" without cleanPath.
    const bool plain = !rest.isEmpty() && !rest.startsWith(u'.') && !rest.contains(u"/.") && !rest.contains(u"//")
        && !rest.endsWith(u'/');
    QString joined;
    joined.reserve(base.size() + 1 + rest.size());
    joined += base;
    if (!base.endsWith(u'/'))
        joined += u'/';
    joined += rest;
    return plain ? joined : QDir::cleanPath(joined);
}

QStringView fileNameOf(QStringView path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isPage(QStringView path)
{
    const QStringView name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the extension after the last dot counts, in any letter case, so "a.htm.bak" is no page
    // and "b.XHTML" is one.
    return dot >= 0 && name.mid(dot + 1).contains(u"htm", Qt::CaseInsensitive);
}

// These are the pages a server gives for a folder's address, so no link to them is expected.
bool isIndexPage(QStringView path)
{
    const QStringView name = fileNameOf(path);
    return name.compare(u"index.htm", Qt::CaseInsensitive) == 0 || name.compare(u"index.html", Qt::CaseInsensitive) == 0
        || name.compare(u"default.htm", Qt::CaseInsensitive) == 0;
}

// The deepest folder holding every one of `paths`.
QString commonFolder(const QStringList &paths)
{
    if (paths.isEmpty())
        return QString();
    QString common = dirOf(paths.first());
    // Each path shortens common until the path starts with it and a '/' follows. For example,
    // "/s/a/x.html" and "/s/b/y.html" give "/s". The loop stops at "/" at worst.
    for (const QString &p : paths) {
        while (common != QLatin1String("/") && !(p.startsWith(common) && p.size() > common.size()
                                                 && p[common.size()] == u'/'))
            common = dirOf(common);
    }
    return common;
}

// The names in one folder, exact and folded to one letter case; one listing per folder.
struct Listing {
    // False when the folder could not be found as a folder; names then stay empty.
    bool ok = false;
    QSet<QString> names;
    // When two names fold to one key, the one listed last is kept.
    QHash<QString, QString> folded; // case-folded name -> a real name
};

// Where a path leads on the disk.
struct Target {
    bool exists = false;
    signed char folder = -1; // 1 a folder, 0 not, -1 not asked yet
    // Set when some segment of the path, this one or a folder above it, matched only once letter
    // case was ignored; lookUp copies it from the parent.
    bool caseDiffers = false;
    bool linked = false;  // some other page refers to it
    signed char published = -1; // in the Publish folder: 1, 0, or -1 not asked yet
    QString path;         // the real path
};

bool isFolder(Target &t)
{
    // The disk is asked at most once per target, and the answer is kept in the target.
    if (t.folder < 0)
        t.folder = QFileInfo(t.path).isDir() ? 1 : 0;
    return t.folder == 1;
}

// The files on the disk as a web server sees them: names match with their letter case. Each
// folder is listed once and each path looked up once.
class Disk
{
public:
    // A folder known to exist under this name (a page's own folder), so nothing above it is listed.
    void knownFolder(const QString &dir)
    {
        // Entered as an existing folder, found with its exact case, unlinked and with its Publish
        // state unasked. An entry already resolved is left as it is.
        if (!m_targets.contains(dir))
            m_targets.insert(dir, Target{true, 1, false, false, -1, dir});
    }

    // `absPath` is clean: absolute, '/'-separated, no "." or ".." segments, no trailing '/'.
    Target &resolve(const QString &absPath)
    {
        // The returned reference lives in m_targets and stays usable only until the next lookup
        // inserts into the table.
        auto it = m_targets.find(absPath);
        if (it != m_targets.end())
            return *it;
        // lookUp resolves the parent first. So a path's folders are entered before it, up to a
        // known folder or "/".
        const Target t = lookUp(absPath);
        return *m_targets.insert(absPath, t);
    }

private:
    const Listing &listing(const QString &dir)
    {
        auto it = m_dirs.constFind(dir);
        if (it != m_dirs.constEnd())
            return *it;
        Listing l;
        // A folder that cannot be found as one is still cached, with ok false, so it is not asked
        // again.
        l.ok = QFileInfo(dir).isDir();
        if (l.ok) {
            // Hidden and system entries are included, so a reference to one is not reported
            // missing.
            QDirIterator di(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (di.hasNext()) {
                di.next();
                const QString name = di.fileName();
                l.names.insert(name);
                l.folded.insert(name.toCaseFolded(), name);
            }
        }
        return *m_dirs.insert(dir, l);
    }

    Target lookUp(const QString &absPath)
    {
        // The root ends the recursion through the parents.
        if (absPath == QLatin1String("/") || absPath.isEmpty())
            return Target{true, 1, false, false, -1, QStringLiteral("/")};
        const QString parentPath = dirOf(absPath);
        // Under "/" the name starts after the single slash; elsewhere it starts after the parent's
        // path and its slash, so "/a/b" gives parent "/a" and name "b".
        const QString name = absPath.mid(parentPath.size() == 1 ? 1 : parentPath.size() + 1);
        const Target parent = resolve(parentPath); // a copy: the table may grow below
        // A missing parent, a parent that is a file, or a ".." segment leads nowhere: the result
        // is a default Target, which does not exist.
        if (!parent.exists || parent.folder == 0 || name == QLatin1String(".."))
            return Target();
        // The copy keeps exists and caseDiffers from the parent; the per-path fields are reset.
        Target t = parent;
        t.linked = false;
        t.folder = -1;
        t.published = -1;
        const Listing &l = listing(parent.path);
        if (!l.ok) {
            // A folder that may be passed but not listed: the name only as written.
            const QFileInfo fi(join(parent.path, name));
            if (!fi.exists())
                return Target();
            t.folder = fi.isDir() ? 1 : 0;
            t.path = fi.filePath();
            return t;
        }
        QString real = name;
        // An exact name wins. Otherwise a name that matches only when case-folded is accepted but
        // flagged, and its real spelling goes into the path, so "Img" found as "img" gives
        // ".../img".
        if (!l.names.contains(name)) {
            const auto f = l.folded.constFind(name.toCaseFolded());
            if (f == l.folded.constEnd())
                return Target();
            real = *f;
            t.caseDiffers = true;
        }
        // folder stays -1 here, so isFolder asks the disk only if a check needs it.
        t.path = join(parent.path, real);
        return t;
    }

    QHash<QString, Listing> m_dirs;
    QHash<QString, Target> m_targets;
};

// One page of the site, with the references and anchor names References::Scan found. read is false
// when ReadPage failed; such a page is not checked and offers no anchors.
struct Page {
    QString path;
    QList<References::Reference> references;
    QSet<QString> anchors;
    bool read = false;
};

// A reference taken apart: its scheme (lower case, empty when relative), its decoded path and
// fragment.
struct Parts {
    QString scheme;
    QString path;
    QString fragment;
    bool hasFragment = false;
};

QString percentDecoded(QStringView text)
{
    // Percent escapes decode as UTF-8 bytes; text without '%' is copied as it is.
    return text.contains(u'%') ? QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())) : text.toString();
}

Parts split(const QString &reference)
{
    Parts p;
    QString cleaned;
    QStringView t(reference);
    // Most references hold no entity, backslash, space or control character and skip the clean-up.
    // The rest are entity-decoded, trimmed, stripped of tabs and line breaks, and have their
    // backslashes turned into slashes.
    const bool plain = std::none_of(reference.cbegin(), reference.cend(), [](QChar c) {
        return c == u'&' || c == u'\\' || c.unicode() <= ' ';
    });
    if (!plain) {
        cleaned = References::DecodeEntities(reference).trimmed();
        cleaned.remove(QLatin1Char('\t'));
        cleaned.remove(QLatin1Char('\n'));
        cleaned.remove(QLatin1Char('\r'));
        cleaned.replace(QLatin1Char('\\'), QLatin1Char('/'));
        t = cleaned;
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u':' && i > 0) {
            p.scheme = t.left(i).toString().toLower();
            t = t.mid(i + 1);
            break;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool schemeChar = letter || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!schemeChar)
            break;
    }
    const qsizetype hash = t.indexOf(u'#');
    if (hash >= 0) {
        p.hasFragment = true;
        p.fragment = percentDecoded(t.mid(hash + 1));
        t = t.left(hash);
    }
    // The query is dropped, and only the path before it is checked.
    const qsizetype query = t.indexOf(u'?');
    if (query >= 0)
        t = t.left(query);
    p.path = percentDecoded(t);
    return p;
}

// A file: URL's path; empty when it names another host.
QString localPathOfFileUrl(const QString &afterScheme)
{
    // Without "//" the rest is already the path. With it, the host runs to the next slash.
    // "///a/b" has an empty host and gives "/a/b", "//localhost/a" gives "/a", "//server/a" gives
    // an empty string, and "//localhost" gives "/".
    if (!afterScheme.startsWith(QLatin1String("//")))
        return afterScheme;
    const qsizetype slash = afterScheme.indexOf(QLatin1Char('/'), 2);
    const QStringView host = QStringView(afterScheme).mid(2, slash < 0 ? -1 : slash - 2);
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return QString();
    return slash < 0 ? QStringLiteral("/") : afterScheme.mid(slash);
}

// Only these schemes are reported as external; check ignores other schemes.
bool isExternal(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

class Checker
{
public:
    // Paths are cleaned with QDir::cleanPath so they compare equal with the cleaned paths the Disk
    // builds. Each page appears once in m_pages, whether it is listed in files, in publish or in
    // both, and m_pageIndex maps its path to its position.
    Checker(const Site &site, const std::atomic_bool *cancel, const std::function<void(int, int)> &progress)
        : m_cancel(cancel), m_progress(progress)
    {
        QStringList files;
        for (const QString &f : site.files)
            files << QDir::cleanPath(f);
        QStringList publish;
        for (const QString &f : site.publishFiles)
            publish << QDir::cleanPath(f);
        // The project root spans the publish files too, since those need not lie among files.
        m_projectRoot = commonFolder(files + publish);
        m_publishRoot = commonFolder(publish);
        m_publish = QSet<QString>(publish.cbegin(), publish.cend());
        QSet<QString> seen;
        for (const QString &f : files + publish) {
            if (isPage(f) && !seen.contains(f)) {
                seen.insert(f);
                m_pageIndex.insert(f, m_pages.size());
                m_pages.append(Page{f, {}, {}, false});
            }
        }
    }

    QList<SiteFinding> run()
    {
        // Two steps per page: one read and one check.
        const int total = int(m_pages.size()) * 2;
        int done = 0;
        // Every page is read before any is checked. So a fragment pointing at another site page
        // finds its anchors already scanned, and each read page's folder is already known to the
        // Disk.
        for (Page &page : m_pages) {
            // Cancelling returns the findings so far, sorted, with no final progress call.
            if (cancelled())
                return sorted();
            read(page);
            report(++done, total);
        }
        for (const Page &page : m_pages) {
            if (cancelled())
                return sorted();
            if (page.read)
                check(page);
            report(++done, total);
        }
        // Only pages in the Publish folder are noted as unlinked. A page's links to itself do not
        // count, and index pages are exempt.
        for (const Page &page : m_pages) {
            if (m_publish.contains(page.path) && !m_linked.contains(page.path) && !isIndexPage(page.path))
                add(page.path, 0, 0, QString(), QStringLiteral("nothing links to this page"), SiteFinding::Severity::Info);
        }
        if (m_progress)
            m_progress(total, total);
        return sorted();
    }

private:
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    void report(int done, int total)
    {
        // Progress is reported every 64 steps, not every step.
        if (m_progress && (done % 64 == 0))
            m_progress(done, total);
    }

    void add(const QString &file, int line, int column, const QString &reference, const QString &message,
             SiteFinding::Severity severity)
    {
        m_findings.append(SiteFinding{file, line, column, reference, message, severity});
    }

    void read(Page &page)
    {
        QString text;
        QString error;
        bool binary = false;
        if (!ReadPage(page.path, &text, &error, &binary)) {
            // An unreadable file is a warning; a binary one is only a note.
            add(page.path, 0, 0, QString(), error, binary ? SiteFinding::Severity::Info : SiteFinding::Severity::Warning);
            return;
        }
        References::PageScan scan = References::Scan(text);
        page.references = std::move(scan.references);
        page.anchors = std::move(scan.anchors);
        page.read = true;
        // The page's own folder exists, so resolving paths beside it stops there without listing
        // the folders above.
        m_disk.knownFolder(dirOf(page.path));
    }

    // The anchors of a page the site does not list, read once.
    const QSet<QString> *anchorsOf(const QString &path)
    {
        // A site page gives its scanned anchors, or null when it could not be read. Null means the
        // fragment is not checked.
        auto p = m_pageIndex.constFind(path);
        if (p != m_pageIndex.constEnd())
            return m_pages[*p].read ? &m_pages[*p].anchors : nullptr;
        auto it = m_otherAnchors.constFind(path);
        if (it == m_otherAnchors.constEnd()) {
            QString text;
            QString error;
            bool binary = false;
            std::optional<QSet<QString>> anchors;
            if (ReadPage(path, &text, &error, &binary))
                anchors = References::Scan(text).anchors;
            // A failed read is cached as an empty optional, so an unreadable target is not read
            // again.
            it = m_otherAnchors.insert(path, anchors);
        }
        return it->has_value() ? &**it : nullptr;
    }

    void checkFragment(const Page &page, const References::Reference &r, const QString &target,
                       const QString &fragment)
    {
        // An empty fragment, or "top" in any case, needs no anchor, since browsers take it to the
        // top of the page.
        if (fragment.isEmpty() || fragment.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0)
            return;
        const QSet<QString> *anchors = anchorsOf(target);
        if (anchors && !anchors->contains(fragment))
            add(page.path, r.line, r.column, r.text,
                QStringLiteral("no id or name \"%1\" in %2").arg(fragment, target == page.path ? QStringLiteral("this page")
                                                                                                : QStringLiteral("the target page")),
                SiteFinding::Severity::Warning);
    }

    void check(const Page &page)
    {
        const QString pageDir = dirOf(page.path);
        const bool pageInPublish = m_publish.contains(page.path);
        // Relative references resolve against the page's folder unless a base tag says otherwise.
        QString baseDir = pageDir;
        bool baseExternal = false;
        // Only the first reference inside a base tag counts.
        for (const References::Reference &r : page.references) {
            if (!r.inBaseTag)
                continue;
            const Parts b = split(r.text);
            if (b.scheme.isEmpty()) {
                // A rooted base goes from the site root, a relative one from the page's folder.
                const QString p = b.path.startsWith(QLatin1Char('/')) ? join(rootFor(page), b.path.mid(1))
                                                                      : join(pageDir, b.path);
                // A base ending in '/', or an empty one, names a folder. Any other base names a
                // file, and its folder is used: base "sub/x.html" on /s/a.html gives "/s/sub".
                baseDir = b.path.endsWith(QLatin1Char('/')) || b.path.isEmpty() ? QDir::cleanPath(p)
                                                                                 : dirOf(QDir::cleanPath(p));
            } else if (b.scheme == QLatin1String("file")) {
                const QString p = localPathOfFileUrl(b.path);
                baseDir = b.path.endsWith(QLatin1Char('/')) ? QDir::cleanPath(p) : dirOf(QDir::cleanPath(p));
            } else {
                // Any other scheme makes every relative or rooted reference on the page external.
                baseExternal = true;
            }
            break;
        }

        for (const References::Reference &r : page.references) {
            if (r.inBaseTag)
                continue;
            const Parts p = split(r.text);
            // A path starting with "//" and no scheme is a scheme-relative address of another
            // host.
            if (isExternal(p.scheme) || (p.scheme.isEmpty() && p.path.startsWith(QLatin1String("//")))) {
                add(page.path, r.line, r.column, r.text, QStringLiteral("external link, not checked"),
                    SiteFinding::Severity::Info);
                continue;
            }
            QString startDir;
            QString rel;
            bool rooted = false;
            if (p.scheme == QLatin1String("file")) {
                const QString local = localPathOfFileUrl(p.path);
                if (local.isEmpty())
                    continue;
                // A file: URL is rooted at the disk's root, not the site's.
                startDir = QStringLiteral("/");
                rel = local.mid(1);
                rooted = true;
            } else if (!p.scheme.isEmpty()) {
                continue; // javascript:, data:, tel:, ftp: and the like are not files
            } else if (p.path.isEmpty()) {
                // "#name" or "?query": this page
                if (p.hasFragment)
                    checkFragment(page, r, page.path, p.fragment);
                continue;
            } else if (baseExternal) {
                add(page.path, r.line, r.column, r.text, QStringLiteral("external link, not checked"),
                    SiteFinding::Severity::Info);
                continue;
            } else if (p.path.startsWith(QLatin1Char('/'))) {
                startDir = rootFor(page);
                rel = p.path.mid(1);
                rooted = true;
            } else {
                startDir = baseDir;
                rel = p.path;
            }

            const QString absPath = cleanJoin(startDir, rel);
            Target &t = m_disk.resolve(absPath);
            // cleanJoin drops a trailing '/', so rel is what shows that the reference must reach a
            // folder.
            if (!t.exists || (rel.endsWith(QLatin1Char('/')) && !isFolder(t))) {
                add(page.path, r.line, r.column, r.text, QStringLiteral("file not found"), SiteFinding::Severity::Error);
                continue;
            }
            // Each target is added to m_linked once, and a page linking to itself does not count.
            if (!t.linked && t.path != page.path) {
                t.linked = true;
                m_linked.insert(t.path);
            }
            // A case difference is an error and takes the place of the Publish warning. The
            // suggested spelling is the real path relative to where resolution started. For
            // example, "Img/Logo.png" from /s/a, found as /s/a/img/logo.png, suggests
            // "img/logo.png"; a rooted reference gets a leading '/'.
            if (t.caseDiffers) {
                const QString written = rooted ? QLatin1Char('/') + QDir(startDir).relativeFilePath(t.path)
                                               : QDir(startDir).relativeFilePath(t.path);
                add(page.path, r.line, r.column, r.text,
                    QStringLiteral("exists only as \"%1\" (letter case differs)").arg(written), SiteFinding::Severity::Error);
            } else if (pageInPublish && !isPublished(t) && !isFolder(t)) {
                add(page.path, r.line, r.column, r.text,
                    QStringLiteral("not in the Publish folder: it will be missing on the server"),
                    SiteFinding::Severity::Warning);
            }
            // Fragments are checked only on pages, since other files have no anchors scanned.
            if (p.hasFragment && isPage(t.path))
                checkFragment(page, r, t.path, p.fragment);
        }
    }

    // Where "/" leads: the Publish folder for its own pages (as on the server), else the folder
    // holding every file of the project.
    QString rootFor(const Page &page) const
    {
        // An empty root, which only happens when there are no files, falls back to the page's own
        // folder.
        const QString &root = m_publish.contains(page.path) ? m_publishRoot : m_projectRoot;
        return root.isEmpty() ? dirOf(page.path) : root;
    }

    bool isPublished(Target &t) const
    {
        if (t.published < 0)
            t.published = m_publish.contains(t.path) ? 1 : 0;
        return t.published == 1;
    }

    QList<SiteFinding> sorted()
    {
        std::stable_sort(m_findings.begin(), m_findings.end(), [](const SiteFinding &a, const SiteFinding &b) {
            // A page's findings share the page's string data, so equal pointers skip the string
            // comparison.
            if (a.file.constData() != b.file.constData()) {
                if (const int c = a.file.compare(b.file))
                    return c < 0;
            }
            if (a.line != b.line)
                return a.line < b.line;
            return a.column < b.column;
        });
        return m_findings;
    }

    const std::atomic_bool *m_cancel;
    // Held by reference, so the Checker must not outlive the caller's function. This holds in
    // Check, which builds and runs it in one expression.
    const std::function<void(int, int)> &m_progress;
    QString m_projectRoot;
    QString m_publishRoot;
    QSet<QString> m_publish;
    QList<Page> m_pages;
    QHash<QString, qsizetype> m_pageIndex;
    // Anchors of pages outside the site, keyed by path; an empty optional records a failed read.
    QHash<QString, std::optional<QSet<QString>>> m_otherAnchors;
    // Real paths that some other page links to, used for the unlinked-page notes.
    QSet<QString> m_linked;
    Disk m_disk;
    QList<SiteFinding> m_findings;
};

} // namespace

bool ReadPage(const QString &path, QString *text, QString *error, bool *binary)
{
    *binary = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the file: %1").arg(f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read the file: %1").arg(f.errorString());
        return false;
    }
    // UTF-16 is tested first, since its text holds NUL bytes that the binary probe would reject;
    // the two-byte mark is dropped.
    const bool le = bytes.startsWith("\xFF\xFE");
    if (le || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        *text = decoder(QByteArrayView(bytes).sliced(2));
        return true;
    }
    // Any NUL byte in the first kBinaryProbe bytes marks the file as binary.
    if (QByteArrayView(bytes).first(qMin(bytes.size(), kBinaryProbe)).contains('\0')) {
        *binary = true;
        *error = QStringLiteral("binary file, skipped");
        return false;
    }
    if (TextCodec::isValidUtf8(bytes)) {
        // A UTF-8 byte-order mark is skipped; bytes that are not valid UTF-8 are read as 8-bit
        // text.
        const qsizetype skip = TextCodec::hasUtf8Bom(bytes) ? TextCodec::kUtf8Bom.size() : 0;
        *text = QString::fromUtf8(QByteArrayView(bytes).sliced(skip));
    } else {
        *text = TextCodec::decode8Bit(bytes);
    }
    return true;
}

QList<SiteFinding> Check(const Site &site, const std::atomic_bool *cancel, const std::function<void(int, int)> &progress)
{
    return Checker(site, cancel, progress).run();
}

} // namespace tw::LinkCheck
