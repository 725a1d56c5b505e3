#include "config/series_script.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <type_traits>

#include "base/file_io.h"
#include "base/global_state.h"
#include "base/termination.h"
#include "base/unicode.h"
#include "base/wide_text.h"
#include "base/write_log.h"
#include "config/data_path.h"
#include "config/device_names.h"

// Lua 5.1 reports errors with longjmp. Every function below that Lua can leave
// that way (the protected bodies, the hook and the script functions) keeps only
// trivially destructible locals while it may raise, and C++ work that could
// throw runs in noexcept helpers that catch everything.

namespace nelvo {
namespace {

// The bytes one state holds, and its cap. Lives as long as its state.
struct ScriptMemory {
    std::size_t used = 0;
    std::size_t limit = kScriptMemoryLimit;
    bool running = false;  // a chunk of this state is being run
};

ScriptMemory seriesMemory;
ScriptMemory groupMemory;
lua_State* seriesState = nullptr;
lua_State* groupState = nullptr;

// The instruction budget is per run of the program's call, shared with every
// group script the run loads: a loop of LoadGroupData calls is bounded too.
// Small enough that even instructions on strings of many megabytes see the
// deadline soon; the hook itself is a counter and a clock read.
constexpr int kHookInterval = 100;
int64_t instructionsUsed = 0;
// The end of the outermost run's time.
std::chrono::steady_clock::time_point runDeadline;
std::chrono::milliseconds timeLimit = kScriptTimeLimit;
int64_t instructionBudget = kScriptInstructionBudget;
// Set when the run is to end: the reason, for the error message.
const char* stopReason = nullptr;
int runDepth = 0;
std::string lastError;

constexpr char16_t kSeriesScriptFile[] = u"Setting\\init.lua";

// Refuses to grow past the cap, so Lua raises "not enough memory".
void* limitedAlloc(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* memory = static_cast<ScriptMemory*>(ud);
    if (block == nullptr) oldSize = 0;
    if (newSize == 0) {
        std::free(block);
        memory->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && newSize - oldSize > memory->limit - memory->used) return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved == nullptr) {
        if (newSize > oldSize) return nullptr;
        // Lua counts on a shrink never failing; the old block is big enough.
        moved = block;
    }
    memory->used = memory->used - oldSize + newSize;
    return moved;
}

ScriptMemory* memoryOf(lua_State* state) {
    void* ud = nullptr;
    lua_getallocf(state, &ud);
    return static_cast<ScriptMemory*>(ud);
}

// Unreachable by design: every call that can raise runs under lua_cpcall.
// Lua ends the process when this returns; leave a trace for the developer.
int atPanic(lua_State*) {
    OutputDebugText(u"Script state: unprotected error\n");
    return 0;
}

void countHook(lua_State* state, lua_Debug*) {
    instructionsUsed += kHookInterval;
    if (stopReason == nullptr) {
        if (instructionsUsed > instructionBudget) stopReason = "script instruction limit reached";
        else if (terminationRequested()) stopReason = "script ended: the program is ending";
        else if (std::chrono::steady_clock::now() > runDeadline) stopReason = "script time limit reached";
    }
    if (stopReason != nullptr) {
        // From here every instruction fails, so even a message handler
        // written in the script ends at once.
        lua_sethook(state, countHook, LUA_MASKCOUNT, 1);
        luaL_error(state, "%s", stopReason);
    }
}

// A number, or a text Lua reads as one, with the fraction dropped; anything
// else is 0. NaN is 0; values beyond the 32-bit range are clamped to it.
int32_t integerArgument(lua_State* state) {
    if (!lua_isnumber(state, 1)) return 0;
    const double value = lua_tonumber(state, 1);
    if (std::isnan(value)) return 0;
    const double whole = std::trunc(value);
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(whole);
}

// checkSeries, VeskMCsupport and the group functions: the upvalue is the field.
int storeNumber(lua_State* state) {
    auto* field = static_cast<int32_t*>(lua_touserdata(state, lua_upvalueindex(1)));
    *field = integerArgument(state);
    return 0;
}

int LoadSeries(lua_State* state) {
    lua_pushnumber(state, static_cast<lua_Number>(globalState.SeriesNumber));
    return 1;
}

// Keeps at most 255 characters of the UTF-8 text, never half a surrogate pair.
void storeVersionText(const char* text, std::size_t size) noexcept {
    char16_t* buffer = globalState.PWMversion;
    constexpr std::size_t kCapacity = std::extent_v<decltype(GlobalState::PWMversion)> - 1;
    // The text ends at a zero byte, as a narrow C text does; and since a UTF-16
    // unit never takes more than 3 bytes, this prefix yields every unit kept.
    size = static_cast<std::size_t>(std::find(text, text + size, '\0') - text);
    size = std::min(size, kCapacity * 4);
    std::size_t count = 0;
    try {
        const std::u16string wide = fromUtf8(std::string_view(text, size));
        count = std::min(wide.size(), kCapacity);
        if (count > 0 && isHighSurrogate(wide[count - 1])) --count;
        std::copy_n(wide.data(), count, buffer);
    } catch (...) {
        count = 0;
    }
    std::fill(buffer + count, buffer + kCapacity + 1, u'\0');
}

// Hands a text argument, or a number Lua turns into one, to `use`; a copy is
// converted so the argument is returned as it came. Without an argument
// nothing is returned.
int useTextArgument(lua_State* state, void (*use)(const char* text, std::size_t size)) {
    if (lua_gettop(state) == 0) return 0;
    if (lua_isstring(state, 1)) {
        lua_pushvalue(state, 1);
        std::size_t size = 0;
        const char* text = lua_tolstring(state, -1, &size);
        use(text, size);
        lua_pop(state, 1);
    }
    lua_settop(state, 1);
    return 1;
}

int PWMversion(lua_State* state) { return useTextArgument(state, storeVersionText); }

void runGroupScript(const char* name, std::size_t size) noexcept {
    // A run that is to end loads nothing more; the caller's next hook ends it.
    if (stopReason != nullptr) return;
    try {
        size = static_cast<std::size_t>(std::find(name, name + size, '\0') - name);
        RunScript(groupState, fromUtf8(std::string_view(name, size)));
    } catch (...) {
        // RunScript never throws; only building the name could fail.
    }
}

// Runs the group script to its end inside the call, so its answers are
// stored before init.lua goes on.
int LoadGroupData(lua_State* state) { return useTextArgument(state, runGroupScript); }

struct Registration {
    const char* name;
    lua_CFunction function;
    int32_t* field;  // the closure's upvalue, or null
};

// In the order the functions are registered.
const Registration kSeriesFunctions[] = {
    {"LoadSeries", LoadSeries, nullptr},
    {"checkSeries", storeNumber, &globalState.checkSeries},
    {"VeskMCsupport", storeNumber, &globalState.veskMCsupport},
    {"LoadGroupData", LoadGroupData, nullptr},
    {"PWMversion", PWMversion, nullptr},
};

// The group script's functions: each device's support function and its
// state-code function, which store into the device's two fields.
struct GroupFunctions {
    std::array<std::string, 2 * kDeviceCount> names;
    std::array<Registration, 2 * kDeviceCount> entries;
};

void listGroupFunctions(GroupFunctions& list) {
    std::size_t at = 0;
    auto add = [&](std::u16string_view name, int32_t GlobalState::*field) {
        list.names[at] = toUtf8(name);
        list.entries[at] = {list.names[at].c_str(), storeNumber, &(globalState.*field)};
        ++at;
    };
    for (const DeviceNames& device : deviceNamesTable) add(device.name, device.supportFlag);
    for (const DeviceNames& device : deviceNamesTable) add(device.stateName, device.scriptState);
}

struct RegistrationList {
    const Registration* first;
    std::size_t count;
};

int registerFunctions(lua_State* state) {
    const auto* list = static_cast<const RegistrationList*>(lua_touserdata(state, 1));
    for (std::size_t i = 0; i < list->count; ++i) {
        const Registration& entry = list->first[i];
        if (entry.field != nullptr) {
            lua_pushlightuserdata(state, entry.field);
            lua_pushcclosure(state, entry.function, 1);
        } else {
            lua_pushcfunction(state, entry.function);
        }
        lua_setglobal(state, entry.name);
    }
    return 0;
}

// A state with no standard library, the memory cap, the instruction hook and
// the functions; null when Lua has no memory for it.
lua_State* createState(ScriptMemory& memory, const Registration* first, std::size_t count) {
    memory = ScriptMemory{};
    lua_State* state = lua_newstate(limitedAlloc, &memory);
    if (state == nullptr) return nullptr;
    lua_atpanic(state, atPanic);
    lua_sethook(state, countHook, LUA_MASKCOUNT, kHookInterval);
    RegistrationList list{first, count};
    if (lua_cpcall(state, registerFunctions, &list) != 0) {
        lua_close(state);
        return nullptr;
    }
    return state;
}

void closeState(lua_State*& state) {
    if (state != nullptr) lua_close(state);
    state = nullptr;
}

// Feeds the file to Lua as its file loader does: a skipped "#" first line is
// given back as an empty line so line numbers stay right. Stops with an
// error past the memory cap: no script is that long.
struct ChunkReader {
    std::FILE* file = nullptr;
    bool extraLine = false;
    bool tooLong = false;
    std::size_t delivered = 0;
    char buffer[BUFSIZ];
};

const char* readChunk(lua_State*, void* data, std::size_t* size) {
    auto* reader = static_cast<ChunkReader*>(data);
    if (reader->extraLine) {
        reader->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(reader->file)) return nullptr;
    *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    reader->delivered += *size;
    if (reader->delivered > kScriptMemoryLimit) {
        reader->tooLong = true;
        return nullptr;
    }
    return *size > 0 ? reader->buffer : nullptr;
}

// With a text or number error value, a global debug.traceback (normally
// absent: no library is opened) may replace the message. Not once the
// instruction limit is reached: that error is raised inside the count hook,
// where Lua runs no hooks, so script code called from here could run forever.
int messageHandler(lua_State* state) {
    if (stopReason != nullptr) return 1;
    if (!lua_isstring(state, 1)) return 1;
    lua_getfield(state, LUA_GLOBALSINDEX, "debug");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return 1;
    }
    lua_getfield(state, -1, "traceback");
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 2);
        return 1;
    }
    lua_pushvalue(state, 1);
    lua_pushinteger(state, 2);
    lua_call(state, 2, 1);
    return 1;
}

struct RunRequest {
    ChunkReader reader;
    const char* chunkName = nullptr;
    int status = 0;
    char message[512] = {};
};

void keepMessage(lua_State* state, RunRequest& request) {
    const char* text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(error object is not a string)";
    std::snprintf(request.message, sizeof request.message, "%s", text);
}

// The protected body: load, run with the handler below the chunk, remove it.
int runChunk(lua_State* state) {
    auto* request = static_cast<RunRequest*>(lua_touserdata(state, 1));
    lua_pop(state, 1);
    int status = lua_load(state, readChunk, &request->reader, request->chunkName);
    // Either way one value (the chunk or a message) is on the stack.
    if (request->reader.tooLong || (status == 0 && std::ferror(request->reader.file))) {
        lua_pop(state, 1);
        status = LUA_ERRFILE;
        lua_pushfstring(state, request->reader.tooLong ? "cannot load %s: file too large" : "cannot read %s",
                        request->chunkName + 1);
    }
    if (status == 0) {
        lua_pushcfunction(state, messageHandler);
        lua_insert(state, -2);
        status = lua_pcall(state, 0, 0, -2);
        lua_remove(state, status == 0 ? -1 : -2);
    }
    request->status = status;
    if (status != 0) keepMessage(state, *request);
    return 0;
}

int collectGarbage(lua_State* state) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

// Only a regular file is read: opening a pipe or a terminal could wait forever.
std::FILE* openScriptFile(const std::filesystem::path& path, std::string& message) {
    std::FILE* file = openRegularFile(path);
    if (file == nullptr) message = "cannot open";
    return file;
}

// Loads and runs one file; on failure `message` says why.
bool runFile(lua_State* state, std::u16string_view fileName, std::string& message) {
    const std::string name = toUtf8(fileName);
    std::FILE* file = openScriptFile(dataPath(fileName), message);
    if (file == nullptr) {
        message += " " + name;
        return false;
    }

    RunRequest request;
    request.reader.file = file;
    int c = std::getc(file);
    if (c == '#') {
        request.reader.extraLine = true;
        while ((c = std::getc(file)) != EOF && c != '\n') {
        }
        if (c == '\n') c = std::getc(file);
    }
    // Precompiled chunks can crash the Lua 5.1 virtual machine: refused.
    if (c == LUA_SIGNATURE[0]) {
        std::fclose(file);
        message = "cannot load " + name + ": precompiled chunks are not accepted";
        return false;
    }
    if (c != EOF) std::ungetc(c, file);

    const std::string chunkName = "@" + name;
    request.chunkName = chunkName.c_str();
    const int top = lua_gettop(state);
    const int status = lua_cpcall(state, runChunk, &request);
    if (status != 0) {
        // The body itself ran out of memory; that message is a preset text.
        message = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "not enough memory";
    } else if (request.status != 0) {
        message = request.message;
    }
    lua_settop(state, top);
    std::fclose(file);
    return status == 0 && request.status == 0;
}

// Marks a run of one state, and the outermost run's start, for its lifetime.
class RunScope {
public:
    explicit RunScope(ScriptMemory& memory) : memory_(memory) {
        if (runDepth++ == 0) {
            instructionsUsed = 0;
            stopReason = nullptr;
            runDeadline = std::chrono::steady_clock::now() + timeLimit;
            lastError.clear();
            for (lua_State* state : {seriesState, groupState}) {
                if (state != nullptr) lua_sethook(state, countHook, LUA_MASKCOUNT, kHookInterval);
            }
        }
        memory_.running = true;
    }
    ~RunScope() {
        memory_.running = false;
        --runDepth;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    ScriptMemory& memory_;
};

}  // namespace

bool RunScript(lua_State* state, std::u16string_view fileName) noexcept {
    if (state == nullptr) return false;
    ScriptMemory* memory = memoryOf(state);
    // A state never runs two chunks at once.
    if (memory->running) return false;
    try {
        RunScope scope(*memory);
        std::string message;
        if (runFile(state, fileName, message)) return true;

        // Release what the failed run left behind; protected, as a collection
        // can allocate.
        const int top = lua_gettop(state);
        lua_cpcall(state, collectGarbage, nullptr);
        lua_settop(state, top);

        lastError = message;
        OutputDebugText(u"Script " + std::u16string(fileName) + u" failed: " + fromUtf8(message) + u"\n");
        return false;
    } catch (...) {
        return false;
    }
}

void LoadScriptFunctions() {
    closeScriptStates();
    seriesState = createState(seriesMemory, kSeriesFunctions, std::size(kSeriesFunctions));
    GroupFunctions group;
    listGroupFunctions(group);
    groupState = createState(groupMemory, group.entries.data(), group.entries.size());
}

void runSeriesScript() {
    if (seriesState == nullptr) LoadScriptFunctions();
    RunScript(seriesState, kSeriesScriptFile);
}

void closeScriptStates() {
    closeState(seriesState);
    closeState(groupState);
}

lua_State* SeriesState() { return seriesState; }
lua_State* GroupState() { return groupState; }

std::string lastScriptError() { return lastError; }

void setScriptTimeLimitForTesting(std::chrono::milliseconds limit) {
    timeLimit = limit.count() > 0 ? limit : kScriptTimeLimit;
}

void setScriptInstructionBudgetForTesting(int64_t budget) {
    instructionBudget = budget > 0 ? budget : kScriptInstructionBudget;
}

}  // namespace nelvo
