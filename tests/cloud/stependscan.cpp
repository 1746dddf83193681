#include "stependscan.h"

#include <QRegularExpression>

namespace stependscan {
namespace {

bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The source with its comments blanked, and (stringsToo) the contents of its string and
// character literals; newlines stay, so positions match the source.
QString blanked(const QString& source, bool stringsToo)
{
    QString out = source;
    const int n = source.size();
    auto blank = [&](int from, int to) {
        for (int k = from; k < to && k < n; ++k) {
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
        }
    };
    int i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const int end = source.indexOf(QLatin1Char('\n'), i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = source.indexOf(QLatin1String("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !identifierChar(source[i - 1]))) {
            const int open = source.indexOf(QLatin1Char('('), i + 2);
            const QString delimiter = source.mid(i + 2, open - i - 2);
            const QString close = QLatin1Char(')') + delimiter + QLatin1Char('"');
            const int end = open < 0 ? -1 : source.indexOf(close, open);
            const int stop = end < 0 ? n : end + close.size();
            if (stringsToo)
                blank(i + 2, stop - 1);
            i = stop;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int k = i + 1;
            while (k < n && source[k] != c && source[k] != QLatin1Char('\n'))
                k += source[k] == QLatin1Char('\\') ? 2 : 1;
            if (stringsToo)
                blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The position after the group that opens at `open` ('(', '{' or '['), in code without
// literals; the end of the code when it does not close.
int closing(const QString& code, int open)
{
    int depth = 0;
    for (int i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
            --depth;
        if (depth == 0)
            return i + 1;
    }
    return code.size();
}

// A way around the rule: a pattern only the functions of the rule may hold, in their code, or
// (inTexts) with the contents of their literals.
struct Guard {
    const char* what;
    QString pattern;
    QStringList allowed;
    bool inTexts = false;
};

// The names of the end signals of both clients.
const char* const endSignalName = R"((receiveFinish|allUpdateFinish|allStampSend|putInfoFinish|finished[A-Z]\w*))";

// Patterns both clients guard alike. The end signals are private to the ending piece, so a
// client emits one only with a key made by {}.
QString endSignal()
{
    return QStringLiteral(R"(\b%1\s*\()").arg(QLatin1String(endSignalName));
}
const char* const recieveCB = R"(\brecieveCB\s*\()";
const char* const uploadReset = R"(\bclearUploadFailure\s*\()";
// A text that says how a step ended, or a text picked by a condition, shown however apiInfo
// is emitted.
const char* const endText = R"(\bapiInfo\s*\([^;]*(失敗|完了|成功))";
const char* const pickedText = R"(\bapiInfo\s*\([^;]*\?)";
// An end the compiler refuses to see dropped or unused (stepend::Ended), dropped on purpose.
const char* const droppedEnd
    = R"(\(\s*void\s*\)|\bstatic_cast\s*<\s*void\s*>|\bstd\s*::\s*ignore\b|\bmaybe_unused\b|\bQ_UNUSED\s*\()";
// A step ends outside an answer handler only where it needs no answer or cannot start.
const char* const endWithoutAnswer = R"(\bendWithoutAnswer\s*\()";

QList<Guard> soapGuards()
{
    return {
        {"emits an end signal", endSignal(), {}},
        // The token step hands its step on to the operation's exchange, which postOperation sends.
        {"hands its step on beside an exchange", R"(\bhandOn\s*\()", {QStringLiteral("postOperation")}},
        {"calls endChain", R"(\bendChain\s*\()", {QStringLiteral("recieveCB")}},
        {"calls recieveCB", recieveCB, {}},
        {"clears the upload's failure", uploadReset, {QStringLiteral("runDataRequest")}},
        // The update times the store records, and an upload with nothing (or nothing readable)
        // to send.
        {"ends a step without an answer", endWithoutAnswer,
         {QStringLiteral("recieveCB"), QStringLiteral("sendStampBatch")}},
        // The stamp upload's end, which no answer brings.
        {"shows an end text", endText, {QStringLiteral("recieveCB")}, true},
        {"picks its own shown text", pickedText, {}},
        {"drops a step's end", droppedEnd, {}},
    };
}

QList<Guard> jsonGuards()
{
    return {
        {"emits an end signal", endSignal(), {}},
        {"signals an end", R"(\bsignal(Chain|Single)End\s*\()", {QStringLiteral("finishChain"), QStringLiteral("finishSingle")}},
        {"calls finishChain", R"(\bfinishChain\s*\()", {QStringLiteral("recieveCB")}},
        {"calls endChain", R"(\bendChain\s*\()", {QStringLiteral("finishChain"), QStringLiteral("finishSingle")}},
        {"calls recieveCB", recieveCB, {}},
        // Idle only once the chain has ended, or its token has been released.
        {"calls becomeIdle", R"(\bbecomeIdle\s*\()", {QStringLiteral("endChain"), QStringLiteral("resDeleteTokenSeed")}},
        {"clears the upload's failure", uploadReset, {QStringLiteral("runDataRequest")}},
        // The update times the store records, an upload with nothing (or nothing readable) to
        // send, a status whose settings cannot be read, a firmware URL that may not be fetched,
        // and a chain without a token to release.
        {"ends a step without an answer", endWithoutAnswer,
         {QStringLiteral("updateWalk"), QStringLiteral("putStamp"), QStringLiteral("putVantroInfo"),
          QStringLiteral("getFirmwareFile"), QStringLiteral("endChain")}},
        {"shows an end text", endText, {}, true},
        {"picks its own shown text", pickedText, {}},
        {"drops a step's end", droppedEnd, {}},
    };
}

QList<Guard> guardsOf(const QString& className)
{
    return className == QLatin1String("CloudAPI") ? soapGuards() : jsonGuards();
}

}  // namespace

QList<Function> memberFunctions(const QString& className, const QString& source)
{
    const QString text = blanked(source, false);
    const QString code = blanked(source, true);
    // A definition names the function at the file's level, after a return type of any form.
    const QRegularExpression name(QStringLiteral(R"(\b%1::(~?\w+)\s*\()").arg(className));
    QList<Function> functions;
    int depth = 0;
    int at = 0;
    for (auto it = name.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < at)
            continue;
        for (; at < m.capturedStart(); ++at) {
            if (code[at] == QLatin1Char('{'))
                ++depth;
            else if (code[at] == QLatin1Char('}'))
                --depth;
        }
        if (depth != 0)
            continue;
        const int parameters = closing(code, m.capturedEnd() - 1);
        const int open = code.indexOf(QLatin1Char('{'), parameters);
        const int semicolon = code.indexOf(QLatin1Char(';'), parameters);
        // A declaration, not a definition.
        if (open < 0 || (semicolon >= 0 && semicolon < open))
            continue;
        const int end = closing(code, open);
        functions.append({m.captured(1), text.mid(open, end - open), code.mid(open, end - open)});
        at = end;
    }
    return functions;
}

QList<Finding> scan(const QString& className, const QList<Function>& functions)
{
    const QList<Guard> guards = guardsOf(className);
    const QRegularExpression decide(QStringLiteral(R"(\bdecide\s*\()"));
    QList<Finding> found;
    for (const Function& f : functions) {
        for (const Guard& guard : guards) {
            const QString& seen = guard.inTexts ? f.text : f.code;
            if (!guard.allowed.contains(f.name) && seen.contains(QRegularExpression(guard.pattern)))
                found.append({f.name, QString::fromLatin1(guard.what)});
        }
        // Decide, keep, decide again is stepend::decideAndKeep's.
        int decisions = 0;
        for (auto it = decide.globalMatch(f.code); it.hasNext(); it.next())
            ++decisions;
        if (decisions > 1)
            found.append({f.name, QStringLiteral("decides again")});
    }
    return found;
}

QStringList allowedFunctions(const QString& className)
{
    QStringList names;
    for (const Guard& guard : guardsOf(className))
        names += guard.allowed;
    names.removeDuplicates();
    return names;
}

QList<Finding> namedEndSignals(const QString& source)
{
    const QString text = blanked(source, false);
    const QString code = blanked(source, true);
    const auto lineOf = [&](int at) {
        return QStringLiteral("line %1").arg(source.left(at).count(QLatin1Char('\n')) + 1);
    };
    const QString what = QStringLiteral("names an end signal");
    QList<Finding> found;
    // In a literal, which the code holds blank: as a name, or coded as moc codes it ("2name(...)").
    const QRegularExpression name(QStringLiteral(R"((?<![A-Za-z_])%1)").arg(QLatin1String(endSignalName)));
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const int at = it.next().capturedStart();
        if (code[at] != text[at])
            found.append({lineOf(at), what});
    }
    // In the macros that make such a literal of their argument.
    const QRegularExpression macro(
        QStringLiteral(R"(\b(SIGNAL|SLOT|METHOD)\s*\(\s*%1\b)").arg(QLatin1String(endSignalName)));
    for (auto it = macro.globalMatch(code); it.hasNext();)
        found.append({lineOf(it.next().capturedStart()), what});
    return found;
}

QString describe(const Finding& finding)
{
    return finding.function + QStringLiteral(": ") + finding.what;
}

}  // namespace stependscan
