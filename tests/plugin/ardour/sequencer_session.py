"""Edits a saved Ardour 7 session for the sequencer check (host_sequencer.sh):

    sequencer_session.py SESSION.ardour pattern "C2! C2 C3~ C2 - D#2 C2! G1~"
        puts the pattern into pattern 1 of Zorvane's step sequencer: a new
        sequencer trailer (sequencer on, pattern 1) after the values of the
        processor state inside the plug-in's VST 3 chunk, as an edit in the
        plug-in's editor would leave it
    sequencer_session.py SESSION.ardour ranges START END LOOP_START LOOP_END
        gives it a session range (what ardour7-export renders) and a loop range,
        in seconds
    sequencer_session.py WAV step-levels BPM
        prints the RMS level of each sixteenth of a float WAV's left channel
"""
import base64
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

LETTERS = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def parse_pattern(text):
    steps = []  # (kind 0 note / 1 tie / 2 rest, MIDI note, accent, slide)
    for word in text.split():
        accent = slide = False
        while word and word[-1] in '!~':
            accent, slide = accent or word[-1] == '!', slide or word[-1] == '~'
            word = word[:-1]
        if word in ('-', '_'):
            steps.append((2 if word == '-' else 1, 0, accent, slide))
            continue
        m = re.fullmatch(r'([A-G])([#b]?)([0-9])', word)
        if not m:
            raise ValueError('not a step: ' + word)
        pitch = 12 * (int(m.group(3)) + 1) + LETTERS[m.group(1)] + {'': 0, '#': 1, 'b': -1}[m.group(2)]
        steps.append((0, pitch, accent, slide))
    return steps


def pattern_bytes(steps):
    octaves = [p // 12 - 1 for kind, p, _, _ in steps if kind == 0] or [2]
    base = min(octaves) + (1 if max(octaves) > min(octaves) + 1 else 0)
    out = bytes([len(steps), base])
    for i in range(16):
        kind, pitch, accent, slide = steps[i] if i < len(steps) else (2, 0, False, False)
        note, shift = (pitch % 12, pitch // 12 - 1 - base) if kind == 0 else (0, 0)
        out += bytes([note, shift & 0xFF, kind, (1 if accent else 0) | (2 if slide else 0)])
    return out


def trailer(first_pattern):
    empty = bytes([16, 2]) + bytes([0, 0, 2, 0]) * 16
    payload = struct.pack('<3d', 1.0, 0.0, 0.0) + bytes([8, 16]) + first_pattern + empty * 7
    return struct.pack('<III', 0x5A525351, 1, len(payload)) + payload + struct.pack('<I', zlib.crc32(payload))


def with_pattern(blob, text):
    list_at = struct.unpack_from('<q', blob, 40)[0]
    chunks = []
    for k in range(struct.unpack_from('<i', blob, list_at + 4)[0]):
        entry = list_at + 8 + 20 * k
        off, size = struct.unpack_from('<qq', blob, entry + 4)
        chunks.append([blob[entry:entry + 4], blob[off:off + size]])
    for chunk in chunks:
        if chunk[0] == b'Comp':
            values_end = 12 + 8 * struct.unpack_from('<i', chunk[1], 8)[0]
            chunk[1] = chunk[1][:values_end] + trailer(pattern_bytes(parse_pattern(text)))
    body, entries = b'', []
    for cid, data in chunks:
        entries.append(cid + struct.pack('<qq', 48 + len(body), len(data)))
        body += data
    return blob[:40] + struct.pack('<q', 48 + len(body)) + body + b'List' + struct.pack('<i', len(entries)) + b''.join(entries)


def set_pattern(path, text):
    tree = ET.parse(path)
    for proc in tree.getroot().iter('Processor'):
        plug = proc.find('vst3')
        if plug is not None and proc.get('name') == 'Zorvane':
            chunk = plug.find('chunk')
            chunk.text = base64.b64encode(with_pattern(base64.b64decode(chunk.text.strip()), text)).decode()
    tree.write(path, encoding='UTF-8', xml_declaration=True)


def set_ranges(path, start, end, loop_start, loop_end):
    tree = ET.parse(path)
    root = tree.getroot()
    scps = int(root.find('TempoMap').get('superclocks-per-second'))
    locations = root.find('Locations')
    for old in list(locations):
        if any(f in old.get('flags', '') for f in ('IsSessionRange', 'IsAutoLoop')):
            locations.remove(old)
    for name, a, b, flags, ident in (('session', start, end, 'IsSessionRange', '990001'),
                                     ('Loop', loop_start, loop_end, 'IsAutoLoop,IsHidden', '990002')):
        ET.SubElement(locations, 'Location', {
            'id': ident, 'name': name, 'start': 'a%d' % round(a * scps), 'end': 'a%d' % round(b * scps),
            'flags': flags, 'locked': '0', 'timestamp': '0', 'cue': '0'})
    tree.write(path, encoding='UTF-8', xml_declaration=True)


def step_levels(path, bpm):
    data = open(path, 'rb').read()
    pos, fmt, frames = 12, None, b''
    while pos < len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from('<I', data, pos + 4)[0]
        if cid == b'fmt ':
            fmt = struct.unpack_from('<HHIIHH', data, pos + 8)
        elif cid == b'data':
            frames = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    channels, rate = fmt[1], fmt[2]
    left = struct.unpack_from('<%df' % (len(frames) // 4), frames)[0::channels]
    step = int(round(rate * 60.0 / bpm / 4))
    levels = []
    for k in range(len(left) // step):
        seg = left[k * step:(k + 1) * step]
        levels.append('%.3f' % math.sqrt(sum(x * x for x in seg) / len(seg)))
    print('RMS per sixteenth:', ' '.join(levels))


if __name__ == '__main__':
    what = sys.argv[2]
    if what == 'pattern':
        set_pattern(sys.argv[1], sys.argv[3])
    elif what == 'ranges':
        set_ranges(sys.argv[1], *map(float, sys.argv[3:7]))
    elif what == 'step-levels':
        step_levels(sys.argv[1], float(sys.argv[3]))
    else:
        sys.exit(__doc__)
