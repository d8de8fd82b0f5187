// Values and table types that the configurations share: the capsule mesh
// position, the service-module attachment point, the propellant constants of
// the engines and attitude thrusters, and the form of an attitude-thruster table.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "vessel_api.h"

// The capsule mesh sits just off the centre line: this x is two units in the
// last place below 0.025, and every configuration uses it.
inline constexpr double kCapsuleMeshX = 0.024999999999999994;  // m
static_assert(std::bit_cast<std::uint64_t>(0.025) - std::bit_cast<std::uint64_t>(kCapsuleMeshX) == 2);

// Where the service module joins the capsule, in the full stack's vessel frame
// (m). The jettisoned service module is placed there as well.
inline constexpr VECTOR3 kServiceModuleOffset = {-0.3, 0.25, 0.0};

// Vacuum specific impulse of every engine and attitude thruster that draws on
// the service-module or the capsule tank.
inline constexpr double kIspVacuum = 3080.34;  // m/s

// No thruster of the vessel depends on pressure.
inline constexpr double kIspAtReference = 0.0;          // m/s; 0: no pressure dependence
inline constexpr double kReferencePressure = 101400.0;  // Pa

// One attitude thruster: the group it belongs to, where it sits and which way
// it pushes (vessel frame; m, unit vector). A table lists the thrusters in
// creation order; the members of a group stand together, and no two groups
// of one table have the same type.
struct GroupedThruster {
    THGROUP_TYPE group;
    VECTOR3 position;
    VECTOR3 direction;
};

// One past the last row of the group that starts at row `first`.
template <std::size_t N>
constexpr std::size_t GroupEnd(const GroupedThruster (&thrusters)[N], std::size_t first) {
    std::size_t end = first;
    while (end < N && thrusters[end].group == thrusters[first].group) {
        ++end;
    }
    return end;
}

// True when every group type of the table forms one run of consecutive rows.
template <std::size_t N>
constexpr bool GroupsAreContiguous(const GroupedThruster (&thrusters)[N]) {
    for (std::size_t first = 0; first < N; first = GroupEnd(thrusters, first)) {
        for (std::size_t later = GroupEnd(thrusters, first); later < N; ++later) {
            if (thrusters[later].group == thrusters[first].group) {
                return false;
            }
        }
    }
    return true;
}

// Number of groups in the table.
template <std::size_t N>
constexpr int GroupCount(const GroupedThruster (&thrusters)[N]) {
    int count = 0;
    for (std::size_t first = 0; first < N; first = GroupEnd(thrusters, first)) {
        ++count;
    }
    return count;
}
