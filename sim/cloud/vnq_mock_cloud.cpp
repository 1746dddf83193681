// vnq_mock_cloud: the cloud edition's SOAP service and the Merid edition's JSON service for
// the simulated board, on one port of 127.0.0.1.
//   --root DIR          board root (default VNQ_ROOT)
//   --port N            port to listen on (0, the default: any free one)
//   --plain             plain HTTP instead of TLS
//   --proxy-port N      also a CONNECT proxy on this port (loopback targets only; 0: any free
//                       one), said on a line of its own once the service lines are written
//   --proxy-auth U:P    Basic credentials the proxy asks for
//   --max-seconds N     end after N seconds (0, the default: run until SIGINT or SIGTERM)
//   -h, --help          the usage, as the first argument
// The board root must be a board root that is there, as the board root rule takes one for writing
// in (takenroot.h): nothing is written in a folder of other files, nor in /. Each folder it writes
// in is made at start as a real folder of the root's own: a link on the way, which would take
// what it writes out of the root, or a file in the place of a folder ends it at once, named.
// At start it makes a fresh CA and writes <root>/VnQo/etc/ssl/cloud-ca.pem and
// <root>/VnQo/var/cloud.param, then <root>/VnQo/var/merid.param; its state goes to <root>/var/mock-cloud/ and its request log,
// with masked tokens, to <root>/var/log/mock-cloud.log. It holds the state folder locked while it
// serves the root: a second mock on the root ends at once, and ./vq run -Cloud or -Merid refuses
// the root.
#include "connectproxy.h"
#include "mockhttpserver.h"
#include "mockjsonservice.h"
#include "mocksoapservice.h"
#include "takenroot.h"
#include "testca.h"
#include "vnq_boardfile.h"
#include "vnq_usage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>

namespace {

using vnq::sim::RootFolder;
using vnq::sim::TakenRoot;

const char usageText[] = "vnq_mock_cloud [--root <dir>] [--port <n>] [--plain] [--proxy-port <n>] "
                         "[--proxy-auth <user:password>] [--max-seconds <n>]   (the board root VNQ_ROOT by default)";

std::atomic<bool> quitRequested{false};

void requestQuit(int)
{
    quitRequested = true;
}

// The folders the mock writes in under the root, each made at start as a real folder of the
// root's own.
struct MockFolders {
    RootFolder state;  // var/mock-cloud: its state, held locked while it serves the root
    RootFolder log;    // var/log: its request log
    RootFolder ca;     // VnQo/etc/ssl: its CA, which the terminal trusts
    RootFolder param;  // VnQo/var: the terminal's parameters that name its services
};

// Makes the mock's folders under the root, or says why not in failure.
std::optional<MockFolders> makeFolders(const TakenRoot& root, QString* failure)
{
    const auto made = root.makeFolders({QStringLiteral("var/mock-cloud"), QStringLiteral("var/log"), QStringLiteral("VnQo/etc/ssl"),
                                        QStringLiteral("VnQo/var")},
                                       failure);
    if (!made)
        return std::nullopt;
    return MockFolders{made->at(0), made->at(1), made->at(2), made->at(3)};
}

// Writes the file of that name in the folder whole (a new file renamed into place) or appends to
// it, never through a link at the path: one placed there is replaced, or refused for the log.
bool writeFile(const RootFolder& folder, const QString& name, const QByteArray& content, bool append = false)
{
    const QByteArray path = QFile::encodeName(folder.file(name));
    return append ? vnq_append_file(path.constData(), content.constData(), size_t(content.size())) == 0
                  : vnq_replace_file(path.constData(), content.constData(), size_t(content.size())) == 0;
}

QString masked(QString text)
{
    static const QRegularExpression secret(QStringLiteral("<(token|seed)>[^<]*</\\1>"));
    static const QRegularExpression jsonToken(QStringLiteral("\"token\"\\s*:\\s*\"[^\"]*\""));
    return text.replace(secret, QStringLiteral("<\\1>****</\\1>")).replace(jsonToken, QStringLiteral("\"token\":\"****\""));
}

enum class StateHold { Held, HeldByAnother, Failed };

// Locks the folder of the mock's state for the life of the program (the descriptor stays open).
// Another mock may hold it; a folder that cannot be opened is a failure, said in failure.
StateHold holdStateFolder(const RootFolder& state, QString* failure)
{
    const QString stateDir = state.path();
    const int fd = ::open(QFile::encodeName(stateDir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *failure = QStringLiteral("cannot open %1: %2").arg(stateDir, QString::fromLocal8Bit(std::strerror(errno)));
        return StateHold::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return StateHold::Held;
    if (errno == EWOULDBLOCK)
        return StateHold::HeldByAnother;
    *failure = QStringLiteral("cannot lock %1: %2").arg(stateDir, QString::fromLocal8Bit(std::strerror(errno)));
    return StateHold::Failed;
}

// The pid of the mock that holds the folder locked, as the one look at a lock and its holders tells
// (lock_holders of sim/root-lock.sh, which the build copies beside this program): the process whose
// descriptor carries the lock, never one that merely holds the folder open; 0 where it cannot tell.
long lockHolder(const QString& folder)
{
    QProcess look;
    look.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(. "$0" || exit 3; lock_holders "$1")sh"),
                                        QCoreApplication::applicationDirPath() + QStringLiteral("/root-lock.sh"), folder});
    if (!look.waitForFinished(30000) || look.exitStatus() != QProcess::NormalExit || look.exitCode() != 0)
        return 0;
    // "<pid> <process group> <name>", one a line.
    for (const QByteArray& line : look.readAllStandardOutput().split('\n')) {
        const long pid = line.left(line.indexOf(' ')).toLong();
        if (pid > 0 && pid != QCoreApplication::applicationPid())
            return pid;
    }
    return 0;
}

void serveSeedData(MockSoapService& service)
{
    service.setAcceptAnyClient(true);
    service.setUsers({{QStringLiteral("1001"), QStringLiteral("山田太郎"), QStringLiteral("1"), QStringLiteral("0123456789ABCDEF")},
                      {QStringLiteral("1002"), QStringLiteral("佐藤花子"), QStringLiteral("1"), QStringLiteral("04A1B2C300000000")},
                      {QStringLiteral("1003"), QStringLiteral("鈴木一郎"), QStringLiteral("1"), QString()},
                      {QStringLiteral("1004"), QStringLiteral("高橋次郎"), QStringLiteral("1"), QStringLiteral("0123456789ABCD04")}});
    service.setSettings({{QStringLiteral("nijuu_dakoku_sec"), 60}, {QStringLiteral("touch_volume"), 2}});
    service.setCommCycle(0, 3600, -1, -1);
    // The times of this start, so a terminal's first full update downloads everything.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    service.setUpdateTimes({{1, now, 4}, {5, now, 2}, {6, now, 1}});
    service.setFirmware(QStringLiteral("QO02-9Z31"), QByteArray("VantroQo simulated firmware image\n").repeated(64));
}

// The same users, settings and firmware for the JSON service.
void serveSeedData(const MockSoapService& soap, MockJsonService& service)
{
    service.setAcceptAnyClient(true);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QList<MockJsonService::User> users;
    for (const auto& user : soap.users())
        users.append({user.idCode.toInt(), user.name, user.groupCode.toInt(), user.idm, now});
    service.setUsers(users);
    QList<MockJsonService::Setting> settings;
    for (const auto& setting : soap.settings())
        settings.append({setting.first, setting.second, now});
    service.setSettings(settings);
    service.setCommCycle(0, 3600);
    service.setUpdateTimes({{33, now}, {40, now}, {47, now}});
    service.setFirmware(QStringLiteral("QO02-9Z31"), QByteArray("VantroQo simulated firmware image\n").repeated(64));
}

// One line per stamp, idms.txt one per card of either service; status.txt the last SOAP report.
void saveState(const MockSoapService& service, const MockJsonService& json, const RootFolder& state)
{
    QByteArray stamps;
    for (const auto& s : service.stamps())
        stamps += QStringList{s.clientKey, s.idCode, s.kubun, s.stamptime, s.flag}.join(QLatin1Char(',')).toUtf8() + '\n';
    for (const auto& s : json.stamps())
        stamps += QStringLiteral("%1,%2,%3,%4%5,%6\n")
                      .arg(s.clientKey)
                      .arg(s.idCode)
                      .arg(s.kubun)
                      .arg(s.ymd)
                      .arg(s.hms, 6, 10, QLatin1Char('0'))
                      .arg(s.flag)
                      .toUtf8();
    writeFile(state, QStringLiteral("stamps.csv"), stamps);
    QByteArray status;
    const QString& client = service.lastReportClient();
    if (!client.isEmpty()) {
        status = "client " + client.toUtf8() + "\nversion " + service.lastVersion(client).toUtf8() + '\n';
        for (const auto& pair : service.lastStatus(client))
            status += pair.first.toUtf8() + ' ' + pair.second.toUtf8() + '\n';
    }
    writeFile(state, QStringLiteral("status.txt"), status);
    QByteArray idms;
    for (const auto* registry : {&service.idms(), &json.idms()}) {
        for (auto it = registry->begin(); it != registry->end(); ++it)
            idms += it.key().toUtf8() + ' ' + it.value().toUtf8() + '\n';
    }
    writeFile(state, QStringLiteral("idms.txt"), idms);
}

}  // namespace

int main(int argc, char** argv)
{
    if (vnq_help_asked(argc, argv, usageText))
        return 0;
    // SIGINT and SIGTERM end the program from its start, also when a script started it in the
    // background, which a shell without job control does with SIGINT ignored.
    std::signal(SIGINT, requestQuit);
    std::signal(SIGTERM, requestQuit);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("board root"), QStringLiteral("dir"),
                                        qEnvironmentVariable("VNQ_ROOT"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port, 0: any"), QStringLiteral("n"),
                                        QStringLiteral("0"));
    const QCommandLineOption plainOption(QStringLiteral("plain"), QStringLiteral("plain HTTP"));
    const QCommandLineOption proxyPortOption(QStringLiteral("proxy-port"), QStringLiteral("CONNECT proxy port"),
                                             QStringLiteral("n"));
    const QCommandLineOption proxyAuthOption(QStringLiteral("proxy-auth"), QStringLiteral("proxy credentials"),
                                             QStringLiteral("user:password"));
    const QCommandLineOption maxSecondsOption(QStringLiteral("max-seconds"), QStringLiteral("end after n seconds"),
                                              QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({rootOption, portOption, plainOption, proxyPortOption, proxyAuthOption, maxSecondsOption});
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "vnq_mock_cloud: %s\n", qPrintable(parser.errorText()));
        return vnq_usage_refused(usageText);
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "vnq_mock_cloud: '%s' is no option\n", qPrintable(parser.positionalArguments().first()));
        return vnq_usage_refused(usageText);
    }
    if (parser.value(rootOption).isEmpty()) {
        std::fprintf(stderr, "vnq_mock_cloud: no board root (--root or VNQ_ROOT)\n");
        return vnq_usage_refused(usageText);
    }
    // The root as the programs of the board reach it, whichever way it was named.
    QString refusal;
    const std::optional<TakenRoot> root =
        TakenRoot::take(parser.value(rootOption), QStringLiteral("--root <dir>"), QStringLiteral("the mock cloud"), &refusal);
    const std::optional<MockFolders> folders = root ? makeFolders(*root, &refusal) : std::nullopt;
    if (!folders) {
        std::fprintf(stderr, "vnq_mock_cloud: %s\n", qPrintable(refusal));
        return 1;
    }

    QString failure;
    switch (holdStateFolder(folders->state, &failure)) {
    case StateHold::Held:
        break;
    case StateHold::HeldByAnother: {
        const long holder = lockHolder(folders->state.path());
        const QString who = holder > 0 ? QStringLiteral("vnq_mock_cloud, pid %1, ").arg(holder) : QString();
        const QString how = holder > 0 ? QStringLiteral("end it first (kill %1)").arg(holder) : QStringLiteral("end that one first");
        std::fprintf(stderr, "vnq_mock_cloud: another mock cloud serves %s (%sholding %s locked); %s\n",
                     qPrintable(root->path()), qPrintable(who), qPrintable(folders->state.path()), qPrintable(how));
        return 1;
    }
    case StateHold::Failed:
        std::fprintf(stderr, "vnq_mock_cloud: %s\n", qPrintable(failure));
        return 1;
    }

    TestCa ca;
    MockServerOptions options;
    // It serves for months: nothing of it looks back at the requests.
    options.keepsRecords = false;
    options.tls = !parser.isSet(plainOption);
    options.leaf = ca.validLeaf();
    options.port = quint16(parser.value(portOption).toUInt());
    MockHttpServer server(options);
    if (!ca.isValid() || !server.isListening()) {
        std::fprintf(stderr, "vnq_mock_cloud: cannot listen on port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    MockSoapService service(&server);
    serveSeedData(service);
    MockJsonService json(&server);
    serveSeedData(service, json);

    std::unique_ptr<ConnectProxy> proxy;
    if (parser.isSet(proxyPortOption)) {
        proxy = std::make_unique<ConnectProxy>(quint16(parser.value(proxyPortOption).toUInt()));
        if (!proxy->isListening()) {
            std::fprintf(stderr, "vnq_mock_cloud: cannot listen on proxy port %s\n", qPrintable(parser.value(proxyPortOption)));
            return 1;
        }
        if (parser.isSet(proxyAuthOption)) {
            const QString auth = parser.value(proxyAuthOption);
            proxy->setCredentials(auth.section(QLatin1Char(':'), 0, 0), auth.section(QLatin1Char(':'), 1));
        }
    }

    QObject::connect(&service, &MockSoapService::stored, [&] { saveState(service, json, folders->state); });
    QObject::connect(&json, &MockJsonService::stored, [&] { saveState(service, json, folders->state); });
    QObject::connect(&server, &MockHttpServer::requestReceived, [&](const MockRequest& r) {
        const QString line = QStringLiteral("%1 %2 %3 %4 %5\n")
                                 .arg(QDateTime::currentDateTime().toString(Qt::ISODate), QString::fromLatin1(r.method),
                                      QString::fromUtf8(r.path), QString::fromUtf8(r.header("SOAPAction")),
                                      masked(QString::fromUtf8(r.body)));
        writeFile(folders->log, QStringLiteral("mock-cloud.log"), line.toUtf8(), true);
    });
    saveState(service, json, folders->state);

    if (!writeFile(folders->ca, QStringLiteral("cloud-ca.pem"), ca.caPem())
        || !writeFile(folders->param, QStringLiteral("cloud.param"),
                      (service.serviceUrl() + QStringLiteral("\n\n") + QLatin1String(MockSoapService::defaultCloudKey)
                       + QLatin1Char('\n'))
                          .toUtf8())
        // The client key line stays empty: the terminal derives its own.
        || !writeFile(folders->param, QStringLiteral("merid.param"), (json.serviceUrl() + QStringLiteral("\n\n")).toUtf8())) {
        std::fprintf(stderr, "vnq_mock_cloud: cannot write under %s\n", qPrintable(root->path()));
        return 1;
    }
    std::printf("vnq_mock_cloud: %s %s\n", qPrintable(service.serviceUrl()), qPrintable(json.serviceUrl()));
    if (proxy)
        std::printf("vnq_mock_cloud: CONNECT proxy on 127.0.0.1:%u\n", unsigned(proxy->port()));
    std::fflush(stdout);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (quitRequested)
            app.quit();
    });
    poll.start(100);
    const int maxSeconds = parser.value(maxSecondsOption).toInt();
    if (maxSeconds > 0)
        QTimer::singleShot(maxSeconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
