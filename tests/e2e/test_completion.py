"""Shell completion, in the shells themselves: the directory as the first
plain word, the options after it, both while a word begins with "/". bash is
driven through its completion function as bash-completion calls it, with the
words split as bash splits them; fish through `complete -C`; zsh through a
real line editor on a pseudo-terminal, with compinit, that presses TAB and
reports every match the completion system is given.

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

# Each once, in upper case: the program reads any case.
OPTIONS = ["/S", "/T", "/N", "/P", "/L", "/?", "--help", "--version", "--exclude", "--format", "--null",
           "--one-file-system", "--no-preserve-root", "--quiet", "--jobs", "--journal", "--no-journal", "--undo",
           "--journal-list", "--reference"]

# Loads the completion as bash-completion would, finds the function it
# registered for velmaron and calls it on the line, the last word being
# completed; prints what it offers, one a line.
BASH_DRIVER = r'''
source "$1"
source "$2"
COMP_LINE=$3
shift 3
function=$(complete -p velmaron | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" velmaron "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
'''


def bash_words(line):
    """The words bash hands a completion function for a line: "=" is a word
    of its own (it is in COMP_WORDBREAKS), and a line ending in a blank has an
    empty last word."""
    words = []
    for word in line.split():
        for i, part in enumerate(word.split("=")):
            words += (["="] if i else []) + ([part] if part else [])
    if line.endswith(" "):
        words.append("")
    return words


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
    def offers(self, line):
        done = subprocess.run(["bash", "--norc", "-c", BASH_DRIVER, "bash", BASH_COMPLETION, BASH_FILE, line,
                               *bash_words(line)], capture_output=True, cwd=self.root, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return set(done.stdout.decode().splitlines()) - {""}

    def test_what_each_position_offers(self):
        directories = {"photos", "projects", "My Pictures"}
        cases = [
            ("velmaron photos ", set(OPTIONS)),                 # after the directory: the options
            ("velmaron /S photos /N ", set(OPTIONS)),
            ("velmaron photos /s", {"/S"}),                     # typed in lower case: the option
            ("velmaron photos --o", {"--one-file-system"}),
            ("velmaron ", directories),                         # the first plain word: a directory
            ("velmaron pro", {"projects"}),
            ("velmaron /S --quiet My", {"My Pictures"}),        # options before it do not count
            ("velmaron --jobs 4 My", {"My Pictures"}),          # nor the count after --jobs
            ("velmaron --jobs=4 ", directories),                # nor the count after "="
            ("velmaron --jobs=4 photos ", set(OPTIONS)),
            ("velmaron photos --jobs ", set()),                 # a count is typed, nothing offered
            ("velmaron photos --jobs=", set()),
            ("velmaron --exclude Thumbs.db My", {"My Pictures"}),  # nor the pattern after --exclude
            ("velmaron photos --exclude ", set()),
            ("velmaron photos /L --format ", {"iso", "epoch"}),
            ("velmaron --", {o for o in OPTIONS if o.startswith("--")}),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.offers(line), expected)

    def test_a_slash_first_may_be_an_option_or_an_absolute_directory(self):
        offered = self.offers("velmaron /")
        self.assertLessEqual({"/S", "/L", "/?"}, offered)
        self.assertNotIn("/s", offered)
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


# Starts an interactive zsh on a pseudo-terminal with the completion system
# as a user has it (compinit), types the line and TAB, and prints every match
# added while completing; matches only computed (-O, -A, -D) are no offers.
# \x01 marks a match and \x02 the end, so that the echo of the typed
# definitions is never taken for either.
ZSH_DRIVER = r'''
zmodload zsh/zpty || exit 3
zpty shell zsh -f -i
zpty -w shell "PS1='' PROMPT_EOL_MARK=''; fpath=(${(q)1} \$fpath)"
zpty -w shell 'autoload -Uz compinit && compinit -u -D'
zpty -w shell 'compadd() { if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi;''' \
    r''' local -a hits; builtin compadd -A hits "$@"; local h;''' \
    r''' for h in $hits; print -r -- $'"'"'\x01'"'"'"${(Q)h}"; builtin compadd "$@"; }'
zpty -w shell 'comppostfuncs=(__done); __done() { print -r -- $'"'"'\x02'"'"'; exit }'
zpty -w shell "$2"$'\t'
local line
while zpty -r shell line; do
  line=${line%$'\r'}
  [[ $line == *$'\x02'* ]] && break
  [[ $line == *$'\x01'* ]] && print -r -- "${line#*$'\x01'}"
done
zpty -d shell
'''


@unittest.skipUnless(shutil.which("zsh"), "zsh is not installed (scripts/ci/10-deps.sh)")
class Zsh(CompletionCase):
    def offers(self, line):
        done = subprocess.run(["zsh", "-f", "-c", ZSH_DRIVER, "zsh", ZSH_DIR, line],
                              capture_output=True, cwd=self.root, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return set(done.stdout.decode().splitlines()) - {""}

    def test_directories_first_then_options(self):
        directories = {"photos", "projects", "My Pictures"}
        slash_options = {o for o in OPTIONS if o.startswith("/")}
        cases = [
            ("velmaron photos ", set(OPTIONS)),
            ("velmaron /S photos /n ", set(OPTIONS)),
            ("velmaron photos /", slash_options),
            ("velmaron photos /s", {"/S"}),
            ("velmaron ", directories),
            ("velmaron /S --quiet pr", {"projects"}),
            ("velmaron --jobs 4 ", directories),
            ("velmaron --exclude @eaDir ", directories),
            ("velmaron photos --jobs ", set()),
            ("velmaron photos --format ", {"iso", "epoch"}),
            ("velmaron --", {o for o in OPTIONS if o.startswith("--")}),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.offers(line), expected)

    def test_a_slash_first_may_be_an_option_or_an_absolute_directory(self):
        offered = self.offers("velmaron /")
        self.assertLessEqual({o for o in OPTIONS if o.startswith("/")}, offered)
        self.assertIn("tmp", offered)
        self.assertNotIn("--help", offered)


if __name__ == "__main__":
    unittest.main()
