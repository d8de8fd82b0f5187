// The stand-in host: keeps every vessel's definition and state, hands out
// handles, records the calls across the module boundary, and runs frames.
// One Host is current at a time; the host interface's functions act on it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "handles.h"
#include "module_library.h"
#include "trace.h"
#include "vessel_definition.h"

namespace standin {

// Altitude, airspeed and pressure fixed by a test or a scenario line instead
// of derived from the flight state.
struct EnvironmentOverride {
    std::optional<double> altitude;  // m
    std::optional<double> airspeed;  // m/s
    std::optional<double> pressure;  // Pa
};

// Position and velocity relative to the Earth's centre, in the host's
// non-rotating global frame (m, m/s).
struct FlightState {
    VECTOR3 position{};
    VECTOR3 velocity{};
    VECTOR3 angularVelocity{};  // rad/s, vessel frame; the host holds the attitude, so it stays 0
    bool tailFirst = false;     // the held attitude's +z leads: the velocity reversed along its line
    bool landed = false;
};

struct Touchdown {
    double time;           // s
    double verticalSpeed;  // m/s, downward positive
};

struct HostVessel {
    std::string name;
    std::string className;
    OBJHANDLE handle = nullptr;
    const ModuleLibrary* module = nullptr;  // null: a passive body
    VESSEL* instance = nullptr;
    int flightModel = 1;
    VesselDefinition definition;
    FlightState state;
    EnvironmentOverride environment;
    double angleOfAttackOffset = 0.0;  // degrees, the held attitude's offset from the airspeed
    std::optional<Touchdown> touchdown;

    // Position, tank masses (kg) and group levels from the vessel's state
    // lines (by index in creation order), and the file lines they came from;
    // the host applies them once the module has read its block and so has
    // built the configuration they belong to.
    std::optional<VECTOR3> savedPosition;
    std::vector<std::pair<int, double>> savedTankMasses;
    std::vector<std::pair<int, double>> savedGroupLevels;
    int savedTankMassesLine = 0;
    int savedGroupLevelsLine = 0;

    // Scenario block being read: lines and read position.
    std::vector<std::string> scenarioLines;
    std::vector<int> scenarioLineNumbers;  // in the file, for messages; may be empty
    std::size_t scenarioNext = 0;
    std::string scenarioLine;  // the line handed out last, kept alive for the module

    // File line number of the block line read last; 0 where unknown.
    int ScenarioLineNumber() const {
        return scenarioNext > 0 && scenarioNext <= scenarioLineNumbers.size() ? scenarioLineNumbers[scenarioNext - 1]
                                                                              : 0;
    }
};

// The highest time acceleration the host runs at, as the simulator it stands
// in for: beyond it one frame would be more simulated time than the flight
// physics can step through.
constexpr double kMaxTimeAcceleration = 1e5;

struct HostOptions {
    int flightModel = 1;
    double dt = 0.02;  // s of a frame at time acceleration 1
    double timeAcceleration = 1.0;
    bool trace = true;
    bool traceAero = false;
};

struct Fault {
    double t;
    std::string call;
    std::string what;
};

class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& Current();

    // Vessels. A class with a module is created through its entry points in
    // the host's calling order, and reads `scenarioBlock` if given (with the
    // file's line numbers of its lines, for messages); any other class is a
    // passive body.
    HostVessel& CreateVessel(const std::string& name, const std::string& className,
                             const VESSELSTATUS* status = nullptr,
                             const std::vector<std::string>* scenarioBlock = nullptr,
                             const std::vector<int>* scenarioLineNumbers = nullptr);
    HostVessel* FindVessel(std::string_view name);
    HostVessel& Vessel(std::string_view name);  // the vessel, which must exist
    const std::vector<std::unique_ptr<HostVessel>>& Vessels() const { return vessels_; }
    // A vessel record without a module, for tests that construct a module's
    // instance on its handle themselves.
    HostVessel& CreateBareVessel(const std::string& name);
    void DestroyVessel(std::string_view name);
    void DestroyAll();

    // Entry points of a module vessel, each traced.
    void Timestep(HostVessel& vessel);
    int ConsumeKey(HostVessel& vessel, const char* keystate);
    void SaveState(HostVessel& vessel, FILEHANDLE scenario);

    // The lines of a vessel's scenario block: a module vessel's through
    // ovcSaveState, a passive body's the host's own state lines.
    void SaveStateLines(HostVessel& vessel, std::vector<std::string>& lines);

    // One frame: keys, then every module vessel's time step.
    void RunFrame();
    // Holds keys down from simulation time `from` for a number of frames.
    static constexpr int kKeyHoldFrames = 5;
    void HoldKeys(std::vector<unsigned char> keys, double from, int frames = kKeyHoldFrames);
    // The keys held or still to be held, with the frames each has left; and
    // the real time (s) of each key's last accepted press. A saved flight
    // keeps both, so that it resumes as it would have gone on.
    struct HeldKeys {
        std::vector<unsigned char> keys;
        double from;  // s, simulation time
        int frames;
    };
    const std::vector<HeldKeys>& HeldKeyList() const { return heldKeys_; }
    const std::unordered_map<unsigned char, double>& KeyAcceptances() const { return lastAccepted_; }
    void SetKeyAcceptance(unsigned char key, double realTime) { lastAccepted_[key] = realTime; }

    // The vessel that gets the keyboard: the one named, while it exists and
    // has a module instance, else the first vessel that has one.
    void SetFocus(std::string name) { focus_ = std::move(name); }
    const std::string& FocusName() const { return focus_; }
    HostVessel* Focus();

    // Hooks: the flight physics that advances every vessel by a step (s), and
    // a watcher of key presses (the vessel, the key state, what the module
    // answered).
    std::function<void(Host&, double)> physics;
    std::function<void(HostVessel&, const char*, int)> onKey;
    std::function<void(HostVessel&)> onVesselCreated;
    std::function<void(double before, double after)> onTimeAcceleration;

    // Time (s) and the host's settings.
    double SimTime() const { return simTime_; }
    double RealTime() const { return realTime_; }
    void SetSimTime(double t) { simTime_ = t; }
    void SetRealTime(double t) { realTime_ = t; }
    double TimeAcceleration() const { return timeAcceleration_; }
    void SetTimeAcceleration(double factor) { timeAcceleration_ = factor; }
    HostOptions& Options() { return options_; }
    char* DebugText() { return debugText_.data(); }

    // Objects behind handles; null when the handle is null, unknown or gone.
    const Tank* FindTank(PROPELLANT_HANDLE tank) const;
    Tank* MutableTank(PROPELLANT_HANDLE tank);  // the physics draws on it; tests drain or fill it
    const Thruster* FindThruster(THRUSTER_HANDLE thruster) const;
    const ThrusterGroup* FindGroup(THGROUP_HANDLE group) const;
    const std::string* MeshName(MESHHANDLE mesh) const;
    HostVessel* VesselOf(OBJHANDLE handle) const;
    OBJHANDLE Earth() const { return earth_; }

    // The trace, and the faults of the module's calls.
    Trace& CallTrace() { return trace_; }
    const std::vector<Fault>& Faults() const { return faults_; }
    void RecordFault(std::string_view call, std::string what);

    // Mistakes in a scenario block found while a module reads it, with the
    // file's line number where known.
    struct ScenarioError {
        int line;
        std::string what;
    };
    std::vector<ScenarioError> scenarioErrors;

    // JSON of a handle as the trace writes it.
    std::string HandleJson(const void* handle) const;
    std::string InstanceJson(const VESSEL* instance) const;
    std::string FunctionJson(const void* function);

    // Used by the host interface's implementation.
    HandleTable& Handles() { return handles_; }
    Slot* LiveSlot(std::string_view call, const void* handle, HandleKind kind, bool nullAllowed = false);
    const std::string* TraceVessel(const HostVessel* fallback) const;
    HostVessel* Running() const { return running_; }
    MESHHANDLE LoadMesh(const char* name);
    // Out of line: GCC's inlining of the handle table's variant into callers
    // raises a false maybe-uninitialized warning.
    FILEHANDLE NewFileHandle();
    void CloseFile(FILEHANDLE file);  // a file handle is good for the one entry point it was handed to
    bool AcceptDelayedKey(unsigned char key, double delay);
    const ModuleLibrary* ModuleForClass(const std::string& className);

    // Scenario writing: the lines the running module writes go here.
    std::vector<std::string>* scenarioOutput = nullptr;

    // The running entry point's vessel for the span of one call, and the
    // trace entries of the debug-text reads made during it, which show the
    // text as it stands when the entry point returns.
    class RunningScope {
    public:
        RunningScope(Host& host, HostVessel* vessel);
        ~RunningScope();
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;
        std::vector<std::size_t> debugTextReads;

    private:
        Host& host_;
        HostVessel* previousVessel_;
        RunningScope* previousScope_;
    };
    RunningScope* Scope() const { return scope_; }

private:
    void InitModuleVessel(HostVessel& vessel, const std::vector<std::string>* scenarioBlock,
                          const std::vector<int>* scenarioLineNumbers);

    HostOptions options_;
    HandleTable handles_;
    Trace trace_;
    std::vector<Fault> faults_;
    std::vector<std::unique_ptr<HostVessel>> vessels_;
    std::map<std::string, std::unique_ptr<ModuleLibrary>> modules_;  // by module name
    std::map<std::string, MESHHANDLE> meshes_;                       // the global mesh store
    std::unordered_map<const void*, std::uint32_t> instanceSerials_;
    std::unordered_map<const void*, std::uint32_t> functionSerials_;
    std::uint32_t instancesIssued_ = 0;
    OBJHANDLE earth_;
    HostVessel* running_ = nullptr;
    std::string focus_;
    RunningScope* scope_ = nullptr;
    double simTime_ = 0.0;
    double realTime_ = 0.0;
    double timeAcceleration_;
    std::array<char, 256> debugText_{};
    std::array<char, 256> keyState_{};
    std::vector<HeldKeys> heldKeys_;
    std::unordered_map<unsigned char, double> lastAccepted_;  // real time of a key's last acceptance
};

}  // namespace standin

// The host's access to the VESSEL base of an instance.
struct VesselAccess {
    static OBJHANDLE Handle(const VESSEL& vessel) { return vessel.vessel_; }
    static int FlightModel(const VESSEL& vessel) { return vessel.flightModel_; }
};
