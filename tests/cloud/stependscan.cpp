#include "stependscan.h"

#include <QRegularExpression>

namespace stependscan {
namespace {

bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A comment or a literal of a source: where it begins (with a literal's prefix, u8, u, U or
// L), where its text (what lies between its quotes, a raw string's delimiter and parentheses
// too) begins and ends, where the value a string literal holds begins and ends, and where it ends.
struct Piece {
    enum Kind { Comment, String, Character } kind;
    int start;
    int textStart;
    int textEnd;
    int valueStart;
    int valueEnd;
    int end;
};

// The comments and literals of a source, in order.
QList<Piece> piecesOf(const QString& source)
{
    QList<Piece> pieces;
    const int n = source.size();
    const auto quoted = [&](int open) {
        int k = open + 1;
        while (k < n && source[k] != source[open] && source[k] != QLatin1Char('\n'))
            k += source[k] == QLatin1Char('\\') ? 2 : 1;
        return qMin(k, n);
    };
    int i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        const bool wordStart = i == 0 || !identifierChar(source[i - 1]);
        int prefix = 0;
        if (wordStart) {
            for (const char* p : {"u8", "u", "U", "L"}) {
                const QLatin1String name(p);
                if (source.midRef(i, name.size()) == name
                    && (source.midRef(i + name.size(), 1) == QLatin1String("\"")
                        || source.midRef(i + name.size(), 2) == QLatin1String("R\""))) {
                    prefix = name.size();
                    break;
                }
            }
        }
        const int at = i + prefix;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const int end = source.indexOf(QLatin1Char('\n'), i);
            pieces.append({Piece::Comment, i, i, end < 0 ? n : end, i, i, end < 0 ? n : end});
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = source.indexOf(QLatin1String("*/"), i + 2);
            pieces.append({Piece::Comment, i, i, end < 0 ? n : end + 2, i, i, end < 0 ? n : end + 2});
        } else if ((prefix > 0 || wordStart) && source.midRef(at, 2) == QLatin1String("R\"")) {
            const int open = source.indexOf(QLatin1Char('('), at + 2);
            const QString close = QLatin1Char(')') + source.mid(at + 2, open - at - 2) + QLatin1Char('"');
            const int end = open < 0 ? -1 : source.indexOf(close, open);
            const int stop = end < 0 ? n : end + close.size();
            pieces.append({Piece::String, i, at + 2, stop - 1, open < 0 ? n : open + 1, end < 0 ? n : end, stop});
        } else if (source.midRef(at, 1) == QLatin1String("\"") || c == QLatin1Char('\'')) {
            const int end = quoted(at);
            pieces.append({c == QLatin1Char('\'') ? Piece::Character : Piece::String, i, at + 1, end, at + 1, end,
                           qMin(end + 1, n)});
        } else {
            ++i;
            continue;
        }
        i = pieces.last().end;
    }
    return pieces;
}

// The source with its comments blanked, and (stringsToo) the texts of its string and character
// literals; newlines stay, so positions match the source.
QString blanked(const QString& source, bool stringsToo)
{
    QString out = source;
    for (const Piece& piece : piecesOf(source)) {
        if (piece.kind != Piece::Comment && !stringsToo)
            continue;
        for (int k = piece.textStart; k < piece.textEnd; ++k) {
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
        }
    }
    return out;
}

// A string literal of the source, joined with the ones written next to it (apart by spaces and
// comments alone), as the compiler joins them: its position and the value it holds.
struct Literal {
    int at;
    QString value;
};

QList<Literal> stringLiterals(const QString& source)
{
    const QString text = blanked(source, false);
    QList<Literal> literals;
    int after = -1;  // where the last string literal ended
    for (const Piece& piece : piecesOf(source)) {
        if (piece.kind != Piece::String)
            continue;
        const QString value = source.mid(piece.valueStart, piece.valueEnd - piece.valueStart);
        if (after >= 0 && text.midRef(after, piece.start - after).trimmed().isEmpty())
            literals.last().value += value;
        else
            literals.append({piece.start, value});
        after = piece.end;
    }
    return literals;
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

// Whether the code holds a conditional expression as a statement of its own: its value, the
// end of a step on either branch, is dropped where the compiler does not see it. A statement
// here is what ends with a semicolon outside the parentheses and brackets it opened, braces
// holding statements of their own; the conditional's '?' lies outside those too, and the
// statement neither returns nor assigns its value.
bool holdsConditionalStatement(const QString& code)
{
    struct Statement {
        int depth = 0;  // of the parentheses and brackets around it
        bool conditional = false;
        bool used = false;
    };
    QList<Statement> open{Statement()};
    int depth = 0;
    const QRegularExpression valueTaker(QStringLiteral(R"(^(return|throw|co_return|co_yield)\b)"));
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        Statement& statement = open.last();
        const bool outside = depth == statement.depth;
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char('{')) {
            open.append({depth});
        } else if (c == QLatin1Char('}')) {
            if (open.size() > 1)
                open.removeLast();
        } else if (c == QLatin1Char(';') && outside) {
            if (statement.conditional && !statement.used)
                return true;
            statement = {depth};
        } else if (outside && c == QLatin1Char('?')) {
            statement.conditional = true;
        } else if (outside && c == QLatin1Char('=')) {
            const QChar before = i > 0 ? code[i - 1] : QChar();
            const QChar after = i + 1 < code.size() ? code[i + 1] : QChar();
            if (after != QLatin1Char('=') && !QStringLiteral("=!<>").contains(before))
                statement.used = true;
        } else if (outside && identifierChar(c) && (i == 0 || !identifierChar(code[i - 1]))
                   && valueTaker.match(code.mid(i, 10)).hasMatch()) {
            statement.used = true;
        }
    }
    return false;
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
        if (holdsConditionalStatement(f.code))
            found.append({f.name, QStringLiteral("drops a conditional's ends")});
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
    const QString code = blanked(source, true);
    const auto lineOf = [&](int at) {
        return QStringLiteral("line %1").arg(source.left(at).count(QLatin1Char('\n')) + 1);
    };
    const QString what = QStringLiteral("names an end signal");
    QList<Finding> found;
    // In a literal, joined with the ones written next to it: as a name, or coded as moc codes it
    // ("2name(...)").
    const QRegularExpression name(QStringLiteral(R"((?<![A-Za-z_])%1)").arg(QLatin1String(endSignalName)));
    for (const Literal& literal : stringLiterals(source)) {
        for (auto it = name.globalMatch(literal.value); it.hasNext(); it.next())
            found.append({lineOf(literal.at), what});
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
