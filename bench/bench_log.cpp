// Linked into every benchmark program: the log lines of the terminal's code that a benchmark
// runs (Qt's message output, where MyDebug and DebugLine write) go to the file VNQ_BENCH_LOG
// names, which ./vq bench sets, instead of standard error, where thousands of them would bury
// the figures (and the errors the benchmarks' simulated board provokes on purpose would look
// like failures). A program's lines there follow a line that names it, where it logs any.
// Without VNQ_BENCH_LOG, or when the file cannot be opened, they go to standard error as in any
// Qt program.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::FILE* logFile = nullptr;
bool named = false;

void toLogFile(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!named) {
        std::fprintf(logFile, "== %s\n", program_invocation_short_name);
        named = true;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), logFile);
    // A fatal message, which ends the program, is also said where the program's end is seen.
    if (type == QtFatalMsg) {
        std::fflush(logFile);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
}

struct LogToFile {
    LogToFile()
    {
        const char* path = std::getenv("VNQ_BENCH_LOG");
        if (!path || !*path || !(logFile = std::fopen(path, "ae")))
            return;
        qInstallMessageHandler(toLogFile);
    }
};

const LogToFile logToFile;

}  // namespace
