"""Shell completion: the directory as the first plain word, the options after
it, both while a word begins with "/". bash is driven through its completion
function as bash-completion calls it; fish through `complete -C`; zsh's
function is called with its words, and stand-ins for the two helpers it asks
for options and directories report what it asked.

VELMARON_BASH_COMPLETION and VELMARON_FISH_COMPLETION name the files to try
(an installed package's, say), as VELMARON_ZSH_COMPLETION does for zsh;
by default the ones in completions/."""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "completions")
BASH_FILE = os.environ.get("VELMARON_BASH_COMPLETION") or os.path.join(SOURCE, "velmaron.bash")
FISH_FILE = os.environ.get("VELMARON_FISH_COMPLETION") or os.path.join(SOURCE, "velmaron.fish")
ZSH_DIR = os.path.dirname(os.environ.get("VELMARON_ZSH_COMPLETION") or os.path.join(SOURCE, "_velmaron"))
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

OPTIONS = ["/S", "/s", "/T", "/t", "/N", "/n", "/P", "/p", "/L", "/l", "/?", "--help",
           "--one-file-system", "--no-preserve-root", "--quiet", "--jobs"]

# Loads the completion as bash-completion would, finds the function it
# registered for velmaron and calls it on the words, the last one being
# completed; prints what it offers, one a line.
BASH_DRIVER = r'''
source "$1"
source "$2"
shift 2
function=$(complete -p velmaron | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" velmaron "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
'''


class CompletionCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmaron-completion-")
        self.addCleanup(shutil.rmtree, self.root, True)
        for name in ["photos", "projects", "My Pictures"]:
            os.mkdir(os.path.join(self.root, name))
        with open(os.path.join(self.root, "plain.txt"), "w"):
            pass


@unittest.skipUnless(os.path.exists(BASH_COMPLETION), "bash-completion is not installed (scripts/ci/10-deps.sh)")
class Bash(CompletionCase):
    def offers(self, *words):
        done = subprocess.run(["bash", "--norc", "-c", BASH_DRIVER, "bash", BASH_COMPLETION, BASH_FILE,
                               "velmaron", *words], capture_output=True, cwd=self.root, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return set(done.stdout.decode().splitlines()) - {""}

    def test_what_each_position_offers(self):
        directories = {"photos", "projects", "My Pictures"}
        cases = [
            (["photos", ""], set(OPTIONS)),                     # after the directory: the options
            (["/S", "photos", "/N", ""], set(OPTIONS)),
            (["photos", "/s"], {"/s"}),
            (["photos", "--o"], {"--one-file-system"}),
            ([""], directories),                                # the first plain word: a directory
            (["pro"], {"projects"}),
            (["/S", "--quiet", "My"], {"My Pictures"}),         # options before it do not count
            (["--jobs", "4", "My"], {"My Pictures"}),           # nor the count after --jobs
            (["photos", "--jobs", ""], set()),                  # a count is typed, nothing offered
            (["--"], {o for o in OPTIONS if o.startswith("--")}),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.offers(*words), expected)

    def test_a_slash_first_may_be_an_option_or_an_absolute_directory(self):
        offered = self.offers("/")
        self.assertLessEqual({"/S", "/s", "/L", "/?"}, offered)
        self.assertIn("/tmp", offered)
        self.assertNotIn("--help", offered)


@unittest.skipUnless(shutil.which("fish"), "fish is not installed (scripts/ci/10-deps.sh)")
class Fish(CompletionCase):
    def offers(self, line):
        done = subprocess.run(["fish", "--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                               FISH_FILE, line], capture_output=True, cwd=self.root, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return {entry.split("\t")[0] for entry in done.stdout.decode().splitlines()}

    def test_directories_first_then_options(self):
        options = {o for o in OPTIONS if o.startswith("/")}
        cases = [
            ("velmaron ", options | {"photos/", "projects/", "My Pictures/"}),
            ("velmaron pro", {"projects/"}),
            ("velmaron photos ", options),
            ("velmaron photos /S --", {o for o in OPTIONS if o.startswith("--")}),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.offers(line), expected)


ZSH_DRIVER = r'''
_describe() { print -r -- "options:${#${(P)4}}"; }
_files() { [[ $1 == -/ ]] && print -r -- directories; }
fpath=("$1" $fpath)
autoload -Uz _velmaron
shift
words=(velmaron "$@")
CURRENT=$#words
PREFIX=${words[CURRENT]}
_velmaron
'''


@unittest.skipUnless(shutil.which("zsh"), "zsh is not installed (scripts/ci/10-deps.sh)")
class Zsh(CompletionCase):
    def asks_for(self, *words):
        done = subprocess.run(["zsh", "-f", "-c", ZSH_DRIVER, "zsh", ZSH_DIR, *words],
                              capture_output=True, cwd=self.root, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return set(done.stdout.decode().split())

    def test_directories_first_then_options(self):
        options = "options:%d" % len(OPTIONS)
        cases = [
            (["photos", ""], {options}),
            (["/S", "photos", "/n", ""], {options}),
            ([""], {"directories"}),
            (["/S", "--quiet", ""], {"directories"}),
            (["/"], {options, "directories"}),
            (["--"], {options}),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.asks_for(*words), expected)


if __name__ == "__main__":
    unittest.main()
