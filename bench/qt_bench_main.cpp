// The main of the benchmarks that use the terminal's Qt code: a Qt application for the
// event loop, and the shipped databases and programs of the build tree the program lies in
// (<build>/bench/) unless VNQ_BUILD_DIR names another.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("VNQ_BUILD_DIR"))
        qputenv("VNQ_BUILD_DIR", QFile::encodeName(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..")));
    benchmark::Initialize(&argc, argv);
    // As BENCHMARK_MAIN does: an argument that is no option of the library's ends the program
    // before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
