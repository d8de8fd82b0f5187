#include "capsule_vessel.h"

// Loads the three meshes, capsule first, into the host's global store; they
// stay there for every vessel of the class. The vessel itself is defined
// later, by ovcSetClassCaps.
CapsuleVessel::CapsuleVessel(OBJHANDLE vessel, int flightModel)
    : VESSEL(vessel, flightModel),
      meshCapsule(oapiLoadMeshGlobal("q7ruv2")),
      meshServiceModule(oapiLoadMeshGlobal("q7ruv3")),
      meshChute(oapiLoadMeshGlobal("q7chute")) {}
