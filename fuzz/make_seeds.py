#!/usr/bin/env python3
"""Writes the hand-made starting seeds of each fuzz target into
fuzz/corpus/<target>/ (files named seed-*). The committed corpora are these
seeds plus what fuzzing found, merged with libFuzzer's -merge=1; rerun this
only to restore the hand-made seeds.

Usage: fuzz/make_seeds.py [number of registered effects, default 96]
"""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
effects = int(sys.argv[1]) if len(sys.argv) > 1 else 96


def u8(v):
    return struct.pack('<B', v & 0xff)


def u16(v):
    return struct.pack('<H', v & 0xffff)


def f32(v):
    return struct.pack('<f', v)


def f64(v):
    return struct.pack('<d', v)


def setup(effect, rate=2, block=1, flags=0, tempo=900):
    # effect choice, rate index, block-size index, program flags, tempo step
    return u16(effect) + u16(rate) + u16(block) + u8(flags) + u16(tempo)


def block(length, shape):
    return u16(length) + u8(shape)


def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
        f.write(data)


for i in range(effects):
    ops = b''
    for p in range(4):
        ops += u8(0) + u16(p + 1) + f32([0.0, 1.0e9, -1.0e9, float('nan')][p])
        ops += u8(5) + block(255, 2)
    ops += u8(5) + block(511, 0x83) + u8(7) + u8(6) + block(63, 4)
    write('fuzz_param_values', 'effect%03d' % i, setup(i, rate=i % 6, block=i % 4, flags=i % 8) + ops)

    values = b''.join(f32(v) for v in [0.0, 1.0, -1.0, 1.0e6, float('inf'), 0.5] * 4)
    write('fuzz_stored_params', 'effect%03d' % i,
          setup(i, rate=(i + 2) % 6, block=(i + 1) % 4) + struct.pack('<i', 24 if i % 2 else 0) + u16(24) + values
          + block(255, 1) + block(511, 0x82))


def name_values(name):
    raw = name.encode('utf-8')
    words = []
    for k in range(16):
        chunk = raw[k * 6:(k + 1) * 6]
        words.append(float(int.from_bytes(chunk, 'little')) if chunk else 0.0)
    return words


for i in range(4):
    for j, name in enumerate(['Fake Cable 1', 'Fake Busy', 'Fake Wide', '\u00e9t\u00e9 \u2014 sortie']):
        data = setup(i, rate=2, block=1)
        data += u8(4) + u8(15) + b''.join(f64(v) for v in name_values(name))
        data += u8(6) + block(255, 2) + u8(5) + u8(0) + u16(3) + f64(float('nan')) + u8(7) + block(63, 1)
        write('fuzz_state_values', 'effect%d-name%d' % (i, j), data)


def text(t):
    raw = t.encode('utf-8')
    return u16(len(raw)) + raw


write('fuzz_plugin_state', 'valid', u8(0) + text('5.0cSNiTn') + u8(6) + u8(7) + block(255, 2))
write('fuzz_plugin_state', 'wrapped', u8(3) + text('a plug-in state of some length') + u8(6))
write('fuzz_plugin_state', 'pool', u8(4) + text('first text') + u8(4) + text('second text') + u8(5) + u16(0) + u8(6))
write('fuzz_plugin_state', 'bad', u8(0) + text('999.AAAA') + u8(0) + text('x.abc') + u8(0) + text('.') + u8(6))


# fuzz_media_files: MP4 box structures built by hand, and tones of 50 ms that
# the ffmpeg command makes in each format the player reads (a few KB each).
def box(kind, body):
    return struct.pack('>I', len(body) + 8) + kind + body


mvhd0 = box(b'mvhd', struct.pack('>IIIII', 0, 0, 0, 600, 36000))
mvhd1 = box(b'mvhd', struct.pack('>IQQIQ', 0x01000000, 0, 0, 1000, 90500))
write('fuzz_media_files', 'boxes-v0', box(b'ftyp', b'isom\0\0\0\0') + box(b'moov', mvhd0))
write('fuzz_media_files', 'boxes-v1-large', struct.pack('>I', 1) + b'mdat' + struct.pack('>Q', 24) + b'\0' * 8 + box(b'moov', mvhd1))
write('fuzz_media_files', 'boxes-size0', box(b'ftyp', b'isom') + struct.pack('>I', 0) + b'moov' + mvhd0)

import subprocess
import tempfile

with tempfile.TemporaryDirectory() as scratch:
    for name, codec in [('mp3', ['-c:a', 'libmp3lame', '-b:a', '32k', '-metadata', 'title=Seed']),
                        ('m4a', ['-c:a', 'aac', '-b:a', '32k']), ('opus', ['-c:a', 'libopus', '-b:a', '16k']),
                        ('flac', ['-c:a', 'flac']), ('caf', ['-c:a', 'alac']), ('wav', ['-c:a', 'pcm_s16le'])]:
        path = os.path.join(scratch, 'tone.' + name)
        subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                        'aevalsrc=0.5*sin(2*PI*1000*t):s=8000:d=0.05', *codec, path], check=True)
        with open(path, 'rb') as f:
            write('fuzz_media_files', 'tone-' + name, f.read())
