/*
 * Answers each query by reading the processor counters afresh, so nothing is cached and two
 * queries in a row can see different moments. The text goes through read(), which gathers the
 * summed "cpu " line and the count of "cpuN" lines in one pass, and toUnits() then scales ticks
 * for the two time queries. A line that cannot be parsed or a sum that overflows ends in Failed,
 * and the caller's output variable is then left untouched.
 */
#include "platform/linux/proc_stat_processor_times.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"

namespace nelvo {

namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;  // 100 ns units
// /proc/stat is a few kilobytes even with thousands of processors' lines.
constexpr std::streamsize kMaxStatBytes = 4 << 20;
// The columns summed into the total: user, nice, system, idle, iowait, irq,
// softirq, steal. The guest columns after them are already inside user and nice.
constexpr size_t kTotalColumns = 8;
constexpr size_t kIdleColumn = 3;
constexpr size_t kIowaitColumn = 4;

// The unsigned numbers after the line's first word; nullopt when one is not a number.
std::optional<std::vector<uint64_t>> numbersAfterName(std::string_view line) {
    std::vector<uint64_t> numbers;
    size_t at = line.find(' ');
    while (at != std::string_view::npos && at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        // Trailing spaces end here; an empty word would otherwise fail the conversion and reject
        // the line.
        if (at >= line.size()) break;
        size_t end = line.find(' ', at);
        std::string_view word = line.substr(at, end == std::string_view::npos ? line.npos : end - at);
        uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The pointer check refuses a word that only starts with digits, such as "12x"; ec covers
        // words without digits and values beyond 64 bits.
        if (ec != std::errc{} || ptr != word.data() + word.size()) return std::nullopt;
        numbers.push_back(value);
        at = end;
    }
    return numbers;
}

bool isProcessorLine(std::string_view line) {
    return line.size() > 3 && line.substr(0, 3) == "cpu" &&
           std::isdigit(static_cast<unsigned char>(line[3]));
}

}  // namespace

ProcStatProcessorTimes::ProcStatProcessorTimes(std::filesystem::path root, long ticksPerSecond)
    : statFile_(std::move(root) / "proc" / "stat") {
    if (ticksPerSecond <= 0) ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // toUnits() divides by this, so it must not be zero: 100 stands in when sysconf gives no
    // positive answer.
    ticksPerSecond_ = ticksPerSecond > 0 ? static_cast<uint64_t>(ticksPerSecond) : 100;
}

std::optional<ProcStatProcessorTimes::Stat> ProcStatProcessorTimes::read() const {
    std::string text;
    const FileReadStatus status = readWholeFile(statFile_, text, static_cast<size_t>(kMaxStatBytes));
    // TooLarge is let through because the counters may still be in the text that was read; without
    // a "cpu " line there, sawTotal makes the read fail.
    if (status != FileReadStatus::Ok && status != FileReadStatus::TooLarge) return std::nullopt;

    Stat stat;
    bool sawTotal = false;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.substr(0, 4) == "cpu ") {
            auto numbers = numbersAfterName(line);
            if (!numbers || numbers->size() < kTotalColumns) return std::nullopt;
            uint64_t total = 0;
            for (size_t i = 0; i < kTotalColumns; ++i) {
                if (__builtin_add_overflow(total, (*numbers)[i], &total)) return std::nullopt;
            }
            stat.totalTicks = total;
            // Cannot overflow: both columns are part of the total whose sum was just checked.
            stat.idleTicks = (*numbers)[kIdleColumn] + (*numbers)[kIowaitColumn];
            sawTotal = true;
        } else if (isProcessorLine(line)) {
            ++stat.processors;
        }
    }
    if (!sawTotal) return std::nullopt;
    return stat;
}

std::optional<int64_t> ProcStatProcessorTimes::toUnits(uint64_t ticks) const {
    uint64_t scaled = 0;
    // Multiplying before dividing keeps fractions of a second: 250 ticks at 100 per second become
    // 2,500,000,000 and then 25,000,000 units, which is 2.5 s.
    if (__builtin_mul_overflow(ticks, kUnitsPerSecond, &scaled)) return std::nullopt;
    uint64_t units = scaled / ticksPerSecond_;
    if (units > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(units);
}

ProcessorQueryStatus ProcStatProcessorTimes::queryTime(int64_t& time) {
    auto stat = read();
    // The count is the divisor below, so a file without "cpuN" lines has to fail here.
    if (!stat || stat->processors == 0) return ProcessorQueryStatus::Failed;
    auto units = toUnits(stat->totalTicks);
    if (!units) return ProcessorQueryStatus::Failed;
    time = *units / stat->processors;
    return ProcessorQueryStatus::Ok;
}

ProcessorQueryStatus ProcStatProcessorTimes::queryIdleTime(int64_t& idleTime) {
    auto stat = read();
    if (!stat) return ProcessorQueryStatus::Failed;
    auto units = toUnits(stat->idleTicks);
    if (!units) return ProcessorQueryStatus::Failed;
    // Not divided by the processor count: 400 idle ticks at 100 per second give 40,000,000, even
    // when four processors shared them.
    idleTime = *units;
    return ProcessorQueryStatus::Ok;
}

ProcessorQueryStatus ProcStatProcessorTimes::queryProcessorCount(uint32_t& count) {
    auto stat = read();
    if (!stat) return ProcessorQueryStatus::Failed;
    count = stat->processors;
    return ProcessorQueryStatus::Ok;
}

}  // namespace nelvo
