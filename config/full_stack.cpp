// The full stack: capsule and service module joined, with the main and retro
// engines and the service module's attitude thrusters, all on one tank.
#include <cstddef>
#include <iterator>

#include "capsule_vessel.h"
#include "config/vessel_tables.h"

namespace {

using enum PARTICLESTREAMSPEC::LIGHTING;
using enum PARTICLESTREAMSPEC::LEVELMAP;
using enum PARTICLESTREAMSPEC::ATMSMAP;

struct Engine {
    VECTOR3 position;   // m, vessel frame
    VECTOR3 direction;  // of the force
    double maxThrust;   // N
};

constexpr Engine kMainEngine = {{0.0, 0.0, -1.05}, {0.0, 0.0, 1.0}, 33236.28};
constexpr Engine kRetroEngine = {{0.0, 0.0, 1.05}, {0.0, 0.0, -1.0}, 13616.28};

// Main-engine exhaust: a broad slow plume and a short bright core, both at the nozzle.
constexpr PARTICLESTREAMSPEC kMainEngineStreams[] = {
    // flags, size m, rate 1/s, velocity m/s, randomisation, lifetime s, growth m/s, slow-down,
    // lighting, level map, level range, atmosphere map, atmosphere range, texture
    {0, 8.0, 5.0, 150.0, 0.3, 4.0, 4.0, 3.0, DIFFUSE, LVL_SQRT, 0.0, 1.0, ATM_PLOG, 0.0001, 1.0, nullptr},
    {0, 2.0, 20.0, 150.0, 0.1, 0.2, 16.0, 1.0, EMISSIVE, LVL_SQRT, 0.0, 1.0, ATM_PLOG, 0.00001, 0.1, nullptr},
};

constexpr double kMainFlameLength = 2.0;                              // m
constexpr double kMainFlameWidth = 0.25;                              // m
constexpr VECTOR3 kMainFlamePosition = {kCapsuleMeshX, 0.05, -1.05};  // m
constexpr VECTOR3 kMainFlameDirection = {0.0, 0.0, -1.0};

// Service-module attitude thrusters, 1800 N each, in creation order.
constexpr double kRcsThrust = 1800.0;  // N
constexpr GroupedThruster kRcsThrusters[] = {
    {THGROUP_ATT_PITCHUP, {0.0, -0.2, -2.0}, {0.0, -1.0, 0.0}},     // 0: rear pushed down
    {THGROUP_ATT_PITCHUP, {0.0, 0.75, 5.25}, {0.0, 1.0, 0.0}},      // 1: front pushed up
    {THGROUP_ATT_UP, {0.0, -0.2, -5.25}, {0.0, 1.0, 0.0}},          // 2
    {THGROUP_ATT_UP, {0.0, -0.75, 5.25}, {0.0, 1.0, 0.0}},          // 3
    {THGROUP_ATT_PITCHDOWN, {0.0, -0.75, 5.25}, {0.0, -1.0, 0.0}},  // 4: front pushed down
    {THGROUP_ATT_PITCHDOWN, {0.0, 0.35, -2.0}, {0.0, 1.0, 0.0}},    // 5: rear pushed up
    {THGROUP_ATT_DOWN, {0.0, -0.2, -5.25}, {0.0, -1.0, 0.0}},       // 6
    {THGROUP_ATT_DOWN, {0.0, -0.75, 5.25}, {0.0, -1.0, 0.0}},       // 7
    {THGROUP_ATT_BANKLEFT, {-2.0, 1.25, -0.3}, {0.0, -1.0, 0.0}},   // 8: left side pushed down
    {THGROUP_ATT_BANKLEFT, {2.0, 1.25, -0.3}, {0.0, 1.0, 0.0}},     // 9: right side pushed up
    {THGROUP_ATT_LEFT, {2.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}},          // 10
    {THGROUP_ATT_BANKRIGHT, {-2.0, 1.25, -0.3}, {0.0, 1.0, 0.0}},   // 11: left side pushed up
    {THGROUP_ATT_BANKRIGHT, {2.0, 1.25, -0.3}, {0.0, -1.0, 0.0}},   // 12: right side pushed down
    {THGROUP_ATT_RIGHT, {2.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},          // 13
    {THGROUP_ATT_YAWRIGHT, {0.0, 0.0, 4.0}, {1.0, 0.0, 0.0}},       // 14: front pushed right
    {THGROUP_ATT_YAWRIGHT, {0.0, 0.0, -4.0}, {-1.0, 0.0, 0.0}},     // 15: rear pushed left
    {THGROUP_ATT_YAWLEFT, {0.0, 0.0, 4.0}, {-1.0, 0.0, 0.0}},       // 16: front pushed left
    {THGROUP_ATT_YAWLEFT, {0.0, 0.0, -4.0}, {1.0, 0.0, 0.0}},       // 17: rear pushed right
    {THGROUP_ATT_FORWARD, {0.0, 0.0, -4.0}, {0.0, 0.0, 1.0}},       // 18
    {THGROUP_ATT_BACK, {0.0, 0.0, 4.0}, {0.0, 0.0, -1.0}},          // 19
};
constexpr std::size_t kRcsThrusterCount = std::size(kRcsThrusters);
static_assert(kRcsThrusterCount == 20);
static_assert(GroupsAreContiguous(kRcsThrusters) && GroupCount(kRcsThrusters) == 12);

// Flames of the attitude thrusters, in the order they are added; each group's
// flames follow its thrusters. The bank flames are attached crosswise: each
// stands on the side of the other thruster of its pair and points along the
// thrust of its own, so both sides light up when the pair fires.
struct Flame {
    std::size_t thruster;  // row of kRcsThrusters
    double length;         // m
    VECTOR3 position;      // m, vessel frame
    VECTOR3 direction;     // where the flame points
};

constexpr double kRcsFlameWidth = 0.05;  // m
constexpr Flame kRcsFlames[] = {
    {0, 1.5, {0.0, 0.75, -1.0}, {0.0, 1.0, 0.0}},
    {1, 1.5, {0.0, -0.5, 1.75}, {0.0, -1.0, 0.0}},
    {2, 1.75, {0.0, -0.6, -1.0}, {0.0, -1.0, 0.0}},
    {3, 1.5, {0.0, -0.5, 1.75}, {0.0, -1.0, 0.0}},
    {5, 1.5, {0.0, -0.6, -1.0}, {0.0, -1.0, 0.0}},
    {4, 1.5, {0.0, 0.5, 1.75}, {0.0, 1.0, 0.0}},
    {6, 1.75, {0.0, 0.75, -1.0}, {0.0, 1.0, 0.0}},
    {7, 1.5, {0.0, 0.6, 1.75}, {0.0, 1.0, 0.0}},
    {9, 1.5, {-1.15, 0.0, 0.2}, {0.0, 1.0, 0.0}},  // crosswise
    {8, 1.5, {1.15, 0.0, 0.2}, {0.0, -1.0, 0.0}},  // crosswise
    {10, 1.5, {1.15, 0.0, 0.2}, {1.0, 0.0, 0.0}},
    {12, 1.5, {-1.15, 0.0, 0.2}, {0.0, -1.0, 0.0}},  // crosswise
    {11, 1.5, {1.15, 0.0, 0.2}, {0.0, 1.0, 0.0}},    // crosswise
    {13, 1.5, {-1.15, 0.0, 0.2}, {-1.0, 0.0, 0.0}},  // stands on the left, opposite its thruster
};
constexpr std::size_t kRcsFlameCount = std::size(kRcsFlames);
static_assert(kRcsFlameCount == 14);

// One past the last flame, from `flame` on, whose thruster is one of rows [first, end).
constexpr std::size_t FlameEnd(std::size_t flame, std::size_t first, std::size_t end) {
    while (flame < kRcsFlameCount && kRcsFlames[flame].thruster >= first &&
           kRcsFlames[flame].thruster < end) {
        ++flame;
    }
    return flame;
}

// True when walking the groups in order picks up every flame.
constexpr bool FlamesFollowTheirGroups() {
    std::size_t flame = 0;
    for (std::size_t first = 0; first < kRcsThrusterCount; first = GroupEnd(kRcsThrusters, first)) {
        flame = FlameEnd(flame, first, GroupEnd(kRcsThrusters, first));
    }
    return flame == kRcsFlameCount;
}
static_assert(FlamesFollowTheirGroups());

}  // namespace

void CapsuleVessel::ConfigureFullStack() {
    SetSize(7.0);                          // m
    SetCOG_elev(3.5);                      // m
    SetEmptyMass(5500.0);                  // kg
    SetPMI({5.5, 5.5, 0.75});              // m²
    SetCrossSections({16.0, 15.0, 5.75});  // m²
    SetCW(0.1, 0.3, 1.4, 1.4);
    SetRotDrag({0.7, 0.7, 1.2});
    SetPitchMomentScale(0.0);
    SetBankMomentScale(0.0);
    SetLiftCoeffFunc(nullptr);

    ClearMeshes();
    AddMesh(meshServiceModule, kServiceModuleOffset);
    AddMesh(meshCapsule, {kCapsuleMeshX, -0.11, 1.775});

    // A stack rebuilt from a scenario keeps its tank and what is left in it.
    if (tankServiceModule == nullptr) {
        tankServiceModule = CreatePropellantResource(18300.0, -1.0, 1.0);  // kg, full
    }
    SetDefaultPropellantResource(tankServiceModule);

    ClearThrusterDefinitions();
    thrusterMain = CreateThruster(kMainEngine.position, kMainEngine.direction, kMainEngine.maxThrust,
                                  tankServiceModule, kIspVacuum, kIspAtReference, kReferencePressure);
    for (const PARTICLESTREAMSPEC& stream : kMainEngineStreams) {
        AddExhaustStream(thrusterMain, kMainEngine.position, &stream);
    }
    groupMain = CreateThrusterGroup(&thrusterMain, 1, THGROUP_MAIN);
    thrusterRetro = CreateThruster(kRetroEngine.position, kRetroEngine.direction, kRetroEngine.maxThrust,
                                   tankServiceModule, kIspVacuum, kIspAtReference, kReferencePressure);
    groupRetro = CreateThrusterGroup(&thrusterRetro, 1, THGROUP_RETRO);
    SetThrusterGroupLevel(groupMain, 0.0);
    AddExhaust(thrusterMain, kMainFlameLength, kMainFlameWidth, kMainFlamePosition, kMainFlameDirection,
               nullptr);

    DefineServiceModuleRcs();
    EnableTransponder(true);
    configuration = FULL_STACK;
}

// Group by group: the group's thrusters, then their flames, then the group.
// Only the host keeps these handles.
void CapsuleVessel::DefineServiceModuleRcs() {
    THRUSTER_HANDLE thrusters[kRcsThrusterCount] = {};
    std::size_t flame = 0;
    for (std::size_t first = 0; first < kRcsThrusterCount;) {
        const std::size_t end = GroupEnd(kRcsThrusters, first);
        for (std::size_t i = first; i < end; ++i) {
            thrusters[i] = CreateThruster(kRcsThrusters[i].position, kRcsThrusters[i].direction, kRcsThrust,
                                          tankServiceModule, kIspVacuum, kIspAtReference, kReferencePressure);
        }
        for (const std::size_t last = FlameEnd(flame, first, end); flame < last; ++flame) {
            const Flame& f = kRcsFlames[flame];
            AddExhaust(thrusters[f.thruster], f.length, kRcsFlameWidth, f.position, f.direction, nullptr);
        }
        CreateThrusterGroup(&thrusters[first], static_cast<int>(end - first), kRcsThrusters[first].group);
        first = end;
    }
}
