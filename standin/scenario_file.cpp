#include "scenario_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

#include "atomic_file.h"
#include "host.h"
#include "key_names.h"
#include "text_fields.h"
#include "vessel_classes.h"
#include "vessel_state.h"

namespace standin {

namespace {

constexpr std::string_view kBeginEnvironment = "BEGIN_ENVIRONMENT";
constexpr std::string_view kEndEnvironment = "END_ENVIRONMENT";
constexpr std::string_view kBeginShips = "BEGIN_SHIPS";
constexpr std::string_view kEndShips = "END_SHIPS";
constexpr std::string_view kEndBlock = "END";
constexpr char kComment = ';';
constexpr std::string_view kIndent = "  ";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A line's content: without its comment and the white space around it.
std::string_view Content(std::string_view line) { return Trim(line.substr(0, line.find(kComment))); }

// Why a line is not text: a control character, or bytes that are not UTF-8.
std::optional<std::string> NotText(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        int more = 0;
        if (c < 0x80) {
            if ((c < 0x20 && !IsSpace(static_cast<char>(c))) || c == 0x7f) {
                char what[48];
                std::snprintf(what, sizeof what, "not a text file (control byte 0x%02x)", c);
                return what;
            }
            continue;
        }
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
        } else {
            return "not a text file (bytes that are not UTF-8)";
        }
        for (; more > 0; --more) {
            if (++i >= line.size() || (static_cast<unsigned char>(line[i]) & 0xc0) != 0x80) {
                return "not a text file (bytes that are not UTF-8)";
            }
        }
    }
    return std::nullopt;
}

class Parser {
public:
    Parser(const std::string& path, Scenario& scenario, std::string& error)
        : path_(path), scenario_(scenario), error_(error) {}

    bool Run(std::string_view text) {
        constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
        bool anyContent = false;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++line_;
            const std::string_view raw = text.substr(start, end - start);
            start = end + 1;
            if (const auto fault = NotText(raw)) return Fail(line_, *fault);
            const std::string_view content = Content(raw);
            if (content.empty()) continue;
            anyContent = true;
            if (!Line(content)) return false;
        }
        const int last = line_ > 0 ? line_ : 1;
        if (!anyContent) return Fail(1, "the scenario is empty");
        switch (section_) {
            case Section::Environment: return Fail(sectionLine_, "BEGIN_ENVIRONMENT without END_ENVIRONMENT");
            case Section::Ships: return Fail(sectionLine_, "BEGIN_SHIPS without END_SHIPS");
            case Section::Vessel: return Fail(Block().line, "the block of vessel '" + Block().name + "' has no END");
            case Section::None: break;
        }
        if (!shipsSeen_) return Fail(last, "no BEGIN_SHIPS section");
        return CheckFocus();
    }

private:
    enum class Section { None, Environment, Ships, Vessel };

    bool Fail(int line, const std::string& what) {
        error_ = path_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    ScenarioBlock& Block() { return scenario_.vessels.back(); }

    bool Line(std::string_view content) {
        switch (section_) {
            case Section::None: return Outside(content);
            case Section::Environment: return Environment(content);
            case Section::Ships: return Ships(content);
            case Section::Vessel: return VesselLine(content);
        }
        return false;
    }

    bool Outside(std::string_view content) {
        if (content == kBeginEnvironment || content == kBeginShips) {
            const bool ships = content == kBeginShips;
            bool& seen = ships ? shipsSeen_ : environmentSeen_;
            if (seen) return Fail(line_, "a second " + std::string(content));
            seen = true;
            section_ = ships ? Section::Ships : Section::Environment;
            sectionLine_ = line_;
            return true;
        }
        return Fail(line_, "expected BEGIN_ENVIRONMENT or BEGIN_SHIPS, found '" + std::string(content) + "'");
    }

    bool Environment(std::string_view content) {
        if (content == kEndEnvironment) {
            section_ = Section::None;
            return true;
        }
        if (content == kBeginShips || content == kBeginEnvironment) {
            return Fail(sectionLine_, "BEGIN_ENVIRONMENT without END_ENVIRONMENT");
        }
        TextFields fields(content);
        const std::string key(fields.Word());
        if (key == "PRESS") return Press(fields);
        if (key == "ACCEPTED") return Accepted(fields);
        if (const auto first = keyLines_.find(key); first != keyLines_.end()) {
            return Fail(line_, key + " given twice (first at line " + std::to_string(first->second) + ")");
        }
        keyLines_[key] = line_;
        double number;
        if (key == "TIME") {
            if (!fields.Number(number) || !fields.AtEnd()) return Fail(line_, "TIME expects one finite number (s)");
            scenario_.time = number;
        } else if (key == "WARP") {
            if (!fields.Number(number) || !fields.AtEnd() || !(number > 0.0) || number > kMaxTimeAcceleration) {
                return Fail(line_, "WARP expects one positive finite number, at most 100000");
            }
            scenario_.warp = number;
        } else if (key == "FOCUS") {
            const std::string_view name = fields.Rest();
            if (name.empty()) return Fail(line_, "FOCUS expects the name of a vessel");
            scenario_.focus = std::string(name);
            scenario_.focusLine = line_;
        } else if (key == "REALTIME") {
            if (!fields.Number(number) || !fields.AtEnd() || number < 0.0) {
                return Fail(line_, "REALTIME expects one finite number of seconds, 0 or more");
            }
            scenario_.realTime = number;
        } else {
            return Fail(line_, "not an environment line: '" + std::string(content) + "'");
        }
        return true;
    }

    // PRESS KEYS T [FRAMES]
    bool Press(TextFields& fields) {
        constexpr const char* kForm = "PRESS expects KEYS T [FRAMES], such as PRESS J 40 or PRESS shift+J 40 5";
        std::string fault;
        const std::optional<std::vector<unsigned char>> keys = ParseKeys(fields.Word(), fault);
        if (!keys) return Fail(line_, std::string(kForm) + ": " + fault);
        ScriptedPress press{*keys, 0.0, Host::kKeyHoldFrames};
        if (!fields.Number(press.time) || press.time < 0.0) {
            return Fail(line_, std::string(kForm) + ": the time must be a number of seconds, 0 or more");
        }
        if (!fields.AtEnd()) {
            double frames;
            if (!fields.Number(frames) || !(frames >= 1.0 && frames <= 1e6) || frames != std::floor(frames)) {
                return Fail(line_, std::string(kForm) + ": FRAMES must be a whole number from 1 to 1000000");
            }
            press.frames = static_cast<int>(frames);
        }
        if (!fields.AtEnd()) return Fail(line_, std::string(kForm) + ": too many fields");
        scenario_.presses.push_back(std::move(press));
        return true;
    }

    // ACCEPTED KEY T
    bool Accepted(TextFields& fields) {
        constexpr const char* kForm = "ACCEPTED expects a key name and a real time of 0 s or more, such as ACCEPTED J 40.02";
        const std::optional<unsigned char> key = ScanCode(fields.Word());
        double time;
        if (!key || !fields.Number(time) || time < 0.0 || !fields.AtEnd()) return Fail(line_, kForm);
        for (const auto& [other, at] : scenario_.accepted) {
            if (other == *key) return Fail(line_, "ACCEPTED given twice for key " + std::string(KeyName(*key)));
        }
        scenario_.accepted.emplace_back(*key, time);
        return true;
    }

    bool Ships(std::string_view content) {
        if (content == kEndShips) {
            if (scenario_.vessels.empty()) return Fail(line_, "no vessels between BEGIN_SHIPS and END_SHIPS");
            section_ = Section::None;
            return true;
        }
        const std::size_t colon = content.rfind(':');
        if (colon == std::string_view::npos) {
            return Fail(line_, "expected a vessel line NAME:CLASS or END_SHIPS, found '" + std::string(content) + "'");
        }
        ScenarioBlock block;
        block.name = std::string(Trim(content.substr(0, colon)));
        block.className = std::string(Trim(content.substr(colon + 1)));
        block.line = line_;
        if (block.name.empty()) return Fail(line_, "a vessel without a name");
        if (block.className.empty()) return Fail(line_, "vessel '" + block.name + "' without a class");
        if (!FindVesselClass(block.className)) return Fail(line_, "unknown vessel class '" + block.className + "'");
        for (const ScenarioBlock& other : scenario_.vessels) {
            if (other.name == block.name) {
                return Fail(line_, "vessel name '" + block.name + "' already used at line " + std::to_string(other.line));
            }
        }
        scenario_.vessels.push_back(std::move(block));
        section_ = Section::Vessel;
        return true;
    }

    bool VesselLine(std::string_view content) {
        if (content == kEndBlock) {
            section_ = Section::Ships;
            return true;
        }
        if (content == kEndShips) return Fail(Block().line, "the block of vessel '" + Block().name + "' has no END");
        Block().lines.emplace_back(content);
        Block().lineNumbers.push_back(line_);
        return true;
    }

    bool CheckFocus() {
        if (!scenario_.focus) return true;
        for (const ScenarioBlock& block : scenario_.vessels) {
            if (block.name != *scenario_.focus) continue;
            if (FindVesselClass(block.className)->module[0] == '\0') {
                return Fail(scenario_.focusLine, "FOCUS: vessel '" + block.name + "' has no module to take keys");
            }
            return true;
        }
        return Fail(scenario_.focusLine, "FOCUS: no vessel '" + *scenario_.focus + "' in the scenario");
    }

    const std::string& path_;
    Scenario& scenario_;
    std::string& error_;
    int line_ = 0;
    Section section_ = Section::None;
    int sectionLine_ = 0;
    bool environmentSeen_ = false;
    bool shipsSeen_ = false;
    std::map<std::string, int> keyLines_;
};

// The first scenario error of a vessel as a message, if it has one.
bool Clean(Host& host, const std::string& path, std::string& error) {
    if (host.scenarioErrors.empty()) return true;
    const Host::ScenarioError& first = host.scenarioErrors.front();
    error = path + ":" + std::to_string(first.line) + ": " + first.what;
    return false;
}

bool CreateVessels(Host& host, const Scenario& scenario, const std::string& path, std::string& error) {
    for (const ScenarioBlock& block : scenario.vessels) {
        const auto fail = [&](const std::string& what) {
            error = path + ":" + std::to_string(block.line) + ": " + what;
            return false;
        };
        if (host.ModuleForClass(block.className)) {
            HostVessel& vessel =
                host.CreateVessel(block.name, block.className, nullptr, &block.lines, &block.lineNumbers);
            if (!vessel.instance) return fail("the module of class '" + block.className + "' made no vessel");
        } else {
            // A passive body: the host reads the whole block itself.
            HostVessel& vessel = host.CreateVessel(block.name, block.className);
            vessel.scenarioLineNumbers = block.lineNumbers;
            for (const std::string& line : block.lines) {
                ++vessel.scenarioNext;
                std::string fault;
                if (!ParseStateLine(host, vessel, line, &fault)) {
                    host.scenarioErrors.push_back({vessel.ScenarioLineNumber(), fault});
                }
            }
            ApplySavedState(host, vessel);
            vessel.scenarioLineNumbers.clear();
            vessel.scenarioNext = 0;
        }
        if (!Clean(host, path, error)) return false;
    }
    return true;
}

// Whether a line can stand in a block and read back as written.
bool Writable(std::string_view line) {
    return !line.empty() && Trim(line) == line && line.find(kComment) == std::string_view::npos &&
           !NotText(line) && line != kEndBlock && line != kEndShips;
}

}  // namespace

bool ParseScenario(std::string_view text, const std::string& path, Scenario& scenario, std::string& error) {
    scenario = Scenario{};
    return Parser(path, scenario, error).Run(text);
}

bool LoadScenario(Host& host, std::string_view text, const std::string& path, std::string& error) {
    Scenario scenario;
    if (!ParseScenario(text, path, scenario, error)) return false;
    for (const ScenarioBlock& block : scenario.vessels) {
        const std::string at = path + ":" + std::to_string(block.line) + ": ";
        if (host.FindVessel(block.name)) {
            error = at + "the host already has a vessel '" + block.name + "'";
            return false;
        }
        try {
            host.ModuleForClass(block.className);
        } catch (const std::exception& e) {
            error = at + "class '" + block.className + "': " + e.what();
            return false;
        }
    }

    const double timeBefore = host.SimTime();
    const double warpBefore = host.TimeAcceleration();
    const std::string focusBefore = host.FocusName();
    std::set<const HostVessel*> before;
    for (const auto& vessel : host.Vessels()) before.insert(vessel.get());

    if (scenario.time) host.SetSimTime(*scenario.time);
    if (scenario.warp) host.SetTimeAcceleration(*scenario.warp);
    if (scenario.focus) host.SetFocus(*scenario.focus);
    host.scenarioErrors.clear();
    bool created = false;
    try {
        created = CreateVessels(host, scenario, path, error);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    }
    host.scenarioErrors.clear();
    if (created) {
        for (const ScriptedPress& press : scenario.presses) host.HoldKeys(press.keys, press.time, press.frames);
        if (scenario.realTime) host.SetRealTime(*scenario.realTime);
        for (const auto& [key, time] : scenario.accepted) host.SetKeyAcceptance(key, time);
        return true;
    }

    // Take back every vessel this load made, those its modules made included.
    std::vector<std::string> made;
    for (const auto& vessel : host.Vessels()) {
        if (!before.count(vessel.get())) made.push_back(vessel->name);
    }
    for (const std::string& name : made) host.DestroyVessel(name);
    host.SetSimTime(timeBefore);
    host.SetTimeAcceleration(warpBefore);
    host.SetFocus(focusBefore);
    return false;
}

bool LoadScenarioFile(Host& host, const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a directory, not a scenario file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read";
        return false;
    }
    return LoadScenario(host, text, path, error);
}

bool SaveScenarioText(Host& host, std::string& text, std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = what;
        return false;
    };
    if (!std::isfinite(host.SimTime())) return fail("the simulation time is not a finite number");
    text = std::string(kBeginEnvironment) + "\n";
    text += std::string(kIndent) + "TIME " + JsonNumber(host.SimTime()) + "\n";
    text += std::string(kIndent) + "WARP " + JsonNumber(host.TimeAcceleration()) + "\n";
    if (const HostVessel* focus = host.FindVessel(host.FocusName()); focus && focus->instance) {
        text += std::string(kIndent) + "FOCUS " + focus->name + "\n";
    }
    // Key presses still to come or still held, and the clock that decides
    // whether the host accepts the next one.
    for (const Host::HeldKeys& held : host.HeldKeyList()) {
        if (held.frames <= 0) continue;
        for (const unsigned char key : held.keys) {
            if (KeyName(key).empty()) return fail("a held key (scan code " + std::to_string(key) + ") has no name");
        }
        text += std::string(kIndent) + "PRESS " + KeysText(held.keys) + " " + JsonNumber(held.from) + " " +
                std::to_string(held.frames) + "\n";
    }
    if (!host.KeyAcceptances().empty()) {
        text += std::string(kIndent) + "REALTIME " + JsonNumber(host.RealTime()) + "\n";
        std::map<unsigned char, double> accepted(host.KeyAcceptances().begin(), host.KeyAcceptances().end());
        for (const auto& [key, time] : accepted) {
            text += std::string(kIndent) + "ACCEPTED " + KeysText({key}) + " " + JsonNumber(time) + "\n";
        }
    }
    text += std::string(kEndEnvironment) + "\n" + std::string(kBeginShips) + "\n";

    for (const auto& owned : host.Vessels()) {
        HostVessel& vessel = *owned;
        const std::string header = vessel.name + ":" + vessel.className;
        if (!Writable(vessel.name)) {
            return fail("vessel '" + vessel.name + "': the name cannot be written to a scenario");
        }
        std::vector<std::string> lines;
        host.SaveStateLines(vessel, lines);
        text += header + "\n";
        for (const std::string& line : lines) {
            // Non-finite numbers are written as quoted words, which do not read back.
            if (!Writable(line) || line.find('"') != std::string::npos) {
                return fail("vessel '" + vessel.name + "': line '" + line + "' would not read back");
            }
            text += std::string(kIndent) + line + "\n";
        }
        text += std::string(kEndBlock) + "\n";
    }
    text += std::string(kEndShips) + "\n";
    return true;
}

bool SaveScenarioFile(Host& host, const std::string& path, std::string& error) {
    std::string text;
    if (!SaveScenarioText(host, text, error)) {
        error = path + ": not written: " + error;
        return false;
    }
    return WriteFileAtomically(path, text, error);
}

}  // namespace standin
