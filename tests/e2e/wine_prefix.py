"""Keeps runs under Wine trustworthy on a busy machine.

Every Wine process writes the locale it starts with into the prefix's
registry (HKCU\\Control Panel\\International) as it initialises, and a program
reads its date and number formats from there. Wine's helpers (services.exe,
winedevice.exe, plugplay.exe, svchost.exe) start in the locale of whichever run
woke them, and on a loaded machine one of them may initialise seconds later,
in the middle of a run in another locale, whose German settings then turn into
English or back. So a run is only trusted when no process of another locale
started in the prefix while it ran, and runs begin only on a settled prefix:
no process younger than a few seconds and none using the processor.
"""
import os
import sys
import threading
import time

SETTLED_FOR = 3.0      # seconds without a new process or CPU use
SETTLE_LIMIT = 300.0   # give up waiting (and say so) after this long
ATTEMPTS = 4           # runs of one case, when helpers keep interfering

_TICK = os.sysconf("SC_CLK_TCK")
_lock = threading.Lock()
_state = {"settled": False, "known": frozenset()}
figures = {"runs": 0, "settles": 0, "settle_seconds": 0.0, "reruns": 0}


def prefix():
    return os.path.realpath(os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine"))


def _environ(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        pairs = (item.partition(b"=") for item in f.read().split(b"\0") if item)
        return {k.decode(errors="replace"): v.decode(errors="replace") for k, _, v in pairs}


def _stat(pid):
    """(start time in seconds since boot, CPU seconds used) of a process."""
    with open("/proc/%d/stat" % pid, "rb") as f:
        fields = f.read().rsplit(b")", 1)[1].split()
    # Fields after the command name, counted from 3: utime 14, stime 15, starttime 22.
    return int(fields[19]) / _TICK, (int(fields[11]) + int(fields[12])) / _TICK


def locale_of(env):
    return env.get("LC_ALL") or env.get("LC_CTYPE") or env.get("LANG") or "C"


def processes():
    """pid -> (locale, start, cpu) for every Wine process of this prefix but the server."""
    mine = prefix()
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        try:
            exe = os.path.basename(os.readlink("/proc/%d/exe" % pid))
            if not exe.startswith("wine") or exe.startswith("wineserver"):
                continue
            env = _environ(pid)
            if os.path.realpath(env.get("WINEPREFIX") or os.path.expanduser("~/.wine")) != mine:
                continue
            found[pid] = (locale_of(env),) + _stat(pid)
        except (OSError, ValueError, IndexError):
            continue  # gone meanwhile, or not ours to read
    return found


def _uptime():
    with open("/proc/uptime") as f:
        return float(f.read().split()[0])


def _cpu(procs):
    return sum(cpu for _, _, cpu in procs.values())


def wait_until_settled():
    """Waits until the prefix's processes have stayed the same, each older than
    SETTLED_FOR and together idle, for SETTLED_FOR seconds."""
    began = time.monotonic()
    procs = processes()
    calm_since = time.monotonic()
    while True:
        time.sleep(0.25)
        now = processes()
        youngest = max((start for _, start, _ in now.values()), default=0.0)
        if now.keys() != procs.keys() or _cpu(now) - _cpu(procs) > 0.02 \
                or _uptime() - youngest < SETTLED_FOR:
            procs, calm_since = now, time.monotonic()
        elif time.monotonic() - calm_since >= SETTLED_FOR:
            break
        if time.monotonic() - began > SETTLE_LIMIT:
            sys.stderr.write("wine_prefix: the prefix did not settle in %d s; going on\n" % SETTLE_LIMIT)
            break
    figures["settles"] += 1
    figures["settle_seconds"] += time.monotonic() - began
    return frozenset(now)


def _needs_settling(locale):
    """A settle is due first, and whenever a process of another locale than
    this run's has turned up since the last one."""
    if not _state["settled"]:
        return True
    return any(pid not in _state["known"] and info[0] != locale for pid, info in processes().items())


def intruders(before, locale):
    """Processes of another locale that started in the prefix since `before`."""
    return {pid: info for pid, info in processes().items()
            if pid not in before and info[0] != locale}


def run_trusted(start, locale, lost=lambda result: None):
    """Calls start() (one run in the given locale) on a settled prefix, again
    when a process of another locale started meanwhile or lost(result) names
    a sign that Wine swallowed the run; returns the last result."""
    for attempt in range(1, ATTEMPTS + 1):
        with _lock:
            if _needs_settling(locale):
                _state["known"] = wait_until_settled()
                _state["settled"] = True
        before = frozenset(processes())
        result = start()
        figures["runs"] += 1
        others = intruders(before, locale)
        reason = ("processes of another locale started during the run: %s"
                  % sorted((pid, info[0]) for pid, info in others.items())) if others else \
                 lost(result)
        if reason is None:
            return result
        if attempt == ATTEMPTS:
            sys.stderr.write("wine_prefix: %s in all %d runs; the last one counts\n" % (reason, ATTEMPTS))
            return result
        figures["reruns"] += 1
        sys.stderr.write("wine_prefix: %s; run %d of at most %d follows\n" % (reason, attempt + 1, ATTEMPTS))
        with _lock:
            _state["settled"] = False


def report():
    if figures["runs"]:
        sys.stderr.write("wine_prefix: %(runs)d runs, %(reruns)d run again, prefix settled %(settles)d times "
                         "in %(settle_seconds).1f s\n" % figures)
