/*
 * Tests linear atoms, cubes and unions on a marking, each overload resting on the one before. A
 * cube without atoms therefore holds and a union without cubes does not.
 */
#include "mcc/mcc_linear.h"

bool mcc_linear_holds(const mcc_linear_atom_t& atom, const mcc_marking_t& marking)
{
    // Signed, since the difference may fall below 0: 2 - 5 = -3 meets a bound of -1.
    const __int128 plus = static_cast<__int128>(mcc_tokens_of(atom.plus, marking));
    const __int128 minus = static_cast<__int128>(mcc_tokens_of(atom.minus, marking));
    return plus - minus <= atom.bound;
}

bool mcc_linear_holds(const mcc_linear_cube_t& cube, const mcc_marking_t& marking)
{
    for (const mcc_linear_atom_t& atom : cube.atoms)
        if (!mcc_linear_holds(atom, marking))
            return false;
    return true;
}

bool mcc_linear_holds(const mcc_linear_dnf_t& dnf, const mcc_marking_t& marking)
{
    for (const mcc_linear_cube_t& cube : dnf)
        if (mcc_linear_holds(cube, marking))
            return true;
    return false;
}
