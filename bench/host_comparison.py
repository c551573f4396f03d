#!/usr/bin/env python3
"""The serial engine's effects a channel and block beside a free host's plug-ins, on this machine.

    bench/host_comparison.py [--build-dir build] [--cpu N] [--rounds R]

Both sides do the same work and are read by the same statistic:

- The effects: ecasound runs Debian's Calf LV2 compressor, 5-band EQ, reverb and vintage
  delay on 16 and on 128 chains in 64-frame blocks at 48 kHz, not in real time, into null
  outputs; engine_bench --versus-alone renders the engine's compressor, parametric EQ (its
  high-pass and six bands set), reverb and delay on 16 and 128 channels, the effects alone on
  the same audio and the whole engine beside them. Every control of a Calf plug-in is given
  (ecasound leaves a control it is not given at 0, which muted the chain: input gain 0): its
  default, with the EQ's five bands switched on at +3, +2.5, -2.5, +2 and -3 dB.
- The input: ecasound reads and decodes a WAV on every chain (about 0.9 us a chain and
  block); the engine reads its device's buffers. Each host figure is therefore taken again
  with the same chains, input and outputs but no plug-in, and that is subtracted.
- Start-up: ecasound reads every installed LV2 bundle and builds its chains first (seconds at
  16 chains). Each host figure is a 12-second render less a 2-second one, over the chains and
  blocks between them, so the start-up falls out.
- Rounds: --rounds of each (5): R ecasound rounds of each render, R runs of engine_bench
  --versus-alone; each figure is the least of its R rounds, what the work costs when the
  machine disturbs it least (each host length's least is taken before the difference, which
  keeps a disturbed round from making it negative).

Both run pinned to one processor (--cpu, default the last this process may use). Prints each
side's figure a chain and block at 16 and 128, their ratio, each's 128 over 16, the engine's
whole channel beside its effects, the load average, and what remains different. Without
ecasound or the Calf plug-ins it says so and exits with status 0.
"""

import argparse
import os
import random
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 48000
BLOCK = 64
CALF = "http://calf.sourceforge.net/plugins/"
CALF_BUNDLE = "/usr/lib/lv2/calf.lv2"
CHAIN = ["Compressor", "Equalizer5Band", "Reverb", "VintageDelay"]
# The 5-band EQ's shelves and peaks switched on with a gain each (linear levels), as the
# engine's EQ runs with its bands set; every other control at its default.
SETTINGS = {
    "Equalizer5Band": {"ls_active": 1, "ls_level": 1.41, "hs_active": 1, "hs_level": 1.33, "p1_active": 1, "p1_level": 0.75,
                       "p2_active": 1, "p2_level": 1.26, "p3_active": 1, "p3_level": 0.71},
}
LONG_SECONDS, SHORT_SECONDS = 12, 2
ENGINE_LINE = re.compile(r"serial engine channels=(\d+) inserts=comp\+eq\+reverb\+delay block=64: engine ([0-9.]+) us, effects alone ([0-9.]+) us a block")


def control_values(name):
    """The plug-in's control ports in index order, inputs at their default (or as SETTINGS
    says), outputs at 0: ecasound takes every control port's value in that order."""
    with open(os.path.join(CALF_BUNDLE, name + ".ttl"), encoding="utf-8") as f:
        text = f.read()
    ports = {}
    # A port's description runs from one "lv2:index" to the next; its kinds stand just before
    # its index (after the previous port's closing bracket).
    marks = [m for m in re.finditer(r"lv2:index\s+(\d+)\s*;", text)]
    for k, mark in enumerate(marks):
        head = text[text.rfind("[", 0, mark.start()):mark.start()]
        body = text[mark.end():marks[k + 1].start() if k + 1 < len(marks) else len(text)]
        body = body[:body.rfind("]")] if "]" in body else body
        if "lv2:ControlPort" not in head:
            continue
        symbol = re.search(r'lv2:symbol\s+"([^"]+)"', body)
        default = re.search(r"lv2:default\s+([-+0-9.eE]+)", body)
        ports[int(mark.group(1))] = (symbol.group(1) if symbol else "", "lv2:InputPort" in head,
                                     float(default.group(1)) if default else 0.0)
    wanted = SETTINGS.get(name, {})
    values = []
    for index in sorted(ports):
        symbol, is_input, default = ports[index]
        values.append(wanted.get(symbol, default) if is_input else 0.0)
    return values


def write_noise(path, seconds):
    rng = random.Random(1)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for _ in range(RATE * seconds):
            frames += struct.pack("<hh", rng.randint(-6000, 6000), rng.randint(-6000, 6000))
        w.writeframes(bytes(frames))


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def ecasound_cpu(chains, source, cpu, operators):
    args = ["taskset", "-c", str(cpu), "ecasound", "-q", "-b:%d" % BLOCK, "-z:nointbuf", "-z:nodb"]
    for k in range(1, chains + 1):
        args += ["-a:%d" % k, "-i:" + source, "-o:null"] + operators
    before = children_cpu()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
    return children_cpu() - before


def host_figure(chains, long_source, short_source, cpu, rounds, operators):
    """CPU seconds of the chains' work between a short and a long render: the least of the
    rounds of each length, the short one's taken off (start-up falls out)."""
    longest = min(ecasound_cpu(chains, long_source, cpu, operators) for _ in range(rounds))
    shortest = min(ecasound_cpu(chains, short_source, cpu, operators) for _ in range(rounds))
    return longest - shortest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--rounds", type=int, default=5, help="rounds of each side, the least taken (5)")
    options = parser.parse_args()
    if not 1 <= options.rounds <= 50:
        parser.error("--rounds takes 1 to 50")

    missing = [what for what, there in (("ecasound", shutil.which("ecasound") is not None),
                                        ("Calf LV2 plug-ins (calf-plugins)", os.path.isdir(CALF_BUNDLE)))
               if not there]
    if missing:
        print("host comparison: %s not installed; nothing compared" % " and ".join(missing))
        return 0
    bench = os.path.join(options.build_dir, "bench", "engine_bench")
    if not os.access(bench, os.X_OK):
        print("host comparison: %s is not built" % bench, file=sys.stderr)
        return 1

    operators = []
    for name in CHAIN:
        operators.append("-elv2:" + CALF + name + "".join(",%g" % v for v in control_values(name)))

    host, bare = {}, {}
    with tempfile.TemporaryDirectory() as folder:
        short, long = os.path.join(folder, "short.wav"), os.path.join(folder, "long.wav")
        write_noise(short, SHORT_SECONDS)
        write_noise(long, LONG_SECONDS)
        blocks = (LONG_SECONDS - SHORT_SECONDS) * RATE / BLOCK
        for chains in (16, 128):
            with_plugins = host_figure(chains, long, short, options.cpu, options.rounds, operators)
            without = host_figure(chains, long, short, options.cpu, options.rounds, [])
            bare[chains] = without * 1.0e6 / (chains * blocks)
            host[chains] = (with_plugins - without) * 1.0e6 / (chains * blocks)

    effects, engine = {16: [], 128: []}, {16: [], 128: []}
    for _ in range(options.rounds):
        out = subprocess.run(["taskset", "-c", str(options.cpu), bench, "--versus-alone"], check=True, capture_output=True, text=True).stdout
        for channels, whole, alone in ENGINE_LINE.findall(out):
            if int(channels) in effects:
                engine[int(channels)].append(float(whole) / int(channels))
                effects[int(channels)].append(float(alone) / int(channels))
    if not all(effects[c] and engine[c] for c in effects):
        print("host comparison: engine_bench --versus-alone printed no line for 16 and 128 channels:\n" + out, file=sys.stderr)
        return 1
    least = {c: min(effects[c]) for c in effects}
    whole = {c: min(engine[c]) for c in engine}

    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print("host comparison on processor %d, load average %s: compressor, EQ (bands set), reverb and delay, %d-sample blocks at %d Hz;"
          " each figure the least of %d rounds" % (options.cpu, " ".join(load), BLOCK, RATE, options.rounds))
    for chains in (16, 128):
        print("  %3d chains: engine's effects %.2f us a channel and block (the whole engine %.2f), Calf plug-ins in ecasound %.2f us a chain"
              " and block (its chains without them %.2f, taken off); effects over plug-ins %.2fx"
              % (chains, least[chains], whole[chains], host[chains], bare[chains], least[chains] / host[chains] if host[chains] > 0 else float("nan")))
    print("  128 over 16: engine's effects %.2fx, the whole engine %.2fx, Calf plug-ins %.2fx"
          % (least[128] / least[16], whole[128] / whole[16], host[128] / host[16] if host[16] > 0 else float("nan")))
    print("  what remains different: the effects are not the same designs (the engine's EQ has a high-pass and six bands, Calf's"
          " five bands and no high-pass; the reverbs and delays differ in algorithm and length); ecasound's figure holds its plug-in"
          " hosting (the LV2 calls and buffer copies between them) and the engine's effects figure none; ecasound renders"
          " the chains in turn without a real-time thread, the engine's effects are timed on this one; the inputs are noise"
          " from a WAV on one side and the bench's own signal on the other")
    return 0


if __name__ == "__main__":
    sys.exit(main())
