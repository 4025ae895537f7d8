#pragma once
// Which observation types an observation file declares and which frequency slot fills each
// set of four (C, L, D, S) per satellite. The header and the epoch records both follow the
// plan, so every satellite carries exactly the number of fields its header line declares.

#include "obsmill/RinexOptions.h"

#include <array>
#include <string>
#include <vector>

inline constexpr int kMaxObsSets = 3;

struct SystemObsPlan {
    bool declared = false;
    int setCount = 0;
    std::array<int, kMaxObsSets> slots{-1, -1, -1};  // -1: four blank fields
    std::string typeLine;                            // version 3 "SYS / # / OBS TYPES" text
};

class ObsTypePlan {
public:
    // firstSlot1Code: the slot-1 ObsCode of the first record of the first epoch.
    ObsTypePlan(const RinexOptions& options, int firstSlot1Code);

    // Header lines for the observation types (80 columns each, no line end).
    const std::vector<std::string>& HeaderLines() const { return headerLines_; }
    // Plan of a system, nullptr when the file does not carry it.
    const SystemObsPlan* ForSystem(int systemBit) const;
    // Slot per set for the second-antenna file.
    std::array<int, kMaxObsSets> SecondAntennaSlots(int systemBit) const;
    int SetCount(int systemBit) const;

private:
    void BuildVersion3(const RinexOptions& options, int firstSlot1Code);
    void BuildVersion2(const RinexOptions& options);
    void Declare(int systemBit, std::array<int, kMaxObsSets> slots, int setCount, std::string typeLine);

    std::array<SystemObsPlan, 5> systems_{};
    std::vector<std::string> headerLines_;
};
