#!/usr/bin/env python3
"""The serial engine's cost a channel and block beside a free host's, on this machine.

    bench/host_comparison.py [--build-dir build] [--cpu N] [--rounds R]

Runs ecasound with Debian's Calf LV2 compressor, 5-band EQ, reverb and vintage
delay (their defaults) on 16 and on 128 chains in 64-frame blocks, not in real
time, into null outputs, and engine_bench --per-channel (the engine with its
compressor, EQ, reverb and delay on 16 and 128 channels), both pinned to one
processor (--cpu, default the last this process may use). Both figures are the
same statistic: the least of several rounds, as engine_bench gives its own.
An ecasound round is the CPU time of a 10-second render less that of a 2-second
one, over the chains and blocks between them, so its start-up (which reads every
installed LV2 bundle) falls out; --rounds of them (3). Prints both figures a
chain and block, each's 128 over 16, and the engine's over ecasound's. Without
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
CHAIN = ["Compressor", "Equalizer5Band", "Reverb", "VintageDelay"]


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


def ecasound_cpu(chains, source, cpu):
    args = ["taskset", "-c", str(cpu), "ecasound", "-q", "-b:%d" % BLOCK, "-z:nointbuf", "-z:nodb"]
    for k in range(1, chains + 1):
        args += ["-a:%d" % k, "-i:" + source, "-o:null"]
        args += ["-elv2:" + CALF + name for name in CHAIN]
    before = children_cpu()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
    return children_cpu() - before


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--rounds", type=int, default=3, help="ecasound rounds, the least taken (3)")
    options = parser.parse_args()
    if not 1 <= options.rounds <= 50:
        parser.error("--rounds takes 1 to 50")

    missing = [what for what, there in (("ecasound", shutil.which("ecasound") is not None),
                                        ("Calf LV2 plug-ins (calf-plugins)", os.path.isdir("/usr/lib/lv2/calf.lv2")))
               if not there]
    if missing:
        print("host comparison: %s not installed; nothing compared" % " and ".join(missing))
        return 0
    bench = os.path.join(options.build_dir, "bench", "engine_bench")
    if not os.access(bench, os.X_OK):
        print("host comparison: %s is not built" % bench, file=sys.stderr)
        return 1

    host = {}
    with tempfile.TemporaryDirectory() as folder:
        short, long = os.path.join(folder, "short.wav"), os.path.join(folder, "long.wav")
        write_noise(short, 2)
        write_noise(long, 10)
        blocks = 8 * RATE / BLOCK
        for chains in (16, 128):
            # The least of the rounds, as the engine's figure is: what the host costs when the
            # machine disturbs it least.
            rounds = [ecasound_cpu(chains, long, options.cpu) - ecasound_cpu(chains, short, options.cpu)
                      for _ in range(options.rounds)]
            host[chains] = min(rounds) * 1.0e6 / (chains * blocks)

    out = subprocess.run(["taskset", "-c", str(options.cpu), bench, "--per-channel"], check=True, capture_output=True, text=True).stdout
    found = re.search(r"\(least of the rounds\): channels=16 ([0-9.]+) us, channels=128 ([0-9.]+) us", out)
    if not found:
        print("host comparison: engine_bench printed no per-channel line with the least of its rounds:\n" + out, file=sys.stderr)
        return 1
    engine = {16: float(found.group(1)), 128: float(found.group(2))}

    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print("host comparison on processor %d, load average %s: compressor, EQ, reverb and delay, %d-sample blocks at %d Hz;"
          " each figure the least of its rounds (ecasound %d)" % (options.cpu, " ".join(load), BLOCK, RATE, options.rounds))
    for chains in (16, 128):
        print("  %3d chains: engine %.2f us a channel and block, ecasound with Calf %.2f us a chain and block; engine over ecasound %.2fx"
              % (chains, engine[chains], host[chains], engine[chains] / host[chains]))
    print("  128 over 16: engine %.2fx, ecasound with Calf %.2fx" % (engine[128] / engine[16], host[128] / host[16]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
