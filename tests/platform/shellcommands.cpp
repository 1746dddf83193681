#include "shellcommands.h"

#include <QStringList>

namespace shellcommands {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return !text.isEmpty();
}

// Reads a script from start to end, once.
class Lexer {
public:
    explicit Lexer(const QString& script)
        : t(script)
    {
    }

    QVector<Command> commands()
    {
        list(false);
        return out;
    }

private:
    QChar at(int k) const { return k < t.size() ? t.at(k) : QChar(); }
    bool startsWith(const char* s) const { return t.midRef(i).startsWith(QLatin1String(s)); }

    // The commands up to the end of the script, or, inside $(...) or <(...), up to and past
    // its ).
    void list(bool nested)
    {
        Command current;
        bool inTest = false;  // between [[ and ]]
        const auto finish = [&] {
            if (!current.words.isEmpty() || !current.redirections.isEmpty())
                out.append(current);
            current = Command();
            inTest = false;
        };
        while (i < t.size()) {
            const QChar c = t.at(i);
            if (isBlank(c)) {
                ++i;
            } else if (c == QLatin1Char('\\') && at(i + 1) == QLatin1Char('\n')) {
                i += 2;
            } else if (c == QLatin1Char('\n')) {
                finish();
                ++i;
                skipHereDocuments();
            } else if (c == QLatin1Char('#')) {
                while (i < t.size() && t.at(i) != QLatin1Char('\n'))
                    ++i;
            } else if (c == QLatin1Char(')') && !inTest) {
                finish();
                ++i;
                if (nested)
                    return;
            } else if (c == QLatin1Char('(') && at(i + 1) == QLatin1Char('(')) {
                skipBalanced(QLatin1Char('('), QLatin1Char(')'));
            } else if (c == QLatin1Char('(') && !inTest) {
                finish();
                ++i;
            } else if (c == QLatin1Char('&') && at(i + 1) == QLatin1Char('>')) {
                redirection(&current);
            } else if (c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('|')) {
                finish();
                ++i;
            } else if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && at(i + 1) != QLatin1Char('(') && !inTest) {
                redirection(&current);
            } else {
                const Word w = word(inTest);
                // A descriptor before a redirection (2>, 8<) is no word of the command.
                const bool descriptor = !inTest && allDigits(w.text) && (at(i) == QLatin1Char('<') || at(i) == QLatin1Char('>'));
                if (current.words.isEmpty() && w.text == QLatin1String("[["))
                    inTest = true;
                else if (w.text == QLatin1String("]]"))
                    inTest = false;
                if (w.text.isEmpty())
                    ++i;  // a character no word takes, passed over
                else if (!descriptor)
                    current.words.append(w);
            }
        }
        finish();
    }

    // A word from i: up to a blank or an operator outside quotes, expansions and substitutions,
    // whose commands are read as they come.
    Word word(bool inTest)
    {
        const int start = i;
        while (i < t.size()) {
            const QChar c = t.at(i);
            if (isBlank(c) || c == QLatin1Char('\n') || c == QLatin1Char(';') || c == QLatin1Char('&')
                || c == QLatin1Char('|'))
                break;
            if (!inTest && (c == QLatin1Char('(') || c == QLatin1Char(')')))
                break;
            if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && at(i + 1) == QLatin1Char('(')) {
                i += 2;
                list(true);
            } else if (!inTest && (c == QLatin1Char('<') || c == QLatin1Char('>'))) {
                break;
            } else if (c == QLatin1Char('\\')) {
                i += 2;
            } else if (c == QLatin1Char('\'')) {
                const int end = t.indexOf(QLatin1Char('\''), i + 1);
                i = end < 0 ? t.size() : end + 1;
            } else if (c == QLatin1Char('"')) {
                doubleQuoted();
            } else if (c == QLatin1Char('`')) {
                const int end = t.indexOf(QLatin1Char('`'), i + 1);
                i = end < 0 ? t.size() : end + 1;
            } else if (c == QLatin1Char('$')) {
                dollar();
            } else {
                ++i;
            }
        }
        return {t.mid(start, i - start), start};
    }

    // From the " at i past the one that closes it; the commands of each $(...) inside are read.
    void doubleQuoted()
    {
        ++i;
        while (i < t.size() && t.at(i) != QLatin1Char('"')) {
            if (t.at(i) == QLatin1Char('\\'))
                i += 2;
            else if (t.at(i) == QLatin1Char('$'))
                dollar();
            else if (t.at(i) == QLatin1Char('`')) {
                const int end = t.indexOf(QLatin1Char('`'), i + 1);
                i = end < 0 ? t.size() : end + 1;
            } else
                ++i;
        }
        ++i;
    }

    // From the $ at i past its expansion: $((...)), $(...) (its commands read), ${...}, $'...'.
    void dollar()
    {
        ++i;
        if (startsWith("((")) {
            skipBalanced(QLatin1Char('('), QLatin1Char(')'));
        } else if (at(i) == QLatin1Char('(')) {
            ++i;
            list(true);
        } else if (at(i) == QLatin1Char('{')) {
            skipBalanced(QLatin1Char('{'), QLatin1Char('}'));
        } else if (at(i) == QLatin1Char('\'')) {
            for (++i; i < t.size() && t.at(i) != QLatin1Char('\''); ++i) {
                if (t.at(i) == QLatin1Char('\\'))
                    ++i;
            }
            ++i;
        }
    }

    // From the open at i past the close that balances it: arithmetic, (( ... )), or ${...}.
    void skipBalanced(QChar open, QChar close)
    {
        int depth = 0;
        for (; i < t.size(); ++i) {
            if (t.at(i) == open)
                ++depth;
            else if (t.at(i) == close && --depth == 0)
                break;
            else if (t.at(i) == QLatin1Char('\\'))
                ++i;
        }
        ++i;
    }

    // The redirection at i (its operator, then its target) into the command; a here document's
    // end is noted for the lines that follow.
    void redirection(Command* command)
    {
        static const char* const ops[] = {"&>>", "&>", "<<<", "<<-", "<<", "<>", "<&", "<", ">>", ">|", ">&", ">"};
        QString op;
        for (const char* o : ops) {
            if (startsWith(o)) {
                op = QLatin1String(o);
                break;
            }
        }
        i += op.size();
        while (i < t.size() && isBlank(t.at(i)))
            ++i;
        const Word target = word(false);
        command->redirections.append({op, target});
        if (op == QLatin1String("<<") || op == QLatin1String("<<-")) {
            QString end = target.text;
            end.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
            hereEnds.append({end, op == QLatin1String("<<-")});
        }
    }

    // The bodies of the here documents begun on the line that has just ended.
    void skipHereDocuments()
    {
        for (const HereEnd& here : hereEnds) {
            while (i < t.size()) {
                int end = t.indexOf(QLatin1Char('\n'), i);
                if (end < 0)
                    end = t.size();
                QString line = t.mid(i, end - i);
                if (here.indented) {
                    while (line.startsWith(QLatin1Char('\t')))
                        line.remove(0, 1);
                }
                i = end + 1;
                if (line == here.end)
                    break;
            }
        }
        hereEnds.clear();
    }

    struct HereEnd {
        QString end;
        bool indented;
    };

    const QString& t;
    int i = 0;
    QVector<Command> out;
    QVector<HereEnd> hereEnds;
};

}  // namespace

QVector<Command> commandsOf(const QString& script)
{
    return Lexer(script).commands();
}

int lineAt(const QString& script, int offset)
{
    return script.leftRef(offset).count(QLatin1Char('\n'));
}

}  // namespace shellcommands
