#include "host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "vessel_classes.h"
#include "vessel_state.h"

namespace standin {

namespace {
Host* current = nullptr;
}

const char* KindName(HandleKind kind) {
    switch (kind) {
        case HandleKind::Vessel: return "vessel";
        case HandleKind::Body: return "body";
        case HandleKind::Mesh: return "mesh";
        case HandleKind::Tank: return "tank";
        case HandleKind::Thruster: return "thruster";
        case HandleKind::Group: return "group";
        case HandleKind::Stream: return "stream";
        case HandleKind::File: return "file";
    }
    return "unknown";
}

Host::Host(HostOptions options) : options_(options), timeAcceleration_(options.timeAcceleration) {
    if (current) throw std::logic_error("only one stand-in host at a time");
    current = this;
    trace_.enabled = options.trace;
    earth_ = handles_.Add<OBJHANDLE>(HandleKind::Body, nullptr, {});
}

Host::~Host() {
    DestroyAll();
    current = nullptr;
}

Host& Host::Current() {
    if (!current) throw std::logic_error("no stand-in host");
    return *current;
}

const ModuleLibrary* Host::ModuleForClass(const std::string& className) {
    const VesselClass* vesselClass = FindVesselClass(className);
    if (!vesselClass || vesselClass->module[0] == '\0') return nullptr;
    auto& module = modules_[vesselClass->module];
    if (!module) {
        std::string error;
        module = ModuleLibrary::Load(vesselClass->module, error);
        if (!module) {
            modules_.erase(vesselClass->module);
            throw std::runtime_error(error);
        }
    }
    return module.get();
}

HostVessel& Host::CreateVessel(const std::string& name, const std::string& className, const VESSELSTATUS* status,
                               const std::vector<std::string>* scenarioBlock,
                               const std::vector<int>* scenarioLineNumbers) {
    auto owned = std::make_unique<HostVessel>();
    HostVessel& vessel = *owned;
    vessel.name = name;
    vessel.className = className;
    vessel.flightModel = options_.flightModel;
    vessel.module = ModuleForClass(className);
    if (status) {
        vessel.state.position = status->position;
        vessel.state.velocity = status->velocity;
        vessel.state.angularVelocity = status->angularVelocity;
        vessel.state.landed = status->status == 1;
    }
    vessel.handle = handles_.Add<OBJHANDLE>(HandleKind::Vessel, &vessel, &vessel);
    vessels_.push_back(std::move(owned));
    if (vessel.module) {
        InitModuleVessel(vessel, scenarioBlock, scenarioLineNumbers);
    } else if (const VesselClass* passive = FindVesselClass(className)) {
        ApplyPassiveClass(*passive, vessel.definition);
    }
    return vessel;
}

void Host::InitModuleVessel(HostVessel& vessel, const std::vector<std::string>* scenarioBlock,
                            const std::vector<int>* scenarioLineNumbers) {
    const ModuleEntryPoints& entry = vessel.module->Entry();
    RunningScope running(*this, &vessel);
    {
        const std::size_t call = trace_.enabled ? trace_.Begin(simTime_, &vessel.name, "ovcInit",
                                                               JsonArray()
                                                                   .AddRaw(HandleJson(vessel.handle))
                                                                   .Add(vessel.flightModel)
                                                                   .Str())
                                                : 0;
        vessel.instance = entry.init(vessel.handle, vessel.flightModel);
        if (vessel.instance) instanceSerials_[vessel.instance] = ++instancesIssued_;
        if (trace_.enabled) trace_[call].ret = InstanceJson(vessel.instance);
    }
    if (!vessel.instance) {
        RecordFault("ovcInit", vessel.name + ": the module created no instance");
        return;
    }
    const FILEHANDLE classFile = NewFileHandle();
    if (trace_.enabled) {
        trace_.Begin(simTime_, &vessel.name, "ovcSetClassCaps",
                     JsonArray().AddRaw(InstanceJson(vessel.instance)).AddRaw(HandleJson(classFile)).Str());
    }
    entry.setClassCaps(vessel.instance, classFile);
    CloseFile(classFile);
    if (scenarioBlock) {
        vessel.scenarioLines = *scenarioBlock;
        vessel.scenarioLineNumbers = scenarioLineNumbers ? *scenarioLineNumbers : std::vector<int>{};
        vessel.scenarioNext = 0;
        const FILEHANDLE scenario = NewFileHandle();
        const FILEHANDLE statusRecord = NewFileHandle();
        if (trace_.enabled) {
            trace_.Begin(simTime_, &vessel.name, "ovcLoadStateEx",
                         JsonArray()
                             .AddRaw(InstanceJson(vessel.instance))
                             .AddRaw(HandleJson(scenario))
                             .AddRaw(HandleJson(statusRecord))
                             .Str());
        }
        entry.loadStateEx(vessel.instance, scenario, statusRecord);
        CloseFile(scenario);
        CloseFile(statusRecord);
        vessel.scenarioLines.clear();
        // The module has built the configuration that the saved state belongs to.
        ApplySavedState(*this, vessel);
        vessel.scenarioLineNumbers.clear();
        vessel.scenarioNext = 0;
    }
    if (trace_.enabled) {
        trace_.Begin(simTime_, &vessel.name, "ovcPostCreation", JsonArray().AddRaw(InstanceJson(vessel.instance)).Str());
    }
    entry.postCreation(vessel.instance);
}

HostVessel& Host::CreateBareVessel(const std::string& name) {
    auto owned = std::make_unique<HostVessel>();
    owned->name = name;
    owned->flightModel = options_.flightModel;
    owned->handle = handles_.Add<OBJHANDLE>(HandleKind::Vessel, owned.get(), owned.get());
    vessels_.push_back(std::move(owned));
    return *vessels_.back();
}

FILEHANDLE Host::NewFileHandle() { return handles_.Add<FILEHANDLE>(HandleKind::File, nullptr, {}); }

void Host::CloseFile(FILEHANDLE file) {
    if (Slot* slot = handles_.Find(file)) slot->alive = false;
}

HostVessel* Host::Focus() {
    HostVessel* named = FindVessel(focus_);
    if (named && named->instance) return named;
    for (auto& vessel : vessels_) {
        if (vessel->instance) return vessel.get();
    }
    return nullptr;
}

HostVessel* Host::FindVessel(std::string_view name) {
    for (auto& vessel : vessels_) {
        if (vessel->name == name) return vessel.get();
    }
    return nullptr;
}

HostVessel& Host::Vessel(std::string_view name) {
    HostVessel* vessel = FindVessel(name);
    if (!vessel) throw std::out_of_range("no vessel " + std::string(name));
    return *vessel;
}

void Host::DestroyVessel(std::string_view name) {
    const auto found = std::find_if(vessels_.begin(), vessels_.end(),
                                    [&](const auto& vessel) { return vessel->name == name; });
    if (found == vessels_.end()) return;
    HostVessel& vessel = **found;
    if (vessel.instance) {
        RunningScope running(*this, &vessel);
        if (trace_.enabled) {
            trace_.Begin(simTime_, &vessel.name, "ovcExit", JsonArray().AddRaw(InstanceJson(vessel.instance)).Str());
        }
        vessel.module->Entry().exit(vessel.instance);
        vessel.instance = nullptr;
    }
    if (Slot* slot = handles_.Find(vessel.handle)) {
        slot->alive = false;
        slot->object = std::monostate{};
    }
    vessels_.erase(found);
}

void Host::DestroyAll() {
    while (!vessels_.empty()) DestroyVessel(vessels_.front()->name);
}

void Host::Timestep(HostVessel& vessel) {
    if (!vessel.instance) return;
    RunningScope running(*this, &vessel);
    if (trace_.enabled) {
        trace_.Begin(simTime_, &vessel.name, "ovcTimestep",
                     JsonArray().AddRaw(InstanceJson(vessel.instance)).Add(simTime_).Str());
    }
    vessel.module->Entry().timestep(vessel.instance, simTime_);
}

int Host::ConsumeKey(HostVessel& vessel, const char* keystate) {
    if (!vessel.instance) return 0;
    RunningScope running(*this, &vessel);
    std::size_t call = 0;
    if (trace_.enabled) {
        JsonArray down;
        for (int key = 0; key < 256; ++key) {
            if (KeyDown(keystate, static_cast<unsigned char>(key))) down.Add(key);
        }
        call = trace_.Begin(simTime_, &vessel.name, "ovcConsumeKey",
                            JsonArray().AddRaw(InstanceJson(vessel.instance)).AddRaw(down.Str()).Str());
    }
    const int taken = vessel.module->Entry().consumeKey(vessel.instance, keystate);
    if (trace_.enabled) trace_[call].ret = std::to_string(taken);
    return taken;
}

void Host::SaveState(HostVessel& vessel, FILEHANDLE scenario) {
    if (!vessel.instance) return;
    RunningScope running(*this, &vessel);
    if (trace_.enabled) {
        trace_.Begin(simTime_, &vessel.name, "ovcSaveState",
                     JsonArray().AddRaw(InstanceJson(vessel.instance)).AddRaw(HandleJson(scenario)).Str());
    }
    vessel.module->Entry().saveState(vessel.instance, scenario);
}

void Host::SaveStateLines(HostVessel& vessel, std::vector<std::string>& lines) {
    if (!vessel.instance) {
        WriteStateLines(*this, vessel, lines);
        return;
    }
    std::vector<std::string>* const previous = scenarioOutput;
    scenarioOutput = &lines;
    const FILEHANDLE file = NewFileHandle();
    SaveState(vessel, file);
    CloseFile(file);
    scenarioOutput = previous;
}

void Host::HoldKeys(std::vector<unsigned char> keys, double from, int frames) {
    heldKeys_.push_back(HeldKeys{std::move(keys), from, frames});
}

void Host::RunFrame() {
    const double step = options_.dt * timeAcceleration_;
    if (physics) physics(*this, step);
    simTime_ += step;
    realTime_ += options_.dt;

    keyState_.fill(0);
    bool anyDown = false;
    for (HeldKeys& held : heldKeys_) {
        if (held.frames > 0 && simTime_ >= held.from) {
            for (const unsigned char key : held.keys) keyState_[key] = static_cast<char>(0x80);
            --held.frames;
            anyDown = true;
        }
    }
    HostVessel* focus = anyDown ? Focus() : nullptr;
    if (focus) {
        const int taken = ConsumeKey(*focus, keyState_.data());
        if (onKey) onKey(*focus, keyState_.data(), taken);
    }

    // A time step may create vessels; those get their first step next frame.
    const std::size_t count = vessels_.size();
    for (std::size_t i = 0; i < count; ++i) Timestep(*vessels_[i]);
}

Host::RunningScope::RunningScope(Host& host, HostVessel* vessel)
    : host_(host), previousVessel_(host.running_), previousScope_(host.scope_) {
    host.running_ = vessel;
    host.scope_ = this;
}

Host::RunningScope::~RunningScope() {
    for (const std::size_t entry : debugTextReads) {
        std::string text;
        AppendJson(text, std::string_view(host_.debugText_.data(), strnlen(host_.debugText_.data(), 256)));
        host_.trace_[entry].out = std::move(text);
    }
    host_.running_ = previousVessel_;
    host_.scope_ = previousScope_;
}

bool Host::AcceptDelayedKey(unsigned char key, double delay) {
    const auto last = lastAccepted_.find(key);
    if (last != lastAccepted_.end() && realTime_ - last->second < delay) return false;
    lastAccepted_[key] = realTime_;
    return true;
}

MESHHANDLE Host::LoadMesh(const char* name) {
    auto& mesh = meshes_[name];
    if (!mesh) mesh = handles_.Add<MESHHANDLE>(HandleKind::Mesh, nullptr, Mesh{name});
    return mesh;
}

void Host::RecordFault(std::string_view call, std::string what) {
    faults_.push_back(Fault{simTime_, std::string(call), std::move(what)});
}

Slot* Host::LiveSlot(std::string_view call, const void* handle, HandleKind kind, bool nullAllowed) {
    if (!handle) {
        if (!nullAllowed) RecordFault(call, std::string("null ") + KindName(kind) + " handle");
        return nullptr;
    }
    Slot* slot = handles_.Find(handle);
    if (!slot || slot->kind != kind) {
        RecordFault(call, std::string("not a ") + KindName(kind) + " handle");
        return nullptr;
    }
    if (!slot->alive) {
        RecordFault(call, std::string(KindName(kind)) + ":" + std::to_string(slot->serial) + " is gone");
        return nullptr;
    }
    return slot;
}

const std::string* Host::TraceVessel(const HostVessel* fallback) const {
    if (running_) return &running_->name;
    return fallback ? &fallback->name : nullptr;
}

std::string Host::HandleJson(const void* handle) const {
    if (!handle) return "null";
    const Slot* slot = handles_.Find(handle);
    if (!slot) return "\"unknown\"";
    return "\"" + std::string(KindName(slot->kind)) + ":" + std::to_string(slot->serial) + "\"";
}

std::string Host::InstanceJson(const VESSEL* instance) const {
    if (!instance) return "null";
    const auto found = instanceSerials_.find(instance);
    return found == instanceSerials_.end() ? "\"unknown\"" : "\"instance:" + std::to_string(found->second) + "\"";
}

std::string Host::FunctionJson(const void* function) {
    if (!function) return "null";
    auto& serial = functionSerials_[function];
    if (serial == 0) serial = static_cast<std::uint32_t>(functionSerials_.size());
    return "\"fn:" + std::to_string(serial) + "\"";
}

namespace {
// The object of a live slot, const or not as the table is.
template <typename T, typename Table, typename Handle>
auto* LiveObject(Table& handles, Handle handle) {
    auto* slot = handles.Find(handle);
    return slot && slot->alive ? std::get_if<T>(&slot->object) : nullptr;
}
}  // namespace

const Tank* Host::FindTank(PROPELLANT_HANDLE tank) const { return LiveObject<Tank>(handles_, tank); }
Tank* Host::MutableTank(PROPELLANT_HANDLE tank) { return LiveObject<Tank>(handles_, tank); }
const Thruster* Host::FindThruster(THRUSTER_HANDLE thruster) const { return LiveObject<Thruster>(handles_, thruster); }
const ThrusterGroup* Host::FindGroup(THGROUP_HANDLE group) const { return LiveObject<ThrusterGroup>(handles_, group); }
const std::string* Host::MeshName(MESHHANDLE mesh) const {
    const Mesh* found = LiveObject<Mesh>(handles_, mesh);
    return found ? &found->name : nullptr;
}
HostVessel* Host::VesselOf(OBJHANDLE handle) const {
    HostVessel* const* found = LiveObject<HostVessel*>(handles_, handle);
    return found ? *found : nullptr;
}

}  // namespace standin
