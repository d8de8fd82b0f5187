// The attitude the host holds every vessel in: its -z axis along the airspeed
// (heat shield first), +y towards the sky, turned about its x axis by the
// vessel's fixed angle-of-attack offset. Without airspeed +z points up. A
// vessel whose velocity reverses along its line (a capsule that its landing
// rocket lifts) keeps its attitude and flies tail first, +z leading, until
// the velocity reverses again.
#pragma once

#include <array>

#include "vessel_api.h"

namespace standin {

struct HostVessel;

// Columns are the vessel's x, y and z axes in the global frame.
struct Rotation {
    VECTOR3 x, y, z;
    VECTOR3 ToGlobal(const VECTOR3& local) const;
    VECTOR3 ToLocal(const VECTOR3& global) const;
};

Rotation HeldAttitude(const VECTOR3& position, const VECTOR3& velocity, double angleOfAttackOffset);
Rotation HeldAttitude(const HostVessel& vessel);
// Euler angles (rad) of a rotation about x, then y, then z.
VECTOR3 EulerAngles(const Rotation& rotation);

// Vector helpers.
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR3 operator*(double s, const VECTOR3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const VECTOR3& a);
VECTOR3 Unit(const VECTOR3& a);  // zero for the zero vector

}  // namespace standin
