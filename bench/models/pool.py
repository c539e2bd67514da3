"""A thread pool that grows on demand up to n workers: a client that finds
the pool below n spawns a worker ("+>"); workers run tasks and may retire,
shrinking the pool. The shared state is the recorded pool size.

Variants:
  locked - checking the size, spawning and recording the new size are one
           step (under the pool's lock): never more than n workers, SAFE.
  racy   - a client reads the size, then spawns and stores the size it read
           plus one in later steps, so two clients can grow the pool from
           the same size: UNSAFE.

Target: n|idle x (n+1): the recorded size is n and n+1 workers are idle. The
target grows with n, so the backward search needs deeper states."""

from tts import Tts

NAME = "pool"
VARIANTS = {"locked": "SAFE", "racy": "UNSAFE"}
SIZES = [2, 3, 4, 6, 8, 10, 12]
QUICK = [2, 3]


def build(n, variant):
    t = Tts()
    for size in range(n + 1):
        t.s(size)
    for size in range(n):
        t.s(("grow", size))
    for key in ["client", "idle", "busy", "retired"] + [("read", s) for s in range(n)]:
        t.l(key)
    for size in range(n + 1):
        if size < n:
            if variant == "locked":
                t.spawn(size, "client", size + 1, "idle")
            else:
                t.thread(size, "client", size, ("read", size))  # read the size
                for now in range(n + 1):
                    t.spawn(now, ("read", size), ("grow", size), "idle")  # spawn unchecked
                t.thread(("grow", size), ("read", size), size + 1, "client")  # store read + 1
        if size > 0:
            t.thread(size, "idle", size, "busy")  # run a task
            t.thread(size, "busy", size, "idle")
            t.thread(size, "idle", size - 1, "retired")  # retire and shrink the pool
    target = t.target(n, ["idle"] * (n + 1))
    how = ("checks the size, spawns and records size+1 in one locked step" if variant == "locked"
           else "reads the size, later spawns and stores the size it read plus one")
    description = [
        "A thread pool of at most %d workers grown on demand: a client" % n,
        how + ".",
        "Workers run tasks and may retire, shrinking the pool.",
        "Shared state: 0..%d = recorded pool size; %d..%d = a client that read" % (n, n + 1, 2 * n),
        "  size 0..%d has spawned and stores the size (racy variant only)." % (n - 1),
        "Locals: 0 = client, 1 = idle worker, 2 = busy worker, 3 = retired,",
        "  4..%d = client that read size 0..%d (racy variant only)." % (n + 3, n - 1),
        "Target: size %d recorded and %d idle workers." % (n, n + 1),
    ]
    return t, description, target
