// One re-entry capsule: the module's instance for one vessel of the class.
// The host reaches it only through the entry points; every handle it holds is
// the host's and is stored as returned, null included.
#pragma once

#include "vessel_api.h"

// Configuration numbers, which double as flight-sequence stages.
enum Configuration : int {
    FULL_STACK = 0,
    CAPSULE = 1,
    LANDING = 2,
};

class CapsuleVessel : public VESSEL {
public:
    CapsuleVessel(OBJHANDLE vessel, int flightModel);

    // Vessel configurations: each rebuilds the host's definition of the
    // vessel and records its number in `configuration` last.
    void ConfigureFullStack();
    void ConfigureCapsule();
    void ConfigureLanding();

    // Flight sequence.
    int ConsumeKey(const char* keystate);
    void Timestep();

    // Scenario persistence: the CONFIGURATION_VELM line.
    void LoadScenario(FILEHANDLE scenario, void* status);
    void SaveScenario(FILEHANDLE scenario);

    // Instance state, in the order the instance keeps it. Public so that the
    // entry points and tests linked against the module's code can read it.
    bool jettisonRequest = false;
    int stage = FULL_STACK;
    int configuration = FULL_STACK;
    double touchdownSpeed = 0.0;  // m/s, latched near the ground
    PROPELLANT_HANDLE tankServiceModule = nullptr;
    PROPELLANT_HANDLE tankRcs = nullptr;
    PROPELLANT_HANDLE tankLanding = nullptr;
    THRUSTER_HANDLE thrusterMain = nullptr;
    THRUSTER_HANDLE thrusterRetro = nullptr;
    THRUSTER_HANDLE thrusterLanding = nullptr;
    THGROUP_HANDLE groupMain = nullptr;
    THGROUP_HANDLE groupRetro = nullptr;
    THGROUP_HANDLE groupLanding = nullptr;
    MESHHANDLE meshCapsule;
    MESHHANDLE meshServiceModule;
    MESHHANDLE meshChute;

private:
    void DefineServiceModuleRcs();
    void DefineCapsuleRcs();
    void Separate(int mode);
    void UpdateTouchdownReadout();
    void ShowTouchdownSpeed(double speed);
};
