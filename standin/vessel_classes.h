// The vessel classes the host knows: those flown by a module, and passive
// bodies that the host flies on its own numbers.
#pragma once

#include <string>

#include "vessel_definition.h"

namespace standin {

struct VesselClass {
    const char* name;
    const char* module;  // empty: a passive body
    double mass;         // kg, passive bodies only
    double size;         // m
    VECTOR3 crossSections;  // m²
    DragCoefficients cw;
};

const VesselClass* FindVesselClass(const std::string& name);
void ApplyPassiveClass(const VesselClass& vesselClass, VesselDefinition& definition);

}  // namespace standin
