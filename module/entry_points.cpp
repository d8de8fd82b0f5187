#include "entry_points.h"

#include <new>

#include "capsule_vessel.h"

namespace {

CapsuleVessel* Capsule(VESSEL* vessel) { return static_cast<CapsuleVessel*>(vessel); }

}  // namespace

DLLCLBK VESSEL* ovcInit(OBJHANDLE vessel, int flightModel) {
    return new (std::nothrow) CapsuleVessel(vessel, flightModel);
}

DLLCLBK void ovcExit(VESSEL* vessel) { delete Capsule(vessel); }

// A fresh full-stack definition with a new service-module tank.
DLLCLBK void ovcSetClassCaps(VESSEL* vessel, FILEHANDLE /*classConfig*/) {
    CapsuleVessel* capsule = Capsule(vessel);
    capsule->tankServiceModule = capsule->tankRcs = nullptr;
    capsule->groupMain = capsule->groupRetro = nullptr;
    capsule->ConfigureFullStack();
}

DLLCLBK void ovcTimestep(VESSEL* vessel, double /*simt*/) { Capsule(vessel)->Timestep(); }

DLLCLBK int ovcConsumeKey(VESSEL* vessel, const char* keystate) {
    return Capsule(vessel)->ConsumeKey(keystate);
}

DLLCLBK void ovcLoadStateEx(VESSEL* vessel, FILEHANDLE scenario, void* status) {
    Capsule(vessel)->LoadScenario(scenario, status);
}

DLLCLBK void ovcSaveState(VESSEL* vessel, FILEHANDLE scenario) { Capsule(vessel)->SaveScenario(scenario); }

DLLCLBK void ovcPostCreation(VESSEL* /*vessel*/) {}
