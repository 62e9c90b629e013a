"""Zorvane's part of saved Ardour sessions: the Port values and the processor
and controller states inside the plug-in's VST 3 chunk.

    session_states.py A.ardour            prints what A stores
    session_states.py A.ardour B.ardour   compares A with B; exit 1 on a difference
"""
import base64
import struct
import sys
import xml.etree.ElementTree as ET


def zorvane_state(path):
    for proc in ET.parse(path).getroot().iter('Processor'):
        plug = proc.find('vst3')
        if plug is None or proc.get('name') != 'Zorvane':
            continue
        ports = {int(p.get('id')): float(p.get('value')) for p in plug.findall('Port')}
        blob = base64.b64decode(plug.find('chunk').text.strip())
        if blob[:4] != b'VST3':
            raise ValueError(path + ': the chunk is no VST 3 preset')
        list_at = struct.unpack_from('<q', blob, 40)[0]
        if blob[list_at:list_at + 4] != b'List':
            raise ValueError(path + ': the chunk has no list')
        chunks = {}
        for k in range(struct.unpack_from('<i', blob, list_at + 4)[0]):
            entry = list_at + 8 + 20 * k
            off, size = struct.unpack_from('<qq', blob, entry + 4)
            chunks[blob[entry:entry + 4].decode()] = blob[off:off + size]
        processor = chunks['Comp']
        count = struct.unpack_from('<i', processor, 8)[0]
        return {
            'preset': plug.get('last-preset-label') or '(none)',
            'ports': ports,
            'processor': processor,
            'values': list(struct.unpack_from('<%dd' % count, processor, 12)),
            'controller': chunks.get('Cont', b''),
        }
    raise ValueError(path + ': no Zorvane in this session')


def describe(s):
    print('  preset %s; %d ports; processor state %d bytes (%d values); controller state %d bytes' %
          (s['preset'], len(s['ports']), len(s['processor']), len(s['values']), len(s['controller'])))


def main(argv):
    states = [zorvane_state(p) for p in argv[1:3]]
    for path, s in zip(argv[1:3], states):
        print(path)
        describe(s)
    if len(states) < 2:
        return 0
    a, b = states
    ports = sorted(k for k in set(a['ports']) | set(b['ports']) if a['ports'].get(k) != b['ports'].get(k))
    values = [i for i in range(max(len(a['values']), len(b['values'])))
              if i >= len(a['values']) or i >= len(b['values']) or a['values'][i] != b['values'][i]]
    same = not ports and a['processor'] == b['processor'] and a['controller'] == b['controller']
    print('ports differing: %s; processor values differing: %s; controller states %s' %
          (ports or 'none', values or 'none', 'equal' if a['controller'] == b['controller'] else 'DIFFER'))
    print('SAME' if same else 'DIFFERENT')
    return 0 if same else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
