#include "monitor/dvd_detection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/file_io.h"
#include "base/write_log.h"
#include "config/data_path.h"
#include "platform/ports/platform.h"
#include "platform/ports/process_list.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {

using PlayerList = std::vector<std::u16string>;

// The list is written at start-up on the window's thread and read by both
// threads; a reader keeps the list it took even if a new one replaces it.
std::mutex playerListMutex;
std::shared_ptr<const PlayerList> currentPlayerList = std::make_shared<const PlayerList>();

std::shared_ptr<const PlayerList> playerListSnapshot() {
    std::lock_guard lock(playerListMutex);
    return currentPlayerList;
}

// Up to kMediaListReadBytes bytes of a regular file; nullopt when it cannot
// be opened or read. Anything but a regular file (a FIFO, a device) is
// refused, so reading can neither block nor run on without end.
std::optional<std::vector<uint8_t>> readListFile(const std::filesystem::path& path) {
    std::string text;
    const FileReadStatus status = readWholeFile(path, text, kMediaListReadBytes);
    // A longer file is read as far as the cap: the rest is never looked at.
    if (status != FileReadStatus::Ok && status != FileReadStatus::TooLarge) return std::nullopt;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The characters of the bytes read, little-endian. An odd last byte is half a
// character and dropped; the text ends at its first NUL, as the zero-ended
// text it is read into would.
std::u16string decodeUtf16Le(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

// The first character (the byte-order mark) is skipped; each comma ends an
// entry and the two characters after it (CR LF) are skipped; what follows the
// last comma is ignored.
PlayerList parsePlayerList(std::u16string_view text) {
    PlayerList names;
    size_t start = 1;
    while (start < text.size() && names.size() < kPlayerListCapacity) {
        size_t comma = text.find(u',', start);
        if (comma == std::u16string_view::npos) break;
        std::u16string_view entry = text.substr(start, comma - start);
        names.emplace_back(entry.substr(0, kPlayerNameMaxChars));
        WriteLog(u"DVDplayerList %s", names.back());
        start = comma + 3;
    }
    return names;
}

constexpr char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

// The program name room of the process examination: longer names are cut.
constexpr size_t kProgramNameMaxChars = 259;
constexpr std::u16string_view kPowerDvd = u"PowerDVD";
constexpr size_t kPowerDvdMaxChars = 14;

bool isPlayerProgram(std::u16string_view program, const PlayerList& list) {
    if (list.empty()) return false;
    if (program.size() >= kPowerDvd.size() &&
        equalIgnoringCase(program.substr(0, kPowerDvd.size()), kPowerDvd)) {
        return program.size() <= kPowerDvdMaxChars;
    }
    for (const std::u16string& entry : list) {
        // A program name that is the beginning of an entry counts.
        if (entry.size() >= program.size() &&
            equalIgnoringCase(std::u16string_view(entry).substr(0, program.size()), program)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void loadPlayerList() {
    PlayerList names;
    if (auto bytes = readListFile(dataPath(u"MediaList.txt"))) names = parsePlayerList(decodeUtf16Le(*bytes));
    auto list = std::make_shared<const PlayerList>(std::move(names));
    std::lock_guard lock(playerListMutex);
    currentPlayerList = std::move(list);
}

std::vector<std::u16string> playerListNames() { return *playerListSnapshot(); }

bool detectDvdPlayer() {
    bool found = false;
    // A machine without a process list lists none.
    ProcessList* processes = platform().processList;
    std::vector<uint32_t> ids;
    if (!processes->processIds(ids)) {
        monitorState().dvdPlayerRunning = true;
        return true;
    }
    auto list = playerListSnapshot();
    if (!list->empty()) {
        for (uint32_t id : ids) {
            std::optional<std::u16string> program = processes->programName(id);
            // An empty name is no name: the process does not count.
            if (!program || program->empty()) continue;
            std::u16string_view name(*program);
            if (isPlayerProgram(name.substr(0, kProgramNameMaxChars), *list)) {
                found = true;
                break;
            }
        }
    }
    monitorState().dvdPlayerRunning = found;
    return found;
}

}  // namespace nelvo
