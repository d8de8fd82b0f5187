// The host's own part of a vessel's state: its status record, and the state
// lines that the host writes into and reads from a scenario block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vessel_api.h"
#include "vessel_definition.h"

namespace standin {

class Host;
struct HostVessel;

VESSELSTATUS StatusOf(Host& host, const HostVessel& vessel);
std::string StatusJson(Host& host, const VESSELSTATUS& status);

// The host's default parser for one line of a vessel block: false when the
// line is not one of the host's or is malformed, with `fault` saying which.
bool ParseStateLine(Host& host, HostVessel& vessel, std::string_view line, std::string* fault = nullptr);
void WriteStateLines(Host& host, const HostVessel& vessel, std::vector<std::string>& lines);

// The state lines describe the vessel as its module has built it by the end
// of its block: puts back the saved position (which a centre-of-mass shift
// of the configuration has moved meanwhile), and puts the tank masses and
// group levels of the PRPMASS and GRPLEVEL lines into the definition. A tank
// or group that the definition lacks, or a value outside its range, is a
// scenario error of the line.
void ApplySavedState(Host& host, HostVessel& vessel);

// A thruster's level is the highest level of the groups that hold it.
void UpdateThrusterLevels(Host& host, VesselDefinition& definition);

}  // namespace standin
