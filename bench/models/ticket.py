"""A ticket lock whose two counters (next ticket, now serving) count modulo
n, so the shared state is the pair (n^2 states).

Variants:
  bounded - a thread takes a ticket only while fewer than n-1 are out
            (next+1 != serving modulo n): tickets out are distinct, SAFE.
  wrap    - a thread always takes a ticket; with n+1 threads queued the
            counter wraps and two threads hold the same ticket: UNSAFE.

Target: DONE|cs,cs: a thread in the critical section may stop the system
(shared state DONE), so the target reads "two threads in the critical
section in any shared state"."""

from tts import Tts

NAME = "ticket"
VARIANTS = {"bounded": "SAFE", "wrap": "UNSAFE"}
SIZES = [2, 3, 4, 6, 8, 12, 16, 24]
QUICK = [2, 3]


def build(n, variant):
    t = Tts()
    for nxt in range(n):  # number the states in the order the header states
        for serving in range(n):
            t.s((nxt, serving))
    t.s("DONE")
    for x in ["idle"] + [("wait", i) for i in range(n)] + ["cs"]:
        t.l(x)
    for nxt in range(n):
        for serving in range(n):
            s = (nxt, serving)
            if variant == "wrap" or (nxt + 1) % n != serving:
                t.thread(s, "idle", ((nxt + 1) % n, serving), ("wait", nxt))
            t.thread(s, ("wait", serving), s, "cs")
            t.thread(s, "cs", (nxt, (serving + 1) % n), "idle")
            t.thread(s, "cs", "DONE", "cs")
    target = t.target("DONE", ["cs", "cs"])
    rule = ("only while fewer than %d tickets are out" % (n - 1) if variant == "bounded"
            else "always, so the counter can wrap onto a ticket still out")
    description = [
        "A ticket lock with counters modulo %d: a thread takes the ticket" % n,
        "'next' (%s)," % rule,
        "waits until 'serving' equals it, enters, and advances 'serving' on leaving.",
        "Shared state: next * %d + serving; %d = DONE, where a thread in the" % (n, n * n),
        "  critical section stopped the system.",
        "Locals: 0 = idle, 1..%d = waiting with ticket 0..%d, %d = critical section." % (n, n - 1, n + 1),
        "Target: DONE with two threads in the critical section.",
    ]
    return t, description, target
