/*
 * Turns the bytes the system passed into a CommandLine without decoding file names.
 * ParseCommandLine walks the arguments once. Words that do not start with "--" gather into the
 * document path, and Qt's known double-dash options are passed on in single-dash form. A task
 * option seen before any word hands the rest of the line to parsePublish, parseCheck or the export
 * and validate lists. A mistake returns Mode::Error with a message, where DescribeNameBytes shows
 * unreadable bytes as \xNN.
 */
#include "commandline.h"

#include "util/textcodec.h"

#include <QFile>

namespace tw {

namespace {

// Qt's own options that take a value, and those that stand alone.
constexpr const char *kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet", "session",
    "display", "geometry", "name", "title", "qwindowgeometry", "qwindowicon", "qwindowtitle",
};
constexpr const char *kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Exact, case-sensitive comparison against each name in turn; "Style" or "-style" is not listed.
template <size_t N>
bool listed(const char *const (&names)[N], const QByteArray &name)
{
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

// --publish PROJECT [--password-stdin] [--dry-run] [--changed] [--overwrite-changed], the switches before or after the name.
CommandLine parsePublish(CommandLine cl, const QList<QByteArray> &rest)
{
    cl.mode = CommandLine::Mode::Publish;
    bool named = false;
    for (const QByteArray &arg : rest) {
        if (arg == "--password-stdin") {
            cl.passwordStdin = true;
        } else if (arg == "--dry-run") {
            cl.dryRun = true;
        } else if (arg == "--changed") {
            cl.changedOnly = true;
        } else if (arg == "--overwrite-changed") {
            cl.overwriteChanged = true;
        } else if (!named && !(arg.startsWith("--") && arg.size() > 2)) {
            // The first word that is not a long option becomes the project; a bare "--" has length
            // 2 and so counts as a name. A second name, or any other "--word", is an error:
            // "--publish site --dry-run" sets project site and dryRun, while "--publish a b" fails
            // on 'b'.
            cl.publishProject = QString::fromUtf8(arg);
            named = true;
        } else {
            cl.mode = CommandLine::Mode::Error;
            cl.error = QStringLiteral("--publish: unexpected '%1'").arg(DescribeNameBytes(arg));
            return cl;
        }
    }
    // An empty argument sets named but leaves the project empty, which is refused like a missing
    // name.
    if (!named || cl.publishProject.isEmpty()) {
        cl.mode = CommandLine::Mode::Error;
        cl.error = QStringLiteral("--publish needs the name of a project");
    }
    return cl;
}

// --check PROJECT, --check-links PROJECT: exactly one project name.
CommandLine parseCheck(CommandLine cl, CommandLine::Mode mode, const QByteArray &option, const QList<QByteArray> &rest)
{
    // One word only: "--check site extra", "--check" alone, an empty word and a "--word" are
    // refused, while a bare "--" is taken as the name.
    if (rest.size() != 1 || rest.first().isEmpty() || (rest.first().startsWith("--") && rest.first().size() > 2)) {
        cl.mode = CommandLine::Mode::Error;
        cl.error = QStringLiteral("%1 needs the name of one project").arg(QString::fromLatin1(option));
        return cl;
    }
    cl.mode = mode;
    cl.checkProject = QString::fromUtf8(rest.first());
    return cl;
}

} // namespace

CommandLine ParseCommandLine(const QList<QByteArray> &argv)
{
    CommandLine cl;
    // Qt always gets a program name first, the system's own or "tagwright" when the list is empty;
    // parsing starts after it.
    cl.qtArguments.append(argv.isEmpty() ? QByteArray("tagwright") : argv.first());
    QList<QByteArray> words;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < argv.size(); ++i) {
        const QByteArray &arg = argv.at(i);
        // Anything after "--", and any word with one dash or none ("-reverse", "-"), is part of
        // the document path.
        if (optionsEnded || !arg.startsWith("--")) {
            words.append(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Asked for alone, so that a mistyped command line is not mistaken for a request for help.
        if ((arg == "--help" || arg == "--version") && argv.size() == 2) {
            // argv.size() == 2 means the option is the only argument after the program name; with
            // anything else, --help falls through to the unknown-option error.
            cl.mode = arg == "--help" ? CommandLine::Mode::Help : CommandLine::Mode::Version;
            return cl;
        }
        // Task options count only before the first word; after one they are unknown options.
        // Everything after the task option belongs to the task, so a later "--style" there is not
        // handed to Qt.
        if (arg == "--export-rtf" && words.isEmpty()) {
            cl.mode = CommandLine::Mode::ExportRtf;
            cl.exportArguments = argv.mid(i + 1);
            return cl;
        }
        if (arg == "--publish" && words.isEmpty())
            return parsePublish(cl, argv.mid(i + 1));
        if (arg == "--check" && words.isEmpty())
            return parseCheck(cl, CommandLine::Mode::Check, arg, argv.mid(i + 1));
        if (arg == "--check-links" && words.isEmpty())
            return parseCheck(cl, CommandLine::Mode::CheckLinks, arg, argv.mid(i + 1));
        if (arg == "--validate" && words.isEmpty()) {
            cl.validateFiles = argv.mid(i + 1);
            if (cl.validateFiles.isEmpty()) {
                cl.mode = CommandLine::Mode::Error;
                cl.error = QStringLiteral("--validate needs at least one file");
                return cl;
            }
            cl.mode = CommandLine::Mode::Validate;
            return cl;
        }
        // Qt's options, given as --name value or --name=value, are handed on as -name value.
        QByteArray name = arg.mid(2);
        QByteArray value;
        // The value is split off at the first '=': "--style=fusion" gives name style and value
        // fusion, and "--geometry=" gives an empty value.
        const qsizetype eq = name.indexOf('=');
        const bool inlineValue = eq >= 0;
        if (inlineValue) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (listed(kQtOptionsWithValue, name)) {
            if (!inlineValue) {
                if (i + 1 >= argv.size()) {
                    cl.mode = CommandLine::Mode::Error;
                    cl.error = QStringLiteral("option '%1' needs a value").arg(QString::fromUtf8(arg));
                    return cl;
                }
                // The next argument is taken as the value whatever it looks like, and the loop
                // skips it: "--style --reverse" gives style the value "--reverse".
                value = argv.at(++i);
            }
            // "--style fusion" is handed on as "-style", "fusion", the form Qt reads.
            cl.qtArguments << "-" + name << value;
            continue;
        }
        // A switch given with "=value" is not accepted and falls through to the unknown-option
        // error.
        if (listed(kQtSwitches, name) && !inlineValue) {
            cl.qtArguments << "-" + name;
            continue;
        }
        cl.mode = CommandLine::Mode::Error;
        cl.error = QStringLiteral("unknown option '%1' (put -- before a file name that starts with -)")
                       .arg(DescribeNameBytes(arg));
        return cl;
    }
    // The words are joined by single blanks, so "my" "page.htm" becomes "my page.htm"; with no
    // words the document stays empty.
    cl.document = words.join(' ');
    return cl;
}

QString CommandLineUsage()
{
    return QStringLiteral(
        "Usage: tagwright [OPTION...] [--] [FILE]\n"
        "       tagwright --export-rtf IN OUT\n"
        "       tagwright --publish PROJECT [--password-stdin] [--dry-run] [--changed]\n"
        "                           [--overwrite-changed]\n"
        "       tagwright --check PROJECT\n"
        "       tagwright --check-links PROJECT\n"
        "       tagwright --validate FILE...\n"
        "Edits FILE, a web page written by hand, as plain text, byte for byte.\n"
        "\n"
        "  --help                 show this help and exit\n"
        "  --version              show the program's version and exit\n"
        "  --export-rtf IN OUT    write the source of IN, coloured, as RTF to OUT (- for standard\n"
        "                         output), without a window or a display\n"
        "  --publish PROJECT      upload the Publish folder of the project named PROJECT with the\n"
        "                         stored settings, without a window; it prints each step and exits\n"
        "                         0 only when every file was sent\n"
        "    --password-stdin     read the password from the first line of standard input instead\n"
        "                         of the secret service\n"
        "    --dry-run            list what would be sent, and send nothing\n"
        "    --changed            send only files new or changed since they were last sent there\n"
        "    --overwrite-changed  replace pages that were changed on the server since they were\n"
        "                         last sent from here (without it they are skipped, listed, and\n"
        "                         the exit status is 1)\n"
        "  --check PROJECT        check the links of the pages of the project named PROJECT and\n"
        "                         validate them, without a window; each problem is printed as\n"
        "                         path:line:col: error|warning: message, and the exit status is 1\n"
        "                         when any is an error\n"
        "  --check-links PROJECT  the same for the links only\n"
        "  --validate FILE...     validate the pages given, printed the same way\n"
        "  --                     end of the options: what follows is the file name, even when it\n"
        "                         starts with -\n"
        "\n"
        "The words of FILE are joined with blanks. Qt's own options are taken in their double-dash\n"
        "form only: --platform NAME, --style NAME, --stylesheet FILE, --reverse, ...\n"
        "Exit status: 0 on success, 1 when a file could not be read or written (or a check found an\n"
        "error), 2 for a wrong command line.\n");
}

// On failure `name` is left untouched and `problem` may be null; on success `problem` is not
// written.
bool FileNameFromBytes(const QByteArray &bytes, QString *name, QString *problem)
{
    // File names are UTF-8 on the systems this runs on; Qt decodes them that way, replacing what
    // is not UTF-8, so such a name would lead to a different file.
    if (!TextCodec::isValidUtf8(bytes)) {
        if (problem)
            *problem = QStringLiteral("The file name \"%1\" is not valid UTF-8 text, so it cannot be opened "
                                      "or saved under its own name. Rename the file to open it.")
                           .arg(DescribeNameBytes(bytes));
        return false;
    }
    *name = QFile::decodeName(bytes);
    return true;
}

QString DescribeNameBytes(const QByteArray &bytes)
{
    QString out;
    qsizetype i = 0;
    // Walks the bytes once, at each position either copying a printable ASCII byte, decoding a
    // valid multi-byte sequence, or escaping one byte.
    while (i < bytes.size()) {
        // Take the longest valid UTF-8 sequence starting here (at most four bytes).
        qsizetype len = 0;
        // len becomes the smallest n from 1 to 4 whose bytes from i pass isValidUtf8, and stays 0
        // when none do.
        for (qsizetype n = 1; n <= 4 && i + n <= bytes.size(); ++n)
            if (TextCodec::isValidUtf8(bytes.mid(i, n))) {
                len = n;
                break;
            }
        const uchar c = uchar(bytes.at(i));
        // Only 0x20 to 0x7E pass through unescaped; a tab or newline is valid UTF-8 of length 1
        // but is still escaped.
        if (len == 1 && c >= 0x20 && c < 0x7f) {
            out += QLatin1Char(char(c));
        } else if (len > 1) {
            out += QString::fromUtf8(bytes.mid(i, len));
        } else {
            // An escape advances a single byte, so the next position is tried afresh: 0xFF 0x41
            // gives \xFFA.
            len = 1;
            // Two upper-case hex digits, zero padded: byte 0x0A becomes \x0A.
            out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        }
        i += len;
    }
    return out;
}

} // namespace tw
