/*
 * Scans HTML page text for the URLs it refers to and, when asked, the anchor names it defines.
 * Scanner walks the text once: it skips comments, declarations, processing instructions and end
 * tags, reads each start tag's attributes, and hands URL values to add. Those values come from
 * href, src, background and action, srcset candidates, and url(...) in style attributes and style
 * elements. Positions turns each reference's offset into a line and column, which works because
 * references are added in rising offset order. Extract and Scan differ only in whether id and name
 * values are collected.
 */
#include "references.h"

namespace tw::References {

namespace {

bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    // Only these five ASCII characters count as white space; other Unicode spaces do not.
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == ':'
        || u == '_' || u == '.';
}

// ASCII letters in either case against a lower-case name.
bool isName(QStringView text, QStringView lowerName)
{
    // Only ASCII capitals are folded, so lowerName must already be lower case; "HREF" matches
    // u"href".
    if (text.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        if (c != lowerName[i].unicode())
            return false;
    }
    return true;
}

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Turns offsets, which only ever grow, into lines and columns; the cost is one walk over the text
// in all, however many references a line holds.
class Positions
{
public:
    explicit Positions(const QString &text) : m_text(text) {}

    void at(qsizetype offset, int *line, int *column)
    {
        const QChar *d = m_text.constData();
        for (; m_offset < offset; ++m_offset) {
            const char16_t u = d[m_offset].unicode();
            if (u == '\n' || (u == '\r' && (m_offset + 1 >= m_text.size() || d[m_offset + 1] != u'\n'))) {
                ++m_line;
                m_column = 1;
            } else if (!QChar::isLowSurrogate(u)) {
                ++m_column;
            }
        }
        *line = m_line;
        *column = m_column;
    }

private:
    const QString &m_text;
    qsizetype m_offset = 0;
    int m_line = 1;
    int m_column = 1;
};

class Scanner
{
public:
    Scanner(const QString &text, PageScan *out, bool wantAnchors)
        : m_text(text), m_d(text.constData()), m_n(text.size()), m_pos(text), m_out(out), m_wantAnchors(wantAnchors)
    {
    }

    void run()
    {
        qsizetype i = 0;
        while (i < m_n) {
            i = m_text.indexOf(QLatin1Char('<'), i);
            if (i < 0)
                return;
            // An unclosed comment hides the rest of the text.
            if (i + 3 < m_n && m_d[i + 1] == u'!' && m_d[i + 2] == u'-' && m_d[i + 3] == u'-') {
                const qsizetype end = m_text.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? m_n : end + 3;
            } else if (i + 1 < m_n && (m_d[i + 1] == u'!' || m_d[i + 1] == u'?' || m_d[i + 1] == u'/')) {
                const qsizetype end = m_text.indexOf(QLatin1Char('>'), i + 1);
                i = end < 0 ? m_n : end + 1;
            } else if (i + 1 < m_n && isLetter(m_d[i + 1])) {
                i = tag(i + 1);
            } else {
                // A '<' not followed by a letter is text, as in "a < b".
                ++i;
            }
        }
    }

private:
    // A value's characters, and where scanning goes on after it.
    struct Span {
        qsizetype start;
        qsizetype end;
        qsizetype next;
    };

    qsizetype skipSpaces(qsizetype i, qsizetype end) const
    {
        while (i < end && isSpace(m_d[i]))
            ++i;
        return i;
    }

    // A value at `i`: to its closing quote when quoted (the end of the text when unclosed), else as
    // `bare` finds it.
    template <typename Bare>
    Span value(qsizetype i, qsizetype end, Bare bare) const
    {
        if (i < end && (m_d[i] == u'"' || m_d[i] == u'\'')) {
            // Bounding the view at `end` keeps a quote search inside a style attribute from
            // running past that attribute.
            const qsizetype close = QStringView(m_d, end).indexOf(m_d[i], i + 1);
            return close < 0 ? Span{i + 1, end, end} : Span{i + 1, close, close + 1};
        }
        return bare(i);
    }

    void add(qsizetype offset, qsizetype length, bool inBase)
    {
        // The reference keeps the raw characters; unlike anchors, entities are not decoded.
        Reference r{QString(m_d + offset, length), 0, 0, inBase};
        m_pos.at(offset, &r.line, &r.column);
        m_out->references.append(std::move(r));
    }

    // A tag from its name at `i`; returns the offset after it (and after the body of a script or
    // style element).
    qsizetype tag(qsizetype i)
    {
        const qsizetype nameStart = i;
        while (i < m_n && isNameChar(m_d[i]))
            ++i;
        const QStringView name(m_d + nameStart, i - nameStart);
        const bool isBase = isName(name, u"base");
        const bool isScript = isName(name, u"script");
        const bool isStyle = isName(name, u"style");

        while (i < m_n) {
            // Treating '/' as a separator handles both "<img/src=x>" and a self-closing "/>".
            while (i < m_n && (isSpace(m_d[i]) || m_d[i] == u'/'))
                ++i;
            if (i >= m_n)
                return m_n;
            if (m_d[i] == u'>') {
                ++i;
                break;
            }
            const qsizetype attrStart = i;
            while (i < m_n && !isSpace(m_d[i]) && m_d[i] != u'=' && m_d[i] != u'>' && m_d[i] != u'/')
                ++i;
            // Without this step a character such as '=' would leave i unchanged and the loop would
            // never end.
            if (i == attrStart) // a lone '=' or similar: step over it
                ++i;
            const QStringView attr(m_d + attrStart, i - attrStart);
            const qsizetype j = skipSpaces(i, m_n);
            // i stays just after the name, so a valueless attribute such as "disabled" is passed
            // over and the next one is read.
            if (j >= m_n || m_d[j] != u'=')
                continue; // an attribute without a value
            const Span v = value(skipSpaces(j + 1, m_n), m_n, [&](qsizetype k) {
                const qsizetype start = k;
                // An unquoted value runs to white space or '>', so "href=a/b>" yields "a/b".
                while (k < m_n && !isSpace(m_d[k]) && m_d[k] != u'>')
                    ++k;
                return Span{start, k, k};
            });
            i = v.next;
            attribute(attr, v.start, v.end, isBase);
        }

        // Returning the offset of "</script" lets run skip that end tag; the script body is never
        // read as tags.
        if (isScript)
            return skipTo(i, u"</script");
        if (isStyle) {
            const qsizetype end = skipTo(i, u"</style");
            urls(i, end);
            return end;
        }
        return i;
    }

    // The offset of the end tag starting with `closing` after `i`, or the end of the text.
    qsizetype skipTo(qsizetype i, QStringView closing) const
    {
        const qsizetype end = QStringView(m_text).indexOf(closing, i, Qt::CaseInsensitive);
        return end < 0 ? m_n : end;
    }

    void attribute(QStringView attr, qsizetype start, qsizetype end, bool inBase)
    {
        auto is = [&](QStringView name) { return isName(attr, name); };
        if (is(u"href") || is(u"src") || is(u"background") || is(u"action")) {
            // Only href on a base element is flagged; a src on base is not.
            add(start, end - start, inBase && is(u"href"));
        } else if (is(u"srcset")) {
            srcset(start, end);
        } else if (is(u"style")) {
            urls(start, end);
        } else if (m_wantAnchors && (is(u"id") || is(u"name"))) {
            // Anchor values are entity-decoded before they are inserted.
            m_out->anchors.insert(DecodeEntities(QString(m_d + start, end - start)));
        }
    }

    // Candidates are a URL and optional descriptors, separated by commas; a URL may hold commas
    // itself but no white space.
    void srcset(qsizetype i, qsizetype end)
    {
        while (i < end) {
            while (i < end && (isSpace(m_d[i]) || m_d[i] == u','))
                ++i;
            if (i >= end)
                return;
            const qsizetype urlStart = i;
            while (i < end && !isSpace(m_d[i]))
                ++i;
            qsizetype urlEnd = i;
            // For "a.png, b.png 2x" the first token is "a.png,", so the comma is trimmed and no
            // descriptor is skipped. "b.png" is followed by " 2x", which is skipped up to the next
            // comma. A token such as "b,c.png" stays one URL.
            const bool endsWithComma = m_d[urlEnd - 1] == u',';
            while (urlEnd > urlStart && m_d[urlEnd - 1] == u',')
                --urlEnd;
            if (urlEnd > urlStart)
                add(urlStart, urlEnd - urlStart, false);
            if (!endsWithComma) {
                while (i < end && m_d[i] != u',')
                    ++i;
            }
        }
    }

    // url(...) in style text between `i` and `end`, outside /* comments */.
    void urls(qsizetype i, qsizetype end)
    {
        const QStringView text(m_d, end);
        // The next comment's start is cached and searched for again only once the scan has moved
        // past it.
        qsizetype c = -2; // the next comment at or after i; -1 when there is none
        while (i < end) {
            const qsizetype u = text.indexOf(u"url(", i, Qt::CaseInsensitive);
            if (c != -1 && c < i)
                c = text.indexOf(u"/*", i);
            if (u < 0)
                return;
            // A comment that starts before the url( is skipped whole; an unclosed comment ends the
            // scan.
            if (c >= 0 && c < u) {
                const qsizetype close = text.indexOf(u"*/", c + 2);
                if (close < 0)
                    return;
                i = close + 2;
                continue;
            }
            const Span v = value(skipSpaces(u + 4, end), end, [&](qsizetype k) {
                // An unquoted value ends at the first ')' with trailing spaces trimmed: "url(
                // a.png )" gives "a.png".
                qsizetype close = text.indexOf(u')', k);
                if (close < 0)
                    close = end;
                qsizetype stop = close;
                while (stop > k && isSpace(m_d[stop - 1]))
                    --stop;
                return Span{k, stop, close + 1};
            });
            i = v.next;
            // An empty url() adds nothing.
            if (v.end > v.start)
                add(v.start, v.end - v.start, false);
        }
    }

    // The text is held by reference, so it must outlive the Scanner.
    const QString &m_text;
    const QChar *m_d;
    const qsizetype m_n;
    Positions m_pos;
    PageScan *m_out;
    const bool m_wantAnchors;
};

} // namespace

QList<Reference> Extract(const QString &pageText)
{
    PageScan scan;
    // Passing false skips collecting id and name values; only the references are returned.
    Scanner(pageText, &scan, false).run();
    return scan.references;
}

PageScan Scan(const QString &pageText)
{
    PageScan scan;
    Scanner(pageText, &scan, true).run();
    return scan;
}

QString DecodeEntities(const QString &value)
{
    // Without an '&' there is nothing to decode and the value comes back as it is.
    if (!value.contains(QLatin1Char('&')))
        return value;
    static const struct { QStringView name; char16_t ch; } kNames[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (value[i] != u'&') {
            out += value[i];
            continue;
        }
        const qsizetype semi = value.indexOf(QLatin1Char(';'), i + 1);
        // A ';' more than eleven characters after the '&', or none at all, leaves the '&' as text.
        if (semi < 0 || semi - i > 12) {
            out += value[i];
            continue;
        }
        const QStringView body = QStringView(value).mid(i + 1, semi - i - 1);
        bool done = false;
        if (body.startsWith(u'#')) {
            bool ok = false;
            const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            // "&#x41;" is read as hex "41", giving 'A'. Zero, surrogate values and anything beyond
            // 0x10FFFF are left as written.
            const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                done = true;
            }
        } else {
            for (const auto &e : kNames) {
                // Only these six names are known, matched case-sensitively, so "&AMP;" stays as
                // written.
                if (body == e.name) {
                    out += QChar(e.ch);
                    done = true;
                    break;
                }
            }
        }
        if (done)
            i = semi;
        else
            out += value[i];
    }
    return out;
}

} // namespace tw::References
