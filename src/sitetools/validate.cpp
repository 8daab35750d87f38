#include "validate.h"

#include "util/textcodec.h"
#include "util/utility.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>

namespace tw::Validate {

namespace {

// The parser holds about seventeen times a page's size while it works; a larger page is refused
// rather than exhausting memory (the library ends the process when an allocation fails).
constexpr qint64 kMaxPageBytes = 256 * 1024 * 1024;

// A page of generated markup can hold millions of problems; past this many, only their number is
// kept, in one closing finding.
constexpr qsizetype kMaxFindings = 10000;

QString tooLarge()
{
    return QStringLiteral("The page is too large to check (more than %1 MB).").arg(kMaxPageBytes >> 20);
}

SiteFinding finding(const QString &file, int line, int column, const QString &message,
                    SiteFinding::Severity severity)
{
    SiteFinding f;
    f.file = file;
    f.line = line;
    f.column = column;
    f.message = message;
    f.severity = severity;
    return f;
}

// The library's messages quote pieces of the page; a finding's message is one line without
// control characters.
QString oneLine(const char *utf8)
{
    QString text = QString::fromUtf8(utf8);
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text.trimmed();
}

// What one run of the parser reported.
struct Report
{
    QString file;
    QList<SiteFinding> findings;
    qint64 moreErrors = 0;
    qint64 moreWarnings = 0;
    // The first error, for Tidied's answer.
    SiteFinding firstError;
    bool hasError = false;
};

Bool TIDY_CALL collectMessage(TidyMessage message)
{
    auto *report = static_cast<Report *>(tidyGetAppData(tidyGetMessageDoc(message)));
    SiteFinding::Severity severity;
    switch (tidyGetMessageLevel(message)) {
    case TidyWarning:
        severity = SiteFinding::Severity::Warning;
        break;
    case TidyError:
    case TidyBadDocument:
    case TidyFatal:
        severity = SiteFinding::Severity::Error;
        break;
    default:
        return no; // information, accessibility and configuration notes are left out
    }
    const bool error = severity == SiteFinding::Severity::Error;
    const bool listed = report->findings.size() < kMaxFindings;
    // Called from C: nothing may be thrown from here.
    try {
        if (listed || (error && !report->hasError)) {
            SiteFinding f = finding(report->file, qMax(0, tidyGetMessageLine(message)),
                                    qMax(0, tidyGetMessageColumn(message)), oneLine(tidyGetMessageDefault(message)),
                                    severity);
            if (error && !report->hasError) {
                report->firstError = f;
                report->hasError = true;
            }
            if (listed) {
                report->findings.append(std::move(f));
                return no;
            }
        }
    } catch (const std::bad_alloc &) {
    }
    if (error)
        ++report->moreErrors;
    else
        ++report->moreWarnings;
    return no; // collected here, never printed
}

void TIDY_CALL discardByte(void *, byte) {}

// One parser for one page, configured quietly: UTF-8 in and out, no wrapping, every error and
// warning to the collector and nothing to standard output or standard error.
class Parser
{
public:
    explicit Parser(const QString &file)
        : m_doc(tidyCreate())
    {
        m_report.file = file;
        tidySetAppData(m_doc, &m_report);
        tidySetMessageCallback(m_doc, collectMessage);
        m_sink.sinkData = nullptr;
        m_sink.putByte = discardByte;
        tidySetErrorSink(m_doc, &m_sink);
        tidySetCharEncoding(m_doc, "utf8");
        tidyOptSetBool(m_doc, TidyQuiet, yes);
        tidyOptSetBool(m_doc, TidyShowWarnings, yes);
        tidyOptSetBool(m_doc, TidyShowInfo, no);
        tidyOptSetInt(m_doc, TidyShowErrors, INT_MAX);
        tidyOptSetInt(m_doc, TidyWrapLen, 0);
        tidyOptSetBool(m_doc, TidyMark, no);
        // Tabs stay tabs, in the tidied text and in the columns, where each counts one as in the
        // editor (otherwise the library counts to the next multiple of eight).
        tidyOptSetBool(m_doc, TidyKeepTabs, yes);
    }
    ~Parser() { tidyRelease(m_doc); }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    TidyDoc doc() const { return m_doc; }
    Report &report() { return m_report; }

    // Parses and repairs the page as the library's checker does; false when it gave up.
    bool run(QByteArray utf8)
    {
        TidyBuffer input;
        tidyBufInit(&input);
        tidyBufAttach(&input, reinterpret_cast<byte *>(utf8.data()), uint(utf8.size()));
        int status = tidyParseBuffer(m_doc, &input);
        if (status >= 0)
            status = tidyCleanAndRepair(m_doc);
        if (status >= 0)
            status = tidyRunDiagnostics(m_doc);
        tidyBufDetach(&input);
        return status >= 0;
    }

private:
    TidyDoc m_doc;
    TidyOutputSink m_sink{};
    Report m_report;
};

// The page as the parser reads it, or an empty array with `problem` set for a page too large.
QByteArray parserInput(const QString &pageText, QString *problem)
{
    QByteArray utf8 = pageText.toUtf8();
    if (utf8.size() > kMaxPageBytes) {
        *problem = tooLarge();
        return {};
    }
    return utf8;
}

// The library counts columns in characters (a tab as one); the editor counts UTF-16 code units as
// QString does, two for a character outside the Basic Multilingual Plane. Moves the findings'
// columns to the editor's count where a line holds such characters.
void toEditorColumns(const QString &text, QList<SiteFinding> &findings)
{
    const auto isHigh = [](QChar c) { return c.isHighSurrogate(); };
    if (std::none_of(text.cbegin(), text.cend(), isHigh))
        return;
    // Line starts, with CR, LF and CR LF as line breaks.
    QList<qsizetype> lineStart{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
            lineStart.append(i + 1);
    }
    for (SiteFinding &f : findings) {
        if (f.line < 1 || f.line > lineStart.size() || f.column < 1)
            continue;
        qsizetype at = lineStart[f.line - 1];
        int units = 1;
        for (int c = 1; c < f.column && at < text.size(); ++c) {
            const int width = (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
            at += width;
            units += width;
        }
        f.column = units;
    }
}

// A page file's text as documents are read: UTF-8 with or without its byte-order mark, anything
// else as 8-bit text; besides, UTF-16 and UTF-32 by their byte-order marks.
bool readPage(const QString &path, QString *text, QString *problem)
{
    if (!QFileInfo::exists(path)) {
        *problem = QStringLiteral("The file does not exist.");
        return false;
    }
    QFile file;
    QString why;
    if (!OpenRegularFile(&file, path, &why)) {
        *problem = QStringLiteral("The file cannot be read: %1").arg(why);
        return false;
    }
    if (file.size() > kMaxPageBytes) {
        *problem = tooLarge();
        return false;
    }
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc &) {
        *problem = QStringLiteral("The file is too large to open.");
        return false;
    }
    if (file.error() != QFileDevice::NoError || bytes.size() < file.size()) {
        *problem = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
        return false;
    }
    static const QString binary = QStringLiteral("The file contains binary data.");
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        // Wide text: its code units may hold the byte 0x1A, so the end-of-file mark is looked for
        // in the characters.
        QStringDecoder decode(*marked, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = decode(bytes);
        if (decoded.startsWith(QChar(0xFEFF)))
            decoded.remove(0, 1);
        if (decoded.contains(QChar(0x1A))) {
            *problem = binary;
            return false;
        }
        *text = std::move(decoded);
        return true;
    }
    if (bytes.contains('\x1a')) {
        *problem = binary;
        return false;
    }
    if (TextCodec::isValidUtf8(bytes)) {
        const qsizetype bom = TextCodec::hasUtf8Bom(bytes) ? TextCodec::kUtf8Bom.size() : 0;
        *text = QString::fromUtf8(QByteArrayView(bytes).sliced(bom));
    } else {
        *text = TextCodec::decode8Bit(bytes);
    }
    return true;
}

} // namespace

QList<SiteFinding> Text(const QString &file, const QString &pageText)
{
    QString problem;
    QByteArray input = parserInput(pageText, &problem);
    if (!problem.isEmpty())
        return {finding(file, 0, 0, problem, SiteFinding::Severity::Error)};

    Parser parser(file);
    const bool finished = parser.run(std::move(input));
    Report &report = parser.report();
    toEditorColumns(pageText, report.findings);
    if (report.moreErrors > 0 || report.moreWarnings > 0)
        report.findings.append(finding(file, 0, 0,
                                       QStringLiteral("%1 more errors and %2 more warnings are not listed.")
                                           .arg(report.moreErrors)
                                           .arg(report.moreWarnings),
                                       report.moreErrors > 0 ? SiteFinding::Severity::Error
                                                             : SiteFinding::Severity::Warning));
    if (!finished)
        report.findings.append(
            finding(file, 0, 0, QStringLiteral("The page could not be checked to its end."), SiteFinding::Severity::Error));
    return std::move(report.findings);
}

QList<SiteFinding> File(const QString &path)
{
    QString text;
    QString problem;
    if (!readPage(path, &text, &problem))
        return {finding(path, 0, 0, problem, SiteFinding::Severity::Error)};
    return Text(path, text);
}

QString Tidied(const QString &pageText, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    QString problem;
    QByteArray input = parserInput(pageText, &problem);
    if (!problem.isEmpty())
        return fail(problem);

    Parser parser(QString{});
    // The page keeps its kind of line break.
    const qsizetype lf = pageText.indexOf(QLatin1Char('\n'));
    const qsizetype cr = pageText.indexOf(QLatin1Char('\r'));
    const int newline = cr < 0 ? TidyLF : (lf == cr + 1 ? TidyCRLF : (lf >= 0 && lf < cr ? TidyLF : TidyCR));
    tidyOptSetInt(parser.doc(), TidyNewline, newline);
    if (!parser.run(std::move(input)))
        return fail(QStringLiteral("The page could not be tidied."));
    const Report &report = parser.report();
    if (report.hasError) {
        QList<SiteFinding> first{report.firstError};
        toEditorColumns(pageText, first);
        return fail(QStringLiteral("The page has errors to correct first: line %1, column %2: %3")
                        .arg(first[0].line)
                        .arg(first[0].column)
                        .arg(first[0].message));
    }

    TidyBuffer output;
    tidyBufInit(&output);
    const int status = tidySaveBuffer(parser.doc(), &output);
    QString tidied;
    if (status >= 0 && output.bp)
        tidied = QString::fromUtf8(reinterpret_cast<const char *>(output.bp), qsizetype(output.size));
    tidyBufFree(&output);
    if (tidied.isEmpty())
        return fail(QStringLiteral("The page could not be tidied."));
    if (error)
        error->clear();
    return tidied;
}

} // namespace tw::Validate
