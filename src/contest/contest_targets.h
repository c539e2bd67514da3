// A question's target as the state equation reads it: a union of cubes,
// each a conjunction of linear atoms `sum c * m >= bound`, that holds on
// exactly the markings where the question's target does (a coverability
// question's cones, an other question's linear normal form, the cone of a
// place or transition of OneSafe and QuasiLiveness).
//
// Invariant: an atom's terms are ascending by place, with no zero
// coefficient.
#pragma once

#include "mcc/mcc_cone.h"
#include "mcc/mcc_linear.h"
#include "relax/petri_equation.h"

#include <optional>
#include <vector>

typedef std::vector<linear_atom_t> linear_cube_t;

linear_cube_t cube_of_cone(const mcc_cone_t& cone);
linear_cube_t cube_of_linear(const mcc_linear_cube_t& cube);

struct contest_question_t;
// The cubes of a reachability question's target; none when it has neither
// cones nor a linear normal form.
std::optional<std::vector<linear_cube_t>> target_cubes(const contest_question_t& q);
