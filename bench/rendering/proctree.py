"""A process and its descendants, read from /proc (shared by tree_cpu.py and
tree_pss.py)."""
import os


def read_stat(pid):
    """(comm, ppid, utime + stime in clock ticks) of `pid`, or None when it
    is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            line = f.read().decode("utf-8", "replace")
    except OSError:
        return None
    # The command name may hold spaces and parentheses: it ends at the last ")".
    close = line.rfind(")")
    comm = line[line.find("(") + 1:close]
    fields = line[close + 2:].split()
    # state is field 3 overall; ppid 4, utime 14, stime 15.
    return comm, int(fields[1]), int(fields[11]) + int(fields[12])


def all_stats():
    """read_stat() of every process now running, by pid."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            s = read_stat(int(entry))
            if s:
                stats[int(entry)] = s
    return stats


def members(root, stats):
    """`root` and every descendant of it among `stats` (empty when `root` is
    not there)."""
    found = {root} if root in stats else set()
    grew = True
    while grew:
        grew = False
        for pid, (_, ppid, _) in stats.items():
            if pid not in found and ppid in found:
                found.add(pid)
                grew = True
    return found
