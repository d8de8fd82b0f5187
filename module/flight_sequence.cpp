// The return sequence: the J key, the jettison of the service module, the
// parachute, and the landing aids near the ground.
#include <cstddef>
#include <cstdio>

#include "capsule_vessel.h"
#include "config/vessel_tables.h"

namespace {

// The parachute opens when the outside pressure exceeds this.
constexpr double kChutePressure = 52000.0;  // Pa

// Landing aids, by altitude above the surface (m): below 100 m time runs at
// most at real speed, below 9 m the landing rocket fires, and between 10 m
// and 7.5 m the touchdown speed is latched.
constexpr double kTimeAccelAltitude = 100.0;
constexpr double kMaxTimeAccelLow = 1.0;
constexpr double kLandingRocketAltitude = 9.0;
constexpr double kLandingRocketLevel = 1.0;
constexpr double kLatchTop = 10.0;
constexpr double kLatchBottom = 7.5;

// The J key, unless Shift or Ctrl is held; the host accepts one press a second.
constexpr unsigned char kJettisonKey = OAPI_KEY_J;
constexpr unsigned char kModifierKeys[] = {OAPI_KEY_LSHIFT, OAPI_KEY_RSHIFT, OAPI_KEY_LCONTROL,
                                           OAPI_KEY_RCONTROL};
constexpr double kKeyDelay = 1.0;  // s

// The service module leaves from where it was attached, pushed backwards.
constexpr VECTOR3 kSeparationPush = {0.0, 0.0, -0.5};  // m/s, vessel frame
constexpr char kServiceModuleName[] = "RUV Service Module";
constexpr char kServiceModuleClass[] = "q7ruv3";

// Modes of Separate.
constexpr int kJettisonServiceModule = 0;
constexpr int kDeployChute = 1;

// Bytes of the debug text that the read-out may write, the zero included.
constexpr std::size_t kReadoutSize = 40;

}  // namespace

// Only records the request; the next frame step acts on it. A press the host
// does not accept yet is taken all the same.
int CapsuleVessel::ConsumeKey(const char* keystate) {
    for (unsigned char key : kModifierKeys) {
        if (KeyDown(keystate, key)) {
            return 0;
        }
    }
    if (!KeyDown(keystate, kJettisonKey)) {
        return 0;
    }
    if (oapiAcceptDelayedKey(static_cast<char>(kJettisonKey), kKeyDelay)) {
        jettisonRequest = true;
    }
    return 1;
}

// One step of the stage machine per frame. A frame that enters stage 1 does
// nothing else; a frame that enters stage 2 shows the read-out but leaves the
// landing aids to the next frame.
void CapsuleVessel::Timestep() {
    switch (stage) {
        case FULL_STACK:
            if (jettisonRequest) {
                jettisonRequest = false;
                Separate(kJettisonServiceModule);
                stage = CAPSULE;
            }
            return;
        case CAPSULE:
            if (GetAtmPressure() > kChutePressure || jettisonRequest) {
                jettisonRequest = false;
                Separate(kDeployChute);
                stage = LANDING;
                UpdateTouchdownReadout();
            }
            return;
        case LANDING:
            if (GetAltitude() < kTimeAccelAltitude && oapiGetTimeAcceleration() > kMaxTimeAccelLow) {
                oapiSetTimeAcceleration(kMaxTimeAccelLow);
            }
            if (GetAltitude() < kLandingRocketAltitude) {
                SetThrusterGroupLevel(groupLanding, kLandingRocketLevel);
            }
            UpdateTouchdownReadout();
            return;
        default:
            return;
    }
}

void CapsuleVessel::Separate(int mode) {
    if (mode == kJettisonServiceModule) {
        VESSELSTATUS status{};
        GetStatus(status);
        status.mainLevel = 0.0;
        status.hoverLevel = 0.0;
        Local2Rel(kServiceModuleOffset, status.position);
        VECTOR3 push{};
        GlobalRot(kSeparationPush, push);
        status.velocity.x += push.x;
        status.velocity.y += push.y;
        status.velocity.z += push.z;
        status.angularVelocity = {0.0, 0.0, 0.0};
        oapiCreateVessel(kServiceModuleName, kServiceModuleClass, status);
        ConfigureCapsule();
    } else if (mode == kDeployChute) {
        ConfigureLanding();
    }
}

// Latches the airspeed inside the window and shows it; below the window shows
// the latched value. At exactly the lower edge nothing is written.
void CapsuleVessel::UpdateTouchdownReadout() {
    if (GetAltitude() < kLatchTop && GetAltitude() > kLatchBottom) {
        touchdownSpeed = GetAirspeed();
        ShowTouchdownSpeed(touchdownSpeed);
    } else if (GetAltitude() < kLatchBottom) {
        ShowTouchdownSpeed(touchdownSpeed);
    }
}

// snprintf never writes more than kReadoutSize bytes and always ends the text
// with a zero: a speed of 10^13 m/s or more is cut off at the bound, and NaN or
// infinity come out as the C library spells them (such as "nan" or "-inf").
void CapsuleVessel::ShowTouchdownSpeed(double speed) {
    std::snprintf(oapiDebugString(), kReadoutSize, "Touchdown speed = %.3f m/s", speed);
}
