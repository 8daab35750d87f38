#include "rtfreader.h"

#include "util/textcodec.h"

namespace tw::test {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Group
{
    int colour = 0;
    int fallback = 1; // characters after "\uN" that stand in for it
    bool skip = false; // a destination whose text is not document text
};

} // namespace

RtfContent readRtf(const QByteArray &rtf)
{
    RtfContent out;
    QList<Group> stack;
    Group g;
    // Reset at every brace, so fallback characters never reach across a group boundary.
    int toSkip = 0; // fallback characters still to drop after "\uN"
    bool started = false;
    // True from a "{" until the next token is read; "\*" and the table words mark a destination as
    // skipped only in that first position.
    bool groupStart = false;
    auto putChar = [&](QChar c) {
        if (toSkip > 0) {
            --toSkip;
            return;
        }
        if (g.skip)
            return;
        out.text.append(c);
        out.colours.append(g.colour);
    };
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            // The outermost group's state lives only in `g`. Example "{a{b}c}": the first "{" sets
            // started, the inner "{" pushes g, and its "}" pops it back.
            if (started)
                stack.append(g);
            else if (i != 0)
                out.error = QStringLiteral("text before the first group");
            started = true;
            groupStart = true;
            toSkip = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (!started) {
                out.error = QStringLiteral("unbalanced group at byte %1").arg(i);
                return out;
            }
            // Closing the outermost group ends reading. Anything but whitespace after it is an
            // error, so "{x}\n" is clean and "{x}y" is not.
            if (stack.isEmpty()) {
                ++i;
                started = false;
                if (i < n && !rtf.mid(i).trimmed().isEmpty())
                    out.error = QStringLiteral("text after the last group");
                return out;
            }
            g = stack.takeLast();
            toSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // Each plain byte maps to one character through the 8-bit table.
            putChar(TextCodec::charFor8BitByte(uchar(c)));
            groupStart = false;
            ++i;
            continue;
        }
        // A control symbol or a control word.
        if (i + 1 >= n) {
            out.error = QStringLiteral("backslash at the end");
            return out;
        }
        const char next = rtf.at(i + 1);
        if (!isLetter(next)) {
            i += 2;
            switch (next) {
            case '\\': case '{': case '}': putChar(QChar(next)); break;
            case '~': putChar(QChar(0xA0)); break;
            case '\r': case '\n': putChar(QChar(u'\n')); break; // a backslash before a line break is "\par"
            // Only "{\*" marks its group as skipped; a "\*" later in a group has no effect.
            case '*': if (groupStart) g.skip = true; break;
            case '\'': {
                bool ok = false;
                // `i` already points past "\'", so these are the two hex digits: "\'e9" gives byte
                // 0xE9. If they are not hex, both are still consumed and nothing is written.
                const int byte = rtf.mid(i, 2).toInt(&ok, 16);
                i += 2;
                if (ok)
                    putChar(TextCodec::charFor8BitByte(uchar(byte)));
                break;
            }
            default: break; // other symbols (optional hyphen, formula ...) are no text here
            }
            groupStart = false;
            continue;
        }
        // Example "\cf2 x": the word is "cf", the number is 2, one blank is eaten, and `i` ends on
        // 'x'.
        qsizetype j = i + 1;
        while (j < n && isLetter(rtf.at(j)))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        bool hasNumber = false;
        int number = 0;
        qsizetype k = j;
        // After a lone hyphen, k > j still holds, so "\li-x" counts as having a number:
        // "-".toInt() gives 0.
        if (k < n && rtf.at(k) == '-') // the strict reading: a hyphen belongs to the word
            ++k;
        while (k < n && isDigit(rtf.at(k)))
            ++k;
        if (k > j) {
            hasNumber = true;
            number = rtf.mid(j, k - j).toInt();
        }
        i = k;
        // Only one blank is a delimiter; a second blank is text.
        if (i < n && rtf.at(i) == ' ')
            ++i;
        const bool first = groupStart;
        groupStart = false;
        if (toSkip > 0 && word != "u") {
            // A control word counts as one fallback character.
            --toSkip;
            continue;
        }
        if (word == "par" || word == "line")
            putChar(QChar(u'\n'));
        else if (word == "tab")
            putChar(QChar(u'\t'));
        else if (word == "cf")
            g.colour = hasNumber ? number : 0;
        else if (word == "uc")
            g.fallback = hasNumber ? number : 1;
        else if (word == "u" && hasNumber) {
            toSkip = 0;
            putChar(QChar(char16_t(number < 0 ? number + 65536 : number)));
            toSkip = g.fallback;
        } else if (first && (word == "colortbl" || word == "fonttbl" || word == "stylesheet" || word == "info"))
            g.skip = true;
    }
    // Reaching the end while the outer group is still open, including with nested groups pending,
    // is an error.
    if (started || !stack.isEmpty())
        out.error = QStringLiteral("groups left open at the end");
    return out;
}

} // namespace tw::test
