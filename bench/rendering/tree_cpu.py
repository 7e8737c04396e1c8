#!/usr/bin/env python3
"""CPU of a process tree over a time window, as % of one core.

Samples utime+stime (all threads) of the root and every descendant from
/proc twice a second and adds up each process's growth, so helpers that start
or end inside the window are counted (an ending helper loses at most its last
half second). Optionally reports other processes (the X server) separately.

    tree_cpu.py --root PID --seconds N [--other NAME=PID ...]

Prints "tree-percent <p> processes <n> ended <k>", one "other <name> <p>"
line per --other, and "by-command <comm> <p>" lines for the tree.
"""
import argparse
import os
import time

from proctree import all_stats, members, read_stat

HZ = os.sysconf("SC_CLK_TCK")


def tree(root):
    stats = all_stats()
    return {pid: (stats[pid][0], stats[pid][2]) for pid in members(root, stats)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=int, required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--other", action="append", default=[])
    args = parser.parse_args()
    others = {}
    for entry in args.other:
        name, _, pid = entry.partition("=")
        others[name] = int(pid)

    last = tree(args.root)
    seen = dict(last)
    spent = {pid: 0 for pid in last}
    other_start = {n: (read_stat(p) or ("", 0, 0))[2] for n, p in others.items()}
    start = time.monotonic()
    end = start + args.seconds
    while True:
        now = time.monotonic()
        if now >= end:
            break
        time.sleep(min(0.5, end - now))
        current = tree(args.root)
        for pid, (comm, ticks) in current.items():
            before = last.get(pid, (comm, 0))[1]
            spent[pid] = spent.get(pid, 0) + max(0, ticks - before)
            seen[pid] = (comm, ticks)
        last = current
    elapsed = time.monotonic() - start
    ended = len(set(seen) - set(last))

    def percent(ticks):
        return 100.0 * ticks / HZ / elapsed

    print(f"tree-percent {percent(sum(spent.values())):.2f} processes {len(seen)} ended {ended} seconds {elapsed:.1f}")
    for name, pid in others.items():
        ticks = (read_stat(pid) or ("", 0, other_start[name]))[2] - other_start[name]
        print(f"other {name} {percent(ticks):.2f}")
    by_command = {}
    for pid, ticks in spent.items():
        comm = seen[pid][0]
        by_command[comm] = by_command.get(comm, 0) + ticks
    for comm, ticks in sorted(by_command.items(), key=lambda kv: -kv[1]):
        print(f"by-command {comm} {percent(ticks):.2f}")


if __name__ == "__main__":
    main()
