// Reading the settings file: a file of N REG_DWORD values, all in one key or
// spread over several, parsed from its bytes (`BM_ParseSettingsFile`) and
// loaded by a store from disk (`BM_LoadSettingsStore`: read, decode, parse).
// The file is made once per case; the store's load never writes a file that
// holds no more than a key and a file may hold.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/linux/registry_file_store.h"

namespace {

namespace fs = std::filesystem;

// "Windows Registry Editor Version 5.00" and `values` values named
// "value000000"... spread evenly over `keys` keys under Software\Bench.
std::string settingsFile(long values, long keys) {
    std::string out = "Windows Registry Editor Version 5.00\n\n";
    const long perKey = values / keys;
    char line[80];
    for (long k = 0; k < keys; ++k) {
        std::snprintf(line, sizeof line, "[HKEY_CURRENT_USER\\Software\\Bench\\Key%ld]\n", k);
        out += line;
        for (long v = 0; v < perKey; ++v) {
            std::snprintf(line, sizeof line, "\"value%06ld\"=dword:%08lx\n", v, (v * 7919) & 0xFFFFFFFF);
            out += line;
        }
        out += "\n";
    }
    return out;
}

class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        std::string pattern = (fs::temp_directory_path() / "nelvo-bench-registry-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir_ = pattern;
        std::ofstream(path(), std::ios::binary) << bytes;
    }
    ~TempFile() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path path() const { return dir_ / "registry.reg"; }

private:
    fs::path dir_;
};

void BM_ParseSettingsFile(benchmark::State& state) {
    const std::string bytes = settingsFile(state.range(0), state.range(1));
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto parsed = nelvo::registry_file::parse(bytes);
        kept = 0;
        for (const auto& key : parsed.keys) kept += key.values.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["values_kept"] = static_cast<double>(kept);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_LoadSettingsStore(benchmark::State& state) {
    const TempFile file(settingsFile(state.range(0), state.range(1)));
    for (auto _ : state) {
        nelvo::RegistryFileStore store(file.path());
        benchmark::DoNotOptimize(store.keyExists(u"Software\\Bench\\Key0"));
    }
}

// {values, keys}: the one-key files, and as many values kept in keys
// of at most 10 000 values each.
BENCHMARK(BM_ParseSettingsFile)
    ->Args({20000, 1})
    ->Args({80000, 1})
    ->Args({20000, 2})
    ->Args({80000, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsStore)->Args({20000, 2})->Args({80000, 8})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
