#pragma once
// Reading the attributes of a sysfs device folder (/sys/class/<class>/<device>):
// one short line of text each, read through the one file reader so a missing
// or odd file is a missing value, never a wait or a crash.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nelvo {

// An attribute's text without its line end; nullopt when it cannot be read.
std::optional<std::string> sysfsAttribute(const std::filesystem::path& device, const char* name);
// An attribute that holds a whole decimal number; nullopt when missing or not a number.
std::optional<int64_t> sysfsNumber(const std::filesystem::path& device, const char* name);

uint32_t clampToU32(int64_t value);

// The device folders of a class folder, sorted by name; empty when it cannot be read.
std::vector<std::filesystem::path> sysfsClassDevices(const std::filesystem::path& root);

}  // namespace nelvo
