"""Runs the built velmaron on temporary trees and reads back what it did.

VELMARON_BIN names the program; VELMARON_RUNNER (e.g. "wine64") is put before
it; VELMARON_TARGET is "posix" (default) or "win32" for the few expectations
that differ between the platforms.
"""
import atexit
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest
from datetime import datetime
from zoneinfo import ZoneInfo

import wine_prefix

BIN = os.environ.get("VELMARON_BIN", "")
RUNNER = shlex.split(os.environ.get("VELMARON_RUNNER", ""))
TARGET = os.environ.get("VELMARON_TARGET", "posix")
WINDOWS = TARGET == "win32"
if RUNNER and WINDOWS:
    atexit.register(wine_prefix.report)
TZ = "Europe/Berlin"

# Every run that sets times keeps a journal in the user's state folder: the
# tests' runs, the ones started here without run() too, keep theirs in a
# folder of the suite's own, never in the real one. Wine gives the Windows
# program the LOCALAPPDATA of its prefix, the suite's private one, whatever
# is set here.
_SUITE_STATE = tempfile.mkdtemp(prefix="velmaron-state-")
os.chmod(_SUITE_STATE, 0o1777)
os.environ["XDG_STATE_HOME"] = _SUITE_STATE
if WINDOWS:
    os.environ["LOCALAPPDATA"] = "Z:" + _SUITE_STATE.replace("/", "\\")
atexit.register(shutil.rmtree, _SUITE_STATE, True)

# How the program ends a line on standard output and standard error: as the
# system's text lines end.
EOL = b"\r\n" if WINDOWS else b"\n"

# The usage screen's fixed lines, shared with the unit tests; on POSIX those
# that are not true there are adapted.
_HEAD_FILE = "usage_head.txt" if WINDOWS else "usage_head_posix.txt"
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", _HEAD_FILE), newline="") as head:
    USAGE_HEAD = head.read().replace("\n", EOL.decode())


# What the refusal of a timestamp on standard error names after its reason.
READ_EVERYWHERE = "; read in every locale: ISO 8601 (date -Iseconds), RFC 5322 (date -R), LC_ALL=C date"


def usage(hint):
    """The whole usage screen, as bytes, for a format hint."""
    eol = EOL.decode()
    text = (USAGE_HEAD + "Your system timestamp format is: '" + hint + "'." + eol
            + "(DD = day, MM = month, YYYY = year, HH = hours, NN = minutes, SS = seconds)" + eol + eol * 5)
    return text.encode()


# Characters a terminal obeys rather than shows: C0 and C1 controls, DEL, the
# bidirectional controls and the line and paragraph separators; and those it
# shows as nothing (U+200B to U+200D, U+2060, U+FEFF).
_UNSHOWN = set(range(0x20)) | set(range(0x7F, 0xA0)) | {0x061C, 0x2028, 0x2029, 0x2060, 0xFEFF} \
    | set(range(0x200B, 0x2010)) | set(range(0x202A, 0x202F)) | set(range(0x2066, 0x206A))
_ESCAPES = {ord("\t"): b"\\t", ord("\n"): b"\\n", ord("\r"): b"\\r", ord("\\"): b"\\\\", ord("'"): b"\\'"}
_PLAIN_RUN = re.compile(rb"[\x20-\x26\x28-\x5b\x5d-\x7e]+")


def shell_quoted(data):
    """data in bash's $'...' form, escaping only what is not shown text."""
    out, pos = bytearray(b"$'"), 0
    while pos < len(data):
        run_ = _PLAIN_RUN.match(data, pos)
        if run_:
            out += run_.group()
            pos = run_.end()
            continue
        lead = data[pos]
        length = 2 if 0xC2 <= lead <= 0xDF else 3 if 0xE0 <= lead <= 0xEF else 4 if 0xF0 <= lead <= 0xF4 else 0
        try:
            char = data[pos:pos + length].decode("utf-8") if length else ""
        except UnicodeDecodeError:
            char = ""
        if len(char) == 1 and ord(char) not in _UNSHOWN:
            out += data[pos:pos + length]
            pos += length
        else:
            out += _ESCAPES.get(lead, b"\\x%02x" % lead)
            pos += 1
    return bytes(out + b"'")


# The code page of piped text on Windows without a console: the OEM one of
# de_DE, as the suite runs.
PIPE_CODE_PAGE = "cp850"


def echoed(data):
    """How the program echoes typed or piped bytes: between plain quotes when
    they are all shown text, else in the $'...' form. On Windows piped bytes
    come in and go out through the code page; the text between is escaped."""
    if WINDOWS:
        text = data.decode(PIPE_CODE_PAGE).encode("utf-8")
        return _echoed_utf8(text).decode("utf-8").encode(PIPE_CODE_PAGE, "replace")
    return _echoed_utf8(data)


def _echoed_utf8(data):
    try:
        shown = not any(ord(c) in _UNSHOWN for c in data.decode("utf-8"))
    except UnicodeDecodeError:
        shown = False
    return b"'" + data + b"'" if shown else shell_quoted(data)


def local(*fields):
    """POSIX seconds of a local time in the tests' time zone."""
    return int(datetime(*fields, tzinfo=ZoneInfo(TZ)).timestamp())


def arg_path(path):
    """A path as the program is given it on its command line."""
    if WINDOWS:
        return "Z:" + str(path).replace("/", "\\")
    return str(path)


def stderr_pattern(expected):
    """A regular expression for standard error holding exactly these lines, in
    any order: (path, reason) pairs, reason None for any words."""
    lines = []
    for path, reason in expected:
        words = re.escape(reason.encode()) if reason is not None else rb"[^\r\n]+"
        lines.append(re.escape(b"velmaron: " + os.fsencode(path) + b": ") + words + re.escape(EOL))
    if not lines:
        return re.compile(rb"\Z")
    # Each line exactly once, in whatever order the walk met the directories.
    ahead = b"".join(b"(?=(?:.*\n)*?" + line + b")" for line in lines)
    return re.compile(rb"\A" + ahead + rb"(?:[^\n]*\n){%d}\Z" % len(lines))


class Result:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr


def listed_path(line):
    """The path of a line of /L: after the time, and after "was" and the time
    the directory has where it would change."""
    rest = line.split(b"  ", 1)[1]
    return rest.split(b"  ", 1)[1] if rest.startswith(b"was ") else rest


def without_old_times(out):
    """A listing of /L with the times the directories have left out, as
    "time  path" lines, for the tests about what the new times are."""
    lines = out.split(EOL)
    for i, line in enumerate(lines):
        head, gap, rest = line.partition(b"  ")
        if gap and rest.startswith(b"was "):
            lines[i] = head + b"  " + rest.split(b"  ", 1)[1]
    return EOL.join(lines)


def state_environment(state):
    """The variables that make `state` the user's state folder, on either system."""
    env = {"XDG_STATE_HOME": state}
    if WINDOWS:
        env["LOCALAPPDATA"] = "Z:" + state.replace("/", "\\")
    return env


def run(args, stdin=b"", locale="de_DE.UTF-8", cwd=None, shell_prefix=None, timeout=120, wrapper=(),
        state=None, **popen):
    """Runs the program with the arguments under a fixed TZ and LC_ALL, behind
    a wrapper command (another user, a mount namespace) when one is given;
    state: the folder that stands for the user's state folder (its journals),
    else a fresh one for this run alone, which any user a wrapper runs the
    program as may write; popen: more of subprocess.run's arguments (pass_fds,
    preexec_fn)."""
    if state is None:
        state = tempfile.mkdtemp(prefix="velmaron-state-")
        os.chmod(state, 0o1777)
        try:
            return run(args, stdin, locale, cwd, shell_prefix, timeout, wrapper, state, **popen)
        finally:
            shutil.rmtree(state, True)
    env = dict(os.environ, TZ=TZ, LC_ALL=locale, **state_environment(state))
    command = RUNNER + [BIN] + [str(a) for a in args]
    if shell_prefix:
        command = ["bash", "-c", shell_prefix + ' exec "$@"', "velmaron"] + command
    command = list(wrapper) + command

    def start():
        return subprocess.run(command, input=stdin, capture_output=True, env=env, cwd=cwd,
                              timeout=timeout, **popen)
    return Result(run_under_runner(start, locale))


def run_under_runner(start, locale):
    """start(): one run of a command in the given locale, returning its
    CompletedProcess. Under Wine it runs on a settled prefix and again when
    Wine's helpers may have changed its locale or Wine swallowed the run."""
    if not (RUNNER and WINDOWS):
        return start()
    return wine_prefix.run_trusted(start, locale, lost=wine_lost_the_run)


def wine_lost_the_run(completed):
    """The program never ends with status 1 without naming the reason on
    standard error ("velmaron: ..." or its crash report "Exception: ..."); seen
    once in some thousand runs under Wine. The run is repeated, in plain sight
    in the log; a fault of the program's own would show again."""
    own_words = re.search(rb"^(velmaron|Exception): ", completed.stderr, re.MULTILINE)
    if completed.returncode == 1 and own_words is None:
        return "status 1 without a word from the program (stdout %r, stderr %r)" % (
            completed.stdout[:200], completed.stderr[:400])
    return None


def quietly(command):
    """Runs a helper tool (mkfs, mount, unmount) for its status and words; a
    tool that cannot start or hangs counts as failed."""
    try:
        return subprocess.run(command, capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return subprocess.CompletedProcess(command, 1, b"", str(error).encode())


def can_run(command):
    """Whether a command (a helper tool, a way to drop privileges) starts and
    succeeds here; one that cannot start or hangs cannot."""
    try:
        return subprocess.run(command, capture_output=True, timeout=30).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def make_chain(case, top, levels):
    """top/d/d/... levels deep, made by descriptors (a shell's cd takes a time
    that grows with the depth on every step), removed after the test."""
    os.mkdir(top)
    # Deeper than Python's own recursive removal goes.
    case.addCleanup(subprocess.run, ["rm", "-rf", top])
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for _ in range(levels):
            os.mkdir("d", dir_fd=fd)
            child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = child
    finally:
        os.close(fd)


def set_mtime(path, seconds):
    os.utime(path, (seconds, seconds), follow_symlinks=False)


def mtime(path):
    return int(os.lstat(path).st_mtime)


class TreeCase(unittest.TestCase):
    """A fresh temporary folder per test, removed afterwards."""

    def setUp(self):
        if not BIN:
            self.skipTest("VELMARON_BIN is not set")
        self.root = tempfile.mkdtemp(prefix="velmaron-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def assertStderr(self, err, expected):
        """err holds one "velmaron: PATH: REASON" line for each (path, reason)."""
        self.assertRegex(err, stderr_pattern(expected))
        self.assertEqual(err.count(b"\n"), len(expected), err)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def make(self, layout, times=None):
        """layout: relative paths, directories ending in "/"; times: path -> seconds."""
        for rel in layout:
            full = self.path(rel)
            if rel.endswith("/"):
                os.makedirs(full, exist_ok=True)
            else:
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "wb") as f:
                    f.write(b"content of " + rel.encode())
        # Deepest first, so setting a file does not move its folder afterwards.
        for rel, seconds in sorted((times or {}).items(), key=lambda kv: -kv[0].count("/")):
            set_mtime(self.path(rel.rstrip("/")), seconds)
