"""Builds a thread transition system from named shared and local states and
writes it in the .tts format, with a header comment that states what it
models and the expected verdict ("# expect: SAFE|UNSAFE --target T")."""


class Tts:
    """Numbers shared and local states in the order they are first named, so
    the first shared and the first local state named are the initial ones
    (index 0)."""

    def __init__(self):
        self.shared = {}
        self.local = {}
        self.transitions = []
        self._seen = set()
        self._declared = (0, 0)

    def s(self, key):
        return self.shared.setdefault(key, len(self.shared))

    def l(self, key):
        return self.local.setdefault(key, len(self.local))

    def _add(self, s1, l1, arrow, s2, l2):
        t = (self.s(s1), self.l(l1), arrow, self.s(s2), self.l(l2))
        if t not in self._seen:  # the reader warns about repeats
            self._seen.add(t)
            self.transitions.append(t)

    def thread(self, s1, l1, s2, l2):
        """One thread moves (s1, l1) -> (s2, l2)."""
        self._add(s1, l1, "->", s2, l2)

    def broadcast(self, s1, l1, s2, l2):
        """The shared state moves s1 -> s2 and every thread in l1 moves to l2."""
        self._add(s1, l1, "~>", s2, l2)

    def spawn(self, s1, l1, s2, l2):
        """A thread in (s1, l1) stays in l1 and creates one in l2; shared s1 -> s2."""
        self._add(s1, l1, "+>", s2, l2)

    def declare(self, shared, local):
        """Declares at least this many shared and local states in the header,
        named or not."""
        self._declared = (shared, local)

    def target(self, shared, locals_):
        return "%d|%s" % (self.s(shared), ",".join(str(self.l(x)) for x in locals_))

    def render(self, description, target, expect):
        lines = ["# " + d if d else "#" for d in description]
        lines.append("# Run: kestrel --target '%s' FILE" % target)
        lines.append("# expect: %s --target %s" % (expect, target))
        lines.append("%d %d" % (max(len(self.shared), self._declared[0]), max(len(self.local), self._declared[1])))
        lines += ["%d %d %s %d %d" % t for t in self.transitions]
        return "\n".join(lines) + "\n"
