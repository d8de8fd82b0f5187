#include "aero/lift_coeff.h"

#include <cmath>
#include <type_traits>

#include "vessel_api.h"

static_assert(std::is_same_v<decltype(&VerticalLiftCoeff), AirfoilCoeffFunc>);
static_assert(std::is_same_v<decltype(&HorizontalLiftCoeff), AirfoilCoeffFunc>);

namespace {

constexpr double kRadPerDegree = 0.017453292519943278;  // pi taken as 3.14159265358979
constexpr int kIntervals = 8;

struct Breakpoints {
    double angle[kIntervals + 1];  // rad
};

// Angles of attack -180, -135, ..., 180 degrees. Computed at compile time: the
// same doubles as a fill on first use, so there is no fill flag and no state.
constexpr Breakpoints MakeBreakpoints() {
    Breakpoints b{};
    for (int k = 0; k <= kIntervals; ++k) {
        b.angle[k] = static_cast<double>(-180 + 45 * k) * kRadPerDegree;
    }
    return b;
}

constexpr Breakpoints kBreakpoints = MakeBreakpoints();

constexpr bool StrictlyIncreasing(const Breakpoints& b) {
    for (int k = 0; k < kIntervals; ++k) {
        if (!(b.angle[k] < b.angle[k + 1])) {
            return false;
        }
    }
    return true;
}
static_assert(StrictlyIncreasing(kBreakpoints));
static_assert(kBreakpoints.angle[4] == 0.0 && kBreakpoints.angle[kIntervals] == 3.14159265358979);
static_assert(kIntervals == 8, "the interval search halves eight intervals three times");

// What tells the two airfoils apart.
struct AirfoilProfile {
    double lift[kIntervals + 1];  // lift coefficient at each breakpoint
    double efficiency;            // induced-drag efficiency factor
};

// The two tables differ only at +-135 degrees.
constexpr AirfoilProfile kVertical = {{0.0, -0.3, 0.0, -0.2, 0.0, 0.2, 0.0, 0.3, 0.0}, 0.7};
constexpr AirfoilProfile kHorizontal = {{0.0, 0.3, 0.0, -0.2, 0.0, 0.2, 0.0, -0.3, 0.0}, 0.6};

constexpr double kInducedDragAspectRatio = 1.5;

// Wave drag: Mach numbers where it starts, peaks and levels off, and its peak.
constexpr double kWaveDragM1 = 0.75;
constexpr double kWaveDragM2 = 1.0;
constexpr double kWaveDragM3 = 1.1;
constexpr double kWaveDragMax = 0.04;

// Piecewise-linear lift over the breakpoints (continued linearly beyond the
// first and last), no moment, and drag from wave, induced and profile terms.
// One copy per airfoil, so that each reads its own table at a fixed place.
template <const AirfoilProfile& profile>
void Coefficients(double aoa, double M, double* cl, double* cm, double* cd) {
    const double* b = kBreakpoints.angle;
    const double* lift = profile.lift;

    // First interval whose upper breakpoint is not below aoa, the last one
    // above B[8]: the number of inner breakpoints B[1]..B[7] strictly below
    // aoa, found by halving since they increase. A NaN is below none of them.
    int i = aoa > b[4] ? 4 : 0;
    i += aoa > b[i + 2] ? 2 : 0;
    i += aoa > b[i + 1] ? 1 : 0;

    const double liftCoeff = lift[i] + (lift[i + 1] - lift[i]) * (aoa - b[i]) / (b[i + 1] - b[i]);
    *cl = liftCoeff;
    *cm = 0.0;

    const double induced = oapiGetInducedDrag(liftCoeff, kInducedDragAspectRatio, profile.efficiency);
    const double cosAoa = std::cos(aoa);
    const double withProfile = induced + (0.4 * cosAoa * cosAoa + 0.015);
    const double wave = oapiGetWaveDrag(M, kWaveDragM1, kWaveDragM2, kWaveDragM3, kWaveDragMax);
    *cd = wave + withProfile;
}

}  // namespace

void VerticalLiftCoeff(double aoa, double M, double /*Re*/, double* cl, double* cm, double* cd) {
    Coefficients<kVertical>(aoa, M, cl, cm, cd);
}

void HorizontalLiftCoeff(double aoa, double M, double /*Re*/, double* cl, double* cm, double* cd) {
    Coefficients<kHorizontal>(aoa, M, cl, cm, cd);
}
