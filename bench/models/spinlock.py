"""A pipeline of m test-and-test-and-set spin locks: every thread passes the
stages 0..m-1 in order, taking lock i for the critical section of stage i
and releasing it before it moves on. The shared state is the bit mask of the
held locks (2^m states), so the family grows exponentially with m.

Variants:
  ttas - every lock is taken with an atomic test-and-set: SAFE for every m.
  race - the last lock is taken with a plain read followed by a separate
         write, so two threads that both saw it free enter together: UNSAFE.

Target: DONE|cs,cs with cs the critical section of the last stage. A thread
in that critical section may stop the system (shared state DONE), so the
target names one shared state for "two threads in the last critical section
whatever the other locks are"."""

from tts import Tts

NAME = "spinlock"
VARIANTS = {"ttas": "SAFE", "race": "UNSAFE"}
SIZES = [2, 3, 4, 5, 6]
QUICK = [2, 3, 4]


def build(m, variant):
    t = Tts()
    for mask in range(1 << m):  # number the states in the order the header states
        t.s(mask)
    t.s("DONE")
    t.l("idle")
    for i in range(m):
        for what in ("spin", "saw", "cs"):
            t.l((what, i))
    last = m - 1
    for mask in range(1 << m):
        t.thread(mask, "idle", mask, ("spin", 0))
        for i in range(m):
            bit = 1 << i
            held = mask & bit
            after = ("spin", i + 1) if i < last else "idle"
            if not held:
                t.thread(mask, ("spin", i), mask, ("saw", i))  # the lock looks free
            if variant == "race" and i == last:
                t.thread(mask, ("saw", i), mask | bit, ("cs", i))  # write without a test
            elif held:
                t.thread(mask, ("saw", i), mask, ("spin", i))  # test-and-set fails
            else:
                t.thread(mask, ("saw", i), mask | bit, ("cs", i))  # test-and-set succeeds
            if held:
                t.thread(mask, ("cs", i), mask & ~bit, after)  # release, next stage
                if i == last:
                    t.thread(mask, ("cs", i), "DONE", ("cs", i))
    target = t.target("DONE", [("cs", last), ("cs", last)])
    how = ("Every lock is taken with an atomic test-and-set." if variant == "ttas"
           else "Every lock but the last is taken with an atomic test-and-set; the\n"
           "last one with a read and a separate write.")
    description = [
        "A pipeline of %d spin locks; each thread takes lock i for stage i," % m,
        "releases it and goes on to stage i+1.",
    ] + how.split("\n") + [
        "Shared state: the bit mask of held locks (bit i = lock i); %d = DONE," % (1 << m),
        "  where a thread in the last critical section stopped the system.",
        "Locals: 0 = idle; 3i+1, 3i+2, 3i+3 = spinning on lock i, saw it free,",
        "  in the critical section of stage i.",
        "Target: DONE with two threads in the last critical section.",
    ]
    return t, description, target
