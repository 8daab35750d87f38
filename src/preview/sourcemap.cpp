#include "sourcemap.h"

#include <QHash>

#include <algorithm>

namespace tw {

namespace {

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_' || c == '.';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Elements whose content is text up to their own end tag: a "<p>" inside is no element.
bool isRawText(const QByteArray &tag)
{
    static const char *const names[] = {"script", "style", "textarea", "title", "xmp", "iframe",
                                        "noembed", "noframes", "plaintext"};
    return std::any_of(std::begin(names), std::end(names), [&tag](const char *n) { return tag == n; });
}

// Elements the page does not draw, or that the browser makes whether written or not.
bool isUndrawn(const QByteArray &tag)
{
    static const char *const names[] = {"html", "head", "body", "tbody", "meta", "link", "title",
                                        "base", "script", "style", "template"};
    return std::any_of(std::begin(names), std::end(names), [&tag](const char *n) { return tag == n; });
}

class Scanner
{
public:
    explicit Scanner(QByteArrayView text) : m_text(text) {}

    // Moves to `to`, counting the line ends passed.
    void advance(qsizetype to)
    {
        to = std::min(to, m_text.size());
        const char *p = m_text.data();
        for (qsizetype i = m_pos; i < to; ++i) {
            if (p[i] == '\n' || (p[i] == '\r' && (i + 1 >= m_text.size() || p[i + 1] != '\n')))
                ++m_line;
        }
        m_pos = to;
    }

    qsizetype find(const char *what, qsizetype from) const
    {
        const qsizetype at = m_text.indexOf(QByteArrayView(what), from);
        return at < 0 ? m_text.size() : at;
    }

    // The end of a raw-text element's content: its end tag, in any letter case.
    qsizetype findEndTag(const QByteArray &tag, qsizetype from) const
    {
        for (qsizetype at = m_text.indexOf("</", from); at >= 0; at = m_text.indexOf("</", at + 2)) {
            const qsizetype nameAt = at + 2;
            if (nameAt + tag.size() > m_text.size())
                break;
            bool same = true;
            for (qsizetype i = 0; same && i < tag.size(); ++i)
                same = lower(m_text[nameAt + i]) == tag[i];
            const qsizetype after = nameAt + tag.size();
            if (same && (after == m_text.size() || !isNameChar(m_text[after])))
                return at;
        }
        return m_text.size();
    }

    // The end of a tag that started at `from`, past its '>', skipping quoted attribute values.
    qsizetype tagEnd(qsizetype from) const
    {
        char quote = 0;
        for (qsizetype i = from; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                // Only a quote that starts a value quotes.
                if (i > from && (m_text[i - 1] == '=' || m_text[i - 1] == ' ' || m_text[i - 1] == '\t'))
                    quote = c;
            } else if (c == '>') {
                return i + 1;
            }
        }
        return m_text.size();
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
    int m_line = 0;
};

} // namespace

SourceMap SourceMap::Build(QByteArrayView html)
{
    SourceMap map;
    Scanner s(html);
    QHash<QByteArray, int> counts;
    for (;;) {
        const qsizetype lt = html.indexOf('<', s.m_pos);
        if (lt < 0 || lt + 1 >= html.size())
            break;
        s.advance(lt);
        const char next = html[lt + 1];
        if (next == '!') {
            if (html.sliced(lt).startsWith("<!--")) {
                const qsizetype end = s.find("-->", lt + 4);
                s.advance(end + 3);
            } else {
                s.advance(s.tagEnd(lt + 2));
            }
            continue;
        }
        if (next == '?' || next == '/') {
            s.advance(s.tagEnd(lt + 2));
            continue;
        }
        if (!isNameStart(next)) {
            s.advance(lt + 1);
            continue;
        }
        qsizetype nameEnd = lt + 1;
        while (nameEnd < html.size() && isNameChar(html[nameEnd]))
            ++nameEnd;
        QByteArray tag(html.data() + lt + 1, nameEnd - lt - 1);
        for (char &c : tag)
            c = lower(c);
        int &count = counts[tag];
        map.m_elements.push_back({s.m_line, tag, count++});
        const qsizetype end = s.tagEnd(nameEnd);
        s.advance(end);
        // "<script/>" opens a script all the same: the slash means nothing on an HTML element.
        if (isRawText(tag))
            s.advance(s.findEndTag(tag, end));
    }
    return map;
}

std::optional<int> SourceMap::lineOf(const QByteArray &tag, int ordinal) const
{
    for (const Element &e : m_elements) {
        if (e.ordinal == ordinal && e.tag == tag)
            return e.line;
    }
    return std::nullopt;
}

std::optional<SourceMap::Element> SourceMap::elementAt(int line) const
{
    // The elements are in line order: the first one past the line, then back to a drawn one.
    auto past = std::upper_bound(m_elements.begin(), m_elements.end(), line,
                                 [](int l, const Element &e) { return l < e.line; });
    while (past != m_elements.begin()) {
        --past;
        if (!isUndrawn(past->tag))
            return *past;
    }
    return std::nullopt;
}

} // namespace tw
