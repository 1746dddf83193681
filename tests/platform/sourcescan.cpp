/*
 * Finds the C, C++ and shell sources the platform scans read, and prepares a C or C++ source for
 * them. splitC walks the text once as a small state machine and yields two copies of the same
 * length, code and literals, so an offset into either is an offset into the text. CSourceFindings
 * keeps both copies with the text's lines; a scan passes it an offset, and it turns that into a
 * line number, drops lines already reported or excused, and appends one Finding for each remaining
 * line.
 */
#include "sourcescan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace sourcescan {

namespace {

struct CText {
    QString code;      // comments and the insides of literals blanked
    QString literals;  // comments and the insides of character literals blanked
};

// Blanks the comments and literals' insides as CText says, keeping every line break and
// position. Raw string literals are taken whole.
CText splitC(const QString& text)
{
    CText out{text, text};
    // Newlines are never blanked, so both copies keep the text's line count and every offset.
    const auto blank = [&](QString& in, int at) {
        if (text.at(at) != QLatin1Char('\n'))
            in[at] = QLatin1Char(' ');
    };
    enum { Code, Line, Block, String, Char } state = Code;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                // Steps back so that the Line state also blanks this first '/'.
                --i;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                blank(out.code, i);
                blank(out.literals, i);
                ++i;
                blank(out.code, i);
                blank(out.literals, i);
            } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                       && (i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char('_')))) {
                // The delimiter is whatever lies between R" and '('. For R"x(a)x" at i = 0: open =
                // 3, end = )x", close = 5, last = 7. Positions 2 to 6 are blanked, and the closing
                // quote at 7 stays. With no closing sequence, the literal runs to the end of the
                // text.
                const int open = text.indexOf(QLatin1Char('('), i + 2);
                const QString end = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
                const int close = open < 0 ? -1 : text.indexOf(end, open);
                const int last = close < 0 ? text.size() : close + end.size() - 1;
                // Only the code copy is blanked; the literals copy keeps the raw string whole.
                for (int k = i + 2; k < last; ++k)
                    blank(out.code, k);
                i = last;
            } else if (c == QLatin1Char('"')) {
                state = String;
            } else if (c == QLatin1Char('\'')) {
                state = Char;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n')) {
                state = Code;
            } else {
                blank(out.code, i);
                blank(out.literals, i);
            }
            break;
        case Block:
            blank(out.code, i);
            blank(out.literals, i);
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                ++i;
                blank(out.code, i);
                blank(out.literals, i);
                state = Code;
            }
            break;
        case String:
        case Char:
            // The delimiting quotes stay in both copies; only what lies between them is blanked.
            if ((state == String && c == QLatin1Char('"')) || (state == Char && c == QLatin1Char('\''))) {
                state = Code;
                break;
            }
            blank(out.code, i);
            if (state == Char)
                blank(out.literals, i);
            // The escaped character is consumed with its backslash, so \" or \' does not end the
            // literal.
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                ++i;
                blank(out.code, i);
                if (state == Char)
                    blank(out.literals, i);
            }
            break;
        }
    }
    return out;
}

}  // namespace

bool excusedBy(const Exception* begin, const Exception* end, const QString& file, const QString& lineText)
{
    for (const Exception* e = begin; e != end; ++e) {
        if (file == QLatin1String(e->file) && lineText.contains(QString::fromUtf8(e->contains)))
            return true;
    }
    return false;
}

bool isCSource(const QString& file)
{
    static const QStringList suffixes{"c", "cc", "cpp", "h", "hpp"};
    return suffixes.contains(QFileInfo(file).suffix());
}

bool isShellScript(const QString& file, const QByteArray& text)
{
    if (file == QLatin1String("vq"))
        return true;
    if (!file.startsWith(QLatin1String("sim/")) && !file.startsWith(QLatin1String("scripts/")))
        return false;
    if (file.endsWith(QLatin1String(".sh")))
        return true;
    // The interpreter check is a substring test, so "#!/bin/bash" also counts because "bash"
    // contains "sh".
    const QByteArray first = text.left(text.indexOf('\n'));
    return first.startsWith("#!") && first.contains("sh");
}

QStringList sourcesIn(const QString& root, const QStringList& areas)
{
    QStringList files;
    const QDir base(root);
    if (QFileInfo(base.filePath(QStringLiteral("vq"))).isFile())
        files << QStringLiteral("vq");
    for (const QString& area : areas) {
        QDirIterator it(base.filePath(area), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = base.relativeFilePath(it.next());
            QFile f(it.filePath());
            // Files are matched by suffix first. Only files that are not C sources are opened, and
            // just their first 256 bytes are read for the shebang line.
            if (isCSource(file) || (f.open(QIODevice::ReadOnly) && isShellScript(file, f.read(256))))
                files << file;
        }
    }
    // Sorting makes the list independent of the order in which directories are iterated.
    files.sort();
    return files;
}

QStringList programSources(const QString& root)
{
    return sourcesIn(root, {QStringLiteral("app"), QStringLiteral("reader"), QStringLiteral("Vistrel"), QStringLiteral("tools"),
                            QStringLiteral("sim"), QStringLiteral("common"), QStringLiteral("scripts")});
}

QString codeOf(const QString& text)
{
    return splitC(text).code;
}

QString literalsOf(const QString& text)
{
    return splitC(text).literals;
}

QString describe(const Finding& finding)
{
    // Gives "file:line: kind: text", for example "app/x.cpp:12: tee: system(...)".
    return QStringLiteral("%1:%2: %3: %4").arg(finding.file).arg(finding.line).arg(finding.kind, finding.text);
}

// code and literals come from separate splitC passes over the same text; lines is split on '\n',
// so index n is the line after n newlines.
CSourceFindings::CSourceFindings(const QString& file, const QByteArray& bytes, const Exception* begin, const Exception* end,
                                 QVector<Finding>* findings)
    : file(file)
    , text(QString::fromUtf8(bytes))
    , code(codeOf(text))
    , literals(literalsOf(text))
    , lines(text.split(QLatin1Char('\n')))
    , begin(begin)
    , end(end)
    , findings(findings)
{
}

void CSourceFindings::operator()(int offset, const QString& what)
{
    // The number of newlines before the offset is the 0-based line. An offset on the third line
    // has two newlines before it, so n = 2 and the Finding's line is 3.
    const int n = code.left(offset).count(QLatin1Char('\n'));
    // An excused line is not added to reported, so it is checked against the exceptions again on
    // each call.
    if (reported.contains(n) || excusedBy(begin, end, file, lines.value(n)))
        return;
    reported.insert(n);
    findings->append({file, n + 1, what, lines.value(n).trimmed()});
}

}  // namespace sourcescan
