#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/process_list.h"

namespace nelvo::test {

// A process table whose entries may be unreadable (no name); `failing` makes
// the list itself unreadable. `examined` counts the names asked for.
class FakeProcessList : public ProcessList {
public:
    bool processIds(std::vector<uint32_t>& out) override {
        out.clear();
        if (failing) return false;
        for (const auto& [id, name] : table) out.push_back(id);
        return true;
    }
    std::optional<std::u16string> programName(uint32_t id) override {
        ++examined;
        auto it = table.find(id);
        return it == table.end() ? std::nullopt : it->second;
    }
    // Exactly these programs run, each under an id of its own.
    void run(const std::vector<std::u16string>& programs) {
        table.clear();
        uint32_t id = 4;
        for (const auto& p : programs) table[id += 4] = p;
    }

    std::map<uint32_t, std::optional<std::u16string>> table;
    bool failing = false;
    int examined = 0;
};

}  // namespace nelvo::test
