#include <gtest/gtest.h>

#include "liveboard.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <csignal>

namespace vnq::test {
extern const char defaultSourceDir[];
extern const char defaultBuildDir[];
}  // namespace vnq::test

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build the undefined behaviour checks of the tests' own objects trap, an
// illegal instruction: AddressSanitizer reports it as a fault of its own ("AddressSanitizer:
// ILL"), with the stack of the check, whose first line names the undefined operation's line.
// ASAN_OPTIONS set in the environment comes on top.
extern "C" const char* __asan_default_options()
{
    return "handle_sigill=1";
}
#endif

// Every test executable runs on a Qt core application, like the programs under test.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // SIGINT and SIGQUIT take their default actions here and in every program the tests start,
    // however this program was started: a shell without job control starts a background job
    // with both ignored, which the programs it starts inherit and no script can trap, and a
    // test that ends a script of the board with SIGINT would wait on it in vain.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    if (!qEnvironmentVariableIsSet("VNQ_SOURCE_DIR"))
        qputenv("VNQ_SOURCE_DIR", vnq::test::defaultSourceDir);
    if (!qEnvironmentVariableIsSet("VNQ_BUILD_DIR"))
        qputenv("VNQ_BUILD_DIR", vnq::test::defaultBuildDir);
    // The system's CA store of the code under test, and of every program the tests start, is a
    // bundle of one certificate of the checkout's, whatever the environment names: the host's
    // bundle, some 150 certificates, made each cloud process spend a third of its time parsing
    // it, and a test's outcome never depends on the host's CAs (the mock cloud is trusted
    // through the board's own file).
    qputenv("SSL_CERT_FILE", QByteArray(vnq::test::defaultSourceDir) + "/tests/support/ca-bundle.pem");
    // The terminal ends at its daily reboot time, 03:00 as shipped, and the simulated board
    // starts it no more: a test that ran a terminal across it failed by the hour it ran at. Every
    // setting.db the layout lays out for a test takes a reboot time 12 hours from this program's
    // start (VNQ_REBOOT_MINUTE, sim/make-board-root.sh).
    qputenv("VNQ_REBOOT_MINUTE", QByteArray::number(vnq::test::rebootMinuteAwayFromNow()));
    QCoreApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    return RUN_ALL_TESTS();
}
