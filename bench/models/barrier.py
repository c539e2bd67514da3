"""A counting barrier for n parties used for n rounds: the first n-1 threads
to arrive in a round sleep, the n-th trips the barrier, wakes the sleepers
and goes on into the next round. The shared state is the round and the
arrival count (about n^2 states); a round needs n arrivals.

Variants:
  broadcast - the tripping thread wakes every sleeper (notify_all): SAFE.
  one       - it wakes one sleeper (notify_one); from n = 3 on, two threads
              sleep when the barrier trips and one stays asleep: UNSAFE
              (n = 2 leaves a single sleeper and is safe, so the family
              starts at 3).

Target: DONE|lost: a thread still asleep at the barrier of a round that is
over stops the system (shared state DONE) and becomes "lost", so the target
names one state for "a sleeper left behind in any round"."""

from tts import Tts

NAME = "barrier"
VARIANTS = {"broadcast": "SAFE", "one": "UNSAFE"}
SIZES = [3, 4, 8, 16, 24, 32]
QUICK = [3, 4]


def build(n, variant):
    rounds = n
    t = Tts()
    for r in range(rounds):
        for c in range(n):
            t.s((r, c))
    for r in range(rounds):
        t.s(("trip", r))
    t.s((rounds, 0))
    t.s("DONE")
    for r in range(rounds):
        t.l(("work", r))
        t.l(("sleep", r))
    t.l(("work", rounds))
    t.l("lost")
    for r in range(rounds):
        for c in range(n - 1):
            t.thread((r, c), ("work", r), (r, c + 1), ("sleep", r))  # arrive and sleep
        t.thread((r, n - 1), ("work", r), ("trip", r), ("work", r + 1))  # the last arrives
        wake = t.broadcast if variant == "broadcast" else t.thread
        wake(("trip", r), ("sleep", r), (r + 1, 0), ("work", r + 1))
        later = [(q, c) for q in range(r + 1, rounds) for c in range(n)]
        later += [("trip", q) for q in range(r + 1, rounds)] + [(rounds, 0)]
        for s in later:
            t.thread(s, ("sleep", r), "DONE", "lost")  # left behind
    target = t.target("DONE", ["lost"])
    how = "every sleeper (broadcast)" if variant == "broadcast" else "one sleeper"
    description = [
        "A barrier for %d parties used for %d rounds: the first %d arrivals of a" % (n, rounds, n - 1),
        "round sleep; arrival number %d trips the barrier, wakes %s" % (n, how),
        "and goes on.",
        "Shared state: round r with c arrivals = r * %d + c (r < %d); %d..%d = round" % (n, rounds, rounds * n, rounds * n + rounds - 1),
        "  0..%d tripping; %d = round %d begun (the last); %d = DONE." % (rounds - 1, rounds * n + rounds, rounds, rounds * n + rounds + 1),
        "Locals: 2r = working in round r, 2r+1 = asleep at the barrier of round r,",
        "  %d = working in round %d, %d = lost (asleep in a round that is over)." % (2 * rounds, rounds, 2 * rounds + 1),
        "Target: a thread was left asleep at the barrier of a finished round.",
    ]
    return t, description, target
