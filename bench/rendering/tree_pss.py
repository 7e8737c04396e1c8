#!/usr/bin/env python3
"""PSS of a process tree, from /proc/<pid>/smaps_rollup.

    tree_pss.py --root PID

Prints "tree-pss-kib <total> processes <n>", "root-pss-kib <root's own>" and
one "by-command <comm> <kib> <count>" line per command name.
"""
import argparse

from proctree import all_stats, members


def pss(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=int, required=True)
    args = parser.parse_args()
    info = all_stats()
    tree = members(args.root, info) | {args.root}
    total = 0
    by_command = {}
    for pid in tree:
        value = pss(pid)
        total += value
        comm = info.get(pid, ("?", 0, 0))[0]
        kib, count = by_command.get(comm, (0, 0))
        by_command[comm] = (kib + value, count + 1)
    print(f"tree-pss-kib {total} processes {len(tree)}")
    print(f"root-pss-kib {pss(args.root)}")
    for comm, (kib, count) in sorted(by_command.items(), key=lambda kv: -kv[1][0]):
        print(f"by-command {comm} {kib} {count}")


if __name__ == "__main__":
    main()
