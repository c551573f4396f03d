#!/usr/bin/env python3
"""Self-test of scripts/layers on the fixture tree beside this file.

selftest.py CHECKER BUILD_DIR: the checker must report the fixture's debt, fail
on a finding that is not allowed and on a stale allow line, and pass once the
list holds exactly the findings (also after --update), and draw the folders
with --folders."""

import os
import subprocess
import sys

checker, build_dir = sys.argv[1], sys.argv[2]
fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture")
allow = os.path.join(build_dir, "allow.txt")
expected = [
    "upward: zantu_low (bottom) links zantu_high (top)",
    "cycle: zantu_high -> zantu_low -> zantu_high",
    "folder cycle: high -> low -> high",
    "folder up: zantu_low (low) links zantu_high (high)",
    "gui: zantu_low links zantu_juce_gui",
    "gui: side/Side.cpp includes <juce_gui_basics/juce_gui_basics.h>",
    "include: low/Low.cpp -> side/Side.h (zantu_low does not link zantu_side)",
    "hook: low/Low.h Shape::clock",
    "hook: low/Low.h lowHook",
    "internals: high/High.cpp -> low/LowInternals.h",
    "internals: high/High.cpp -> tests/FixtureAccess.h",
]
failures = []


def run(*options, allowed=None):
    if allowed is not None:
        with open(allow, "w") as f:
            f.write("".join(line + "\n" for line in allowed))
    result = subprocess.run([sys.executable, checker, "--source-dir", fixture, "--build-dir", build_dir,
                             "--allow", allow, *options], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result.returncode, result.stdout.splitlines()


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}:\n  got    {got}\n  wanted {wanted}")


os.makedirs(build_dir, exist_ok=True)
code, out = run("--list", allowed=[])
expect("--list", (code, sorted(out)), (0, sorted(expected)))
code, out = run(allowed=["# nothing allowed yet"])
expect("empty list", (code, sorted(out)), (1, sorted(expected)))
stale = "upward: zantu_gone (bottom) links zantu_high (top)"
code, out = run(allowed=[l for l in expected if l != "hook: low/Low.h lowHook"] + [stale + "  # was fixed"])
expect("a new hook and a stale line", (code, out), (1, ["hook: low/Low.h lowHook", "stale allow: " + stale]))
code, out = run(allowed=["# the fixture's debt", ""] + [l + "  # known" for l in expected])
expect("all allowed", (code, out), (0, [f"layers: {len(expected)} findings, all allowed"]))
run(allowed=["# kept", expected[0] + "  # reason kept", stale])
code, out = run("--update")
with open(allow) as f:
    updated = f.read().splitlines()
expect("--update keeps comments and reasons", updated[:2], ["# kept", expected[0] + "  # reason kept"])
code, out = run()
expect("after --update", (code, out), (0, [f"layers: {len(expected)} findings, all allowed"]))
code, out = run("--folders")
expect("--folders", (code, out), (0, ["high -> low", "low -> high (up) side", "side"]))

print("\n".join(failures) if failures else "layers self-test: passed")
sys.exit(1 if failures else 0)
