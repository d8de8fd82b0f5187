#include "key_press.h"

#include <algorithm>

#include "text_fields.h"
#include "vessel_api.h"

namespace ruv_fly {

namespace {

struct KeyName {
    std::string_view name;  // upper case
    unsigned char code;
};

// Modifiers press the left-hand key; letters and digits by their scan codes.
constexpr KeyName kKeys[] = {
    {"SHIFT", OAPI_KEY_LSHIFT}, {"CTRL", OAPI_KEY_LCONTROL}, {"ALT", OAPI_KEY_LALT},
    {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06},
    {"6", 0x07}, {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B},
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"R", 0x13}, {"T", 0x14},
    {"Y", 0x15}, {"U", 0x16}, {"I", 0x17}, {"O", 0x18}, {"P", 0x19},
    {"A", 0x1E}, {"S", 0x1F}, {"D", 0x20}, {"F", 0x21}, {"G", 0x22},
    {"H", 0x23}, {"J", OAPI_KEY_J}, {"K", 0x25}, {"L", 0x26},
    {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"V", 0x2F}, {"B", 0x30},
    {"N", 0x31}, {"M", 0x32},
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view upper) {
    return a.size() == upper.size() && std::equal(a.begin(), a.end(), upper.begin(),
                                                   [](char x, char y) { return Upper(x) == y; });
}

}  // namespace

std::optional<unsigned char> ScanCode(std::string_view name) {
    for (const KeyName& key : kKeys) {
        if (SameName(name, key.name)) return key.code;
    }
    return std::nullopt;
}

std::optional<KeyPress> ParseKeyPress(std::string_view text, std::string& error) {
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos) {
        error = "expects KEYS@T, such as J@40 or shift+J@40";
        return std::nullopt;
    }
    KeyPress press;
    const std::string_view time = text.substr(at + 1);
    if (!standin::TextFields::ParseNumber(time, press.time) || press.time < 0.0) {
        error = "the time after '@' must be a number of seconds, 0 or more, not '" + std::string(time) + "'";
        return std::nullopt;
    }
    std::string_view keys = text.substr(0, at);
    while (true) {
        const std::size_t plus = keys.find('+');
        const std::string_view name = keys.substr(0, plus);
        const std::optional<unsigned char> code = ScanCode(name);
        if (!code) {
            error = name.empty() ? "a key name is missing" : "unknown key '" + std::string(name) + "'";
            return std::nullopt;
        }
        if (std::find(press.keys.begin(), press.keys.end(), *code) != press.keys.end()) {
            error = "key '" + std::string(name) + "' given twice";
            return std::nullopt;
        }
        press.keys.push_back(*code);
        if (plus == std::string_view::npos) break;
        keys.remove_prefix(plus + 1);
    }
    return press;
}

}  // namespace ruv_fly
