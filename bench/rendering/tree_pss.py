#!/usr/bin/env python3
"""PSS of a process tree, from /proc/<pid>/smaps_rollup.

    tree_pss.py --root PID

Prints "tree-pss-kib <total> processes <n>", "root-pss-kib <root's own>" and
one "by-command <comm> <kib> <count>" line per command name.
"""
import argparse
import os


def parent_and_comm(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            line = f.read().decode("utf-8", "replace")
    except OSError:
        return None
    close = line.rfind(")")
    return int(line[close + 2:].split()[1]), line[line.find("(") + 1:close]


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
    info = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            s = parent_and_comm(int(entry))
            if s:
                info[int(entry)] = s
    members = {args.root}
    grew = True
    while grew:
        grew = False
        for pid, (ppid, _) in info.items():
            if pid not in members and ppid in members:
                members.add(pid)
                grew = True
    total = 0
    by_command = {}
    for pid in members:
        value = pss(pid)
        total += value
        comm = info.get(pid, (0, "?"))[1]
        kib, count = by_command.get(comm, (0, 0))
        by_command[comm] = (kib + value, count + 1)
    print(f"tree-pss-kib {total} processes {len(members)}")
    print(f"root-pss-kib {pss(args.root)}")
    for comm, (kib, count) in sorted(by_command.items(), key=lambda kv: -kv[1][0]):
        print(f"by-command {comm} {kib} {count}")


if __name__ == "__main__":
    main()
