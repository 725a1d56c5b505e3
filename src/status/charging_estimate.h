#pragma once
// The remaining charging time, estimated from the embedded controller's
// charging current and remaining capacity while the battery charges on mains
// power.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace nelvo {

// Near full, the minutes left follow the charging current through these steps.
inline constexpr std::array<uint32_t, 15> chargeStepTable{90,  126, 147, 168, 189, 220, 241, 283,
                                                          325, 367, 420, 483, 525, 609, 800};

// Whether the charge word stands above its high mark (chargeWordHigh): set
// when the charging current rises above 900, cleared when it falls below 800;
// chooses the charging animation of the main window.
bool chargeWordAboveHighMark();
inline constexpr uint32_t kChargeWordHighAbove = 900;
inline constexpr uint32_t kChargeWordLowBelow = 800;

// What the estimate keeps between calls, for the program's lifetime: plugging
// in again continues with the samples of the last charge.
struct ChargeEstimateState {
    bool chargeAverageUsed = false;
    int32_t transitionCount = 0;          // 0..5
    std::array<uint32_t, 3> currentSamples{};  // oldest first
    int32_t sampleCount = 0;              // 0..3
    bool samplesFull = false;             // three readings held
    uint32_t currentAverage = 0;
};

// One estimate in minutes from the charging current c (not 0), the remaining
// capacity r and the full-charge capacity F; updates chargeWordHigh and the
// estimate state. 0 means fully charged.
int32_t chargingMinutes(uint32_t c, uint32_t r, float F);

// The text of the charging-time label from the controller's registers and the
// full-charge capacity read at start-up; nullopt when the charging current is
// 0 (the label keeps its text).
std::optional<std::u16string> chargingTimeText();

// Sets the charging-time label (1016) from chargingTimeText().
void estimateChargingTime();

ChargeEstimateState chargeEstimateState();

}  // namespace nelvo
