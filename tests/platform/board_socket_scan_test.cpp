// Every program makes the paths of the board's local sockets in one way, vnq_board_socket_path()
// (common/platform/vnq_boardroot.h, and the Qt programs' one vnq::boardSocketPath() over it): from
// the board root as the board root rule resolves it, absolute. A socket path made by the plain
// board path mapping takes VNQ_ROOT as it is spelled: relative, a Qt socket looks for it in its
// temporary folder.
#include "sourcescan.h"
#include "scanrow.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <string>
#include <vector>

namespace board_socket_scan_test {

// The socket paths made by the plain board path mapping in one C or C++ source's text: a line
// that maps a board path (vnq_board_path(), boardPath()) and names a socket, by a literal of a
// socket file ("/tmp/iccard.uds", "/tmp/vnq_sim_reader.ctl") or by a name that says it is one
// (serverName, socketPath, s_server_path).
std::vector<int> plainSocketPaths(const QString& file, const QByteArray& text)
{
    static const QRegularExpression mapping(QStringLiteral(R"(\b(vnq_board_path|boardPath)\s*\()"));
    static const QRegularExpression socketLiteral(QStringLiteral(R"re("[^"]*\.(uds|ctl)")re"));
    static const QRegularExpression socketName(QStringLiteral(R"(\w*(socket|server)\w*)"), QRegularExpression::CaseInsensitiveOption);
    std::vector<int> found;
    if (!sourcescan::isCSource(file))
        return found;
    const QString whole = QString::fromUtf8(text);
    const QStringList lines = whole.split(QLatin1Char('\n'));
    const QStringList codeLines = sourcescan::codeOf(whole).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = codeLines.value(i);
        if (!code.contains(mapping))
            continue;
        // The literal as the line spells it, where the code keeps a literal in its place.
        bool namesASocketFile = false;
        for (auto m = socketLiteral.globalMatch(lines.at(i)); m.hasNext();) {
            const QRegularExpressionMatch literal = m.next();
            namesASocketFile = namesASocketFile || code.mid(literal.capturedStart(), 1) == QLatin1String("\"");
        }
        if (namesASocketFile || code.contains(socketName))
            found.push_back(i + 1);
    }
    return found;
}

// The lines of a Qt program's source that make a socket path through the rule themselves: the Qt
// programs (the terminal, the display server, the display stand-in) make theirs through the one
// body over it, vnq::boardSocketPath() in app/core/platform/boardroot.cpp.
std::vector<int> socketPathBodies(const QString& file, const QByteArray& text)
{
    static const QRegularExpression rule(QStringLiteral(R"(\bvnq_board_socket_path\s*\()"));
    static const QRegularExpression qt(QStringLiteral(R"(\bQ(String|File|ByteArray)\b)"));
    std::vector<int> found;
    if (!sourcescan::isCSource(file) || file == QLatin1String("app/core/platform/boardroot.cpp"))
        return found;
    const QString code = sourcescan::codeOf(QString::fromUtf8(text));
    if (!code.contains(qt))
        return found;
    const QStringList codeLines = code.split(QLatin1Char('\n'));
    for (int i = 0; i < codeLines.size(); ++i) {
        if (codeLines.at(i).contains(rule))
            found.push_back(i + 1);
    }
    return found;
}

TEST(BoardSocketScan, EverySocketPathIsMadeFromTheResolvedRoot)
{
    const QString root = QString::fromStdString(vnq::test::inSourceTree("."));
    const QStringList files = sourcescan::programSources(root);
    // The scan reaches each kind of member: the terminal, the display server, the card service,
    // the stand-ins and the tools.
    for (const char* known : {"app/core/localsockettext.cpp", "Vistrel/srvsocketserver.cpp", "reader/cardpoll/cardpoll_service.c",
                              "sim/display/presscontrol.cpp", "sim/reader/main.cpp", "tools/sendcard/sendcard.c", "tools/fbshot/fbshot.cpp"})
        EXPECT_TRUE(files.contains(QLatin1String(known))) << known << " is not scanned";
    QStringList found;
    for (const QString& file : files) {
        QFile f(root + QLatin1Char('/') + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray text = f.readAll();
        for (const int line : plainSocketPaths(file, text))
            found << QStringLiteral("%1:%2: made from the root as spelled").arg(file).arg(line);
        for (const int line : socketPathBodies(file, text))
            found << QStringLiteral("%1:%2: a second body of vnq::boardSocketPath()").arg(file).arg(line);
    }
    found.sort();
    EXPECT_TRUE(found.isEmpty()) << "a socket path made around the one way:\n" << found.join(QLatin1Char('\n')).toStdString();
}

using Source = ScanRow;

class BoardSocketScanRows : public ::testing::TestWithParam<Source> {};

// Each socket path as the programs made it by the plain mapping, and its neighbours that are none.
TEST_P(BoardSocketScanRows, FindsEachSocketPathMadeFromTheRootAsSpelled)
{
    const Source& s = GetParam();
    EXPECT_EQ(plainSocketPaths(QLatin1String(s.file), s.text), s.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BoardSocketScanRows,
    ::testing::Values(
        Source{"TheStandInsControlSocket", "sim/display/presscontrol.cpp",
               "QString PressControl::socketPath()\n{\n    return vnq::boardPath(QStringLiteral(\"/tmp/vistrel-stand-in.ctl\"));\n}\n", {3}},
        Source{"TheReadersControlSocket", "sim/reader/main.cpp", "        if (control.empty())\n            control = boardPath(\"/tmp/vnq_sim_reader.ctl\");\n",
               {2}},
        Source{"TheTerminalsSockets", "app/core/localsockettext.cpp", "QString localSocketPath(const QString& serverName)\n{\n    return boardPath(serverName);\n}\n",
               {3}},
        Source{"TheDisplayServersSocket", "Vistrel/srvsocketserver.cpp", "    const QString path = boardPath(serverName);\n", {1}},
        Source{"TheCardServicesSocket", "reader/cardpoll/cardpoll_service.c",
               "    if (!options->server_given &&\n        vnq_board_path(s_server_path, CARDPOLL_SOCKET_PATH_MAX + 1, options->server_path) == NULL)\n",
               {2}},
        Source{"TheCardToolsSocket", "tools/sendcard/sendcard.c", "        path = vnq_board_path(default_path, sizeof(default_path), \"/tmp/iccard.uds\");\n", {1}},
        // Neighbours: another board file mapped, a socket path made by the rule, a comment, a
        // socket named in a comment beside another file's mapping.
        Source{"AStatusFile", "reader/cardpoll/cardpoll_service.c", "    if (vnq_board_path(file, sizeof file, \"/tmp/iccard.status\") == NULL)\n", {}},
        Source{"ASocketPathByTheRule", "tools/fbshot/fbshot.cpp",
               "    return vnq_board_socket_path(path, sizeof path, \"/tmp/vistrel-stand-in.ctl\")\n"
               "    return vnq::boardSocketPath(QStringLiteral(\"/tmp/vistrel.uds\"));\n",
               {}},
        Source{"AComment", "sim/reader/main.cpp", "// control = boardPath(\"/tmp/vnq_sim_reader.ctl\") took the root as spelled\n", {}},
        Source{"ASocketInACommentBesideALog", "sim/fb/simfb.cpp", "    std::string path = boardPath(\"/var/log/sim-fb.log\");  // not \"/tmp/vistrel.uds\"\n",
               {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

class SocketPathBodyRows : public ::testing::TestWithParam<Source> {};

// The display server held a body of its own of the Qt programs' socket path; the C programs and a
// C++ tool without Qt call the rule themselves.
TEST_P(SocketPathBodyRows, FindsEachSecondBodyOfTheQtSocketPath)
{
    const Source& s = GetParam();
    EXPECT_EQ(socketPathBodies(QLatin1String(s.file), s.text), s.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, SocketPathBodyRows,
    ::testing::Values(
        Source{"TheDisplayServersOwn", "Vistrel/boardpath.cpp",
               "QString boardSocketPath(const QString& path)\n{\n    const QByteArray name = QFile::encodeName(path);\n"
               "    std::vector<char> real(static_cast<size_t>(VNQ_BOARD_ROOT_PATH_MAX + name.size()));\n"
               "    if (!vnq_board_socket_path(real.data(), real.size(), name.constData()))\n",
               {5}},
        Source{"TheOneBody", "app/core/platform/boardroot.cpp",
               "    const QByteArray name = QFile::encodeName(absolutePath);\n"
               "    if (!vnq_board_socket_path(path.data(), path.size(), name.constData()))\n",
               {}},
        Source{"AToolWithoutQt", "tools/fbshot/fbshot.cpp",
               "    return vnq_board_socket_path(path, sizeof path, \"/tmp/vistrel-stand-in.ctl\")\n", {}},
        Source{"ACProgram", "sim/reader/main.cpp", "    if (!vnq_board_socket_path(path, sizeof path, \"/tmp/vnq_sim_reader.ctl\"))\n", {}},
        Source{"AQtCallerOfTheOneBody", "Vistrel/srvsocketserver.cpp",
               "    const QString path = vnq::boardSocketPath(serverName);  // not vnq_board_socket_path(x)\n", {}}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace board_socket_scan_test
