#include "attitude.h"

#include <cmath>

#include "host.h"

namespace standin {

namespace {
constexpr double kRadiansPerDegree = 3.141592653589793 / 180.0;
}

double Length(const VECTOR3& a) { return std::sqrt(Dot(a, a)); }

VECTOR3 Unit(const VECTOR3& a) {
    const double length = Length(a);
    return length > 0.0 ? (1.0 / length) * a : VECTOR3{0.0, 0.0, 0.0};
}

VECTOR3 Rotation::ToGlobal(const VECTOR3& local) const { return local.x * x + local.y * y + local.z * z; }

VECTOR3 Rotation::ToLocal(const VECTOR3& global) const { return {Dot(global, x), Dot(global, y), Dot(global, z)}; }

Rotation HeldAttitude(const VECTOR3& position, const VECTOR3& velocity, double angleOfAttackOffset) {
    VECTOR3 up = Unit(position);
    if (Length(up) == 0.0) up = {0.0, 1.0, 0.0};
    const VECTOR3 direction = Unit(velocity);
    const VECTOR3 z0 = Length(direction) > 0.0 ? -1.0 * direction : up;
    // +y: the part of "up" square to z; any square axis when z is vertical.
    VECTOR3 y0 = up - Dot(up, z0) * z0;
    if (Length(y0) < 1e-9) {
        const VECTOR3 any = std::fabs(z0.x) < 0.9 ? VECTOR3{1.0, 0.0, 0.0} : VECTOR3{0.0, 0.0, 1.0};
        y0 = any - Dot(any, z0) * z0;
    }
    y0 = Unit(y0);
    const VECTOR3 x0 = Cross(y0, z0);
    const double c = std::cos(angleOfAttackOffset);
    const double s = std::sin(angleOfAttackOffset);
    return Rotation{x0, s * z0 + c * y0, c * z0 - s * y0};
}

Rotation HeldAttitude(const HostVessel& vessel) {
    const VECTOR3 leading = vessel.state.tailFirst ? -1.0 * vessel.state.velocity : vessel.state.velocity;
    return HeldAttitude(vessel.state.position, leading, vessel.angleOfAttackOffset * kRadiansPerDegree);
}

VECTOR3 EulerAngles(const Rotation& r) {
    // Rows of the matrix whose columns are r.x, r.y, r.z.
    const double r20 = r.x.z, r21 = r.y.z, r22 = r.z.z, r10 = r.x.y, r00 = r.x.x;
    return {std::atan2(r21, r22), -std::asin(std::fmax(-1.0, std::fmin(1.0, r20))), std::atan2(r10, r00)};
}

}  // namespace standin
