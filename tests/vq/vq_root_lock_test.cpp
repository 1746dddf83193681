// One run per board root: ./vq run on a root that a run, a cloud request or a mock cloud holds is
// refused naming the holder; ./vq pid names only a run of this checkout that holds the root; and
// a lock that vq only looks at is not taken.
#include "heldrun.h"
#include "ownprocess.h"
#include "runningboard.h"
#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vnq::test {
namespace vq_root_lock_test {

// One terminal per board root: a second ./vq run on the root of a running one is refused
// before it touches the board, naming the running one, and that one runs on. The root stays
// held whatever becomes of the files under it: the record of the run is written anew, never
// through a link in its place (nothing outside the root is written), and replacing it frees
// nothing. Programs that outlive their run (here the terminal, stopped while the run was killed
// outright) keep the root: the refusal names them and their process group, which ends them, and
// the next run starts.
TEST(VqScript, ASecondRunOnARunningBoardRootIsRefused)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-twice-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath(QStringLiteral("not-the-board.txt"));
    QFile text(outsideFile);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("outside\n") == 8);
    text.close();
    ASSERT_TRUE(root.makeDir(QStringLiteral("/sim")));
    for (const char* record : {"/sim/vq-run.holder", "/sim/vq-run.lock"})
        ASSERT_TRUE(QFile::link(outsideFile, root.path(QLatin1String(record))));

    auto first = std::make_unique<RunningBoard>(root.root(), QStringList{QStringLiteral("-Basic")});
    ASSERT_TRUE(first->started());
    ASSERT_TRUE(boardIsUp(root.root(), *first));
    EXPECT_EQ(fileText(outsideFile), QStringLiteral("outside\n"));
    const QString holder = root.path(QStringLiteral("/sim/vq-run.holder"));
    EXPECT_FALSE(QFileInfo(holder).isSymLink());
    EXPECT_TRUE(fileText(holder).startsWith(QStringLiteral("./vq run -Basic, pid %1,").arg(first->pid()))) << fileText(holder).toStdString();

    const auto refusedNamingTheFirst = [&](const char* what) {
        SCOPED_TRACE(what);
        RunningBoard second(root.root());
        ASSERT_TRUE(second.started());
        const QString refusal = second.refusal();
        EXPECT_EQ(second.exitStatus(), 2) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: a terminal already runs on board root %1").arg(root.root())))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("pid %1").arg(first->pid()))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("kill %1").arg(first->pid()))) << refusal.toStdString();
    };
    refusedNamingTheFirst("the record of the run in place");
    ASSERT_TRUE(QFile::remove(holder));
    ASSERT_TRUE(root.writeFile(QStringLiteral("/sim/vq-run.holder"), "nobody\n"));
    refusedNamingTheFirst("the record of the run replaced");

    // The first terminal still takes cards on its socket.
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);
    const QString log = root.path(QStringLiteral("/var/log/VantroQo.log"));
    EXPECT_TRUE(pollUntil([&] { return fileText(log).contains(QStringLiteral("Tikwarden -D 180")); }, 10000));

    const qint64 session = first->pid();
    const vnq::test::OwnProcess terminal = vnq::test::OwnProcess::marked(pidNamed(liveProcessesOf(session), QStringLiteral("VantroQo")));
    ASSERT_TRUE(terminal.isValid());
    terminal.signal(SIGSTOP);
    first->signal(SIGKILL);
    const QStringList survivor{QStringLiteral("%1 VantroQo").arg(terminal.pid())};
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(session) == survivor; }, 10000))
        << liveProcessesOf(session).join(QStringLiteral(", ")).toStdString();
    {
        RunningBoard next(root.root());
        ASSERT_TRUE(next.started());
        const QString refusal = next.refusal();
        EXPECT_EQ(next.exitStatus(), 2) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("vq run: board root %1 is held by programs that outlived their ./vq run").arg(root.root())))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral(": %1 VantroQo;").arg(terminal.pid()))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("end them with kill -- -%1 (their process group)").arg(session)))
            << refusal.toStdString();
    }
    // As the refusal says (the stopped terminal takes the signal once it runs on).
    first->signalGroup(SIGTERM);
    first->signalGroup(SIGCONT);
    EXPECT_TRUE(pollUntil([&] { return liveProcessesOf(session).isEmpty(); }, 10000));
    first.reset();

    // The killed run's logs would show a board that is up; the next run must write its own.
    for (const char* name : {"/var/log/sim-commands.log", "/var/log/VantroQo.log"})
        QFile::remove(root.path(QLatin1String(name)));
    RunningBoard third(root.root());
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(boardIsUp(root.root(), third));
    ASSERT_EQ(runVq(root.root(), {QStringLiteral("card"), QStringLiteral("0123456789abcdef")}), 0);
    EXPECT_TRUE(pollUntil([&] { return fileText(log).contains(QStringLiteral("Tikwarden -D 180")); }, 10000));
}

// A cloud request of ./vq cloud is the board's one worker while it runs: it holds the board
// root as a run does, so a ./vq run started meanwhile is refused, naming the request. Here the
// service takes the request's connection and never answers.
TEST(VqScript, ARunWhileACloudRequestRunsIsRefused)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-cloudheld-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_TRUE(root.writeFile(QStringLiteral("/VnQo/var/cloud.param"),
                               QStringLiteral("http://127.0.0.1:%1/service\n\nkey\n").arg(ntohs(address.sin_port)).toUtf8()));

    SessionProcess request;
    request.setWorkingDirectory(sourceTree());
    request.setProcessEnvironment(withRoot(root.root()));
    request.setProcessChannelMode(QProcess::MergedChannels);
    request.start(QStringLiteral("bash"), {QStringLiteral("./vq"), QStringLiteral("cloud"), QStringLiteral("service")});
    ASSERT_TRUE(request.waitForStarted(5000));
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 120000), 1) << "no request reached the service: " << request.readAll().toStdString();
    // Held where it waits for the answer: the request gives up after 30 s without one, which the
    // commands below can outlast on a busy machine. Stopped, it holds the root all the same.
    const vnq::test::OwnProcess requestGroup = vnq::test::OwnProcess::child(request.processId());
    ASSERT_TRUE(requestGroup.signalGroup(SIGSTOP));

    QByteArray errors;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("run")}, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("vq run: a cloud request runs on board root %1 (./vq cloud service, pid %2,")
                                    .arg(root.root())
                                    .arg(request.processId())
                                    .toUtf8()))
        << errors.toStdString();
    EXPECT_FALSE(root.exists(QStringLiteral("/tmp/iccard.uds")));
    // A second request beside it is told that one runs, which it may follow: the mock it asks is
    // up, and no terminal holds the root.
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("cloud"), QStringLiteral("1")}, &errors), 1);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("vq cloud: a cloud request runs on board root %1 (./vq cloud service, pid %2,")
                                      .arg(root.root())
                                      .arg(request.processId())
                                      .toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(errors.endsWith("); one cloud worker per board: run this one once it has ended\n")) << errors.toStdString();
    QByteArray said;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, nullptr, &said), 0);
    EXPECT_EQ(said.toStdString(), std::to_string(request.processId()) + "\n");

    // Its record goes with it (SIGTERM waits for the stopped request to go on).
    requestGroup.signalGroup(SIGTERM);
    requestGroup.signalGroup(SIGCONT);
    EXPECT_TRUE(request.waitForFinished(60000)) << "the cloud request did not end on SIGTERM";
    ::close(listener);
    EXPECT_TRUE(pollUntil([&] { return rootIsFree(root.root()); }, 60000));
    EXPECT_FALSE(root.exists(QStringLiteral("/sim/vq-run.holder")));
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}), 1);
}

// A mock cloud that serves a board root holds it for the cloud editions: a second mock on the
// root ends at once, naming the first and the root, and ./vq run -Cloud or -Merid on it is
// refused before anything on the root changes, naming the mock's pid and how to end it (the walks
// of docs/cloud.md start one alone for ./vq cloud, which says so where none runs). The two would
// share the mock's state, and the run's would write its own cloud.param over the first's. Only the
// mock that holds the lock is named: a shell that holds the mock's state folder open, with a lower
// pid than the mock's, is none.
TEST(VqScript, ACloudRunOnARootWhoseMockIsUpIsRefused)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-mock-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(root.makeDir(QStringLiteral("/var/mock-cloud")));
    QProcess openShell;
    openShell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(exec 3<"$0" && echo open && exec sleep 300)sh"),
                                             root.path(QStringLiteral("/var/mock-cloud"))});
    ASSERT_TRUE(openShell.waitForReadyRead(30000)) << "the shell did not open the mock's state folder";
    const QString program = qEnvironmentVariable("VNQ_BUILD_DIR") + QStringLiteral("/sim/cloud/vnq_mock_cloud");
    // Without a mock, ./vq cloud has no service to ask, and says how to start one for it.
    QByteArray unserved;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("cloud"), QStringLiteral("1")}, &unserved), 1);
    EXPECT_EQ(unserved.toStdString(),
              QStringLiteral("vq cloud: no %1/VnQo/var/cloud.param, which the mock cloud writes as it starts; start it alone first: "
                             "%2 --root %1 &\n")
                  .arg(root.root(), program)
                  .toStdString());
    EXPECT_TRUE(rootIsFree(root.root()));
    const QStringList alone{QStringLiteral("--root"), root.root(), QStringLiteral("--max-seconds"), QStringLiteral("300")};
    QProcess mock;
    mock.setProcessChannelMode(QProcess::MergedChannels);
    mock.start(program, alone);
    ASSERT_TRUE(mock.waitForStarted(5000));
    const QString merid = root.path(QStringLiteral("/VnQo/var/merid.param"));
    ASSERT_TRUE(pollUntil([&] { return !fileText(merid).isEmpty() || mock.state() == QProcess::NotRunning; }, 60000))
        << mock.readAll().toStdString();
    const QString params = fileText(root.path(QStringLiteral("/VnQo/var/cloud.param"))) + fileText(merid);

    // The second, given the root relative to its working directory, names the root as resolved
    // and the first mock's pid.
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(QFileInfo(root.root()).path());
    second.start(program, {QStringLiteral("--root"), QStringLiteral("./") + QFileInfo(root.root()).fileName() + QStringLiteral("/."),
                           QStringLiteral("--max-seconds"), QStringLiteral("300")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString served = QFileInfo(root.root()).canonicalFilePath();
    EXPECT_EQ(second.readAll().toStdString(), QStringLiteral("vnq_mock_cloud: another mock cloud serves %1 (vnq_mock_cloud, pid %2, "
                                                             "holding %1/var/mock-cloud locked); end it first (kill %2)\n")
                                                  .arg(served)
                                                  .arg(mock.processId())
                                                  .toStdString());

    for (const QString& edition : {QStringLiteral("-Cloud"), QStringLiteral("-Merid")}) {
        SCOPED_TRACE(edition.toStdString());
        QByteArray errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("run"), edition}, &errors), 2);
        EXPECT_EQ(errors.toStdString(), QStringLiteral("vq run: a mock cloud already serves board root %1 (vnq_mock_cloud, pid %2); end it "
                                                       "(kill %2, or Ctrl-C or kill %<job> in the shell that started it), then start "
                                                       "./vq run %3 again\n")
                                            .arg(root.root())
                                            .arg(mock.processId())
                                            .arg(edition)
                                            .toStdString());
        EXPECT_FALSE(root.exists(QStringLiteral("/sim/vq-run.holder")));
        EXPECT_TRUE(rootIsFree(root.root()));
    }
    EXPECT_EQ(fileText(root.path(QStringLiteral("/VnQo/var/cloud.param"))) + fileText(merid), params);
    EXPECT_FALSE(root.exists(QStringLiteral("/VnQo/app/App"))) << "the board was laid out";
    EXPECT_EQ(mock.state(), QProcess::Running);

    // As the refusal says.
    vnq::test::OwnProcess::child(mock.processId()).signal(SIGTERM);
    EXPECT_TRUE(mock.waitForFinished(10000));

    // The cloud.param the mock wrote outlives it: ./vq cloud says that no mock answers at its
    // address, and how to start one, before any request runs.
    QByteArray unanswered;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("cloud"), QStringLiteral("1")}, &unanswered), 1);
    const QString param = root.path(QStringLiteral("/VnQo/var/cloud.param"));
    EXPECT_EQ(unanswered.toStdString(),
              QStringLiteral("vq cloud: no mock cloud answers at %1 (the mock that wrote %2 has ended); start it alone again: "
                             "%3 --root %4 &\n")
                  .arg(fileText(param).section(QLatin1Char('\n'), 0, 0), param, program, root.root())
                  .toStdString());
    EXPECT_FALSE(root.exists(QStringLiteral("/var/log/cloudreq.log"))) << "a request ran";
    EXPECT_TRUE(rootIsFree(root.root()));
    openShell.kill();
    openShell.waitForFinished(10000);
}

// A board root reached through a link (VNQ_ROOT a link to a folder) is that folder to every
// command: through the link, ./vq pid names the run on it, whether that run was started through
// the link or on the folder, a second run is refused naming the first and the folder, and
// the way docs/run.md gives ends the run. The run is held at its first step.
TEST(VqScript, ARootReachedThroughALinkIsTheFolderItLeadsTo)
{
    for (const bool runThroughTheLink : {true, false}) {
        SCOPED_TRACE(runThroughTheLink ? "the run started through the link" : "the run started on the folder");
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-linked-root-XXXXXX"));
        QTemporaryDir links(QStringLiteral("/tmp/vnq-links-XXXXXX"));
        ASSERT_TRUE(root.isValid() && links.isValid());
        const QString link = links.filePath(QStringLiteral("root"));
        ASSERT_TRUE(QFile::link(root.root(), link));
        const HeldCommand held(QStringLiteral("dpkg"), QStringLiteral("--print-architecture"));
        ASSERT_TRUE(held.isReady());
        const std::unique_ptr<RunningBoard> board = runBeside(held, runThroughTheLink ? link : root.root());
        ASSERT_TRUE(heldAtIt(*board, held)) << board->output();

        QByteArray said, errors;
        EXPECT_EQ(runVq(link, {QStringLiteral("pid")}, &errors, &said), 0) << errors.toStdString();
        EXPECT_EQ(said.toStdString(), std::to_string(board->pid()) + "\n");
        EXPECT_EQ(runVq(link, {QStringLiteral("run")}, &errors), 2);
        EXPECT_TRUE(errors.startsWith(QStringLiteral("vq run: a terminal already runs on board root %1 (./vq run, pid %2,")
                                          .arg(root.root())
                                          .arg(board->pid())
                                          .toUtf8()))
            << errors.toStdString();
        EXPECT_EQ(endTheRunAsReadmeSays(link), 0);
        held.release();
        EXPECT_TRUE(endedLeavingNothing(root, *board));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// ./vq pid names a process only when it is a ./vq run or ./vq cloud of this checkout holding the
// root: one of another kind that holds the root's folder open as descriptor 8 and locked, which
// a record of a run names, is not named (as a run that outlived theirs), so the way docs/run.md
// gives to end a run signals nothing: a plain program, and the vq of another checkout.
TEST(VqScript, PidNamesNoProcessButARunOfThisCheckout)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString otherVq = elsewhere.filePath(QStringLiteral("vq"));
    QFile script(otherVq);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("exec 8<\"$VNQ_ROOT\" && flock -n 8 && sleep 600\n");
    script.close();
    struct Case {
        const char* what;
        QStringList command;
    };
    const Case cases[] = {
        {"a plain program", {QStringLiteral("bash"), QStringLiteral("-c"), QStringLiteral(R"(exec 8<"$VNQ_ROOT" && flock -n 8 && exec sleep 600)")}},
        {"another checkout's ./vq run", {QStringLiteral("bash"), otherVq, QStringLiteral("run")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-stranger-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        SignalHoldingProcess holder;
        holder.setProcessEnvironment(withRoot(root.root()));
        holder.start(c.command.first(), c.command.mid(1));
        ASSERT_TRUE(holder.waitForStarted(5000));
        ASSERT_TRUE(pollUntil([&] { return !rootIsFree(root.root()); }, 30000));
        ASSERT_TRUE(root.writeFile(QStringLiteral("/sim/vq-run.holder"),
                                   QStringLiteral("./vq run, pid %1, since 2024-01-01 00:00:00\n").arg(holder.processId()).toUtf8()));

        QByteArray said, errors;
        EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, &errors, &said), 1);
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        EXPECT_EQ(errors.toStdString(), "vq pid: no ./vq run holds board root " + root.root().toStdString()
                                            + "; programs that outlived theirs do (./vq run names them)\n");
        EXPECT_NE(endTheRunAsReadmeSays(root.root()), 0);
        EXPECT_FALSE(signalPending(holder.processId(), SIGINT)) << "README's way to end a run signalled " << c.what;
        vnq::test::OwnProcess::child(holder.processId()).signalGroup(SIGKILL);
        holder.waitForFinished(5000);
    }
}

// Looking whether a lock is held takes none: ./vq run -Cloud looks for a mock cloud on the root
// without taking the lock of the mock's state folder (a mock starting at that moment would find
// it taken and end: "another mock cloud serves"), and ./vq pid looks at the root's lock without
// taking it (a ./vq cloud taking it at that moment would be refused). The run is held once it has
// looked (its record written): the only lock then is the root's, which its supervisor holds; and
// so it is once ./vq pid has looked too.
TEST(VqScript, LooksAtALockWithoutTakingIt)
{
    vnq::test::TempBoardRoot root(QStringLiteral("/tmp/vnq-looks-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(root.makeDir(QStringLiteral("/var/mock-cloud")));
    const HeldMoment held(QStringLiteral("recorded"));
    ASSERT_TRUE(held.isReady());
    const std::unique_ptr<RunningBoard> board = runHeldAt(held, root.root(), {QStringLiteral("-Cloud")});
    ASSERT_TRUE(heldAtIt(*board, held)) << board->output();
    const auto locks = [&] {
        return QStringLiteral("root: %1; the mock's state: %2")
            .arg(rootHolders(root.root()).join(QStringLiteral(", ")), rootHolders(root.path(QStringLiteral("/var/mock-cloud"))).join(QStringLiteral(", ")));
    };
    const QString supervisor = QStringLiteral("root: %1 %2 vnq_supervisor; the mock's state: ").arg(board->pid()).arg(board->pid());
    EXPECT_EQ(locks().toStdString(), supervisor.toStdString());
    QByteArray said;
    EXPECT_EQ(runVq(root.root(), {QStringLiteral("pid")}, nullptr, &said), 0);
    EXPECT_EQ(said.toStdString(), std::to_string(board->pid()) + "\n");
    EXPECT_EQ(locks().toStdString(), supervisor.toStdString());
    EXPECT_EQ(endTheRunAsReadmeSays(root.root()), 0);
    held.release();
    EXPECT_TRUE(endedLeavingNothing(root, *board));
}

// The IN_OPEN events waiting on an inotify descriptor, read without waiting.
int opensRead(int watch)
{
    alignas(inotify_event) char events[4096];
    int opens = 0;
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (const char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opens += (event->mask & IN_OPEN) != 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return opens;
}

// The opens of the folder that watch (an inotify descriptor watching it, not waiting) reports
// while look runs. look runs on a thread of its own while this one waits for its end or for an
// open, whichever comes first: at an open, release() lets go of the lock the test holds, so that a
// look that waits for the lock ends too and is caught, instead of holding the test up.
int opensWhile(int watch, const std::function<void()>& look, const std::function<void()>& release)
{
    int ended[2];
    if (::pipe2(ended, O_CLOEXEC) != 0)
        return -1;
    std::thread looking([&] {
        look();
        const char done = 1;
        while (::write(ended[1], &done, 1) < 0 && errno == EINTR) {
        }
    });
    int opens = 0;
    for (bool over = false; !over;) {
        pollfd what[] = {{watch, POLLIN, 0}, {ended[0], POLLIN, 0}};
        if (::poll(what, 2, -1) < 0 && errno != EINTR)
            break;
        over = what[1].revents != 0;
        opens += opensRead(watch);
        if (opens > 0)
            release();
    }
    looking.join();
    // The look has ended: every open it made is queued by now.
    opens += opensRead(watch);
    ::close(ended[0]);
    ::close(ended[1]);
    return opens;
}

// The tests' look at whether a run holds a root is vq's own (lock_held, sim/root-lock.sh), and it
// takes no lock: it never opens the root's folder, as taking its lock would, so a run that takes
// the lock while the look is under way never finds it taken. The folder is watched for opens
// while the test holds its lock and once it has let it go: the look tells a held root from a free
// one, opening nothing, and never waits for the lock.
TEST(VqScript, TheTestsLookAtARootsLockTakesNone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray path = QFile::encodeName(root.path());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path.constData(), IN_OPEN), 0);
    int held = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto release = [&] {
        if (held >= 0)
            ::close(held);
        held = -1;
    };
    opensRead(watch);  // the test's own

    struct Case {
        const char* what;
        bool holdsTheLock;
    };
    for (const Case& c : {Case{"the test holds the root's lock", true}, Case{"the lock let go", false}}) {
        SCOPED_TRACE(c.what);
        if (!c.holdsTheLock)
            release();
        bool free = false;
        const auto look = [&] { free = rootIsFree(root.path()); };
        EXPECT_EQ(opensWhile(watch, look, release), 0) << "the look opened the root's folder";
        EXPECT_EQ(free, !c.holdsTheLock);
    }
    ::close(watch);
}

}  // namespace vq_root_lock_test
}  // namespace vnq::test
