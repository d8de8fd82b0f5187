// The vessel's own line of its scenario block: the number of its configuration.
// Every other line belongs to the host.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <system_error>

#include "capsule_vessel.h"

namespace {

constexpr char kConfigurationKey[] = "CONFIGURATION_VELM";
constexpr std::size_t kKeyLength = sizeof(kConfigurationKey) - 1;
static_assert(kKeyLength == 18);

constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when the line starts with the key, letters A-Z in any case. A line
// shorter than the key never matches.
bool StartsWithKey(const char* line) {
    for (std::size_t i = 0; i < kKeyLength; ++i) {
        if (line[i] == '\0' || ToLowerAscii(line[i]) != ToLowerAscii(kConfigurationKey[i])) {
            return false;
        }
    }
    return true;
}

// A decimal integer after optional white space and an optional sign; the
// digits end at the first other character. Nothing when there is no digit or
// when the number does not fit an int: such a line leaves the configuration
// as it was.
std::optional<int> ReadInt(const char* text) {
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    const bool hasSign = *text == '+' || *text == '-';
    const char* digits = hasSign ? text + 1 : text;
    if (!IsDigit(*digits)) {
        return std::nullopt;
    }
    // from_chars reads a minus sign itself but not a plus sign.
    const char* first = (*text == '-') ? text : digits;
    int value = 0;
    if (std::from_chars(first, first + std::strlen(first), value).ec != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Reads the whole block first, then applies the configuration it named, over
// the full stack that ovcSetClassCaps built. An unknown number changes nothing
// but is kept, so that saving writes it back.
void CapsuleVessel::LoadScenario(FILEHANDLE scenario, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scenario, line)) {
        if (StartsWithKey(line)) {
            if (const std::optional<int> number = ReadInt(line + kKeyLength)) {
                configuration = *number;
            }
        } else {
            ParseScenarioLineEx(line, status);
        }
    }

    switch (configuration) {
        case FULL_STACK:
            stage = FULL_STACK;
            ConfigureFullStack();
            break;
        case CAPSULE:
            stage = CAPSULE;
            ConfigureCapsule();
            break;
        case LANDING:
            stage = LANDING;
            ConfigureLanding();
            break;
        default:
            break;
    }
}

// The host's own lines first, then the key line.
void CapsuleVessel::SaveScenario(FILEHANDLE scenario) {
    SaveDefaultState(scenario);
    oapiWriteScenario_int(scenario, kConfigurationKey, configuration);
}
