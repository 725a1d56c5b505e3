// One pass of the idle wait's process scan: the process ids, then the program
// name of each, as the player detection does when no player runs. Over a
// made /proc of 300 processes (folders with a "stat" file and an "exe" link)
// and over this machine's /proc. The list object lives across passes, as the
// program's does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "platform/linux/proc_process_list.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 300;

// A /proc of kProcesses processes, removed at exit.
class FakeProc {
public:
    FakeProc() {
        std::string pattern = (fs::temp_directory_path() / "nelvo-bench-proc-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        root_ = pattern;
        for (int i = 0; i < kProcesses; ++i) {
            const std::string pid = std::to_string(1000 + i * 7);
            fs::create_directory(root_ / pid);
            const std::string program = "/usr/lib/app" + std::to_string(i % 40) + "/program-" + std::to_string(i);
            fs::create_symlink(program, root_ / pid / "exe");
            std::ofstream(root_ / pid / "stat") << pid << " (program-" << i
                                                << ") S 1 1 1 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 "
                                                << 5000 + i << " 1000000 200 18446744073709551615 0 0 0 0 0 0 0 0 0 "
                                                   "0 0 0 17 1 0 0 0 0 0\n";
        }
        for (const char* other : {"self", "sys", "net", "cpuinfo"}) fs::create_directory(root_ / other);
    }
    ~FakeProc() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

void scan(benchmark::State& state, const fs::path& root) {
    nelvo::ProcProcessList list(root);
    std::vector<uint32_t> ids;
    size_t named = 0;
    for (auto _ : state) {
        if (!list.processIds(ids)) {
            state.SkipWithError("cannot list the processes");
            return;
        }
        for (uint32_t id : ids) named += list.programName(id).has_value();
        benchmark::DoNotOptimize(named);
    }
    state.counters["processes"] = static_cast<double>(ids.size());
}

void BM_ScanFakeProc300(benchmark::State& state) {
    static FakeProc proc;
    scan(state, proc.root());
}
BENCHMARK(BM_ScanFakeProc300)->Unit(benchmark::kMicrosecond);

void BM_ScanRealProc(benchmark::State& state) { scan(state, "/proc"); }
BENCHMARK(BM_ScanRealProc)->Unit(benchmark::kMicrosecond);

// For comparison: reading every process's "stat" once per pass, what a cache
// keyed by the start time would have to do before it could skip a link read.
void BM_StatOfEveryRealProcess(benchmark::State& state) {
    nelvo::ProcProcessList list;
    std::vector<uint32_t> ids;
    std::string text;
    for (auto _ : state) {
        if (!list.processIds(ids)) {
            state.SkipWithError("cannot list the processes");
            return;
        }
        for (uint32_t id : ids) nelvo::readWholeFile("/proc/" + std::to_string(id) + "/stat", text, 4096);
        benchmark::DoNotOptimize(text);
    }
    state.counters["processes"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_StatOfEveryRealProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
