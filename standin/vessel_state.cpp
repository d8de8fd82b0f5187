#include "vessel_state.h"

#include <charconv>
#include <cmath>

#include "attitude.h"
#include "host.h"
#include "text_fields.h"

namespace standin {

VESSELSTATUS StatusOf(Host& host, const HostVessel& vessel) {
    VESSELSTATUS status{};
    status.position = vessel.state.position;
    status.velocity = vessel.state.velocity;
    status.angularVelocity = vessel.state.angularVelocity;
    status.orientation = EulerAngles(HeldAttitude(vessel));
    const VesselDefinition& d = vessel.definition;
    const Tank* tank = host.FindTank(d.defaultTank);
    status.fuel = tank && tank->maxMass > 0.0 ? tank->mass / tank->maxMass : 0.0;
    for (THGROUP_HANDLE handle : d.groups) {
        const ThrusterGroup* group = host.FindGroup(handle);
        if (group && group->type == THGROUP_MAIN) status.mainLevel = group->level;
        if (group && group->type == THGROUP_HOVER) status.hoverLevel = group->level;
    }
    status.body = host.Earth();
    status.base = nullptr;
    status.port = 0;
    status.status = vessel.state.landed ? 1 : 0;
    return status;
}

std::string StatusJson(Host& host, const VESSELSTATUS& s) {
    std::string json = "{\"position\":";
    AppendJson(json, s.position);
    json += ",\"velocity\":";
    AppendJson(json, s.velocity);
    json += ",\"angular_velocity\":";
    AppendJson(json, s.angularVelocity);
    json += ",\"orientation\":";
    AppendJson(json, s.orientation);
    json += ",\"fuel\":" + JsonNumber(s.fuel) + ",\"main_level\":" + JsonNumber(s.mainLevel) +
            ",\"hover_level\":" + JsonNumber(s.hoverLevel) + ",\"body\":" + host.HandleJson(s.body) +
            ",\"base\":" + host.HandleJson(s.base) + ",\"port\":" + std::to_string(s.port) +
            ",\"status\":" + std::to_string(s.status) + "}";
    return json;
}

namespace {

bool ReadVector(TextFields& fields, VECTOR3& v) {
    return fields.Number(v.x) && fields.Number(v.y) && fields.Number(v.z) && fields.AtEnd();
}

bool ReadValue(TextFields& fields, double& value) { return fields.Number(value) && fields.AtEnd(); }

bool ReadOptional(TextFields& fields, std::optional<double>& value) {
    double number;
    if (!ReadValue(fields, number)) return false;
    value = number;
    return true;
}

// "INDEX:VALUE ..." pairs into a list, indices from 0.
bool ReadIndexed(TextFields& fields, std::vector<std::pair<int, double>>& list) {
    list.clear();
    while (!fields.AtEnd()) {
        int index;
        double value;
        if (!fields.IndexedNumber(index, value) || index < 0) return false;
        list.emplace_back(index, value);
    }
    return true;
}

}  // namespace

bool ParseStateLine(Host& host, HostVessel& vessel, std::string_view line) {
    (void)host;
    TextFields fields(line);
    const std::string_view key = fields.Word();
    if (key == "STATUS") {
        const std::string_view word = fields.Word();
        if (!fields.AtEnd() || (word != "Flying" && word != "Landed")) return false;
        vessel.state.landed = word == "Landed";
        return true;
    }
    if (key == "POS") return ReadVector(fields, vessel.state.position);
    if (key == "VEL") return ReadVector(fields, vessel.state.velocity);
    if (key == "AOA") return ReadValue(fields, vessel.angleOfAttackOffset);
    if (key == "ALT") return ReadOptional(fields, vessel.environment.altitude);
    if (key == "AIRSPEED") return ReadOptional(fields, vessel.environment.airspeed);
    if (key == "PRESSURE") return ReadOptional(fields, vessel.environment.pressure);
    if (key == "PRPMASS") return ReadIndexed(fields, vessel.savedTankMasses);
    if (key == "GRPLEVEL") return ReadIndexed(fields, vessel.savedGroupLevels);
    return false;
}

void WriteStateLines(Host& host, const HostVessel& vessel, std::vector<std::string>& lines) {
    const auto vector = [](const char* key, const VECTOR3& v) {
        return std::string(key) + " " + JsonNumber(v.x) + " " + JsonNumber(v.y) + " " + JsonNumber(v.z);
    };
    lines.push_back(std::string("STATUS ") + (vessel.state.landed ? "Landed" : "Flying"));
    lines.push_back(vector("POS", vessel.state.position));
    lines.push_back(vector("VEL", vessel.state.velocity));
    if (vessel.angleOfAttackOffset != 0.0) lines.push_back("AOA " + JsonNumber(vessel.angleOfAttackOffset));
    const EnvironmentOverride& e = vessel.environment;
    if (e.altitude) lines.push_back("ALT " + JsonNumber(*e.altitude));
    if (e.airspeed) lines.push_back("AIRSPEED " + JsonNumber(*e.airspeed));
    if (e.pressure) lines.push_back("PRESSURE " + JsonNumber(*e.pressure));
    const VesselDefinition& d = vessel.definition;
    std::string masses = "PRPMASS";
    for (std::size_t i = 0; i < d.tanks.size(); ++i) {
        if (const Tank* tank = host.FindTank(d.tanks[i])) masses += " " + std::to_string(i) + ":" + JsonNumber(tank->mass);
    }
    if (!d.tanks.empty()) lines.push_back(masses);
    std::string levels = "GRPLEVEL";
    bool anyLevel = false;
    for (std::size_t i = 0; i < d.groups.size(); ++i) {
        const ThrusterGroup* group = host.FindGroup(d.groups[i]);
        if (group && group->level != 0.0) {
            levels += " " + std::to_string(i) + ":" + JsonNumber(group->level);
            anyLevel = true;
        }
    }
    if (anyLevel) lines.push_back(levels);
}

}  // namespace standin
