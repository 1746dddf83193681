// The words the commands of ./vq take, and how vq says what it refuses: a word a command does
// not take, and its help; every message through say and refuse; every number through number_in.
#include "dbsetting.h"
#include "runningboard.h"
#include "shippeddatabases.h"
#include "tempboardroot.h"
#include "treepaths.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace vnq::test {
namespace vq_words_test {

// Every refusal of a word says what is wrong in a first line that begins with the command and
// names the word, then gives the command's usage, with status 2, before the command does
// anything: the board root here has no terminal running, which the commands would otherwise
// report (status 1). A word that names no command is refused so too, with vq's own usage, also
// an empty one. The numbers take their range however many digits they have (bash's own
// comparisons fail past 2^63). A setting's name is looked up before its value is read. Every
// command's -h or --help, as the word after it, is no refusal: it prints the command's usage and
// its part of ./vq help on standard output, with status 0, and does nothing else.
TEST(VqScript, RefusesWordsACommandDoesNotTakeNamingThem)
{
    vnq::test::TempBoardRoot root;
    ASSERT_TRUE(vnq::test::installShippedDatabases(root));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/tmp")));
    ASSERT_TRUE(root.makeDir(QStringLiteral("/sim/usb-stick")));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/cloud.param"), "http://127.0.0.1:9/\n"));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/merid.param"), "http://127.0.0.1:9/\n"));
    struct Case {
        QStringList args;
        const char* said;  // the first line, after "vq <command>: "; nullptr for the command's help
    };
    const QString card = QStringLiteral("0123456789abcdef");
    const QString huge = QStringLiteral("99999999999999999999"), past64 = QStringLiteral("18446744073709551617");
    const auto words = [](const char* line) { return QString::fromUtf8(line).split(QLatin1Char(' ')); };
    const Case cases[] = {
        {{QStringLiteral("bogus")}, "unknown command 'bogus'"},
        {{}, "no command given"},
        {{QString()}, "unknown command ''"},
        {words("help me"), "'me' is one word too many"},
        {words("-h extra"), "'extra' is one word too many"},
        {words("--help x y"), "'x' and the words after it are too many"},
        {words("run --help"), nullptr},
        {words("run -h"), nullptr},
        {words("card -h"), nullptr},
        {words("usb --help"), nullptr},
        {words("touch -h"), nullptr},
        {words("press --help"), nullptr},
        {words("set -h"), nullptr},
        {words("cloud --help"), nullptr},
        {words("shot -h"), nullptr},
        {words("pid --help"), nullptr},
        {words("test --help"), nullptr},
        {words("bench --help"), nullptr},
        {words("help -h"), nullptr},
        {words("run --help -Cloud"), "'-Cloud' is one word too many"},
        {words("test -h x y"), "'x' and the words after it are too many"},
        {words("run -Foo"), "unknown edition '-Foo'"},
        {words("run -cloud"), "unknown edition '-cloud'"},
        {words("run -Basic x"), "'x' is one word too many"},
        {words("card"), "no card ID given"},
        {words("card --typea"), "no card ID given after --typea"},
        {words("card --typeb 04a1b2c3"), "unknown option '--typeb'"},
        {words("card 0123"), "'0123' is no FeliCa card ID (16 hex digits)"},
        {words("card 0123456789abcdeg"), "'0123456789abcdeg' is no FeliCa card ID (16 hex digits)"},
        {words("card --typea 04a1b2"), "'04a1b2' is no Type A card ID (8, 14 or 20 hex digits)"},
        {{QStringLiteral("card"), card, QStringLiteral("extra")}, "'extra' is one word too many"},
        {words("card --typea 04a1b2c3 extra"), "'extra' is one word too many"},
        {words("cloud"), "no request given"},
        {words("cloud -Merid"), "no request given after -Merid"},
        {{QStringLiteral("cloud"), QString()}, "unknown request ''"},
        {{QStringLiteral("cloud"), QString(), QStringLiteral("4")}, "unknown request ''"},
        {{QStringLiteral("cloud"), QStringLiteral("-Merid"), QString()}, "unknown request ''"},
        {words("cloud 99"), "mode '99' is no request chain of the SOAP worker (1, 3, 4 or 5)"},
        {words("cloud 2"), "mode '2' is no request chain of the SOAP worker (1, 3, 4 or 5)"},
        {words("cloud -Merid 6"), "mode '6' is no request chain of the JSON worker (1 to 5)"},
        {words("cloud 1 extra"), "'extra' is one word too many"},
        {words("cloud service extra"), "'extra' is one word too many"},
        {words("cloud update"), "unknown request 'update'"},
        {words("cloud idm"), "no user and card IDm given after idm"},
        {words("cloud idm 1003"), "no card IDm given after the user '1003'"},
        {{QStringLiteral("cloud"), QStringLiteral("idm"), QStringLiteral("x"), card},
         "user takes a whole number from 0 to 2147483647; 'x' is none"},
        {{QStringLiteral("cloud"), QStringLiteral("idm"), huge, card},
         "user takes 0 to 2147483647; '99999999999999999999' is out of its range"},
        {words("cloud idm 1003 0123zz"), "'0123zz' is no card IDm (hex digits)"},
        {words("touch"), "no point given: X and Y missing"},
        {words("touch 10"), "Y missing after X '10'"},
        {words("touch 1 2 3 4"), "'4' is one word too many"},
        {words("touch 1 2 3 4 5"), "'4' and the words after it are too many"},
        {words("touch 480 0"), "X takes 0 to 479; '480' is out of its range"},
        {words("touch 0 272"), "Y takes 0 to 271; '272' is out of its range"},
        {words("touch -1 5"), "X takes 0 to 479; '-1' is out of its range"},
        {words("touch x 5"), "X takes a whole number from 0 to 479; 'x' is none"},
        {words("touch 5 5 0"), "hold-ms takes 1 to 60000; '0' is out of its range"},
        {words("touch 5 5 60001"), "hold-ms takes 1 to 60000; '60001' is out of its range"},
        {words("touch 5 5 1.5"), "hold-ms takes a whole number from 1 to 60000; '1.5' is none"},
        {{QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5"), QString()},
         "hold-ms takes a whole number from 1 to 60000; '' is none"},
        {{QStringLiteral("touch"), QString(), QStringLiteral("5")}, "X takes a whole number from 0 to 479; '' is none"},
        {{QStringLiteral("touch"), huge, QStringLiteral("5")}, "X takes 0 to 479; '99999999999999999999' is out of its range"},
        {{QStringLiteral("touch"), QStringLiteral("5"), huge}, "Y takes 0 to 271; '99999999999999999999' is out of its range"},
        {{QStringLiteral("touch"), QStringLiteral("5"), QStringLiteral("5"), past64},
         "hold-ms takes 1 to 60000; '18446744073709551617' is out of its range"},
        {words("touch 9223372036854775808 5"), "X takes 0 to 479; '9223372036854775808' is out of its range"},
        {words("press"), "no item id given"},
        {words("press Back 100 extra"), "'extra' is one word too many"},
        {{QStringLiteral("press"), QStringLiteral("Back"), QString()}, "hold-ms takes a whole number from 1 to 60000; '' is none"},
        {{QStringLiteral("press"), QString()}, "'' is no item id: letters, digits and _, at most 62, as the screens name their items"},
        {{QStringLiteral("press"), QStringLiteral("Back"), past64}, "hold-ms takes 1 to 60000; '18446744073709551617' is out of its range"},
        {words("press Back 9223372036854775807"), "hold-ms takes 1 to 60000; '9223372036854775807' is out of its range"},
        {words("press @@@_BG_@@@"), "'@@@_BG_@@@' is no item id: letters, digits and _, at most 62, as the screens name their items"},
        {{QStringLiteral("press"), QStringLiteral("_BG_1\nextra")},
         "$'_BG_1\\nextra' is no item id: letters, digits and _, at most 62, as the screens name their items"},
        {words("usb"), "no action given"},
        {words("usb eject"), "unknown action 'eject'"},
        {words("usb ls extra"), "'extra' is one word too many"},
        {words("set"), "no item name and value given"},
        {words("set 動作モード"), "no value given for '動作モード'"},
        {words("set 動作モード two"), "'動作モード' takes a whole number; 'two' is none"},
        {words("set 動作モード 2 extra"), "'extra' is one word too many"},
        {words("set 動作モード 99"), "'動作モード' takes 1 to 4; '99' is out of its range"},
        {{QStringLiteral("set"), QStringLiteral("動作モード"), QStringLiteral("1\n2")}, "'動作モード' takes a whole number; $'1\\n2' is none"},
        {{QStringLiteral("set"), QStringLiteral("mode\nx"), QStringLiteral("two")}, "no setting named $'mode\\nx' in %1/VnQo/app/DB/setting.db"},
        {words("set ない項目 abc"), "no setting named 'ない項目' in %1/VnQo/app/DB/setting.db"},
        {{QStringLiteral("set"), QString(), QStringLiteral("1")}, "no setting named '' in %1/VnQo/app/DB/setting.db"},
        {{QStringLiteral("set"), QStringLiteral("mode\nx"), QStringLiteral("1")}, "no setting named $'mode\\nx' in %1/VnQo/app/DB/setting.db"},
        {words("set ない項目 1"), "no setting named 'ない項目' in %1/VnQo/app/DB/setting.db"},
        {words("shot -x"), "unknown option '-x'"},
        {words("shot a.png b.png"), "'b.png' is one word too many"},
        {words("shot --as-is a.png b.png"), "'b.png' is one word too many"},
        {words("shot --as-is --as-is"), "'--as-is' is given twice"},
        {{QStringLiteral("shot"), QString()}, "'' does not end in .png; the screen is saved as a PNG"},
        {words("shot x.jpg"), "'x.jpg' does not end in .png; the screen is saved as a PNG"},
        {words("shot --as-is screen.png.jpg"), "'screen.png.jpg' does not end in .png; the screen is saved as a PNG"},
        {words("pid x"), "'x' is one word too many"},
        {words("test x"), "'x' is one word too many"},
        {words("bench x"), "'x' is no benchmark option (those begin with --)"},
        {words("bench --bogus"),
         "unknown benchmark option '--bogus'; the benchmark programs take Google Benchmark's options only, as each one's --help lists them"},
        {words("bench --benchmark_filter=BM_SinCos --benchmark_repetition=3"),
         "unknown benchmark option '--benchmark_repetition=3'; the benchmark programs take Google Benchmark's options only, as each one's --help lists them"},
        {words("bench --benchmark_filter"), "'--benchmark_filter' takes a value: --benchmark_filter=<value>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // "vq <command>" for a command vq has (-h and --help are help), "vq" for any other word.
        QString command = c.args.isEmpty() || c.args.first() == QLatin1String("bogus") ? QString() : c.args.first();
        if (command == QLatin1String("-h") || command == QLatin1String("--help"))
            command = QStringLiteral("help");
        const QString says = command.isEmpty() ? QStringLiteral("vq") : QStringLiteral("vq ") + command;
        const QString usage = QStringLiteral("usage: ./vq ") + (command.isEmpty() ? QStringLiteral("run | card") : command);
        QByteArray errors, output;
        if (!c.said) {
            EXPECT_EQ(runVq(root.root(), c.args, &errors, &output), 0);
            EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
            // The usage, then the command's part of ./vq help, which begins with the command.
            const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
            ASSERT_GE(lines.size(), 3) << output.toStdString();
            EXPECT_TRUE(lines[0].startsWith(usage)) << output.toStdString();
            EXPECT_TRUE(lines[1].trimmed().startsWith(QStringLiteral("./vq ") + command + QLatin1Char(' '))) << output.toStdString();
            EXPECT_FALSE(output.contains(command == QLatin1String("help") ? "./vq run " : "./vq help ")) << output.toStdString();
            continue;
        }
        EXPECT_EQ(runVq(root.root(), c.args, &errors, &output), 2);
        const QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << errors.toStdString();  // two lines and the end of the last
        const QString said = QString::fromUtf8(c.said).replace(QStringLiteral("%1"), root.root());
        EXPECT_EQ(lines[0].toStdString(), (says + QStringLiteral(": ") + said).toStdString());
        EXPECT_TRUE(lines[1].startsWith(usage)) << errors.toStdString();
        EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    }
    int mode = 0;
    EXPECT_TRUE(DBSetting::getSetting(QStringLiteral("動作モード"), &mode));
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/cloudreq.log"))) << "a cloud request ran";
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/VantroQo.log"))) << "a terminal ran";
}

// ./vq bench refuses, before its build, a word that is no option of the benchmark programs, by
// its own list of Google Benchmark's options (benchmark_options): every option a benchmark
// program's --help lists is in it, of the same kind, one that takes a value ("--name=<value>") or
// one that may also stand alone for true ("--name={true|false}"). A tree without benchmarks has
// no program to ask.
TEST(VqScript, BenchKnowsTheOptionsOfTheBenchmarkPrograms)
{
#ifndef VNQ_BENCH_PROGRAM
    GTEST_SKIP() << "this tree builds no benchmarks";
#else
    QProcess program;
    program.start(vnq::test::builtFile(VNQ_BENCH_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    const QString vq = fileText(sourceTree() + QStringLiteral("/vq"));
    const QRegularExpression list(QStringLiteral(R"(\nbenchmark_options=\(([^)]*)\))"));
    const QStringList known = list.match(vq).captured(1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_FALSE(known.isEmpty()) << "no benchmark_options in vq";
    const QRegularExpression option(QStringLiteral(R"(\[--(\w+)=([^\]]*)\])"));
    int listed = 0;
    for (auto it = option.globalMatch(help); it.hasNext(); ++listed) {
        const auto match = it.next();
        const bool switchOption = match.captured(2) == QLatin1String("{true|false}");
        const QString entry = match.captured(1) + (switchOption ? QString() : QStringLiteral("="));
        EXPECT_TRUE(known.contains(entry)) << entry.toStdString() << " is not in vq's " << known.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_GT(listed, 0) << help.toStdString();
#endif
}

// vq says every message on standard error through say, and refuses through refuse
// (scripts/messages.sh), which begin the message with the command; a word it does not take
// through misuse, which adds the command's usage; the programs of the build it runs for a
// command through tool, which says their messages as the command's. A message or a refusal that
// goes around them would not begin with its command. The files vq is made of are vq and those
// it sources, but for the board's writing rule (_boardfile.sh), whose one message takes the
// command from vq (says).
TEST(VqScript, EveryMessageGoesThroughSayAndRefuse)
{
    const QString tree = sourceTree();
    const QString vq = fileText(tree + QStringLiteral("/vq"));
    ASSERT_FALSE(vq.isEmpty());
    QStringList files{QStringLiteral("vq")};
    const QRegularExpression sourced(QStringLiteral(R"re(^\. "\$here/([^"]+)"$)re"), QRegularExpression::MultilineOption);
    for (auto it = sourced.globalMatch(vq); it.hasNext();)
        files << it.next().captured(1);
    EXPECT_TRUE(files.contains(QStringLiteral("scripts/messages.sh"))) << files.join(QLatin1Char(' ')).toStdString();
    files.removeAll(QStringLiteral("sim/board/VnQo/bin/_boardfile.sh"));
    files << QStringLiteral("sim/make-board-root.sh");

    QStringList around;
    for (const QString& file : files) {
        const QStringList lines = fileText(tree + QLatin1Char('/') + file).split(QLatin1Char('\n'));
        ASSERT_GT(lines.size(), 1) << file.toStdString();
        QString function;
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (lines[i].endsWith(QStringLiteral("() {")))
                function = lines[i].section(QLatin1Char('('), 0, 0);
            else if (lines[i] == QLatin1String("}"))
                function.clear();
            if (line.startsWith(QLatin1Char('#')))
                continue;
            const QString where = QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(line);
            const bool messages = file == QLatin1String("scripts/messages.sh");
            // Standard error only in say and refuse (a copy of it kept in a descriptor of its own,
            // {name}>&2, writes nothing).
            if (line.contains(QRegularExpression(QStringLiteral(R"((?<!\})>&2)"))) && !(messages && (function == QLatin1String("say") || function == QLatin1String("refuse"))))
                around << where;
            // A usage only through print_usage, after a refusal or for a command's help.
            if (line.contains(QStringLiteral("usage:")) && !(messages && function == QLatin1String("print_usage")))
                around << where;
            // Status 2, a word refused, only through refuse.
            if (QRegularExpression(QStringLiteral(R"(\bexit 2\b)")).match(line).hasMatch())
                around << where;
            // A program of the build run for a command (not a test of its file, nor a program of
            // the run, whose lines go to its log) through tool, or with its messages kept.
            if (file == QLatin1String("vq") && QRegularExpression(QStringLiteral(R"re(^(if ! )?"\$(build/|reader"))re")).match(line).hasMatch()
                && !line.contains(QStringLiteral("2>")))
                around << where;
        }
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

// ./vq run whose output closes, a pipe whose reader has ended or a full disk, says so in one line
// on standard error and ends, the root free: it says neither that a build failed nor only bash's
// "write error", and no line of bash's of a process the run's end ended ("Terminated").
TEST(VqScript, ARunWhoseOutputClosesSaysSo)
{
    const struct {
        const char* what;
        const char* line;  // of bash, in the checkout
        const char* said;  // the one line on standard error holds it
    } cases[] = {
        {"a pipe whose reader ended", "./vq run | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}", "its output closed"},
        {"a full disk", "exec ./vq run >/dev/full", "vq run: its output closed (No space left on device); the run ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vnq::test::TempBoardRoot root;
        QProcess run;
        run.setWorkingDirectory(sourceTree());
        run.setProcessEnvironment(withRoot(root.root()));
        run.start(QStringLiteral("bash"), {QStringLiteral("-c"), QLatin1String(c.line)});
        ASSERT_TRUE(run.waitForFinished(300000)) << "./vq run did not end";
        EXPECT_EQ(run.exitCode(), 1);
        const QString said = QString::fromUtf8(run.readAllStandardError());
        EXPECT_TRUE(said.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("failed")) || said.contains(QStringLiteral("write error"))) << said.toStdString();
        EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 30000));
    }
}

// vq reads every number of its commands through number_in, whose whole_number is the one
// pattern of a number in it: a command with a pattern of its own would take numbers the others
// refuse (or the other way round).
TEST(VqScript, EveryNumberGoesThroughNumberIn)
{
    const QStringList lines = fileText(sourceTree() + QStringLiteral("/vq")).split(QLatin1Char('\n'));
    QStringList patterns;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("[0-9]+$")) || lines[i].contains(QStringLiteral("[0-9]*$")))
            patterns << QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed());
    ASSERT_EQ(patterns.size(), 1) << patterns.join(QLatin1Char('\n')).toStdString();
    const int line = patterns.first().section(QLatin1Char(':'), 0, 0).toInt();
    EXPECT_TRUE(lines[line - 2].startsWith(QStringLiteral("whole_number() {"))) << patterns.first().toStdString();
}

// A command's default stands for a word not given, never for an empty one: ${3-100}, not
// ${3:-100}, which took ./vq touch 5 5 '' for a hold of 100 ms. An empty word is a word given, and
// refused as every other word the command does not take.
TEST(VqScript, ADefaultStandsOnlyForAWordNotGiven)
{
    const QStringList lines = fileText(sourceTree() + QStringLiteral("/vq")).split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 1);
    const QRegularExpression emptyTakenForNone(QStringLiteral(R"(\$\{[0-9@*]+:-[^}])"));
    QStringList found;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().startsWith(QLatin1Char('#')) && emptyTakenForNone.match(lines[i]).hasMatch())
            found << QStringLiteral("vq:%1: %2").arg(i + 1).arg(lines[i].trimmed());
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace vq_words_test
}  // namespace vnq::test
