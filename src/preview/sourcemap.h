#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace tw {

// Where each element of a page starts in its source, as the browser will number the elements: the
// n-th start tag of a name in the text is the n-th element of that name in the page. Tags inside
// comments and inside script, style and the other raw-text elements are not elements.
class SourceMap
{
public:
    struct Element
    {
        int line;         // 0-based, counting CR LF, LF and a lone CR as one line end each
        QByteArray tag;   // lower case
        int ordinal;      // among the elements of this name, from 0
    };

    static SourceMap Build(QByteArrayView html);

    // The line of the element, or nullopt when the text has no such start tag.
    std::optional<int> lineOf(const QByteArray &tag, int ordinal) const;
    // The last element starting on or before `line` that the page draws (not html, head, body or
    // what belongs in the head); nullopt when there is none.
    std::optional<Element> elementAt(int line) const;

    const std::vector<Element> &elements() const { return m_elements; }

private:
    std::vector<Element> m_elements;
};

} // namespace tw
