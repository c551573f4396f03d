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


# fuzz_ws_frames: a read-size byte, then server frames (text, fragments around a
# ping, a close) or an upgrade answer.
write('fuzz_ws_frames', 'frames', u8(3) + b'\x81\x02hi\x01\x01a\x89\x01p\x80\x01b\x88\x02\x03\xe8')
write('fuzz_ws_frames', 'long-length', u8(63) + b'\x82\x7e\x01\x00' + b'x' * 256 + b'\x82\x7f' + b'\x00' * 6 + b'\x10\x00')
write('fuzz_ws_frames', 'upgrade', u8(0) + b'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
      b'Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n\x81\x01x')

# fuzz_remote_frames: a read-size byte, then a phone's masked frames (a zero
# mask keeps the payloads readable): a command in two fragments around a ping,
# a close with its code; and a binary frame, a long length, bad UTF-8.
write('fuzz_remote_frames', 'fragments', u8(2) + b'\x01\x85\x00\x00\x00\x00{"c":\x89\x81\x00\x00\x00\x00p'
      b'\x80\x84\x00\x00\x00\x001}  \x88\x82\x00\x00\x00\x00\x03\xe8')
write('fuzz_remote_frames', 'faults', u8(63) + b'\x82\x81\x00\x00\x00\x00x')
write('fuzz_remote_frames', 'long-length', u8(7) + b'\x81\xfe\x01\x00\x01\x02\x03\x04' + b'x' * 256 + b'\x81\xff' + b'\x00' * 6 + b'\x10\x00')
write('fuzz_remote_frames', 'utf8', u8(1) + b'\x81\x84\x00\x00\x00\x00\xc3\x28\xe2\x82')

# fuzz_remote_requests: a read-size byte, then requests as phones and hostile
# pages send them.
write('fuzz_remote_requests', 'pair', u8(5) + b'POST /api/auth HTTP/1.1\r\nHost: 127.0.0.1:8787\r\nOrigin: http://127.0.0.1:8787\r\n'
      b'Content-Type: application/json\r\nContent-Length: 16\r\n\r\n{"pin":"424242"}')
write('fuzz_remote_requests', 'upgrade', u8(127) + b'GET /ws?t=abc%20d+e&t=x HTTP/1.1\r\nHost: [fe80::1]:8787\r\nUpgrade: websocket\r\n'
      b'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n')
write('fuzz_remote_requests', 'hostile', u8(0) + b'GET / HTTP/1.1\r\nHost: evil.example:8787\r\nOrigin: null\r\nContent-Length: 99999999999\r\n'
      b'X-Token: \x00\xff\r\n\r\nabc')
write('fuzz_remote_requests', 'escapes', u8(9) + b'GET /ws?t=a%00b%ff%C3%A9%e2%82&t=%4 HTTP/1.1\rX: 1\r\nHost: 127.0.0.1:8787\r\n'
      b'Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n')

# fuzz_service_messages: service messages of each kind the dispatcher reads.
for name, message in [('check', '{"type":"check","kind":"here","seconds":30}'),
                      ('knock', '{"type":"knock","state":"denied","room":"r1"}'),
                      ('refused', '{"type":"refused","reason":"rooms_full","max":3}'),
                      ('devices', '{"type":"mirrorDevices","devices":[{"id":"d","name":"n","this":true,"sameNetwork":false}]}'),
                      ('tempo', '{"type":"tempoSuggest","bpm":1e300}'),
                      ('left', '{"type":"left","reason":"kicked"}'),
                      ('room', '{"type":"room","room":{"id":"r1","host":"me","quality":"lossless","scope":"each",'
                               '"timeline":{"rev":2,"bpm":90000,"meter":3,"anchorUs":1e15,"clockOf":"me"},'
                               '"members":[{"id":"me","you":true,"muted":true},{"id":"other","quality":"standard"}]}}'),
                      ('timeline', '{"type":"timeline","rev":9,"bpm":208000,"meter":260,"jamBars":4,"anchorBeat":-1e300}'),
                      ('help', '{"type":"helpSig","x":1}')]:
    write('fuzz_service_messages', name, message.encode())

# fuzz_room_messages: room signalling of each kind the room transport reads.
for name, message in [('hello', '{"type":"hello","mk":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=","mke":3,'
                                '"peers":[{"id":"alpha-1","s":"a"},{"id":"bravo-2"}]}'),
                      ('joined', '{"type":"peer-joined","id":"alpha-1","s":"b","mk":"AAAA","mke":300}'),
                      ('left', '{"type":"peer-left","id":"alpha-1"}'),
                      ('settings', '{"type":"settings","owner":"alpha-1","room":128,"per":{"fuzz-self":64}}'),
                      ('relay-error', '{"type":"relay","error":"device","chal":"c"}'),
                      ('relay-bad', '{"type":"relay","token":"AAAA","key":"AAAA","relay":"","ttl":30}'),
                      ('chal', '{"type":"relayChal","chal":"c-1"}'),
                      ('orvix', '{"type":"orvix","v":1,"kind":"hi","from":"alpha-1","name":"Alpha"}')]:
    write('fuzz_room_messages', name, message.encode())

# fuzz_media_files: MP4 box structures built by hand, and tones of 50 ms that
# the ffmpeg command makes in each format the player reads (a few KB each).
def box(kind, body):
    return struct.pack('>I', len(body) + 8) + kind + body


mvhd0 = box(b'mvhd', struct.pack('>IIIII', 0, 0, 0, 600, 36000))
mvhd1 = box(b'mvhd', struct.pack('>IQQIQ', 0x01000000, 0, 0, 1000, 90500))
write('fuzz_media_files', 'boxes-v0', box(b'ftyp', b'isom\0\0\0\0') + box(b'moov', mvhd0))
write('fuzz_media_files', 'boxes-v1-large', struct.pack('>I', 1) + b'mdat' + struct.pack('>Q', 24) + b'\0' * 8 + box(b'moov', mvhd1))
write('fuzz_media_files', 'boxes-size0', box(b'ftyp', b'isom') + struct.pack('>I', 0) + b'moov' + mvhd0)

# fuzz_plist_documents: reals past the range of a double, by their exponent and by their digits.
write('fuzz_plist_documents', 'real-out-of-range',
      b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n  <dict>\n'
      b'    <key>gain</key>\n    <real>1E99999999999</real>\n'
      b'    <key>mantissa</key>\n    <real>-' + b'1' * 300 + b'e-4294967297</real>\n'
      b'  </dict>\n</plist>\n')

# fuzz_help_messages: one message of each of the ten kinds of the help data channels,
# and a picture whose one tile is a real 8 x 8 JPEG (4:2:0, quality 50).
def help_picture(width, height, tiles, total=None):
    header = b'T' + struct.pack('<IQIIBBhhHHIHHH', 7, 123456, 10, 20, 0, 0, 0, 0, width, height, 3,
                                len(tiles) if total is None else total, 0, len(tiles))
    return header + b''.join(struct.pack('<HHHHI', x, y, w, h, len(j)) + j for x, y, w, h, j in tiles)


grey_jpeg = bytes.fromhex(
    'ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123251d283a333d'
    '3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112121815182f1a1a2f63423842'
    '6363636363636363636363636363636363636363636363636363636363636363636363636363636363636363636363636363ffc00011'
    '080008000803012200021101031101ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b51000'
    '02010303020403050504040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a'
    '161718191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a83848586'
    '8788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5'
    'e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b51100'
    '020102040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a1624'
    '34e125f11718191a262728292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a828384'
    '85868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4'
    'e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00040b9f2a2b620603c691c19e718c34909f5cf18f4e3bd14514'
    '35619fffd9')
write('fuzz_help_messages', 'picture', help_picture(16, 16, [(0, 0, 8, 8, grey_jpeg), (8, 8, 8, 8, grey_jpeg)]))
write('fuzz_help_messages', 'picture-half', help_picture(16, 16, [(0, 0, 16, 16, grey_jpeg)]))
write('fuzz_help_messages', 'picture-gone', help_picture(0, 0, []))
# A tile cut after its frame header, then a tile of no size whose JPEG claims 4096 rows.
sof = grey_jpeg.index(b'\xff\xc0')
grey_cut = grey_jpeg[:sof + 2 + struct.unpack('>H', grey_jpeg[sof + 2:sof + 4])[0]]
grey_tall = grey_jpeg[:sof + 5] + struct.pack('>H', 4096) + grey_jpeg[sof + 7:]
write('fuzz_help_messages', 'picture-broken-then-empty', help_picture(1, 1, [(0, 0, 1, 1, grey_cut), (0, 0, 0, 0, grey_tall)]))
# 92 tiles, each a JPEG of one pixel stretched over the whole 4096 x 4096 surface: far
# more than twice the surface, so the decoder drops the message before painting.
grey_dot = grey_jpeg[:sof + 5] + struct.pack('>HH', 1, 1) + grey_jpeg[sof + 9:]
write('fuzz_help_messages', 'picture-over-budget', help_picture(4096, 4096, [(0, 0, 4096, 4096, grey_dot)] * 92))
write('fuzz_help_messages', 'window-info', b'G' + struct.pack('<BBH', 1, 7, 5) + b'Mixer')
write('fuzz_help_messages', 'link-state', b'K' + struct.pack('<BBBBBHIHH', 0, 2, 85, 85, 1, 15, 900, 12, 15))
write('fuzz_help_messages', 'pointer', b'C' + struct.pack('<BBff', 0, 1, 0.5, 0.25))
write('fuzz_help_messages', 'pong', b'Q' + struct.pack('<QQ', 1000, 2000))
write('fuzz_help_messages', 'input', b'I' + struct.pack('<IBBffBBffBBHIQ', 1, 4, 0, 0.5, 0.5, 1, 2, 0.0, -3.0, 1, 0, 0, 65, 99))
write('fuzz_help_messages', 'window-request', b'W' + struct.pack('<BBhh', 2, 1, -100, 200))
write('fuzz_help_messages', 'quality', b'V' + struct.pack('<BB', 1, 1))
write('fuzz_help_messages', 'ack', b'A' + struct.pack('<I', 7))
write('fuzz_help_messages', 'ping', b'P' + struct.pack('<Q', 5))

# fuzz_lyric_sheets: first byte 0 for an LRC sheet, 1 for the index and language files.
write('fuzz_lyric_sheets', 'sheet', b'\0' + b'[ti:Song]\n[ar:Singer]\n[re:Zantu Mix]\n[by:auto]\n'
      b'[00:01.00] <00:01.00>one <00:01.50>two <00:02.25>\n[00:03.00] <00:03.00>three\n[zantu:partial]\n')
write('fuzz_lyric_sheets', 'sheet-odd', b'\0' + b'[00:10.00][00:20.00]text\r[0:75.5]late\r\n[00:05.00] <xx>a <00:01.00>b <\n'
      + '[00:01.00]<00:01.00>\u03b1 <00:02.00>\u6b4c'.encode())
write('fuzz_lyric_sheets', 'index', b'\1' + b'{"song.mp3": "Song.lrc", "other.mp3": "../up.lrc", "__default__": "en"}')

# fuzz_library_files: a library as saveLibrary writes it, and one with members of the wrong type.
write('fuzz_library_files', 'library', b'{"removed": ["gone.mp3"], "columns": "cols", "loop": true, "recFormat": 2, '
      b'"songs": [{"file": "b.mp3", "title": "Bee", "artist": "Ann", "seconds": 201.25, "added": 1700000000123, '
      b'"plays": 4, "edited": false}], "playlists": [{"name": "Karaoke", "items": ["b.mp3"]}], "order": ["b.mp3"]}')
write('fuzz_library_files', 'damaged', b'{"songs": [{"file": "a.mp3", "title": {"x": 1}, "plays": [4]}, [[[]]], 7], '
      b'"playlists": ["Road"], "order": ["a.mp3", {}], "removed": -1e308}')
# A library cut inside its second song, as a full disk leaves it: read by the recovery pass.
write('fuzz_library_files', 'cut', b'{"removed": [], "loop": true, "songs": [{"file": "a.mp3", "title": "A", "seconds": 2.5}, '
      b'{"file": "b.mp3", "tit')

# fuzz_pad_kits: a kit naming a sample in its samples folder, one elsewhere and one missing.
write('fuzz_pad_kits', 'kit', b'{"pads": [{"path": "fuzz Samples/a.wav", "name": "A"}, {"path": "/nowhere/b.wav"}, {}]}')

# fuzz_wave_cache: a waveform of 128 frames (two blocks), a preview of one column, a loudness.
wave_head = struct.pack('<I', 0x5A585756) + f64(48000.0) + struct.pack('<qq', 128, 4)
write('fuzz_wave_cache', 'wave', wave_head + bytes([10, 246, 20, 236]))
write('fuzz_wave_cache', 'preview', struct.pack('<Ii', 0x5A585743, 128) + f64(48000.0) + struct.pack('<qq', 128, 2) + bytes([5, 251]))
write('fuzz_wave_cache', 'loudness', struct.pack('<I', 0x5A584C55) + f64(-14.5) + f64(-1.25))

# The update manifest: byte 0 picks a whole manifest (0) or a payload the target signs, written
# raw (1) or with \u escapes (2); the payloads are the update tests' release fixtures.
release = ('{"product": "zantuaudio-release", "app": "zantumix-duvu", "platform": "linux-x86_64", "version": "2.6.0", '
           '"file": {"name": "ZantuMix-2.6.0.zip", "url": "https://updates.test/v1/files/zantumix-duvu/linux-x86_64/2.6.0/'
           'ZantuMix-2.6.0.zip", "sha256": "' + 'ab' * 32 + '", "size": 4096}, "notes": "New \U0001F3B5 sounds, caf\u00e9", '
           '"min_supported": "2.0.0"}')
write('fuzz_update_manifest', 'envelope', u8(0) + ('{"format": 1, "payload": "{}", "signature": "' + 'A' * 86 + '==", '
                                                    '"policy": {"format": 1, "payload": "{}", "signature": ""}}').encode())
write('fuzz_update_manifest', 'escaped-envelope', u8(0) + b'{"format": 1.0, "payload": "\\ud83c\\udfb5 \\u00e9\\n", "signature": "x"}')
write('fuzz_update_manifest', 'payload-raw', u8(1) + release.encode('utf-8'))
write('fuzz_update_manifest', 'payload-escaped', u8(2) + release.encode('utf-8'))
write('fuzz_update_manifest', 'payload-not-newer', u8(1) + release.replace('2.6.0', '0.9.0').encode('utf-8'))
# An overlong NUL as the payload to sign: the envelope must carry what was signed.
write('fuzz_update_manifest', 'overlong-nul', bytes([0x40, 0xC0, 0x80]))

# The stored hardware setup, from the hardware tests' fixtures.
write('fuzz_hardware_setup', 'two-devices', b'{"devices":[{"name":"X","ins":2,"outs":2},{"name":"Y","ins":2,"outs":2}],"master":"X"}')
write('fuzz_hardware_setup', 'halves', b'{"devices":[{"name":"Desk","ins":4,"outs":4},{"name":"Zantu-Music In","ins":2,"outs":0},'
                                       b'{"name":"Zantu-Music Out","ins":0,"outs":2}],"master":"Zantu-Music Out"}')
write('fuzz_hardware_setup', 'legacy', b'{"devices":[{"name":"Zantu 1","ins":8,"outs":0}],"master":"Zantu 1"}')
write('fuzz_hardware_setup', 'odd', b'{"devices":7,"master":"A"}')

# A minus sign before a NUL, then bytes that are no UTF-8: the framework's number reader stepped
# over the terminator and read each 0xB6 as the digit 6 until its integer overflowed. Read as
# outside bytes by both targets, and as a string by the JSON text target.
minus_over_nul = (b'[[-\r\x00' + b'\xb6' * 49 + b'\x00\x9e\xe3+(\xff\xf9[[-\r')
for target in ('fuzz_hardware_setup', 'fuzz_library_files', 'fuzz_json_text'):
    write(target, 'minus-over-nul', minus_over_nul)

# The secret store: byte 0 picks the file read (0) or a secret stored and loaded (1).
write('fuzz_secret_store', 'file', u8(0) + b'  v1.refresh-token-abcdef0123456789\n')
write('fuzz_secret_store', 'secret', u8(1) + 'a token with \u00e9 and spaces '.encode('utf-8'))

import subprocess
import tempfile

with tempfile.TemporaryDirectory() as scratch:
    for name, codec in [('mp3', ['-c:a', 'libmp3lame', '-b:a', '32k', '-metadata', 'title=Seed']),
                        ('m4a', ['-c:a', 'aac', '-b:a', '32k']), ('opus', ['-c:a', 'libopus', '-b:a', '16k']),
                        ('flac', ['-c:a', 'flac']), ('caf', ['-c:a', 'alac']), ('wav', ['-c:a', 'pcm_s16le']),
                        ('aiff', ['-c:a', 'pcm_s16be'])]:
        path = os.path.join(scratch, 'tone.' + name)
        subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                        'aevalsrc=0.5*sin(2*PI*1000*t):s=8000:d=0.05', *codec, path], check=True)
        with open(path, 'rb') as f:
            write('fuzz_media_files', 'tone-' + name, f.read())
    # A second of a 64 x 48 H.264 picture at 5 frames per second for the video decoder.
    path = os.path.join(scratch, 'picture.mp4')
    subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=5:duration=1',
                    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', path], check=True)
    with open(path, 'rb') as f:
        write('fuzz_media_files', 'picture-mp4', f.read())
