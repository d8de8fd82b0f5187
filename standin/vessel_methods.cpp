// The VESSEL methods as the stand-in host implements them: each one traced,
// each handle checked, each acting on the vessel's definition record.
#include <algorithm>
#include <cmath>

#include "attitude.h"
#include "environment.h"
#include "host.h"
#include "vessel_state.h"

using namespace standin;

namespace {

// One call of a VESSEL method: finds the vessel, writes the trace entry, and
// lets the method add its result.
class MethodCall {
public:
    template <typename Args>
    MethodCall(const VESSEL& self, const char* name, Args&& args)
        : host_(Host::Current()), name_(name), vessel_(host_.VesselOf(VesselAccess::Handle(self))) {
        if (host_.CallTrace().enabled) {
            JsonArray list;
            args(list);
            entry_ = host_.CallTrace().Begin(host_.SimTime(), host_.TraceVessel(vessel_), name, list.Str());
        }
        if (!vessel_) host_.RecordFault(name, "the vessel is gone");
    }
    explicit MethodCall(const VESSEL& self, const char* name) : MethodCall(self, name, [](JsonArray&) {}) {}

    HostVessel* vessel() const { return vessel_; }
    VesselDefinition* definition() const { return vessel_ ? &vessel_->definition : nullptr; }
    Host& host() const { return host_; }
    const char* name() const { return name_; }

    template <typename Json>
    void Ret(Json&& json) {
        if (entry_) host_.CallTrace()[*entry_].ret = json();
    }
    template <typename Json>
    void Out(Json&& json) {
        if (entry_) host_.CallTrace()[*entry_].out = json();
    }

    // The live object of a handle, or null with a fault recorded.
    template <typename T>
    T* Object(const void* handle, HandleKind kind, bool nullAllowed = false) {
        Slot* slot = host_.LiveSlot(name_, handle, kind, nullAllowed);
        if (!slot) return nullptr;
        if (slot->owner != vessel_) {
            host_.RecordFault(name_, std::string(KindName(kind)) + " of another vessel");
            return nullptr;
        }
        return std::get_if<T>(&slot->object);
    }

private:
    Host& host_;
    const char* name_;
    HostVessel* vessel_;
    std::optional<std::size_t> entry_;
};

std::string Json(double value) { return JsonNumber(value); }
std::string Json(const VECTOR3& v) {
    std::string text;
    AppendJson(text, v);
    return text;
}

void Kill(Host& host, const void* handle) {
    if (Slot* slot = host.Handles().Find(handle)) {
        slot->alive = false;
        slot->object = std::monostate{};
    }
}

}  // namespace

VESSEL::VESSEL(OBJHANDLE vessel, int flightModel) : vessel_(vessel), flightModel_(flightModel) {}

VESSEL::~VESSEL() = default;

int VESSEL::GetFlightModel() const {
    MethodCall call(*this, "GetFlightModel");
    call.Ret([&] { return std::to_string(flightModel_); });
    return flightModel_;
}

#define SET_DOUBLE(Method, field)                                                \
    void VESSEL::Method(double value) const {                                    \
        MethodCall call(*this, #Method, [&](JsonArray& a) { a.Add(value); });    \
        if (auto* d = call.definition()) d->field = value;                       \
    }
#define SET_VECTOR(Method, field)                                                \
    void VESSEL::Method(const VECTOR3& value) const {                            \
        MethodCall call(*this, #Method, [&](JsonArray& a) { a.Add(value); });    \
        if (auto* d = call.definition()) d->field = value;                       \
    }

SET_DOUBLE(SetSize, size)
SET_DOUBLE(SetCOG_elev, cogElevation)
SET_DOUBLE(SetEmptyMass, emptyMass)
SET_DOUBLE(SetPitchMomentScale, pitchMomentScale)
SET_DOUBLE(SetBankMomentScale, bankMomentScale)
SET_VECTOR(SetPMI, pmi)
SET_VECTOR(SetCrossSections, crossSections)
SET_VECTOR(SetRotDrag, rotDrag)

#undef SET_DOUBLE
#undef SET_VECTOR

void VESSEL::SetCW(double zPositive, double zNegative, double x, double y) const {
    MethodCall call(*this, "SetCW", [&](JsonArray& a) { a.Add(zPositive).Add(zNegative).Add(x).Add(y); });
    if (auto* d = call.definition()) d->cw = {zPositive, zNegative, x, y};
}

void VESSEL::SetLiftCoeffFunc(LiftCoeffFunc function) const {
    Host& host = Host::Current();
    MethodCall call(*this, "SetLiftCoeffFunc",
                    [&](JsonArray& a) { a.AddRaw(host.FunctionJson(reinterpret_cast<const void*>(function))); });
    if (auto* d = call.definition()) d->liftFunction = function;
}

void VESSEL::ShiftCentreOfMass(const VECTOR3& shift) const {
    MethodCall call(*this, "ShiftCentreOfMass", [&](JsonArray& a) { a.Add(shift); });
    HostVessel* vessel = call.vessel();
    if (!vessel) return;
    // The vessel's frame moves by `shift`: what is defined so far keeps its
    // place in space, and so does the vessel.
    VesselDefinition& d = vessel->definition;
    d.centreOfMassShifts.push_back(shift);
    for (auto& mesh : d.meshes) mesh.offset = mesh.offset - shift;
    for (auto& flame : d.flames) flame.position = flame.position - shift;
    for (auto& stream : d.streams) stream.position = stream.position - shift;
    for (auto& airfoil : d.airfoils) airfoil.referencePoint = airfoil.referencePoint - shift;
    for (auto& point : d.touchdownPoints) point = point - shift;
    for (THRUSTER_HANDLE handle : d.thrusters) {
        auto& thruster = std::get<Thruster>(call.host().Handles().Find(handle)->object);
        thruster.position = thruster.position - shift;
    }
    vessel->state.position = vessel->state.position + HeldAttitude(*vessel).ToGlobal(shift);
}

void VESSEL::SetTouchdownPoints(const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3) const {
    MethodCall call(*this, "SetTouchdownPoints", [&](JsonArray& a) { a.Add(p1).Add(p2).Add(p3); });
    if (auto* d = call.definition()) {
        d->touchdownPoints = {p1, p2, p3};
        d->hasTouchdownPoints = true;
    }
}

void VESSEL::EnableTransponder(bool enable) const {
    MethodCall call(*this, "EnableTransponder", [&](JsonArray& a) { a.Add(enable); });
    if (auto* d = call.definition()) d->transponder = enable;
}

void VESSEL::ClearMeshes() const {
    MethodCall call(*this, "ClearMeshes");
    if (auto* d = call.definition()) d->meshes.clear();
}

unsigned VESSEL::AddMesh(MESHHANDLE mesh, const VECTOR3& offset) const {
    Host& host = Host::Current();
    MethodCall call(*this, "AddMesh", [&](JsonArray& a) { a.AddRaw(host.HandleJson(mesh)).Add(offset); });
    auto* d = call.definition();
    if (!d || !host.LiveSlot("AddMesh", mesh, HandleKind::Mesh)) return 0;
    d->meshes.push_back({mesh, offset});
    const auto index = static_cast<unsigned>(d->meshes.size() - 1);
    call.Ret([&] { return std::to_string(index); });
    return index;
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxMass, double mass, double efficiency) const {
    Host& host = Host::Current();
    MethodCall call(*this, "CreatePropellantResource",
                    [&](JsonArray& a) { a.Add(maxMass).Add(mass).Add(efficiency); });
    HostVessel* vessel = call.vessel();
    if (!vessel) return nullptr;
    const double contents = mass < 0.0 ? maxMass : std::min(mass, maxMass);
    auto tank = host.Handles().Add<PROPELLANT_HANDLE>(HandleKind::Tank, vessel, Tank{maxMass, contents, efficiency});
    vessel->definition.tanks.push_back(tank);
    if (!vessel->definition.defaultTank) vessel->definition.defaultTank = tank;
    call.Ret([&] { return host.HandleJson(tank); });
    return tank;
}

void VESSEL::SetDefaultPropellantResource(PROPELLANT_HANDLE tank) const {
    Host& host = Host::Current();
    MethodCall call(*this, "SetDefaultPropellantResource", [&](JsonArray& a) { a.AddRaw(host.HandleJson(tank)); });
    if (auto* d = call.definition(); d && call.Object<Tank>(tank, HandleKind::Tank)) d->defaultTank = tank;
}

void VESSEL::DelPropellantResource(PROPELLANT_HANDLE& tank) const {
    Host& host = Host::Current();
    MethodCall call(*this, "DelPropellantResource", [&](JsonArray& a) { a.AddRaw(host.HandleJson(tank)); });
    auto* d = call.definition();
    if (!d || !call.Object<Tank>(tank, HandleKind::Tank)) return;
    // Thrusters that drew on the tank are left without propellant.
    for (THRUSTER_HANDLE handle : d->thrusters) {
        auto& thruster = std::get<Thruster>(host.Handles().Find(handle)->object);
        if (thruster.tank == tank) thruster.tank = nullptr;
    }
    std::erase(d->tanks, tank);
    if (d->defaultTank == tank) d->defaultTank = d->tanks.empty() ? nullptr : d->tanks.front();
    Kill(host, tank);
    tank = nullptr;
    call.Out([] { return std::string("null"); });
}

void VESSEL::ClearPropellantResources() const {
    Host& host = Host::Current();
    MethodCall call(*this, "ClearPropellantResources");
    auto* d = call.definition();
    if (!d) return;
    for (THRUSTER_HANDLE handle : d->thrusters) std::get<Thruster>(host.Handles().Find(handle)->object).tank = nullptr;
    for (PROPELLANT_HANDLE tank : d->tanks) Kill(host, tank);
    d->tanks.clear();
    d->defaultTank = nullptr;
}

void VESSEL::ClearThrusterDefinitions() const {
    Host& host = Host::Current();
    MethodCall call(*this, "ClearThrusterDefinitions");
    auto* d = call.definition();
    if (!d) return;
    for (THRUSTER_HANDLE thruster : d->thrusters) Kill(host, thruster);
    for (THGROUP_HANDLE group : d->groups) Kill(host, group);
    d->thrusters.clear();
    d->groups.clear();
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3& position, const VECTOR3& direction, double maxThrust,
                                       PROPELLANT_HANDLE tank, double ispVacuum, double ispRef,
                                       double pressureRef) const {
    Host& host = Host::Current();
    MethodCall call(*this, "CreateThruster", [&](JsonArray& a) {
        a.Add(position).Add(direction).Add(maxThrust).AddRaw(host.HandleJson(tank)).Add(ispVacuum).Add(ispRef).Add(
            pressureRef);
    });
    HostVessel* vessel = call.vessel();
    if (!vessel) return nullptr;
    // A thruster may have no tank; a tank it names must be alive.
    if (tank && !call.Object<Tank>(tank, HandleKind::Tank)) tank = nullptr;
    auto thruster = host.Handles().Add<THRUSTER_HANDLE>(
        HandleKind::Thruster, vessel,
        Thruster{position, Unit(direction), maxThrust, tank, ispVacuum, ispRef, pressureRef});
    vessel->definition.thrusters.push_back(thruster);
    call.Ret([&] { return host.HandleJson(thruster); });
    return thruster;
}

THGROUP_HANDLE VESSEL::CreateThrusterGroup(const THRUSTER_HANDLE* thrusters, int count, THGROUP_TYPE type) const {
    Host& host = Host::Current();
    MethodCall call(*this, "CreateThrusterGroup", [&](JsonArray& a) {
        JsonArray members;
        for (int i = 0; thrusters && i < count; ++i) members.AddRaw(host.HandleJson(thrusters[i]));
        a.AddRaw(members.Str()).Add(count).Add(static_cast<int>(type));
    });
    HostVessel* vessel = call.vessel();
    if (!vessel) return nullptr;
    ThrusterGroup group{type, {}, 0.0};
    if (count > 0 && !thrusters) host.RecordFault("CreateThrusterGroup", "null thruster array");
    for (int i = 0; thrusters && i < count; ++i) {
        if (call.Object<Thruster>(thrusters[i], HandleKind::Thruster)) group.members.push_back(thrusters[i]);
    }
    auto handle = host.Handles().Add<THGROUP_HANDLE>(HandleKind::Group, vessel, std::move(group));
    vessel->definition.groups.push_back(handle);
    call.Ret([&] { return host.HandleJson(handle); });
    return handle;
}

void VESSEL::SetThrusterGroupLevel(THGROUP_HANDLE group, double level) const {
    Host& host = Host::Current();
    MethodCall call(*this, "SetThrusterGroupLevel", [&](JsonArray& a) { a.AddRaw(host.HandleJson(group)).Add(level); });
    auto* found = call.Object<ThrusterGroup>(group, HandleKind::Group);
    if (!found) return;
    found->level = std::clamp(level, 0.0, 1.0);
    UpdateThrusterLevels(host, call.vessel()->definition);
}

unsigned VESSEL::AddExhaust(THRUSTER_HANDLE thruster, double length, double width, const VECTOR3& position,
                            const VECTOR3& direction, SURFHANDLE texture) const {
    Host& host = Host::Current();
    MethodCall call(*this, "AddExhaust", [&](JsonArray& a) {
        a.AddRaw(host.HandleJson(thruster)).Add(length).Add(width).Add(position).Add(direction).AddRaw(
            host.HandleJson(texture));
    });
    auto* d = call.definition();
    if (!d || !call.Object<Thruster>(thruster, HandleKind::Thruster)) return 0;
    d->flames.push_back({thruster, length, width, position, direction, texture});
    const auto index = static_cast<unsigned>(d->flames.size() - 1);
    call.Ret([&] { return std::to_string(index); });
    return index;
}

PSTREAM_HANDLE VESSEL::AddExhaustStream(THRUSTER_HANDLE thruster, const VECTOR3& position,
                                        const PARTICLESTREAMSPEC* spec) const {
    Host& host = Host::Current();
    MethodCall call(*this, "AddExhaustStream", [&](JsonArray& a) {
        a.AddRaw(host.HandleJson(thruster)).Add(position);
        if (!spec) {
            a.AddRaw("null");
            return;
        }
        JsonArray fields;
        fields.Add(static_cast<int>(spec->flags))
            .Add(spec->sizeAtCreation)
            .Add(spec->creationRate)
            .Add(spec->emissionVelocity)
            .Add(spec->velocityRandomisation)
            .Add(spec->lifetime)
            .Add(spec->growthRate)
            .Add(spec->atmosphereSlowdown)
            .Add(static_cast<int>(spec->lighting))
            .Add(static_cast<int>(spec->levelMap))
            .Add(spec->levelMin)
            .Add(spec->levelMax)
            .Add(static_cast<int>(spec->atmosphereMap))
            .Add(spec->atmosphereMin)
            .Add(spec->atmosphereMax)
            .AddRaw(host.HandleJson(spec->texture));
        a.AddRaw(fields.Str());
    });
    HostVessel* vessel = call.vessel();
    if (!vessel || !call.Object<Thruster>(thruster, HandleKind::Thruster)) return nullptr;
    if (!spec) host.RecordFault("AddExhaustStream", "null stream record");
    auto handle = host.Handles().Add<PSTREAM_HANDLE>(HandleKind::Stream, vessel, {});
    vessel->definition.streams.push_back({handle, thruster, position, spec ? *spec : PARTICLESTREAMSPEC{}});
    call.Ret([&] { return host.HandleJson(handle); });
    return handle;
}

void VESSEL::ClearExhaustRefs() const {
    Host& host = Host::Current();
    MethodCall call(*this, "ClearExhaustRefs");
    auto* d = call.definition();
    if (!d) return;
    for (const auto& stream : d->streams) Kill(host, stream.handle);
    d->flames.clear();
    d->streams.clear();
}

void VESSEL::CreateAirfoil(AIRFOIL_ORIENTATION orientation, const VECTOR3& referencePoint, AirfoilCoeffFunc function,
                           double chord, double area, double aspectRatio) const {
    Host& host = Host::Current();
    MethodCall call(*this, "CreateAirfoil", [&](JsonArray& a) {
        a.Add(static_cast<int>(orientation))
            .Add(referencePoint)
            .AddRaw(host.FunctionJson(reinterpret_cast<const void*>(function)))
            .Add(chord)
            .Add(area)
            .Add(aspectRatio);
    });
    auto* d = call.definition();
    if (!d) return;
    if (!function) {
        host.RecordFault("CreateAirfoil", "null coefficient function");
        return;
    }
    d->airfoils.push_back({orientation, referencePoint, function, chord, area, aspectRatio});
}

void VESSEL::ClearAirfoilDefinitions() const {
    MethodCall call(*this, "ClearAirfoilDefinitions");
    if (auto* d = call.definition()) d->airfoils.clear();
}

void VESSEL::GetStatus(VESSELSTATUS& status) const {
    Host& host = Host::Current();
    MethodCall call(*this, "GetStatus");
    HostVessel* vessel = call.vessel();
    status = VESSELSTATUS{};
    if (!vessel) return;
    status = StatusOf(host, *vessel);
    call.Out([&] { return StatusJson(host, status); });
}

void VESSEL::Local2Rel(const VECTOR3& local, VECTOR3& relative) const {
    MethodCall call(*this, "Local2Rel", [&](JsonArray& a) { a.Add(local); });
    HostVessel* vessel = call.vessel();
    relative = vessel ? vessel->state.position + HeldAttitude(*vessel).ToGlobal(local) : VECTOR3{};
    call.Out([&] { return Json(relative); });
}

void VESSEL::GlobalRot(const VECTOR3& local, VECTOR3& global) const {
    MethodCall call(*this, "GlobalRot", [&](JsonArray& a) { a.Add(local); });
    HostVessel* vessel = call.vessel();
    global = vessel ? HeldAttitude(*vessel).ToGlobal(local) : VECTOR3{};
    call.Out([&] { return Json(global); });
}

double VESSEL::GetAtmPressure() const {
    MethodCall call(*this, "GetAtmPressure");
    const double pressure = call.vessel() ? AtmosphericPressure(*call.vessel()) : 0.0;
    call.Ret([&] { return Json(pressure); });
    return pressure;
}

double VESSEL::GetAltitude() const {
    MethodCall call(*this, "GetAltitude");
    const double altitude = call.vessel() ? Altitude(*call.vessel()) : 0.0;
    call.Ret([&] { return Json(altitude); });
    return altitude;
}

double VESSEL::GetAirspeed() const {
    MethodCall call(*this, "GetAirspeed");
    const double airspeed = call.vessel() ? Airspeed(*call.vessel()) : 0.0;
    call.Ret([&] { return Json(airspeed); });
    return airspeed;
}

void VESSEL::ParseScenarioLineEx(char* line, void* status) const {
    Host& host = Host::Current();
    MethodCall call(*this, "ParseScenarioLineEx", [&](JsonArray& a) {
        a.Add(std::string_view(line ? line : "")).AddRaw(host.HandleJson(status));
    });
    if (!line) {
        host.RecordFault("ParseScenarioLineEx", "null line");
        return;
    }
    HostVessel* vessel = call.vessel();
    std::string fault;
    if (vessel && !ParseStateLine(host, *vessel, line, &fault)) {
        host.scenarioErrors.push_back({vessel->ScenarioLineNumber(), std::move(fault)});
    }
}

void VESSEL::SaveDefaultState(FILEHANDLE scenario) const {
    Host& host = Host::Current();
    MethodCall call(*this, "SaveDefaultState", [&](JsonArray& a) { a.AddRaw(host.HandleJson(scenario)); });
    if (!host.scenarioOutput) {
        host.RecordFault("SaveDefaultState", "no scenario is being written");
        return;
    }
    if (call.vessel()) WriteStateLines(host, *call.vessel(), *host.scenarioOutput);
}
