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

// How the paths through a statement go on: all of them fall through to the next statement,
// at least one ends the step (and none leaves), or one leaves the function without ending it.
enum class Flow { Falls, Ends, Leaves };

// Follows the paths through a function body's statements; a statement that calls one of the
// ending functions ends its paths.
class FlowReader {
public:
    FlowReader(const QString& code, const QRegularExpression& ending)
        : m_code(code)
        , m_ending(ending)
    {
    }

    // The flow of the block that opens at `at`.
    Flow block(int at)
    {
        m_at = at + 1;
        Flow flow = Flow::Falls;
        while (true) {
            skipSpace();
            if (m_at >= m_code.size())
                return flow;
            if (m_code[m_at] == QLatin1Char('}')) {
                ++m_at;
                return flow;
            }
            const Flow next = statement();
            if (flow == Flow::Falls)
                flow = next;
        }
    }

private:
    void skipSpace()
    {
        while (m_at < m_code.size() && m_code[m_at].isSpace())
            ++m_at;
    }

    bool keyword(const char* word)
    {
        const QLatin1String w(word);
        if (!m_code.midRef(m_at).startsWith(w))
            return false;
        const int after = m_at + w.size();
        if (after < m_code.size() && identifierChar(m_code[after]))
            return false;
        m_at = after;
        return true;
    }

    // Skips the parenthesised group that comes next.
    void skipGroup()
    {
        skipSpace();
        if (m_at < m_code.size() && m_code[m_at] == QLatin1Char('('))
            m_at = closing(m_code, m_at);
    }

    // The text up to and with the next ';' outside any group.
    QString expression()
    {
        const int start = m_at;
        while (m_at < m_code.size()) {
            const QChar c = m_code[m_at];
            if (c == QLatin1Char(';')) {
                ++m_at;
                break;
            }
            if (c == QLatin1Char('}'))
                break;
            if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
                m_at = closing(m_code, m_at);
            else
                ++m_at;
        }
        return m_code.mid(start, m_at - start);
    }

    bool ends(const QString& text) const { return text.contains(m_ending); }

    Flow statement()
    {
        skipSpace();
        if (m_at >= m_code.size())
            return Flow::Falls;
        if (m_code[m_at] == QLatin1Char('{'))
            return block(m_at);
        if (keyword("if")) {
            skipGroup();
            const Flow then = statement();
            skipSpace();
            const Flow otherwise = keyword("else") ? statement() : Flow::Falls;
            if (then == Flow::Leaves || otherwise == Flow::Leaves)
                return Flow::Leaves;
            return then == Flow::Ends && otherwise == Flow::Ends ? Flow::Ends : Flow::Falls;
        }
        if (keyword("for") || keyword("while") || keyword("switch")) {
            skipGroup();
            return statement() == Flow::Leaves ? Flow::Leaves : Flow::Falls;
        }
        if (keyword("do")) {
            const Flow body = statement();
            skipSpace();
            if (keyword("while"))
                skipGroup();
            expression();
            return body == Flow::Leaves ? Flow::Leaves : Flow::Falls;
        }
        if (keyword("return"))
            return ends(expression()) ? Flow::Ends : Flow::Leaves;
        return ends(expression()) ? Flow::Ends : Flow::Falls;
    }

    const QString& m_code;
    const QRegularExpression& m_ending;
    int m_at = 0;
};

// A way around the rule: a pattern only the functions of the rule may hold, in their code, or
// (inTexts) with the contents of their literals.
struct Guard {
    const char* what;
    const char* pattern;
    QStringList allowed;
    bool inTexts = false;
};

struct Rules {
    // The functions held to end their step on every path, besides the answer handlers (res...).
    QStringList ending;
    // Handlers that end no step.
    QStringList notHandlers;
    // How a handler ends its step: a call of one of these.
    QStringList endCalls;
    QList<Guard> guards;
};

// Patterns both clients guard alike.
const char* const allUpdateFinish = R"(\bemit\s+allUpdateFinish\s*\()";
const char* const receiveFinish = R"(\bemit\s+receiveFinish\s*\()";
const char* const resultCode = R"(\bm_resultCode\s*=(?!=))";
const char* const modeEnds = R"(\bm_mode\s*=(?!=)|\bm_mode\s*\.\s*store\s*\()";
const char* const uploadFailCode = R"(\bm_uploadFail\w*\s*(=(?!=)|\.\s*clear\s*\())";
const char* const recieveCB = R"(\brecieveCB\s*\()";
// A text that says how a step ended, or a text picked by a condition.
const char* const endText = R"(\bemit\s+apiInfo\s*\([^;]*(失敗|完了|成功))";
const char* const pickedText = R"(\bemit\s+apiInfo\s*\([^;]*\?)";

Rules soapRules()
{
    Rules r;
    r.ending = QStringList{QStringLiteral("finishStampBatch"), QStringLiteral("finishSettingsDownload"), QStringLiteral("endBatch")};
    r.notHandlers = QStringList{QStringLiteral("resGetTokenSeed")};
    r.endCalls = QStringList{QStringLiteral("endStep"), QStringLiteral("endBatch"), QStringLiteral("endSingle"),
                  QStringLiteral("stopReceivedForGetTokenFailed"), QStringLiteral("finishStampBatch"),
                  QStringLiteral("finishSettingsDownload"), QStringLiteral("postOperation")};
    const QStringList refusals = {QStringLiteral("startDataRequest"), QStringLiteral("putUserIDm"),
                                  QStringLiteral("getServiceName"), QStringLiteral("getFirmwareVersion"),
                                  QStringLiteral("getFirmwareFile")};
    r.guards = {
        {"emits receiveFinish", receiveFinish, {QStringLiteral("cascadeOrFinish")}},
        {"hands a code to the cascade", R"(\bcascadeOrFinish\s*\()",
         {QStringLiteral("cascadeOrFinish"), QStringLiteral("endStep"), QStringLiteral("stopReceivedForGetTokenFailed")}},
        {"sets the code to report", resultCode,
         {QStringLiteral("endSingle"), QStringLiteral("endStep"), QStringLiteral("stopReceivedForGetTokenFailed")}},
        // The end signal of an operation carries what endSingle returns, but for a busy client's
        // refusal and the chain's end.
        {"emits an end signal", R"(\bemit\s+finished\w*\s*\((?!\s*endSingle\s*\())", QStringList{QStringLiteral("endChain")} + refusals},
        {"emits allUpdateFinish", allUpdateFinish, {QStringLiteral("endChain"), QStringLiteral("startDataRequest")}},
        {"calls endChain", R"(\bendChain\s*\()", {QStringLiteral("recieveCB")}},
        {"calls recieveCB", recieveCB, {}},
        {"ends the mode", modeEnds, {QStringLiteral("endChain"), QStringLiteral("endSingle")}},
        {"sets the upload's failure code", uploadFailCode, {QStringLiteral("runDataRequest"), QStringLiteral("endBatch")}},
        {"shows an end text", endText,
         {QStringLiteral("endStep"), QStringLiteral("endSingle"), QStringLiteral("stopReceivedForGetTokenFailed"),
          QStringLiteral("recieveCB")},
         true},
        {"picks its own shown text", pickedText, {}},
    };
    return r;
}

Rules jsonRules()
{
    Rules r;
    r.ending = QStringList{QStringLiteral("endBatch"), QStringLiteral("endFirmwareFile")};
    r.endCalls = QStringList{QStringLiteral("endStep"), QStringLiteral("endBatch"), QStringLiteral("endFirmwareFile"),
                  QStringLiteral("becomeIdle")};
    r.guards = {
        {"emits receiveFinish", receiveFinish, {QStringLiteral("endStep")}},
        {"sets the code to report", resultCode, {QStringLiteral("endStep"), QStringLiteral("becomeIdle")}},
        {"emits an end signal", R"(\bemit\s+finished\w*\s*\()",
         {QStringLiteral("finishChain"), QStringLiteral("finishSingle"), QStringLiteral("refuse")}},
        {"emits allUpdateFinish", allUpdateFinish,
         {QStringLiteral("finishChain"), QStringLiteral("refuse"), QStringLiteral("startDataRequest")}},
        {"calls finishChain", R"(\bfinishChain\s*\()", {QStringLiteral("recieveCB")}},
        {"calls endChain", R"(\bendChain\s*\()", {QStringLiteral("finishChain"), QStringLiteral("finishSingle")}},
        {"calls recieveCB", recieveCB, {}},
        // Idle only once the chain has ended, or its token has been released.
        {"calls becomeIdle", R"(\bbecomeIdle\s*\()", {QStringLiteral("endChain"), QStringLiteral("resDeleteTokenSeed")}},
        {"ends the mode", modeEnds, {QStringLiteral("becomeIdle")}},
        {"sets the upload's failure code", uploadFailCode, {QStringLiteral("runDataRequest"), QStringLiteral("endBatch")}},
        {"shows an end text", endText, {QStringLiteral("endStep")}, true},
        {"picks its own shown text", pickedText, {}},
    };
    return r;
}

Rules rulesOf(const QString& className)
{
    return className == QLatin1String("CloudAPI") ? soapRules() : jsonRules();
}

bool isHandler(const Rules& rules, const QString& name)
{
    if (rules.notHandlers.contains(name))
        return false;
    return name.startsWith(QLatin1String("res")) || rules.ending.contains(name);
}

}  // namespace

QList<Function> memberFunctions(const QString& className, const QString& source)
{
    const QString text = blanked(source, false);
    const QString code = blanked(source, true);
    const QRegularExpression definition(QStringLiteral(R"(^[A-Za-z][\w:<>&\* ]*\b%1::(~?\w+)\()").arg(className),
                                        QRegularExpression::MultilineOption);
    QList<Function> functions;
    int from = 0;
    while (true) {
        const QRegularExpressionMatch m = definition.match(code, from);
        if (!m.hasMatch())
            break;
        const int open = code.indexOf(QLatin1Char('{'), m.capturedEnd());
        const int semicolon = code.indexOf(QLatin1Char(';'), m.capturedEnd());
        if (open < 0)
            break;
        from = m.capturedEnd();
        // A declaration, not a definition.
        if (semicolon >= 0 && semicolon < open)
            continue;
        const int end = closing(code, open);
        functions.append({m.captured(1), text.mid(open, end - open), code.mid(open, end - open)});
        from = end;
    }
    return functions;
}

QList<Finding> scan(const QString& className, const QList<Function>& functions)
{
    const Rules rules = rulesOf(className);
    const QRegularExpression ending(QStringLiteral(R"(\b(%1)\s*\()").arg(rules.endCalls.join(QLatin1Char('|'))));
    const QRegularExpression decide(QStringLiteral(R"(\bdecide\s*\()"));
    QList<Finding> found;
    for (const Function& f : functions) {
        for (const Guard& guard : rules.guards) {
            const QString& seen = guard.inTexts ? f.text : f.code;
            if (!guard.allowed.contains(f.name) && seen.contains(QRegularExpression(QString::fromUtf8(guard.pattern))))
                found.append({f.name, QString::fromLatin1(guard.what)});
        }
        // Decide, keep, decide again is stepend::decideAndKeep's.
        int decisions = 0;
        for (auto it = decide.globalMatch(f.code); it.hasNext(); it.next())
            ++decisions;
        if (decisions > 1)
            found.append({f.name, QStringLiteral("decides again")});
        if (isHandler(rules, f.name) && FlowReader(f.code, ending).block(0) != Flow::Ends)
            found.append({f.name, QStringLiteral("leaves a path without ending its step")});
    }
    return found;
}

QStringList handlers(const QString& className, const QList<Function>& functions)
{
    const Rules rules = rulesOf(className);
    QStringList names;
    for (const Function& f : functions) {
        if (isHandler(rules, f.name))
            names << f.name;
    }
    return names;
}

QString describe(const Finding& finding)
{
    return finding.function + QStringLiteral(": ") + finding.what;
}

}  // namespace stependscan
