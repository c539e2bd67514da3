#!/usr/bin/env python3
"""Turns a place/transition net in PNML (model.pnml of the Model Checking
Contest) into the small text form that bench/explore_nets.cpp reads:

    places N
    <initial tokens> <id>          (N lines, in document order)
    transitions T
    <id> <k> <place> <weight>... <j> <place> <weight>...   (inputs, then outputs)

Place indices count from 0 in the order of the places. A throw-away helper
for measuring the explorer until the program reads PNML itself; it handles
several pages and ignores toolspecific elements.

    pnml_to_net.py model.pnml > net.txt
"""
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def text_of(element, child):
    for c in element:
        if local(c.tag) == child:
            for t in c:
                if local(t.tag) == 'text':
                    return (t.text or '').strip()
    return None


def main(path):
    root = ET.parse(path).getroot()
    places, transitions, arcs = [], [], []
    for e in root.iter():
        tag = local(e.tag)
        if tag == 'toolspecific':
            continue
        if tag == 'place':
            m = text_of(e, 'initialMarking')
            places.append((e.get('id'), int(m) if m else 0))
        elif tag == 'transition':
            transitions.append(e.get('id'))
        elif tag == 'arc':
            w = text_of(e, 'inscription')
            arcs.append((e.get('source'), e.get('target'), int(w) if w else 1))
    place_at = {p: i for i, (p, _) in enumerate(places)}
    pre = {t: {} for t in transitions}
    post = {t: {} for t in transitions}
    for s, t, w in arcs:
        if s in place_at:
            pre[t][place_at[s]] = pre[t].get(place_at[s], 0) + w
        else:
            post[s][place_at[t]] = post[s].get(place_at[t], 0) + w
    out = sys.stdout
    out.write('places %d\n' % len(places))
    for p, m in places:
        out.write('%d %s\n' % (m, p))
    out.write('transitions %d\n' % len(transitions))
    for t in transitions:
        line = [t, str(len(pre[t]))]
        for p, w in sorted(pre[t].items()):
            line += [str(p), str(w)]
        line.append(str(len(post[t])))
        for p, w in sorted(post[t].items()):
            line += [str(p), str(w)]
        out.write(' '.join(line) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
