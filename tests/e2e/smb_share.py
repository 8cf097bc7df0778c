"""A real SMB share for a test: Samba's smbd on the loopback of a network
namespace of its own, mounted with smbnetfs (a FUSE client) on a temporary
folder, and all of it taken down again.

Nothing of the host's is changed: the share's user exists only in a private
mount namespace where smbd runs (copies of /etc/passwd and /etc/group with
the user in them are bound over the real ones there), Samba's state, locks,
passwords and logs live in the temporary folder, and the client reads its
configuration from a temporary HOME. A test killed half-way leaves at most
the namespace and the temporary folder, never a user or a service.
"""
import os
import pwd
import grp
import secrets
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

SHARE = "share"
HOST = "127.0.0.1"
TOOLS = ["smbd", "smbpasswd", "smbnetfs", "fusermount3", "ip", "nsenter", "unshare"]
PACKAGES = "apt-get install samba smbnetfs fuse3 iproute2 util-linux"


def unavailable():
    """Why a share cannot be brought up here, or None when it can."""
    if os.geteuid() != 0:
        return "a share needs root (a network namespace and bind mounts)"
    if not os.path.exists("/dev/fuse"):
        return "FUSE is unavailable here: no /dev/fuse"
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        return "not installed: %s (%s)" % (", ".join(missing), PACKAGES)
    return None


def skip_or_fail_unless_available():
    """Skips where a share cannot run; under CI a share that cannot run is a
    failure, so that the tests on it are never silently left out there."""
    reason = unavailable()
    if reason is None:
        return
    if os.environ.get("CI"):
        raise AssertionError("the SMB share cannot run under CI: " + reason)
    raise unittest.SkipTest(reason)


def _free_id(taken, start=61000):
    number = start
    while number in taken:
        number += 1
    return number


def _quietly(command, **popen):
    try:
        return subprocess.run(command, capture_output=True, timeout=60, **popen)
    except (OSError, subprocess.TimeoutExpired) as error:
        return subprocess.CompletedProcess(command, 1, b"", str(error).encode())


class SmbShare:
    """share.backing: the folder the server shares (write there to set the
    server's side up, read there what reached the server); share.root: the
    same folder as the client shows it through the mount. stop() takes
    everything down and may be called more than once."""

    def __init__(self, samba_options=()):
        self.samba_options = list(samba_options)
        self.tmp = None
        self.namespace = None
        self.server = None
        self.client = None
        self.mount_point = None
        self.user = "velmaron-smb"

    # -- bringing it up ------------------------------------------------------

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        self.tmp = tempfile.mkdtemp(prefix="velmaron-smb-")
        # smbd serves the backing folder as the test user, who must pass here.
        os.chmod(self.tmp, 0o711)
        self.password = secrets.token_hex(12)
        self.uid = _free_id({entry.pw_uid for entry in pwd.getpwall()})
        self.gid = _free_id({entry.gr_gid for entry in grp.getgrall()})
        self.backing = self._folder("backing", 0o755)
        os.chown(self.backing, self.uid, self.gid)
        self._write_accounts()
        conf = self._write_server_conf()
        self.namespace = "velmaron-smb-%d-%s" % (os.getpid(), secrets.token_hex(3))
        for command in (["ip", "netns", "add", self.namespace],
                        ["ip", "-n", self.namespace, "link", "set", "lo", "up"]):
            done = _quietly(command)
            if done.returncode != 0:
                raise RuntimeError("%s: %s" % (" ".join(command), done.stderr.decode(errors="replace")))
        self._start_server(conf)
        self._start_client()

    def _folder(self, name, mode=0o700):
        path = os.path.join(self.tmp, name)
        os.mkdir(path, mode)
        os.chmod(path, mode)
        return path

    def _write_accounts(self):
        """passwd and group as the host has them, with the test user added;
        bound over the real ones only inside smbd's own mount namespace."""
        accounts = self._folder("accounts")
        with open("/etc/passwd") as real, open(os.path.join(accounts, "passwd"), "w") as copy:
            copy.write(real.read().rstrip("\n") + "\n")
            copy.write("%s:x:%d:%d:velmaron test:%s:/usr/sbin/nologin\n"
                       % (self.user, self.uid, self.gid, self.backing))
        with open("/etc/group") as real, open(os.path.join(accounts, "group"), "w") as copy:
            copy.write(real.read().rstrip("\n") + "\n")
            copy.write("%s:x:%d:\n" % (self.user, self.gid))
        for name in ("passwd", "group"):
            os.chmod(os.path.join(accounts, name), 0o644)
        self.accounts = accounts

    def _write_server_conf(self):
        state = {name: self._folder(name)
                 for name in ("private", "state", "lock", "cache", "pid", "ncalrpc", "log")}
        lines = ["[global]",
                 "server role = standalone server",
                 "passdb backend = tdbsam:" + os.path.join(state["private"], "passdb.tdb"),
                 "private dir = " + state["private"],
                 "state directory = " + state["state"],
                 "lock directory = " + state["lock"],
                 "cache directory = " + state["cache"],
                 "pid directory = " + state["pid"],
                 "ncalrpc dir = " + state["ncalrpc"],
                 # The RPC helpers smbd starts log there too, and a crash's
                 # core goes beside the log.
                 "log file = " + os.path.join(state["log"], "log.%m"),
                 "interfaces = lo", "bind interfaces only = yes", "smb ports = 445",
                 "disable netbios = yes", "map to guest = never",
                 "load printers = no", "printing = bsd", "printcap name = /dev/null", "disable spoolss = yes",
                 "obey pam restrictions = no", "unix password sync = no", "usershare path =",
                 "log level = 1",
                 ] + self.samba_options + [
                 "[%s]" % SHARE,
                 "path = " + self.backing,
                 "read only = no",
                 "valid users = " + self.user]
        conf = os.path.join(self.tmp, "smb.conf")
        with open(conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(conf, 0o644)
        return conf

    def _start_server(self, conf):
        """smbd in the foreground, in the network namespace and in a mount
        namespace of its own where the test user exists; its passdb entry is
        made there too, as smbpasswd looks the user up."""
        script = ("set -e\n"
                  'mount --bind "$ACCOUNTS/passwd" /etc/passwd\n'
                  'mount --bind "$ACCOUNTS/group" /etc/group\n'
                  'printf "%s\\n%s\\n" "$SMB_PASSWORD" "$SMB_PASSWORD" '
                  '| smbpasswd -c "$CONF" -a -s "$SMB_USER" >/dev/null\n'
                  'exec smbd -F --no-process-group --debug-stdout -s "$CONF" -l "$LOGS" </dev/null\n')
        env = dict(os.environ, ACCOUNTS=self.accounts, CONF=conf, SMB_USER=self.user,
                   SMB_PASSWORD=self.password, LOGS=os.path.join(self.tmp, "log"))
        self.server_log = open(os.path.join(self.tmp, "smbd.log"), "wb")
        self.server = subprocess.Popen(
            ["nsenter", "--net=/run/netns/" + self.namespace,
             "unshare", "--mount", "--propagation", "private", "sh", "-c", script],
            env=env, stdout=self.server_log, stderr=subprocess.STDOUT, start_new_session=True)
        self._wait_for(self._server_listens, "smbd to listen on %s:445" % HOST, self.server)

    def _server_listens(self):
        probe = ("import socket; s = socket.socket(); s.settimeout(1); "
                 "s.connect(('%s', 445)); s.close()" % HOST)
        return _quietly(self.in_namespace(["python3", "-c", probe])).returncode == 0

    def _start_client(self):
        home = self._folder("home")
        smb = self._folder("home/.smb")
        client_state = self._folder("client")
        with open(os.path.join(smb, "smb.conf"), "w") as f:
            # libsmbclient's own state and logs in the temporary folder too.
            f.write("[global]\nstate directory = %s\nlock directory = %s\ncache directory = %s\n"
                    "private dir = %s\nlogging = stdout\nlog level = 0\n"
                    "client min protocol = SMB2\n" % ((client_state,) * 4))
        with open(os.path.join(smb, "smbnetfs.conf"), "w") as f:
            f.write('smb_query_browsers "false"\nshow_hidden_hosts "true"\ninclude "smbnetfs.auth"\n')
        auth = os.path.join(smb, "smbnetfs.auth")
        with open(os.open(auth, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as f:
            f.write('auth "%s" "%s" "%s"\n' % (HOST, self.user, self.password))
        self.mount_point = self._folder("mount", 0o755)
        self.client_log = open(os.path.join(self.tmp, "smbnetfs.log"), "wb")
        # nsenter changes the network namespace alone: the mount is made in
        # the test's own mount namespace, where velmaron runs.
        self.client = subprocess.Popen(
            self.in_namespace(["smbnetfs", self.mount_point, "-f"]),
            env=dict(os.environ, HOME=home), stdout=self.client_log, stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL, start_new_session=True)
        self.root = os.path.join(self.mount_point, HOST, SHARE)
        self._wait_for(lambda: os.path.isdir(self.root), "the share through smbnetfs at " + self.root,
                       self.client)

    def in_namespace(self, command):
        return ["nsenter", "--net=/run/netns/" + self.namespace] + command

    def _wait_for(self, ready, what, process, seconds=30):
        deadline = time.monotonic() + seconds
        while not ready():
            if process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("no %s (%s); logs in %s: %s" % (
                    what, "exited %s" % process.returncode if process.poll() is not None else "timed out",
                    self.tmp, self.logs()))
            time.sleep(0.1)

    def logs(self):
        text = []
        for name in ("smbd.log", "smbnetfs.log"):
            path = os.path.join(self.tmp or "", name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    text.append("%s:\n%s" % (name, f.read()[-3000:].decode(errors="replace")))
        return "\n".join(text)

    # -- taking it down ------------------------------------------------------

    def stop(self):
        """Unmounts, ends smbnetfs and smbd with all they started, deletes the
        namespace and the temporary folder; returns what could not be undone."""
        left = []
        if self.mount_point and os.path.ismount(self.mount_point):
            if _quietly(["fusermount3", "-u", self.mount_point]).returncode != 0:
                _quietly(["fusermount3", "-u", "-z", self.mount_point])
        for process in (self.client, self.server):
            if process is not None:
                self._end(process)
        self.client = self.server = None
        if self.namespace:
            # Anything still in the namespace was started here.
            pids = _quietly(["ip", "netns", "pids", self.namespace]).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except ProcessLookupError:
                    pass
            _quietly(["ip", "netns", "delete", self.namespace])
            if self.namespace in _quietly(["ip", "netns", "list"]).stdout.decode().split():
                left.append("network namespace " + self.namespace)
            self.namespace = None
        # The user was only ever in smbd's own copies of the account files.
        if self.user in {entry.pw_name for entry in pwd.getpwall()}:
            left.append("user " + self.user)
        for log in ("server_log", "client_log"):
            if getattr(self, log, None):
                getattr(self, log).close()
                setattr(self, log, None)
        if self.tmp:
            if self.mount_point and os.path.ismount(self.mount_point):
                left.append("mount " + self.mount_point)
            else:
                shutil.rmtree(self.tmp, ignore_errors=True)
                self.tmp = None
        return left

    @staticmethod
    def _end(process):
        """process and its session (each was started as a session of its own,
        and smbd and smbnetfs fork helpers into it): asked to end, then made
        to; waits until the last of them is gone."""
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(10)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            pass
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                break
            process.poll()
            time.sleep(0.05)
