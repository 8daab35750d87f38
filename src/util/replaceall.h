#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// Replaces every occurrence of `find` in `text`, left to right, in time linear in the text.
//
// The result is the one the classic loop gives: after a replacement the search goes on after the
// inserted replacement when the replacement itself contains `find`; otherwise it goes on at the
// start of the inserted replacement, so a match may begin inside freshly inserted text as long as
// it reaches into the text that follows. Such a match always consumes at least one character of
// the original text, which bounds the work.
template <typename Str>
Str ReplaceAllImpl(const Str &text, const Str &find, const Str &replacement)
{
    const qsizetype f = find.size();
    if (f == 0 || text.size() < f)
        return text;
    const qsizetype r = replacement.size();
    if (replacement.contains(find)) {
        Str out;
        out.reserve(text.size());
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(find, 0); at >= 0; at = text.indexOf(find, from)) {
            out.append(text.constData() + from, at - from);
            out.append(replacement);
            from = at + f;
        }
        out.append(text.constData() + from, text.size() - from);
        return out;
    }

    Str out;
    out.reserve(text.size());
    qsizetype in = 0;          // first original character not yet consumed
    bool pending = false;      // the replacement stands unfinalised before text[in]
    const auto *t = text.constData();
    const auto *fd = find.constData();
    const auto *rp = replacement.constData();
    for (;;) {
        if (pending) {
            // A match starting inside the replacement must run on into the original text.
            qsizetype k = r - f + 1;
            if (k < 0)
                k = 0;
            qsizetype hit = -1;
            for (; k < r; ++k) {
                const qsizetype inRep = r - k;
                const qsizetype inText = f - inRep;
                if (in + inText > text.size())
                    continue;
                bool same = true;
                for (qsizetype j = 0; j < inRep && same; ++j)
                    same = rp[k + j] == fd[j];
                for (qsizetype j = 0; j < inText && same; ++j)
                    same = t[in + j] == fd[inRep + j];
                if (same) {
                    hit = k;
                    break;
                }
            }
            if (hit >= 0) {
                out.append(rp, hit);
                in += f - (r - hit);
                continue; // the replacement stands again at the same place
            }
            out.append(replacement);
            pending = false;
        }
        const qsizetype at = text.indexOf(find, in);
        if (at < 0)
            break;
        out.append(t + in, at - in);
        in = at + f;
        pending = true;
    }
    out.append(t + in, text.size() - in);
    return out;
}

} // namespace tw
