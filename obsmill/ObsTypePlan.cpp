#include "obsmill/ObsTypePlan.h"

#include "obsmill/ObsTypes.h"
#include "obsmill/TextFormat.h"

namespace {

int SystemIndex(int systemBit)
{
    switch (systemBit) {
    case kSysGps: return 0;
    case kSysGlonass: return 1;
    case kSysGalileo: return 2;
    case kSysQzss: return 3;
    case kSysBds: return 4;
    default: return -1;
    }
}

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

enum class TypeGroup { kReceiverLog, kRtcm, kUbx };

TypeGroup GroupOf(const RinexOptions& options)
{
    const int f = options.sourceFormat;
    if (f == 0) return TypeGroup::kUbx;
    if (f == 1 || f >= 3 || Contains(options.receiverNumber, "KR230")) return TypeGroup::kReceiverLog;
    // An RTCM run without a known base type takes the first base type's lines, so its
    // satellites are always declared.
    return TypeGroup::kRtcm;
}

constexpr std::array<int, kMaxObsSets> kSlot0{0, -1, -1};
constexpr std::array<int, kMaxObsSets> kSlots01{0, 1, -1};
constexpr std::array<int, kMaxObsSets> kSlots012{0, 1, 2};
constexpr int kObsCode2X = 18;

std::string TypesLineVersion2(const std::vector<const char*>& types, size_t from, bool first)
{
    std::string line = first ? Format("%6d", static_cast<int>(types.size())) : std::string(6, ' ');
    for (size_t i = from; i < types.size() && i < from + 9; ++i) line += Format("%6s", types[i]);
    return Format("%-60s%-20s", line.c_str(), "# / TYPES OF OBSERV");
}

}  // namespace

ObsTypePlan::ObsTypePlan(const RinexOptions& options, int firstSlot1Code)
{
    if (options.IsVersion3()) {
        BuildVersion3(options, firstSlot1Code);
    } else {
        BuildVersion2(options);
    }
}

void ObsTypePlan::Declare(int systemBit, std::array<int, kMaxObsSets> slots, int setCount, std::string typeLine)
{
    SystemObsPlan& plan = systems_[SystemIndex(systemBit)];
    plan.declared = true;
    plan.slots = slots;
    plan.setCount = setCount;
    plan.typeLine = std::move(typeLine);
    if (!plan.typeLine.empty()) {
        headerLines_.push_back(Format("%-60s%-20s", plan.typeLine.c_str(), "SYS / # / OBS TYPES"));
    }
}

void ObsTypePlan::BuildVersion3(const RinexOptions& options, int firstSlot1Code)
{
    const int f = options.sourceFormat;
    switch (GroupOf(options)) {
    case TypeGroup::kReceiverLog:
        if (options.gps) {
            if (f == 6) {
                Declare(kSysGps, kSlots012, 3, "G   12 C1C L1C D1C S1C C2W L2W D2W S2W C5Q L5Q D5Q S5Q");
                Declare(kSysQzss, kSlots012, 3, "J   12 C1C L1C D1C S1C C2W L2W D2W S2W C5Q L5Q D5Q S5Q");
            } else {
                Declare(kSysGps, kSlots01, 2,
                        firstSlot1Code == kObsCode2X ? "G    8 C1C L1C D1C S1C C2X L2X D2X S2X"
                                                     : "G    8 C1C L1C D1C S1C C2P L2P D2P S2P");
                if (f == 5) Declare(kSysQzss, kSlots01, 2, "J    8 C1C L1C D1C S1C C2P L2P D2P S2P");
            }
        }
        if (options.glonass) {
            if (f == 6) {
                Declare(kSysGlonass, kSlots01, 2, "R    8 C1C L1C D1C S1C C2C L2C D2C S2C");
            } else if (f == 1) {
                Declare(kSysGlonass, kSlot0, 1, "R    4 C1C L1C D1C S1C");
            } else {
                Declare(kSysGlonass, kSlots01, 2, "R    8 C1C L1C D1C S1C C2P L2P D2P S2P");
            }
        }
        if (options.bds) {
            if (f == 6) {
                Declare(kSysBds, kSlots012, 3, "C   12 C1I L1I D1I S1I C7I L7I D7I S7I C6I L6I D6I S6I");
            } else if (f == 1) {
                Declare(kSysBds, kSlots01, 2, "C    8 C1I L1I D1I S1I C6I L6I D6I S6I");
            } else {
                Declare(kSysBds, kSlots01, 2, "C    8 C1I L1I D1I S1I C7I L7I D7I S7I");
            }
        }
        if (options.galileo) {
            if (f == 6) {
                Declare(kSysGalileo, kSlots012, 3, "E   12 C1B L1B D1B S1B C5Q L5Q D5Q S5Q C7Q L7Q D7Q S7Q");
            } else {
                Declare(kSysGalileo, kSlots01, 2, "E    8 C1B L1B D1B S1B C7Q L7Q D7Q S7Q");
            }
        }
        break;
    case TypeGroup::kRtcm:
        if (options.gps) Declare(kSysGps, kSlots01, 2, "G    8 C1C L1C D1C S1C C2W L2W D2W S2W");
        if (options.bds) Declare(kSysBds, kSlots01, 2, "C    8 C1I L1I D1I S1I C7I L7I D7I S7I");
        if (options.glonass) Declare(kSysGlonass, kSlots01, 2, "R    8 C1C L1C D1C S1C C2C L2C D2C S2C");
        if (options.galileo && Contains(options.receiverNumber, "KL490")) {
            Declare(kSysGalileo, kSlots01, 2, "E    8 C1B L1B D1B S1B C7Q L7Q D7Q S7Q");
        }
        break;
    case TypeGroup::kUbx:
        Declare(kSysGps, kSlot0, 1, "G    4 C1C L1C D1C S1C");
        Declare(kSysBds, kSlot0, 1, "C    4 C1I L1I D1I S1I");
        Declare(kSysGlonass, kSlot0, 1, "R    4 C1C L1C D1C S1C");
        break;
    }
}

void ObsTypePlan::BuildVersion2(const RinexOptions& options)
{
    const int f = options.sourceFormat;
    const TypeGroup group = GroupOf(options);
    std::vector<const char*> types = {"C1", "L1", "D1", "S1"};
    if (group == TypeGroup::kReceiverLog) {
        types.insert(types.end(), {"P2", "L2", "D2", "S2"});
        // Three-slot recordings always carry a third set, so it is always declared.
        if (options.bds || f == 6) {
            if (f == 1) types.insert(types.end(), {"C6", "L6", "D6", "S6"});
            else if (f == 6) types.insert(types.end(), {"C3", "L3", "D3", "S3"});
            else types.insert(types.end(), {"C7", "L7", "D7", "S7"});
        }
    } else if (group == TypeGroup::kRtcm) {
        if (options.bds) types.insert(types.end(), {"P2", "L2", "D2", "S2", "C7", "L7", "D7", "S7"});
        else types.insert(types.end(), {"C2", "L2", "D2", "S2"});
    }
    const int setCount = static_cast<int>(types.size()) / 4;
    headerLines_.push_back(Format("%6d%6d%-48s%-20s", 1, 1, "", "WAVELENGTH FACT L1/2"));
    for (size_t from = 0; from < types.size(); from += 9) {
        headerLines_.push_back(TypesLineVersion2(types, from, from == 0));
    }
    for (int system : {kSysGps, kSysGlonass, kSysGalileo, kSysQzss, kSysBds}) {
        if (!options.SystemOn(system)) continue;
        std::array<int, kMaxObsSets> slots = kSlots01;
        if (group == TypeGroup::kUbx) slots = kSlot0;
        else if (f == 6) slots = system == kSysGlonass ? kSlots01 : kSlots012;
        else if (system == kSysBds) slots = {0, -1, 1};
        SystemObsPlan& plan = systems_[SystemIndex(system)];
        plan.declared = true;
        plan.setCount = setCount;
        plan.slots = slots;
    }
}

const SystemObsPlan* ObsTypePlan::ForSystem(int systemBit) const
{
    const int index = SystemIndex(systemBit);
    return index >= 0 && systems_[index].declared ? &systems_[index] : nullptr;
}

int ObsTypePlan::SetCount(int systemBit) const
{
    const SystemObsPlan* plan = ForSystem(systemBit);
    return plan ? plan->setCount : 0;
}

std::array<int, kMaxObsSets> ObsTypePlan::SecondAntennaSlots(int systemBit) const
{
    // The second antenna's observations sit in slot 2: the first set for GPS, the second for
    // the other systems.
    std::array<int, kMaxObsSets> slots{-1, -1, -1};
    const int sets = SetCount(systemBit);
    if (sets <= 0) return slots;
    const int target = systemBit == kSysGps || sets < 2 ? 0 : 1;
    slots[target] = 2;
    return slots;
}
