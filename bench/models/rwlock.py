"""A readers-writer lock with a reader count bounded by n and sleeping
waiters woken by broadcasts (notify_all): writers that find readers inside
sleep until the last reader leaves; threads that find a writer inside sleep
until the writer leaves.

Variants:
  while - woken writers go back to trying the lock (the wait sits in a loop
          that re-checks the condition): SAFE for every n.
  if    - woken writers take the lock without checking it again (the
          condition is checked once, before the wait), so two sleeping
          writers woken by the same broadcast write together: UNSAFE.

Target: W|writing,writing (two writers at once)."""

from tts import Tts

NAME = "rwlock"
VARIANTS = {"while": "SAFE", "if": "UNSAFE"}
SIZES = [2, 4, 16, 64, 256, 512]
QUICK = [2, 4]


def build(n, variant):
    t = Tts()
    for key in list(range(n + 1)) + ["W", "LAST", "REL", "REL2"]:
        t.s(key)
    for key in ("idle", "reading", "wtry", "wsleep", "writing", "rsleep", "woken"):
        t.l(key)
    for r in range(n + 1):
        t.thread(r, "idle", r, "wtry")  # become a writer
        if r < n:
            t.thread(r, "idle", r + 1, "reading")  # a reader enters
        if r >= 2:
            t.thread(r, "reading", r - 1, "idle")
        if r == 0:
            t.thread(r, "wtry", "W", "writing")
        else:
            t.thread(r, "wtry", r, "wsleep")  # readers inside: sleep
    # The last reader leaves and wakes every sleeping writer.
    t.thread(1, "reading", "LAST", "idle")
    if variant == "while":
        t.broadcast("LAST", "wsleep", 0, "wtry")
    else:
        t.broadcast("LAST", "wsleep", 0, "woken")
        for s in list(range(n + 1)) + ["W"]:
            t.thread(s, "woken", "W", "writing")  # takes the lock unchecked
    # A writer inside: others sleep; leaving wakes readers, then writers.
    t.thread("W", "idle", "W", "rsleep")
    t.thread("W", "wtry", "W", "wsleep")
    t.thread("W", "writing", "REL", "idle")
    t.broadcast("REL", "rsleep", "REL2", "idle")
    t.broadcast("REL2", "wsleep", 0, "wtry")
    target = t.target("W", ["writing", "writing"])
    woken = ("go back to trying the lock" if variant == "while"
             else "take the lock without checking it again")
    description = [
        "A readers-writer lock for at most %d readers at once. A writer that finds" % n,
        "readers inside sleeps; the last reader to leave wakes every sleeping",
        "writer with one broadcast, and the woken writers",
        woken + ".",
        "Threads that find a writer inside sleep until it leaves.",
        "Shared state: 0..%d = readers inside, %d = a writer inside, %d = the last" % (n, n + 1, n + 2),
        "  reader leaves, %d and %d = the writer leaves (wakes readers, then writers)." % (n + 3, n + 4),
        "Locals: 0 = idle, 1 = reading, 2 = writer trying, 3 = writer asleep,",
        "  4 = writing, 5 = asleep while a writer is inside, 6 = woken writer",
        "  (used by the unchecked variant only).",
        "Target: a writer inside and two threads writing.",
    ]
    return t, description, target
