// Names for the rows of a table of test cases.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ruv_test {

// A test name from a case's text: its letters and digits, the rest as '_',
// and the case's index, which keeps names unique.
inline std::string CaseName(std::string_view text, std::size_t index) {
    std::string name;
    for (const char c : text) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name + (name.empty() || name.back() == '_' ? "" : "_") + std::to_string(index);
}

}  // namespace ruv_test
