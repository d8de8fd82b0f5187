#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace standin {
class Host;
}

namespace ruv_fly {

// What the run did and what each vessel is at its end, the debug text, and
// the host faults, as plain text.
void PrintReport(standin::Host& host, const std::string& scenario, std::int64_t frames, double start,
                 std::ostream& out);

}  // namespace ruv_fly
