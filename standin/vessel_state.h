// The host's own part of a vessel's state: its status record, and the state
// lines that the host writes into and reads from a scenario block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vessel_api.h"

namespace standin {

class Host;
struct HostVessel;

VESSELSTATUS StatusOf(Host& host, const HostVessel& vessel);
std::string StatusJson(Host& host, const VESSELSTATUS& status);

// The host's default parser for one line of a vessel block: false when the
// line is not one of the host's.
bool ParseStateLine(Host& host, HostVessel& vessel, std::string_view line);
void WriteStateLines(Host& host, const HostVessel& vessel, std::vector<std::string>& lines);

}  // namespace standin
