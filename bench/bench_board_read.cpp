// The board read rule's whole read of the largest file it takes, 1 GiB (a download, a store's
// SQL), into the container the caller keeps it in: its time, and the peak of the process's
// resident memory it took, which is the file's size when the container is filled where it stands.
#include "vnq_boardread.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The peak resident memory of the process so far, in KiB.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file of bytes bytes in the system's temporary folder, removed with the object. Written, not
// sparse, so that every page read is a page of the file's own.
class LargeFile {
public:
    explicit LargeFile(size_t bytes)
    {
        char name[] = "/tmp/vnq-bench-read-XXXXXX";
        const int fd = mkstemp(name);
        m_path = name;
        const std::vector<char> block(1 << 20, 'x');
        for (size_t written = 0; fd >= 0 && written < bytes; written += block.size()) {
            if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                break;
        }
        if (fd >= 0)
            close(fd);
    }
    ~LargeFile() { std::remove(m_path.c_str()); }
    const char* path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

// One read of a 1 GiB file into a QByteArray, as the terminal reads a download. The counter
// peak_MiB is the growth of the process's peak resident memory over the read: the whole of the
// file held once.
void BM_ReadLargestFileWhole(benchmark::State& state)
{
    const LargeFile file(VNQ_LARGE_FILE_BOUND);
    const long before = peakKiB();
    for (auto _ : state) {
        QByteArray content;
        if (vnq::readFile(file.path(), vnq::ReadBound::largeFile(), &content) != 0 || content.size() != int(VNQ_LARGE_FILE_BOUND))
            state.SkipWithError("the file was not read whole");
        benchmark::DoNotOptimize(content.constData());
    }
    state.counters["peak_MiB"] = double(peakKiB() - before) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(VNQ_LARGE_FILE_BOUND));
}
BENCHMARK(BM_ReadLargestFileWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
