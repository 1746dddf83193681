#include "shellboardpaths.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace shellboardpaths {

namespace {

using shellcommands::Command;
using shellcommands::Word;

// The words of the shell's grammar that come before a command or end a compound one.
bool keyword(const QString& word)
{
    static const QStringList keywords{"if", "then", "else", "elif", "do",   "while", "until",
                                      "!",  "{",    "}",    "fi",   "done", "esac"};
    return keywords.contains(word);
}

// A command that runs the command after its own words: the operands it takes before that command,
// and its options that take the next word as their value.
struct Runner {
    const char* name;
    int operands;
    QStringList valued;
};

const Runner* runner(const QString& word)
{
    static const Runner runners[] = {
        {"exec", 0, {"-a"}},
        {"command", 0, {}},
        {"time", 0, {}},
        {"env", 0, {"-u", "--unset", "-C", "--chdir", "-S", "--split-string"}},
        {"xargs", 0, {"-a", "-d", "-E", "-e", "-I", "-i", "-L", "-l", "-n", "-P", "-s"}},
        {"nice", 0, {"-n", "--adjustment"}},
        {"sudo", 0, {"-u", "-g", "-C", "-D"}},
        {"setpriv", 0, {"--pdeathsig", "--reuid", "--regid", "--groups", "--inh-caps", "--ambient-caps", "--bounding-set"}},
        {"nohup", 0, {}},
        {"setsid", 0, {}},
        {"chrt", 1, {}},
        {"taskset", 1, {}},
        {"timeout", 1, {"-s", "--signal", "-k", "--kill-after"}},
    };
    for (const Runner& r : runners) {
        if (word == QLatin1String(r.name))
            return &r;
    }
    return nullptr;
}

// The words that declare the variables they set.
bool declaration(const QString& word)
{
    static const QStringList declarations{"local", "export", "declare", "readonly", "typeset"};
    return declarations.contains(word);
}

const QRegularExpression& assignment()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Za-z_]\w*)=(.*)$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

int offsetOf(const Command& command)
{
    int offset = -1;
    for (const Word& w : command.words)
        offset = offset < 0 ? w.offset : std::min(offset, w.offset);
    for (const shellcommands::Redirection& r : command.redirections)
        offset = offset < 0 ? r.target.offset : std::min(offset, r.target.offset);
    return offset;
}

// The parameters of a shell function that some command calls with a board path: their
// positions, 1-based, or every one.
struct Parameters {
    QSet<int> positions;
    bool every = false;

    bool any() const { return every || !positions.isEmpty(); }
};

// A shell function of a script: its name, the offsets its body runs over, and where it runs a
// command its caller gives it ("$@", "$2"), should it.
struct Function {
    QString name;
    int start;
    int end;
    bool shifts;  // its parameters move (shift), so none keeps its position
    // The position of the caller's word that names the command it runs: 0 where it runs none,
    // -1 where it cannot be told (a shift by a number worked out as it runs).
    int runs;
};

// The variable or parameter a word begins with ($name, ${name}, ${name:-...}, "$1", "$@"), past
// an opening quote and an option's "=" (--file=, if=), and the default a ${name:-...} gives.
// Empty when it begins with none, or with an expansion that takes the front of the path off
// (${name#...}) or gives no path (${#name}, ${name:1}).
struct Leading {
    QString name;
    QString fallback;
};

Leading leadingExpansion(QString word)
{
    static const QRegularExpression option(QStringLiteral(R"(^"?-{0,2}[A-Za-z_][\w-]*=)"));
    word.remove(option);
    if (word.startsWith(QLatin1Char('"')))
        word.remove(0, 1);
    static const QRegularExpression plain(QStringLiteral(R"(^\$([A-Za-z_]\w*|[0-9@*]))"));
    static const QRegularExpression braced(QStringLiteral(R"(^\$\{([A-Za-z_]\w*|[0-9]+|[@*])(?:\}|:?[-=](.*)|%))"));
    if (const auto m = braced.match(word); m.hasMatch())
        return {m.captured(1), m.captured(2)};
    if (const auto m = plain.match(word); m.hasMatch())
        return {m.captured(1), QString()};
    return {};
}

// Whether an expansion's name is a parameter of a function: $1, $2, ..., $@ or $*, not $0.
bool positional(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("0"))
        return false;
    return name.at(0).isDigit() || name == QLatin1String("@") || name == QLatin1String("*");
}

// The index of the word a command runs, from its word at from on: past the variables set for it,
// the shell's keywords and the commands that run the next (with their own options and operands).
int nameAtOf(const Command& c, int from = 0)
{
    const QVector<Word>& words = c.words;
    int w = from;
    while (w < words.size()) {
        const QString& word = words[w].text;
        if (assignment().match(word).hasMatch() || keyword(word)) {
            ++w;
            continue;
        }
        // coproc [NAME] { ... }: the coprocess runs the commands of its body.
        if (word == QLatin1String("coproc")) {
            ++w;
            if (w + 1 < words.size() && words[w + 1].text == QLatin1String("{"))
                ++w;
            continue;
        }
        const Runner* r = runner(word);
        if (r == nullptr)
            break;
        for (++w; w < words.size() && words[w].text.startsWith(QLatin1Char('-')); ++w) {
            if (words[w].text == QLatin1String("--")) {
                ++w;
                break;
            }
            if (r->valued.contains(words[w].text))
                ++w;
        }
        w += r->operands;
        // env takes the variables it sets for the command as words of its own, quoted or not.
        static const QRegularExpression setByEnv(QStringLiteral(R"(^["']?[A-Za-z_]\w*=)"));
        while (r->name == QLatin1String("env") && w < words.size() && setByEnv.match(words[w].text).hasMatch())
            ++w;
    }
    return std::min(w, static_cast<int>(words.size()));
}

class Analysis {
public:
    explicit Analysis(const QVector<Script>& scripts)
        : scripts(scripts)
    {
        for (int s = 0; s < scripts.size(); ++s) {
            commands.append(shellcommands::commandsOf(scripts[s].text));
            boardVariables.append({QStringLiteral("VNQ_ROOT"), QStringLiteral("root")});
            ownVariables.append({QStringLiteral("build"), QStringLiteral("here"), QStringLiteral("checkout")});
            arrays.append(arraysOf(scripts[s].text));
        }
        functions.resize(scripts.size());
        for (int s = 0; s < scripts.size(); ++s)
            functionsOf(s);
        for (int s = scripts.size() - 1; s >= 0; --s) {
            for (const Function& f : functions[s])
                byName.insert(f.name, &f);
        }
        // Each round may find a variable or a parameter more to hold a board path; none is ever
        // dropped, so the rounds end.
        while (round()) {
        }
    }

    QVector<QVector<BoardCommand>> result() const
    {
        QVector<QVector<BoardCommand>> out;
        for (int s = 0; s < scripts.size(); ++s) {
            QVector<BoardCommand> ofScript;
            for (const Command& c : commands[s]) {
                const Function* in = enclosing(s, offsetOf(c));
                const Run run = runOf(s, c);
                // A function that runs a command given at a place that cannot be told is held to
                // what it is given, as a command of the host's.
                const Function* f = functionNamed(run.name);
                BoardCommand b{c, run.name, run.at, f != nullptr && f->runs >= 0, false, {}};
                for (const Word& w : c.words)
                    b.onBoard.append(onBoard(s, in, w.text));
                b.projectsOwn = !run.name.isEmpty() && (b.onBoard.value(run.at) || own(s, run.name));
                ofScript.append(b);
            }
            out.append(ofScript);
        }
        return out;
    }

private:
    // The first element of each array a script sets whole (copy=(cp -a ...)).
    static QHash<QString, QString> arraysOf(const QString& text)
    {
        QHash<QString, QString> found;
        static const QRegularExpression array(QStringLiteral(R"((?:^|[\s;])([A-Za-z_]\w*)=\(\s*([^\s)]+))"));
        for (auto m = array.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            found.insert(match.captured(1), match.captured(2));
        }
        return found;
    }

    // The functions a script defines, each with the commands of its body: from the { after its
    // name() to the } that closes it.
    void functionsOf(int s)
    {
        std::vector<std::pair<int, const Command*>> ordered;
        for (const Command& c : commands[s])
            ordered.emplace_back(offsetOf(c), &c);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        static const QRegularExpression definition(
            QStringLiteral(R"((?:^|\n)[ \t]*(?:function[ \t]+)?([A-Za-z_]\w*)[ \t]*\(\)[ \t]*\{)"));
        for (auto m = definition.globalMatch(scripts[s].text); m.hasNext();) {
            const auto match = m.next();
            Function f{match.captured(1), match.capturedEnd() - 1, scripts[s].text.size(), false, 0};
            int depth = 0;
            int shifted = 0;  // by the shifts of its body, -1 where a shift's count is worked out as it runs
            for (const auto& [offset, command] : ordered) {
                if (offset < f.start)
                    continue;
                for (const Word& w : command->words) {
                    if (w.text == QLatin1String("{"))
                        ++depth;
                    else if (w.text == QLatin1String("}"))
                        --depth;
                    else if (!keyword(w.text))
                        break;
                }
                if (depth <= 0) {
                    f.end = offset;
                    break;
                }
                const int at = nameAtOf(*command);
                const QVector<Word>& words = command->words;
                if (at < words.size() && words[at].text == QLatin1String("shift")) {
                    f.shifts = true;
                    bool number = at + 1 >= words.size();
                    const int by = number ? 1 : words[at + 1].text.toInt(&number);
                    shifted = shifted < 0 || !number ? -1 : shifted + by;
                } else if (at < words.size() && positional(leadingExpansion(words[at].text).name)) {
                    const QString p = leadingExpansion(words[at].text).name;
                    f.runs = shifted < 0 ? -1 : shifted + (p.at(0).isDigit() ? p.toInt() : 1);
                }
            }
            functions[s].append(f);
        }
    }

    // The function of that name, the first a script of the set defines; null for none.
    const Function* functionNamed(const QString& name) const { return byName.value(name, nullptr); }

    // The innermost function of script s whose body holds the offset; null at the top.
    const Function* enclosing(int s, int offset) const
    {
        const Function* inner = nullptr;
        for (const Function& f : functions[s]) {
            if (f.start <= offset && offset <= f.end && (inner == nullptr || f.start > inner->start))
                inner = &f;
        }
        return inner;
    }

    bool onBoard(int s, const Function* in, const QString& word) const
    {
        const Leading e = leadingExpansion(word);
        if (e.name.isEmpty())
            return false;
        if (!e.fallback.isEmpty() && onBoard(s, in, e.fallback))
            return true;
        if (positional(e.name)) {
            if (in == nullptr)
                return false;
            const Parameters p = parameters.value(in->name);
            if (!e.name.at(0).isDigit())
                return p.any();
            return p.every || (in->shifts && p.any()) || p.positions.contains(e.name.toInt());
        }
        return boardVariables[s].contains(e.name);
    }

    // Whether the word runs one of the project's own programs: one the build made or the
    // checkout holds, or the script's own folder's.
    bool own(int s, const QString& word) const
    {
        static const QStringList folders{"./", "${0%/*}/", "\"${0%/*}/", "\"$(dirname \"$0\")/"};
        for (const QString& prefix : folders) {
            if (word.startsWith(prefix))
                return true;
        }
        return ownVariables[s].contains(leadingExpansion(word).name);
    }

    // What a command runs, and the index of its word: a function that runs a command its caller
    // gives it runs that one; an array its first element. Empty where it runs one its own caller
    // gives it ("$@" in a function), which its callers are held to.
    struct Run {
        QString name;
        int at;
    };

    Run runOf(int s, const Command& c) const
    {
        Run run{QString(), nameAtOf(c)};
        static const QRegularExpression wholeArray(QStringLiteral(R"(^"?\$\{([A-Za-z_]\w*)\[[@*]\]\}"?$)"));
        for (int hops = 0; run.at < c.words.size() && hops < 8; ++hops) {
            run.name = c.words[run.at].text;
            if (positional(leadingExpansion(run.name).name))
                return {QString(), run.at};
            if (const auto array = wholeArray.match(run.name); array.hasMatch() && arrays[s].contains(array.captured(1)))
                run.name = arrays[s].value(array.captured(1));
            const Function* f = functionNamed(run.name);
            if (f == nullptr || f->runs <= 0 || run.at + f->runs >= c.words.size())
                break;
            // What the function runs may itself run the next word (env, setpriv, ...).
            run.at = nameAtOf(c, run.at + f->runs);
        }
        return run;
    }

    void add(QSet<QString>* to, const QString& name, bool* grew)
    {
        if (!to->contains(name)) {
            to->insert(name);
            *grew = true;
        }
    }

    // One pass over every command: the variables set to a board path or to a program of the
    // project's own, and the parameters of the functions called with a board path. Whether it
    // found any more.
    bool round()
    {
        bool grew = false;
        for (int s = 0; s < scripts.size(); ++s) {
            for (const Command& c : commands[s]) {
                const Function* in = enclosing(s, offsetOf(c));
                const QVector<Word>& words = c.words;
                const Run run = runOf(s, c);
                const auto setsFrom = [&](const QString& word) {
                    const auto set = assignment().match(word);
                    if (set.hasMatch() && onBoard(s, in, set.captured(2)))
                        add(&boardVariables[s], set.captured(1), &grew);
                    if (set.hasMatch() && own(s, set.captured(2)))
                        add(&ownVariables[s], set.captured(1), &grew);
                };
                for (int w = 0; w < std::min(run.at, static_cast<int>(words.size())); ++w)
                    setsFrom(words[w].text);
                if (declaration(run.name)) {
                    for (int w = run.at + 1; w < words.size(); ++w)
                        setsFrom(words[w].text);
                } else if (run.name == QLatin1String("for") && run.at + 2 < words.size()
                           && words[run.at + 2].text == QLatin1String("in")) {
                    for (int w = run.at + 3; w < words.size(); ++w) {
                        if (onBoard(s, in, words[w].text))
                            add(&boardVariables[s], words[run.at + 1].text, &grew);
                    }
                } else if (functionNamed(run.name) != nullptr) {
                    Parameters& p = parameters[run.name];
                    for (int w = run.at + 1; w < words.size(); ++w) {
                        if (!onBoard(s, in, words[w].text))
                            continue;
                        // "$@" given on stands for every parameter from there on.
                        const QString given = leadingExpansion(words[w].text).name;
                        if (given == QLatin1String("@") || given == QLatin1String("*")) {
                            grew = grew || !p.every;
                            p.every = true;
                        } else if (!p.positions.contains(w - run.at)) {
                            p.positions.insert(w - run.at);
                            grew = true;
                        }
                    }
                }
            }
        }
        return grew;
    }

    const QVector<Script>& scripts;
    QVector<QVector<Command>> commands;
    QVector<QSet<QString>> boardVariables;    // per script: those set to a board path, the root's among them
    QVector<QSet<QString>> ownVariables;      // per script: those set to a path of the project's own programs
    QVector<QHash<QString, QString>> arrays;  // per script: each array's first element
    QVector<QVector<Function>> functions;     // per script
    QHash<QString, const Function*> byName;   // the first of each name, over the scripts in order
    QHash<QString, Parameters> parameters;    // per function name
};

}  // namespace

QVector<QVector<BoardCommand>> commandsOf(const QVector<Script>& scripts)
{
    return Analysis(scripts).result();
}

}  // namespace shellboardpaths
