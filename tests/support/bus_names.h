// The well-known D-Bus names and object paths the tests' stand-in services own.
#pragma once

namespace nelvo::test::bus {

inline constexpr const char* kLogind = "org.freedesktop.login1";
inline constexpr const char* kLogindPath = "/org/freedesktop/login1";
inline constexpr const char* kUPower = "org.freedesktop.UPower";
inline constexpr const char* kUPowerPath = "/org/freedesktop/UPower";
inline constexpr const char* kProfiles = "net.hadess.PowerProfiles";
inline constexpr const char* kProfilesPath = "/net/hadess/PowerProfiles";
inline constexpr const char* kNetwork = "org.freedesktop.NetworkManager";
inline constexpr const char* kNetworkPath = "/org/freedesktop/NetworkManager";
inline constexpr const char* kBluez = "org.bluez";

}  // namespace nelvo::test::bus
