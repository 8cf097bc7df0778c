# bash completion for velmaron                             -*- shell-script -*-
#
# The first plain word is the directory, so that is what an empty word offers
# until one is named; after it come the options. A word that begins with "/"
# may be either an option or an absolute path, and gets both. Each option is
# offered once, in upper case; the program reads it in any case, and a word
# typed in lower case ("/s") completes to it.

_velmaron_options=(/S /T /N /P /L '/?' --help --version --exclude --format --null
                   --one-file-system --no-preserve-root --quiet --jobs
                   --journal --no-journal --undo --journal-list --reference)

_velmaron_is_option()
{
    case $1 in
        /[SsTtCcNnPpLlHh] | '/?' | -'?' | -h | -0 | --* | /[Vv][Ee][Rr][Ss][Ii][Oo][Nn]) return 0 ;;
    esac
    return 1
}

_velmaron()
{
    local cur prev words cword split
    # -s: "--jobs=4" stays one word, so that its count is not taken for the
    # directory, and the count being typed after "=" gets nothing offered.
    _init_completion -s || return

    local i have_directory=""
    for ((i = 1; i < cword; i++)); do
        # The value after --jobs, --exclude, --format, --journal or
        # --reference is no directory.
        [[ ${words[i]} == --@(jobs|exclude|format|journal|reference) ]] && { ((i++)); continue; }
        _velmaron_is_option "${words[i]}" || { have_directory=1; break; }
    done
    # A count or a pattern is typed after --jobs and --exclude: nothing is
    # offered; after --format, its two names.
    [[ $prev == --@(jobs|exclude) ]] && { COMPREPLY=(); return; }
    if [[ $prev == --format ]]; then
        COMPREPLY=($(compgen -W 'iso epoch' -- "$cur"))
        return
    fi

    local option
    COMPREPLY=()
    if [[ -n $have_directory || $cur == /* || $cur == -* ]]; then
        for option in "${_velmaron_options[@]}"; do
            [[ ${option^^} == "${cur^^}"* ]] && COMPREPLY+=("$option")
        done
    fi
    if [[ -z $have_directory && $cur != -* ]]; then
        local options=("${COMPREPLY[@]}")
        COMPREPLY=()
        _filedir -d
        COMPREPLY+=("${options[@]}")
    fi
} &&
    complete -F _velmaron velmaron

# ex: filetype=sh
