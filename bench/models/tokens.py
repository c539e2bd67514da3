"""Many tokens in one place, as a Petri net with a large initial marking
translates: a start-up chain puts n threads (tokens) into local a one at a
time, a rule moves one token from a to b (taking it into a sink local and
putting a new one into b), and the target chain takes m tokens out of b
before it raises a flag. Every chain is a line of pass-through shared
states, one equal move per token, and every state of a search holds about
n threads in two or three locals: a run should cost what the distinct
locals cost, not the threads.

Variants:
  all  - the target takes m = n tokens: all of them moved, UNSAFE.
  more - the target takes m = n + 1 tokens: one more than there are, SAFE.

Target: the flag raised at the end of the target chain."""

from tts import Tts

NAME = "tokens"
VARIANTS = {"all": "UNSAFE", "more": "SAFE"}
SIZES = [10000, 100000, 1000000]
QUICK = [10]


def build(n, variant):
    t = Tts()
    t.s("init")
    t.l("pool")
    previous = "init"
    for i in range(n):
        t.thread(previous, "pool", ("start", i) if i + 1 < n else "idle", "a")
        previous = ("start", i)
    t.thread("idle", "a", "rule", "sink")
    t.thread("rule", "pool", "idle", "b")
    m = n if variant == "all" else n + 1
    previous = "idle"
    for i in range(m):
        t.thread(previous, "b", ("take", i), "sink")
        previous = ("take", i)
    t.thread(previous, "pool", "hit", "flag")
    target = t.target("hit", ["flag"])
    what = ["%d tokens put into local a one by one; a rule moves a token from a to b;" % n,
            "the target chain takes %d tokens out of b, then raises the flag." % m,
            "Target: the flag at the end of the target chain."]
    return t, what, target
