#!/usr/bin/env python3
"""The independent reader of PNML place/transition nets for the sweep over
the Model Checking Contest's nets: ElementTree reads the file, and the net
is written as a canonical text that tests/pnml/pnml_dump.cpp writes from
kestrel's net model too:

    place ID MARKING NAME                      one line per place, by id
    transition ID in P*W ... out P*W ...       one per transition, by id

MARKING is the initial marking (0 when the file gives none), NAME the
place's name (its id when it has none); "in" lists the summed weights of
the arcs from each place into the transition, "out" those of the arcs
from the transition to each place, by place id. Nothing but places,
transitions and arcs under the net and its pages (at any depth) is read.

Usage: pnml_dump.py MODEL.pnml
"""
import sys
import xml.etree.ElementTree as ET
from collections import defaultdict


def local(tag):
    return tag.rsplit('}', 1)[-1]


def label_text(element, label):
    """The text of <label><text>...</text></label> under element, or None."""
    for child in element:
        if local(child.tag) == label:
            for text in child:
                if local(text.tag) == 'text':
                    return text.text or ''
    return None


def nodes(container):
    """The places, transitions and arcs of a net or page, pages within pages
    included."""
    for child in container:
        tag = local(child.tag)
        if tag == 'page':
            yield from nodes(child)
        elif tag in ('place', 'transition', 'arc'):
            yield tag, child


def main(path):
    root = ET.parse(path).getroot()
    nets = [c for c in root if local(c.tag) == 'net']
    if len(nets) != 1 or not nets[0].get('type', '').endswith('/ptnet'):
        sys.exit(f'{path}: not one P/T net')
    places, transitions = {}, set()
    arcs = []
    for tag, element in nodes(nets[0]):
        ident = element.get('id')
        if tag == 'place':
            marking = label_text(element, 'initialMarking')
            name = label_text(element, 'name')
            places[ident] = (int(marking) if marking is not None else 0, ident if name is None else name)
        elif tag == 'transition':
            transitions.add(ident)
        else:
            weight = label_text(element, 'inscription')
            arcs.append((element.get('source'), element.get('target'), int(weight) if weight is not None else 1))
    inputs = defaultdict(lambda: defaultdict(int))
    outputs = defaultdict(lambda: defaultdict(int))
    for source, target, weight in arcs:
        if source in places and target in transitions:
            inputs[target][source] += weight
        elif source in transitions and target in places:
            outputs[source][target] += weight
        else:
            sys.exit(f'{path}: arc {source} -> {target} does not join a place and a transition')
    out = sys.stdout
    for ident in sorted(places):
        marking, name = places[ident]
        out.write(f'place {ident} {marking} {name}\n')
    for ident in sorted(transitions):
        ins = [f'{p}*{w}' for p, w in sorted(inputs[ident].items())]
        outs = [f'{p}*{w}' for p, w in sorted(outputs[ident].items())]
        out.write(' '.join(['transition', ident, 'in', *ins, 'out', *outs]) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
