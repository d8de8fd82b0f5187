// Coefficient functions of the capsule's two airfoils, in the host's
// AirfoilCoeffFunc form: lift, moment and drag coefficients from angle of
// attack (rad) and Mach number. The Reynolds number has no effect. They keep
// no state and may be called at any time.
#pragma once

// Lift in the vessel's vertical plane (airfoil orientation LIFT_VERTICAL).
void VerticalLiftCoeff(double aoa, double M, double Re, double* cl, double* cm, double* cd);

// Lift in the vessel's horizontal plane (airfoil orientation LIFT_HORIZONTAL).
void HorizontalLiftCoeff(double aoa, double M, double Re, double* cl, double* cm, double* cd);
