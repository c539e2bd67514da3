"""Producers and consumers of a bounded buffer of capacity n, protected by a
mutex, with two condition variables: a producer that finds the buffer full
and a consumer that finds it empty release the mutex and sleep; each put
wakes every sleeping consumer and each take every sleeping producer
(notify_all). The shared state is (items in the buffer, mutex bit).

Variants:
  while - woken threads take the mutex and check the buffer again: SAFE.
  if    - woken consumers take the mutex and then an item without checking
          again; two consumers woken by one put find a single item, and the
          second takes from the empty buffer: UNSAFE.

Target: UNDERFLOW|take: a consumer took an item from the empty buffer."""

from tts import Tts

NAME = "prodcons"
VARIANTS = {"while": "SAFE", "if": "UNSAFE"}
SIZES = [1, 2, 4, 16, 64, 256]
QUICK = [1, 2, 3]


def build(n, variant):
    t = Tts()
    for c in range(n + 1):
        t.s((c, 0))
        t.s((c, 1))
    for c in range(n + 1):
        t.s(("notify_consumers", c))
        t.s(("notify_producers", c))
    t.s("UNDERFLOW")
    locals_ = ["idle", "p_lock", "p_check", "p_sleep", "p_put",
               "c_lock", "c_check", "c_sleep", "take", "c_taken", "c_woken"]
    for key in locals_:
        t.l(key)
    for c in range(n + 1):
        for m in (0, 1):
            t.thread((c, m), "idle", (c, m), "p_lock")  # become a producer
            t.thread((c, m), "idle", (c, m), "c_lock")  # ... or a consumer
        t.thread((c, 0), "p_lock", (c, 1), "p_check")
        t.thread((c, 0), "c_lock", (c, 1), "c_check")
        if c < n:
            t.thread((c, 1), "p_check", (c + 1, 1), "p_put")
        else:
            t.thread((c, 1), "p_check", (c, 0), "p_sleep")  # full: unlock and wait
        t.thread((c, 1), "p_put", ("notify_consumers", c), "idle")  # unlock, notify all
        if c > 0:
            t.thread((c, 1), "c_check", (c, 1), "take")
            t.thread((c, 1), "take", (c - 1, 1), "c_taken")
        else:
            t.thread((c, 1), "c_check", (c, 0), "c_sleep")  # empty: unlock and wait
            t.thread((c, 0), "take", "UNDERFLOW", "take")
            t.thread((c, 1), "take", "UNDERFLOW", "take")
        t.thread((c, 1), "c_taken", ("notify_producers", c), "idle")
        t.broadcast(("notify_producers", c), "p_sleep", (c, 0), "p_lock")
        if variant == "while":
            t.broadcast(("notify_consumers", c), "c_sleep", (c, 0), "c_lock")
        else:
            t.broadcast(("notify_consumers", c), "c_sleep", (c, 0), "c_woken")
            t.thread((c, 0), "c_woken", (c, 1), "take")  # lock, take unchecked
    target = t.target("UNDERFLOW", ["take"])
    how = ("take the mutex and check again" if variant == "while"
           else "take the mutex and an item without checking again")
    description = [
        "Producers and consumers of a buffer of capacity %d under a mutex; full" % n,
        "and empty make threads sleep, every put wakes all sleeping consumers and",
        "every take all sleeping producers; woken threads",
        how + ".",
        "Shared state: 2c + m for c items and mutex bit m (0..%d); %d + 2c and" % (2 * n + 1, 2 * n + 2),
        "  %d + 2c = notifying consumers / producers with c items; %d = UNDERFLOW." % (2 * n + 3, 4 * n + 4),
        "Locals: " + ", ".join("%d = %s" % (i, k) for i, k in enumerate(locals_[:6])) + ",",
        "  " + ", ".join("%d = %s" % (i + 6, k) for i, k in enumerate(locals_[6:])) + ".",
        "Target: a consumer took from the empty buffer.",
    ]
    return t, description, target
