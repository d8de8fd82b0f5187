// The capsule under its open parachute: canopy drag, the parachute mesh and a
// landing rocket that the flight sequence fires just above the ground.
#include "capsule_vessel.h"
#include "config/vessel_tables.h"

namespace {

using enum PARTICLESTREAMSPEC::LIGHTING;
using enum PARTICLESTREAMSPEC::LEVELMAP;
using enum PARTICLESTREAMSPEC::ATMSMAP;

// The centre of mass moves 6.25 m further forward, towards the canopy.
constexpr VECTOR3 kCentreOfMassShift = {0.0, 0.0, 6.25};  // m

// Positions below are taken after the shift.
constexpr VECTOR3 kTouchdownPoints[] = {{-1.0, -1.0, -7.35}, {0.0, 1.0, -7.35}, {1.0, -1.0, -7.35}};  // m

// The capsule mesh z is the capsule configuration's, moved by the shift.
constexpr VECTOR3 kCapsuleMeshOffset = {kCapsuleMeshX, -0.11, -6.475};  // m
static_assert(kCapsuleMeshOffset.z == -0.2250000000000001 - kCentreOfMassShift.z);
constexpr VECTOR3 kChuteMeshOffset = {0.0, 0.0, -6.75};  // m

constexpr double kMaxLandingPropellant = 17.0;  // kg

struct Engine {
    VECTOR3 position;   // m, vessel frame
    VECTOR3 direction;  // of the force
    double maxThrust;   // N
    double ispVacuum;   // m/s
};

// 140 kN on 2000 m/s: the tank lasts about a quarter of a second at full thrust.
constexpr Engine kLandingRocket = {{0.0, 0.0, -1.0}, {0.0, 0.0, 1.0}, 140000.0, 2000.0};

// Exhaust of the landing rocket: one record, three streams below the capsule.
constexpr PARTICLESTREAMSPEC kLandingStream = {
    // flags, size m, rate 1/s, velocity m/s, randomisation, lifetime s, growth m/s, slow-down,
    // lighting, level map, level range, atmosphere map, atmosphere range, texture
    0, 8.0, 50.0, 150.0, 0.3, 4.0, 4.0, 3.0, DIFFUSE, LVL_SQRT, 0.0, 1.0, ATM_PLOG, 0.0001, 1.0, nullptr,
};
constexpr VECTOR3 kLandingStreamPositions[] = {{0.0, 1.0, -7.0}, {-0.7, -0.7, -7.0}, {0.7, -0.7, -7.0}};  // m

}  // namespace

void CapsuleVessel::ConfigureLanding() {
    SetSize(10.0);                        // m
    SetEmptyMass(2500.0);                 // kg
    SetPMI({2.0, 2.0, 0.55});             // m²
    SetCrossSections({5.0, 5.0, 500.0});  // m², the open canopy along z
    SetCW(1.1, 2.2, 3.5, 3.5);
    SetRotDrag({0.05, 0.05, 0.05});
    ClearAirfoilDefinitions();
    // The canopy damps pitch and bank; the simple flight model keeps the stack's scales.
    if (GetFlightModel() > 0) {
        SetPitchMomentScale(-0.00005);
        SetBankMomentScale(-0.00005);
    }
    SetLiftCoeffFunc(nullptr);

    ClearMeshes();
    ShiftCentreOfMass(kCentreOfMassShift);
    SetTouchdownPoints(kTouchdownPoints[0], kTouchdownPoints[1], kTouchdownPoints[2]);
    AddMesh(meshCapsule, kCapsuleMeshOffset);
    AddMesh(meshChute, kChuteMeshOffset);

    if (tankRcs != nullptr) {
        DelPropellantResource(tankRcs);
    }
    ClearThrusterDefinitions();
    ClearPropellantResources();
    // Every tank is gone now, a landing tank of an earlier application too:
    // forget it, so that the landing tank is always created fresh and full.
    tankLanding = nullptr;
    ClearExhaustRefs();

    tankLanding = CreatePropellantResource(kMaxLandingPropellant, -1.0, 1.0);  // full
    SetDefaultPropellantResource(tankLanding);

    thrusterLanding =
        CreateThruster(kLandingRocket.position, kLandingRocket.direction, kLandingRocket.maxThrust,
                       tankLanding, kLandingRocket.ispVacuum, kIspAtReference, kReferencePressure);
    for (const VECTOR3& position : kLandingStreamPositions) {
        AddExhaustStream(thrusterLanding, position, &kLandingStream);
    }
    groupLanding = CreateThrusterGroup(&thrusterLanding, 1, THGROUP_USER);
    SetThrusterGroupLevel(groupLanding, 0.0);
    configuration = LANDING;
}
