"""State spaces far wider than what a run touches: the declared numbers of
shared or local states are huge, but the behaviour uses two or three of
them. A run should cost what it touches, not what the header declares.

Variants:
  shared - 2^n shared states, two locals and no transition: the target's
           shared state is never reached, SAFE.
  locals - 2^n - 1 locals (2^n with the spawn pool) and one spawn from the
           initial local: the target is covered in one step, UNSAFE.

Target: shared 1 with one thread in local 1 (shared), or shared 0 with one
thread in local 1 (locals)."""

from tts import Tts

NAME = "wide"
VARIANTS = {"shared": "SAFE", "locals": "UNSAFE"}
SIZES = [16, 20, 24]
QUICK = [8]


def build(n, variant):
    t = Tts()
    t.s(0)
    t.l(0)
    t.l(1)
    if variant == "shared":
        t.s(1)
        t.declare(2 ** n, 2)
        target = t.target(1, [1])
        what = ["%d shared states, locals 0 and 1, no transition." % 2 ** n,
                "Target: shared 1 (never reached) with a thread in local 1."]
    else:
        t.spawn(0, 0, 0, 1)
        t.declare(1, 2 ** n - 1)
        target = t.target(0, [1])
        what = ["One shared state, %d locals; a thread in local 0 spawns one in local 1." % (2 ** n - 1),
                "Target: a thread in local 1 (one spawn away)."]
    return t, what, target
