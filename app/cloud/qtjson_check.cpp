/*
 * isWellFormed hands the text to a Checker, a one-pass recursive-descent reader whose only state
 * is a cursor over the text's code units. wholeText skips white space, reads one value and
 * requires the cursor to be at the end. value picks a rule by the next code unit, and container
 * calls back into value with the depth one higher. Each rule returns false as soon as something
 * does not match, and every caller then gives up at once, so the cursor position after a failure
 * never matters.
 */
#include "qtjson.h"

// The well-formedness check: the JSON standard's grammar (RFC 8259) over the text's UTF-16
// code units, with no tolerance at all. It builds nothing.

namespace QtJson {
namespace {

class Checker {
public:
    explicit Checker(const QString& text)
        : m_data(text.constData())
        , m_size(text.size())
    {
    }

    bool wholeText()
    {
        skipWhitespace();
        if (!value(0))
            return false;
        skipWhitespace();
        return m_at == m_size;
    }

private:
    // Past the end peek gives 0, which starts no rule. value then falls through to number, which
    // fails on it, so an empty text or a cut-off value is refused.
    ushort peek() const { return m_at < m_size ? m_data[m_at].unicode() : 0; }
    bool take(ushort c)
    {
        if (m_at >= m_size || m_data[m_at].unicode() != c)
            return false;
        ++m_at;
        return true;
    }

    void skipWhitespace()
    {
        while (m_at < m_size) {
            const ushort c = m_data[m_at].unicode();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    bool literal(const char* word)
    {
        for (; *word; ++word) {
            if (!take(ushort(*word)))
                return false;
        }
        return true;
    }

    static bool isDigit(ushort c) { return c >= '0' && c <= '9'; }
    static bool isHex(ushort c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool digits()
    {
        if (!isDigit(peek()))
            return false;
        while (isDigit(peek()))
            ++m_at;
        return true;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    bool number()
    {
        // A leading '0' is taken alone: in "012" the number ends after the 0, and wholeText then
        // fails because the cursor is not at the end.
        take('-');
        if (!take('0') && !digits())
            return false;
        // A dot needs at least one digit after it: "1." fails, "1.5" passes.
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    // Only the standard's escapes, and no raw control character.
    bool string()
    {
        if (!take('"'))
            return false;
        while (m_at < m_size) {
            // The cursor moves past c first, so after a backslash peek sees the escaped character.
            const ushort c = m_data[m_at++].unicode();
            if (c == '"')
                return true;
            // Code units below 0x20 must be escaped, so a raw tab or newline inside a string
            // fails.
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            const ushort escaped = peek();
            // The cursor moves on even at the end of the text, where peek gave 0 and the default
            // case fails.
            ++m_at;
            switch (escaped) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                break;
            case 'u':
                for (int i = 0; i < 4; ++i) {
                    if (!isHex(peek()))
                        return false;
                    ++m_at;
                }
                break;
            default:
                return false;
            }
        }
        return false;
    }

    // Members or elements separated by exactly one comma each, none before the first and none
    // after the last.
    bool container(ushort close, bool members, int depth)
    {
        // The outermost container is checked at depth 0, so with maxDepth 512, 512 nested
        // containers pass and the 513th fails.
        if (depth >= maxDepth)
            return false;
        ++m_at;
        skipWhitespace();
        // This is the only place a close bracket is taken before a value, so "[,]" and "[1,]" both
        // fail.
        if (take(close))
            return true;
        for (;;) {
            if (members) {
                if (!string())
                    return false;
                skipWhitespace();
                if (!take(':'))
                    return false;
                skipWhitespace();
            }
            if (!value(depth + 1))
                return false;
            skipWhitespace();
            if (take(close))
                return true;
            if (!take(','))
                return false;
            skipWhitespace();
        }
    }

    bool value(int depth)
    {
        switch (peek()) {
        case '{':
            return container('}', true, depth);
        case '[':
            return container(']', false, depth);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    const QChar* m_data;
    int m_size;
    int m_at = 0;
};

}  // namespace

bool isWellFormed(const QString& json)
{
    return Checker(json).wholeText();
}

}  // namespace QtJson
