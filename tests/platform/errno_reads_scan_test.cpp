// errno is read before anything else can set it. The order in which a call's arguments are
// evaluated is unspecified, so errno given as an argument beside another argument that calls
// (QFile::encodeName(), which allocates) may be read after that call has changed it, and the
// error reported would be another's: such code takes errno into a variable first.
#include "sourcescan.h"
#include "qtprinting.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where the argument list around position at opens: its (, or -1 when at stands in none of the
// statement (or in braces or brackets first).
int listOpening(const QString& code, int at)
{
    int depth = 0;
    for (int i = at - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            ++depth;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (depth == 0)
                return c == QLatin1Char('(') ? i : -1;
            --depth;
        } else if (depth == 0 && c == QLatin1Char(';')) {
            return -1;
        }
    }
    return -1;
}

// Whether the ( at open begins a call's arguments: a name other than a keyword, or a template's
// closing >, stands before it.
bool opensACall(const QString& code, int open)
{
    static const QSet<QString> keywords{QStringLiteral("if"),     QStringLiteral("while"),  QStringLiteral("for"),
                                        QStringLiteral("switch"), QStringLiteral("return"), QStringLiteral("sizeof"),
                                        QStringLiteral("decltype")};
    int end = open - 1;
    while (end >= 0 && code.at(end).isSpace())
        --end;
    if (end < 0)
        return false;
    if (code.at(end) == QLatin1Char('>'))
        return true;
    int start = end;
    while (start >= 0 && isWordCharacter(code.at(start)))
        --start;
    const QString name = code.mid(start + 1, end - start);
    return !name.isEmpty() && !name.at(0).isDigit() && !keywords.contains(name);
}

// The top-level arguments of the list that opens at open.
QStringList argumentsOf(const QString& code, int open)
{
    QStringList arguments{QString()};
    int depth = 0;
    for (int i = open + 1; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            arguments << QString();
            continue;
        }
        arguments.last() += c;
    }
    return arguments;
}

// The lines (1-based) of a C or C++ source where errno is an argument of a call, on its own,
// beside an argument that calls or allocates.
QVector<int> errnoBesideACall(const QByteArray& text)
{
    static const QRegularExpression errnoWord(QStringLiteral(R"(\berrno\b)"));
    static const QRegularExpression calls(QStringLiteral(R"([\w>\]]\s*\(|\bnew\b)"));
    const QString code = sourcescan::codeOf(QString::fromUtf8(text));
    QVector<int> lines;
    for (auto m = errnoWord.globalMatch(code); m.hasNext();) {
        const int at = m.next().capturedStart();
        const int open = listOpening(code, at);
        if (open < 0 || !opensACall(code, open))
            continue;
        bool alone = false;
        bool besideACall = false;
        for (const QString& argument : argumentsOf(code, open)) {
            if (argument.trimmed() == QLatin1String("errno"))
                alone = true;
            else if (calls.match(argument).hasMatch())
                besideACall = true;
        }
        if (alone && besideACall)
            lines << code.left(at).count(QLatin1Char('\n')) + 1;
    }
    return lines;
}

TEST(ErrnoReads, NoSourceReadsErrnoBesideACall)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    QStringList found;
    QStringList scanned;
    for (const char* area : {"app", "common", "reader", "Vistrel", "tools", "sim", "src", "glib", "arch"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(area),
                        {QStringLiteral("*.c"), QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = file.mid(root.size() + 1);
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
            scanned << name;
            for (int line : errnoBesideACall(source.readAll()))
                found << QStringLiteral("%1:%2").arg(name).arg(line);
        }
    }
    EXPECT_TRUE(scanned.contains(QStringLiteral("app/core/platform/boardfile.cpp")));
    EXPECT_TRUE(scanned.contains(QStringLiteral("common/platform/vnq_boardfile.c")));
    EXPECT_TRUE(found.isEmpty()) << "errno read beside a call: " << found.join(QStringLiteral(", ")).toStdString();
}

// The scan itself: the reads it finds, and their neighbours that are no such read.
TEST(ErrnoReads, TheScanFindsErrnoBesideACallAndNothingElse)
{
    const struct {
        const char* name;
        const char* text;
        QVector<int> lines;
    } cases[] = {
        {"beside an allocating call", "return failed(QFile::encodeName(file), errno, failure, source);\n", {1}},
        {"beside a call on the next line", "int x;\nreport(errno,\n       QString::number(n));\n", {2}},
        {"beside an allocation", "report(new Failure, errno);\n", {1}},
        {"beside a template's call", "log(name, errno, std::string(\"x\"));\n", {1}},
        {"taken first", "const int error = errno;\nreturn failed(QFile::encodeName(file), error, failure);\n", {}},
        {"beside names and literals only", "printf(\"%s: %d\\n\", name, errno);\nfailed(name, errno, failure);\n", {}},
        {"the argument of the call beside", "fprintf(stderr, \"%s: %s\\n\", path.c_str(), strerror(errno));\n", {}},
        {"after a sequenced call", "return closeKeeping(fd, fsync(fd) == 0 ? 0 : errno);\n", {}},
        {"in a condition", "if (errno == EINTR && retry(fd)) {\n}\nwhile (errno) { g(x); }\n", {}},
        {"in a comment or a literal", "// failed(encodeName(f), errno)\nputs(\"f(g(x), errno)\");\n", {}},
        {"in a cast", "printf(\"%d:%d\\n\", (int)sent, errno);\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errnoBesideACall(c.text), c.lines);
    }
}

}  // namespace
