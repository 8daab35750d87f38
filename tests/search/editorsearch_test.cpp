/*
 * Tests EditorSearch's find, replaceAll and selectionMatches on an EditorControl, and
 * SearchController's Find Next, each against a slower yardstick written in the test. The
 * yardsticks are a replace loop built on find, a literal splicing loop over a QString, and
 * QString::indexOf filtered by the editor's word rule. Cases cover letters whose case folding is
 * not plain ASCII, 8-bit documents, NUL characters, whole words, undo grouping, matches around the
 * 64 KB places where the search reads on, and a 50 MB document that must be replaced in linear
 * time. The document is always loaded through setDocumentBytes.
 */
#include <QAction>
#include "platform/editorcontrol.h"
#include "search/editorsearch.h"
#include "search/searchcontroller.h"
#include "support/testenv.h"
#include "util/textcodec.h"

#include <QElapsedTimer>
#include <QWidget>

#include <random>

using namespace tw;

namespace {

// The loop Replace All is defined by, driven by Find: find at or after the position, splice, go on
// after the inserted replacement. Quadratic, so only for short texts.
QString referenceReplaceAll(EditorControl &rich, const QString &find, const QString &with, qsizetype start,
                            bool matchCase)
{
    // The editor is never modified here. Every find runs on the unchanged document, so match
    // positions index the original text, and the replacement text is never searched again.
    const QString original = rich.text();
    // Text before the start position is copied unchanged; a match beginning before it is not
    // replaced.
    QString out = original.left(start);
    qsizetype pos = start;
    for (;;) {
        const TextMatch m = EditorSearch::find(&rich, find, pos, matchCase, false);
        // The loop ends only when find reports nothing. With an empty find text, the "empty find
        // text does nothing" row expects no match at all.
        if (!m.found())
            break;
        out += original.mid(pos, m.start - pos) + with;
        // The search resumes after the whole match, so overlapping occurrences are taken left to
        // right. For "aaaaa" with "aa", matches are found at 0 and 2, leaving "bba".
        pos = m.start + m.length;
    }
    return out + original.mid(pos);
}

class EditorSearchTest : public test::TempHome
{
protected:
    // The text is stored as UTF-8 bytes, the same path a loaded file takes.
    void setText(const QString &text) { rich.setDocumentBytes(text.toUtf8()); }
    EditorControl rich;
};

TEST_F(EditorSearchTest, ReplaceAllCases)
{
    struct Row {
        const char *name;
        QString text, find, with;
        qsizetype start;
        bool matchCase;
        QString expected;
        qsizetype count;
    };
    // Start is a character offset. For "cat cat" from 1, the match at 0 begins before the start
    // and stays, giving "cat x" with a count of 1.
    const Row rows[] = {
        {"every a doubled once", "banana a", "a", "aa", 0, false, "baanaanaa aa", 4},
        {"replacement holding the find text", "aXa", "a", "ba", 0, true, "baXba", 2},
        {"case ignored, replacement as typed", "Cat CAT cat", "cat", "Dog", 0, false, "Dog Dog Dog", 3},
        {"match case", "Cat CAT cat", "Cat", "dog", 0, true, "dog CAT cat", 1},
        {"from the caret, earlier text kept", "cat cat cat", "cat", "x", 4, false, "cat x x", 2},
        {"from the caret inside a match", "cat cat", "cat", "x", 1, false, "cat x", 1},
        {"overlapping occurrences left to right", "aaaaa", "aa", "b", 0, false, "bba", 2},
        {"produced text never matched again", "aab", "ab", "a", 0, false, "aa", 1},
        {"regular-expression characters are plain", "a.*b a+b (x)", "a.*b", "R", 0, false, "R a+b (x)", 1},
        {"brackets and backslashes", "[x] \\d [x]", "[x]", "\\1", 0, true, "\\1 \\d \\1", 2},
        {"line breaks in the find text", "a\r\nb\r\nc", "\r\n", "\n", 0, false, "a\nb\nc", 2},
        {"none found", "nothing here", "zzz", "y", 0, false, "nothing here", 0},
        {"accented capitals", QStringLiteral("\u00C9cole \u00E9cole \u00C9COLE"), QStringLiteral("\u00E9cole"), "E",
         0, false, "E E E", 3},
        {"greek and cyrillic", QStringLiteral("\u03A3\u03C3 \u0416\u0436"), QStringLiteral("\u03C3"), "s", 0, false,
         "ss \u0416\u0436", 2},
        {"cyrillic, match case", QStringLiteral("\u0416\u0436"), QStringLiteral("\u0436"), "zh", 0, true,
         QStringLiteral("\u0416zh"), 1},
        {"characters outside the basic plane", QStringLiteral("a\U0001F600b\U0001F600"), QStringLiteral("\U0001F600"),
         "!", 0, true, "a!b!", 2},
        {"empty find text does nothing", "abc", "", "x", 0, false, "abc", 0},
        {"empty replacement deletes", "a-b-c", "-", "", 0, false, "abc", 2},
    };
    // Each row is checked three ways. The reference loop runs first because it leaves the document
    // untouched; replaceAll then returns its count and changes the text.
    for (const Row &row : rows) {
        setText(row.text);
        EXPECT_EQ(referenceReplaceAll(rich, row.find, row.with, row.start, row.matchCase), row.expected) << row.name;
        EXPECT_EQ(EditorSearch::replaceAll(&rich, row.find, row.with, row.start, row.matchCase), row.count) << row.name;
        EXPECT_EQ(rich.text(), row.expected) << row.name;
    }
}

TEST_F(EditorSearchTest, FindAndReplaceAllAgreeOnWhatMatches)
{
    // Letters whose case folding is not plain ASCII, in documents of both kinds.
    const QStringList texts{
        QStringLiteral("Stra\u00DFe STRASSE strasse \u1E9E"),
        QStringLiteral("\u212A kelvin K k \u017F s S \u0130 i I \u0131"),
        QStringLiteral("\u00C5ngstr\u00F6m \u212Bngstr\u00F6m \u00E5NGSTR\u00D6M"),
        QStringLiteral("\u03A3\u03C3\u03C2 \u1F08\u1F00 \u0410\u0430 \u01C5\u01C4\u01C6"),
    };
    const QStringList needles{QStringLiteral("ss"), QStringLiteral("\u00DF"), QStringLiteral("k"), QStringLiteral("s"),
                              QStringLiteral("i"), QStringLiteral("\u00E5ngstr\u00F6m"), QStringLiteral("\u03C3"),
                              QStringLiteral("\u01C6"), QStringLiteral("\u1F00")};
    for (const QString &text : texts) {
        for (const QString &needle : needles) {
            for (bool matchCase : {false, true}) {
                // The text is reloaded for every combination because replaceAll changed it in the
                // previous one.
                setText(text);
                // Whatever the folding rules decide for these letters, replaceAll must replace
                // exactly the matches that find reports.
                const QString expected = referenceReplaceAll(rich, needle, QStringLiteral("#"), 0, matchCase);
                EditorSearch::replaceAll(&rich, needle, QStringLiteral("#"), 0, matchCase);
                EXPECT_EQ(rich.text(), expected) << qPrintable(text) << " / " << qPrintable(needle);
            }
        }
    }
}

TEST_F(EditorSearchTest, EightBitDocumentsFoldTheirLettersToo)
{
    // "café CAFÉ €uro" as 8-bit bytes, held by the editor through the 8-bit table.
    rich.setDocumentBytes(TextCodec::toEditor8Bit("caf\xE9 CAF\xC9 \x80uro"));
    // With match case off, the capital accented letter finds the lower-case word at 0, so folding
    // covers 8-bit letters and not only ASCII.
    EXPECT_EQ(EditorSearch::find(&rich, QStringLiteral("CAF\u00C9"), 0, false, false).start, 0);
    EXPECT_EQ(EditorSearch::replaceAll(&rich, QStringLiteral("caf\u00E9"), QStringLiteral("tea"), 0, false), 2);
    QByteArray bytes;
    // Converting back through the 8-bit table must succeed; only the two words changed, and the
    // byte after them is kept.
    ASSERT_TRUE(TextCodec::fromEditor8Bit(rich.documentBytes(), &bytes));
    EXPECT_EQ(bytes, QByteArray("tea tea \x80uro"));
}

TEST_F(EditorSearchTest, ReplaceAllIsOneUndoStepAlsoWhenNothingMatched)
{
    setText(QStringLiteral("one two one"));
    EditorSearch::replaceAll(&rich, QStringLiteral("one"), QStringLiteral("1"), 0, false);
    EXPECT_EQ(rich.text(), QStringLiteral("1 two 1"));
    EXPECT_TRUE(rich.isModified());
    // A single undo brings back the whole original text.
    rich.undo();
    EXPECT_EQ(rich.text(), QStringLiteral("one two one"));
    // Nothing is left to undo afterwards, so the replace was exactly one step and loading the text
    // added none.
    EXPECT_FALSE(rich.isUndoAvailable());

    // No occurrence: the text is still assigned (as the same content), as one step.
    EditorSearch::replaceAll(&rich, QStringLiteral("zzz"), QStringLiteral("1"), 0, false);
    EXPECT_EQ(rich.text(), QStringLiteral("one two one"));
    // Even with no match, one undo step exists, because the text is assigned anyway.
    EXPECT_TRUE(rich.isUndoAvailable());
}

TEST_F(EditorSearchTest, NulAndWholeWords)
{
    // Five bytes holding two NUL characters, loaded as they are.
    rich.setDocumentBytes(QByteArray("a\0b\0c", 5));
    EXPECT_EQ(EditorSearch::find(&rich, QString(QChar(0)), 0, false, false).start, 1);
    // Match case is on here; the count of 2 covers both NULs, and the bytes show them replaced.
    EXPECT_EQ(EditorSearch::replaceAll(&rich, QString(QChar(0)), QStringLiteral("-"), 0, true), 2);
    EXPECT_EQ(rich.documentBytes(), QByteArray("a-b-c"));

    setText(QStringLiteral("concatenate cat"));
    // Whole word skips the "cat" inside "concatenate" at 3 and finds the standalone one at 12.
    EXPECT_EQ(EditorSearch::find(&rich, QStringLiteral("cat"), 0, false, true).start, 12);
    EXPECT_EQ(EditorSearch::find(&rich, QStringLiteral("cat"), 0, false, false).start, 3);
    EXPECT_FALSE(EditorSearch::find(&rich, QStringLiteral("Cat"), 0, true, false).found());
}

TEST_F(EditorSearchTest, SelectionMatchesFollowsTheEditorsCaseRule)
{
    setText(QStringLiteral("\u00C9COLE ecole"));
    // The selection covers the five capital letters, which match the lower-case needle only when
    // case is ignored.
    rich.setSelection(0, 5);
    EXPECT_TRUE(EditorSearch::selectionMatches(&rich, QStringLiteral("\u00E9cole"), false));
    EXPECT_FALSE(EditorSearch::selectionMatches(&rich, QStringLiteral("\u00E9cole"), true));
    EXPECT_FALSE(EditorSearch::selectionMatches(&rich, QStringLiteral("\u00E9col"), false)); // a part is not the whole
    rich.setSelection(6, 0);
    // An empty find text never counts as matching the selection.
    EXPECT_FALSE(EditorSearch::selectionMatches(&rich, QString(), false));
}

TEST_F(EditorSearchTest, ReplaceAllEqualsTheSplicingLoopOnRandomTexts)
{
    // The loop written out literally: look for the first occurrence at or after the position by
    // comparing the text there, splice the replacement into the working text, go on just after it.
    auto spliced = [](QString text, const QString &find, const QString &with, qsizetype pos, bool matchCase) {
        const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The loop runs while the find text still fits in what remains; it compares at each
        // position and, after a splice, skips past the inserted text.
        while (pos + find.size() <= text.size()) {
            if (QStringView(text).mid(pos, find.size()).compare(find, cs) != 0) {
                ++pos;
                continue;
            }
            text = text.left(pos) + with + text.mid(pos + find.size());
            pos += with.size();
        }
        return text;
    };
    // Letters with and without case partners, line breaks, tag characters and a pair of
    // characters outside the basic plane that are each other's case.
    const QStringList pieces{"a", "A", "b", "B", QStringLiteral("\u00E9"), QStringLiteral("\u00C9"),
                             QStringLiteral("\u00DF"), QStringLiteral("\u212A"), "k", "K", "\r\n", "\n", "<", ">",
                             " ", QStringLiteral("\U00010400"), QStringLiteral("\U00010428"), QStringLiteral("\u03C2"),
                             QStringLiteral("\u03A3")};
    // A fixed seed makes every round reproducible; a failure reports the round number.
    std::mt19937 random(20261213);
    // pick makes between 0 and most pieces. When asked, it records the offset of each piece
    // boundary, including 0 and the end, so a start taken from them never splits a surrogate pair
    // or a CRLF.
    auto pick = [&](int most, QList<qsizetype> *bounds = nullptr) {
        QString out;
        const int n = int(random() % (most + 1));
        for (int i = 0; i < n; ++i) {
            if (bounds)
                bounds->append(out.size());
            out += pieces.at(int(random() % pieces.size()));
        }
        if (bounds)
            bounds->append(out.size());
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        QList<qsizetype> bounds;
        const QString text = pick(30, &bounds);
        QString find = pick(3);
        // An empty find text is replaced by one piece, so every round searches for something.
        if (find.isEmpty())
            find = pieces.at(int(random() % pieces.size()));
        const QString with = pick(3);
        const qsizetype start = bounds.at(int(random() % bounds.size()));
        const bool matchCase = random() % 2;
        setText(text);
        EditorSearch::replaceAll(&rich, find, with, start, matchCase);
        // ASSERT stops at the first failing round instead of reporting all 3000.
        ASSERT_EQ(rich.text(), spliced(text, find, with, start, matchCase))
            << "round " << round << ": " << qPrintable(text) << " / " << qPrintable(find) << " / " << matchCase;
    }
}

TEST_F(EditorSearchTest, FindNextGoesThroughTheSameMatchesAsSearchingTheWholeText)
{
    // The yardstick: the whole text as a string, searched with QString's own matching, each
    // occurrence tried for a whole word by the editor's word rule.
    auto allMatches = [this](const QString &needle, bool matchCase, bool wholeWord) {
        const QString text = rich.text();
        QList<TextMatch> out;
        for (qsizetype from = 0;;) {
            // The whole text is searched with QString's own case rule; each hit is then tested as
            // a word by Scintilla.
            const qsizetype at = text.indexOf(needle, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
            if (at < 0)
                return out;
            // Scintilla works in byte positions, so character offsets are converted with
            // charToByte before the word test.
            const bool word = rich.SendScintilla(QsciScintillaBase::SCI_ISRANGEWORD, rich.charToByte(at),
                                                 rich.charToByte(at + needle.size())) != 0;
            if (!wholeWord || word) {
                out.append({at, needle.size()});
                // An accepted match resumes after itself, so accepted matches never overlap.
                from = at + needle.size();
            } else {
                // A rejected hit resumes one character later, so an occurrence starting inside it
                // can still be a whole word.
                from = at + 1;
            }
        }
    };
    const QStringList pieces{"a", "A", "b", QStringLiteral("\u00E9"), QStringLiteral("\u00C9"), QStringLiteral("\u00DF"),
                             QStringLiteral("\u212A"), "k", "K", "\r\n", " ", "<", QStringLiteral("\U00010400"),
                             QStringLiteral("\U00010428"), QStringLiteral("\u017F"), "s", QStringLiteral("\u20AC")};
    std::mt19937 random(3);
    auto pick = [&](int count) {
        QString out;
        for (int i = 0; i < count; ++i)
            out += pieces.at(int(random() % pieces.size()));
        return out;
    };
    // A match at every place around the end of the first stretch the search reads (64 KB).
    const struct { QString needle, inText; bool matchCase; } straddling[] = {
        {"abc", "ABC", false},
        {"abc", "abc", true},
        {"k", QStringLiteral("\u212A"), false},
        {QStringLiteral("\u00E9\u20AC"), QStringLiteral("\u00C9\u20AC"), false},
        {QStringLiteral("\u00E9\u20AC"), QStringLiteral("\u00E9\u20AC"), true},
        {QStringLiteral("\U00010400x"), QStringLiteral("\U00010428X"), false},
    };
    for (const auto &c : straddling) {
        // The match is placed at each of the 12 offsets from 65526 to 65537, before, across and
        // just after the 64 KB mark. The trailing "zz" keeps the match off the document end.
        for (int before = 65536 - 10; before <= 65536 + 1; ++before) {
            setText(QString(before, QLatin1Char('x')) + c.inText + "zz");
            const TextMatch m = EditorSearch::find(&rich, c.needle, 0, c.matchCase, false);
            EXPECT_EQ(m.start, before) << qPrintable(c.inText) << " after " << before;
            // The length is that of the text in the document, which can differ from the needle's,
            // as with the Kelvin sign found by "k".
            EXPECT_EQ(m.length, c.inText.size()) << qPrintable(c.inText) << " after " << before;
        }
    }

    QWidget window;
    QAction find, findNext, replace;
    SearchController controller(&rich, {&find, &findNext, &replace}, &window);
    for (int round = 0; round < 120; ++round) {
        // Some texts are long enough that matches straddle the places where the search reads on.
        QString text = pick(40);
        // One round in four: a fill of 65529 to 65536 characters puts the next pieces around the
        // 64 KB mark, and 196608 y characters push later pieces past several more stretches.
        if (round % 4 == 0) {
            const int fill = 65536 - int(random() % 8);
            text = pick(3) + QString(fill, QLatin1Char('x')) + pick(60) + QString(3 * 65536, QLatin1Char('y')) + pick(60);
        }
        const QString needle = pick(1 + int(random() % 3));
        const bool matchCase = random() % 2;
        const bool wholeWord = random() % 3 == 0;
        setText(text);
        const QList<TextMatch> expected = allMatches(needle, matchCase, wholeWord);

        QList<TextMatch> found;
        // Each find starts where the previous match ended, as repeated Find Next does.
        for (qsizetype from = 0;;) {
            const TextMatch m = EditorSearch::find(&rich, needle, from, matchCase, wholeWord);
            if (!m.found())
                break;
            found.append(m);
            from = m.start + m.length;
        }
        auto same = [](const QList<TextMatch> &a, const QList<TextMatch> &b) {
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i)
                if (a[i].start != b[i].start || a[i].length != b[i].length)
                    return false;
            return true;
        };
        ASSERT_TRUE(same(found, expected)) << "find, round " << round << ": " << found.size() << " of " << expected.size();

        // The main window's Find Next from the top, as the user presses F3 again and again.
        rich.setSelection(0, 0);
        controller.lastSearch().text = needle;
        controller.lastSearch().matchCase = matchCase;
        controller.lastSearch().wholeWord = wholeWord;
        QList<TextMatch> stepped;
        // findNext returns false once no match is left, ending the walk without wrapping to the
        // top.
        while (controller.findNext())
            stepped.append({rich.selStart(), rich.selLength()});
        ASSERT_TRUE(same(stepped, expected)) << "Find Next, round " << round << ": " << stepped.size() << " of "
                                             << expected.size();
        // Reaching the end reports the not-found message; clearing prompts keeps one round's
        // message from passing for the next.
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Search string not found."));
        prompts.clear();
    }
}

TEST_F(EditorSearchTest, LargeDocumentReplacesInLinearTime)
{
    // 50 MB with a million occurrences: the splicing loop would never finish.
    QByteArray doc;
    // 50 << 20 is 52,428,800 bytes; the loop appends whole 48-byte lines until the size is at
    // least that, giving 1,092,267 lines.
    doc.reserve(50 << 20);
    const QByteArray line = "<TD CLASS=\"cell\">Some text in a cell</TD> <td>\r\n";
    while (doc.size() < (50 << 20))
        doc += line;
    rich.setDocumentBytes(doc);
    // Each line holds one "<TD" and one "<td", both matched with case ignored, while "</TD" does
    // not contain "<TD". So the count is twice the line count: 2,184,534.
    const qsizetype expected = 2 * (doc.size() / line.size());
    EXPECT_EQ(EditorSearch::replaceAll(&rich, QStringLiteral("<td"), QStringLiteral("<TH"), 0, false), expected);
    // Every upper-case occurrence is gone, so the replace ran over the whole 50 MB.
    EXPECT_FALSE(rich.documentBytes().contains("<TD"));
}

} // namespace
