// The capsule alone after the service module has gone: two lifting airfoils,
// a small tank and twelve attitude thrusters without exhaust.
#include <cstddef>
#include <iterator>

#include "aero/lift_coeff.h"
#include "capsule_vessel.h"
#include "config/vessel_tables.h"

namespace {

struct Airfoil {
    AIRFOIL_ORIENTATION orientation;
    VECTOR3 referencePoint;  // m, vessel frame
    AirfoilCoeffFunc coefficients;
    double chord;  // m
    double area;   // m²
    double aspectRatio;
};

constexpr Airfoil kAirfoils[] = {
    {LIFT_VERTICAL, {0.0, 0.0, 0.0}, VerticalLiftCoeff, 1.0, 2.2, 1.0},
    {LIFT_HORIZONTAL, {0.0, 0.5, 1.0}, HorizontalLiftCoeff, 1.0, 2.2, 1.0},
};

// The capsule's centre of mass lies 2 m ahead of the stack's.
constexpr VECTOR3 kCentreOfMassShift = {0.0, 0.0, 2.0};  // m

// Positions below are taken after the shift.
constexpr VECTOR3 kTouchdownPoints[] = {{-1.0, -1.0, -3.5}, {0.0, 1.0, -3.5}, {1.0, -1.0, -3.5}};  // m

// The capsule mesh keeps its place in the stack (z 1.775 m) and moves with the shift.
constexpr VECTOR3 kCapsuleMeshOffset = {kCapsuleMeshX, -0.11, 1.775 - kCentreOfMassShift.z};  // m
static_assert(kCapsuleMeshOffset.z == -0.2250000000000001);

// Attitude thrusters, 67 N each, in creation order, after the shift.
constexpr double kRcsThrust = 67.0;  // N
constexpr GroupedThruster kRcsThrusters[] = {
    {THGROUP_ATT_PITCHUP, {0.0, 0.0, 2.0}, {0.0, 1.0, 0.0}},     // front pushed up
    {THGROUP_ATT_PITCHUP, {0.0, 0.0, -2.0}, {0.0, -1.0, 0.0}},   // rear pushed down
    {THGROUP_ATT_PITCHDOWN, {0.0, 0.0, 2.0}, {0.0, -1.0, 0.0}},  // front pushed down
    {THGROUP_ATT_PITCHDOWN, {0.0, 0.0, -2.0}, {0.0, 1.0, 0.0}},  // rear pushed up
    {THGROUP_ATT_BANKLEFT, {1.5, 0.0, 0.0}, {0.0, 1.0, 0.0}},    // right side pushed up
    {THGROUP_ATT_BANKLEFT, {-1.5, 0.0, 0.0}, {0.0, -1.0, 0.0}},  // left side pushed down
    {THGROUP_ATT_BANKRIGHT, {1.5, 0.0, 0.0}, {0.0, -1.0, 0.0}},  // right side pushed down
    {THGROUP_ATT_BANKRIGHT, {-1.5, 0.0, 0.0}, {0.0, 1.0, 0.0}},  // left side pushed up
    {THGROUP_ATT_YAWRIGHT, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}},    // front pushed right
    {THGROUP_ATT_YAWRIGHT, {0.0, 0.0, -1.0}, {-1.0, 0.0, 0.0}},  // rear pushed left
    {THGROUP_ATT_YAWLEFT, {0.0, 0.0, 1.0}, {-1.0, 0.0, 0.0}},    // front pushed left
    {THGROUP_ATT_YAWLEFT, {0.0, 0.0, -1.0}, {1.0, 0.0, 0.0}},    // rear pushed right
};
constexpr std::size_t kRcsThrusterCount = std::size(kRcsThrusters);
static_assert(kRcsThrusterCount == 12);
static_assert(GroupsAreContiguous(kRcsThrusters) && GroupCount(kRcsThrusters) == 6);

}  // namespace

void CapsuleVessel::ConfigureCapsule() {
    SetSize(2.0);                       // m
    SetEmptyMass(2500.0);               // kg
    SetPMI({5.0, 5.0, 3.0});            // m²
    SetCrossSections({2.5, 2.5, 2.2});  // m²
    SetCW(0.1, 0.75, 0.3, 0.3);
    SetRotDrag({0.05, 0.05, 0.05});

    // The simple flight model flies without airfoils.
    if (GetFlightModel() >= 1) {
        for (const Airfoil& a : kAirfoils) {
            CreateAirfoil(a.orientation, a.referencePoint, a.coefficients, a.chord, a.area, a.aspectRatio);
        }
    }

    ClearMeshes();
    ShiftCentreOfMass(kCentreOfMassShift);
    SetTouchdownPoints(kTouchdownPoints[0], kTouchdownPoints[1], kTouchdownPoints[2]);
    AddMesh(meshCapsule, kCapsuleMeshOffset);

    DelPropellantResource(tankServiceModule);
    if (tankRcs == nullptr) {
        tankRcs = CreatePropellantResource(30.0, -1.0, 1.0);  // kg, full
    }
    SetDefaultPropellantResource(tankRcs);

    ClearThrusterDefinitions();
    DefineCapsuleRcs();
    configuration = CAPSULE;
}

// Group by group: the group's thrusters, then the group. Only the host keeps
// these handles.
void CapsuleVessel::DefineCapsuleRcs() {
    THRUSTER_HANDLE thrusters[kRcsThrusterCount] = {};
    for (std::size_t first = 0; first < kRcsThrusterCount;) {
        const std::size_t end = GroupEnd(kRcsThrusters, first);
        for (std::size_t i = first; i < end; ++i) {
            thrusters[i] = CreateThruster(kRcsThrusters[i].position, kRcsThrusters[i].direction, kRcsThrust,
                                          tankRcs, kIspVacuum, kIspAtReference, kReferencePressure);
        }
        CreateThrusterGroup(&thrusters[first], static_cast<int>(end - first), kRcsThrusters[first].group);
        first = end;
    }
}
