// Simplification of linear cubes and of their disjunctions without
// changing the markings they hold: per pair of place lists the tightest
// bound, atoms that hold everywhere dropped, cubes false by an atom or by
// two opposite atoms dropped, equal cubes dropped but one, and every cube
// that implies another one, as long as the comparisons of the cubes'
// atoms stay within a budget (about 4 * 10^6 steps): a larger union keeps
// such cubes.
//
// Invariant: as mcc_linear.h states for a cube; a cube is dropped only when
// it is false or its markings lie within those of a cube kept.
#pragma once

#include "mcc/mcc_linear.h"

// Simplifies the cube in place; false when it holds on no marking.
bool mcc_simplify_cube(mcc_linear_cube_t& cube);

// Simplifies each cube, drops the false ones and each that implies another
// (of equal cubes the first stays).
void mcc_simplify_cubes(mcc_linear_dnf_t& dnf);
