# bash completion for velmaron                             -*- shell-script -*-
#
# The first plain word is the directory, so that is what an empty word offers
# until one is named; after it come the options. A word that begins with "/"
# may be either an option or an absolute path, and gets both.

_velmaron_options=(/S /s /T /t /N /n /P /p /L /l '/?' --help
                   --one-file-system --no-preserve-root --quiet --jobs)

_velmaron_is_option()
{
    case $1 in
        /[SsTtCcNnPpLlHh] | '/?' | -'?' | -h | --* | /[Vv][Ee][Rr][Ss][Ii][Oo][Nn]) return 0 ;;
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
        # The count after --jobs is no directory.
        [[ ${words[i]} == --jobs ]] && { ((i++)); continue; }
        _velmaron_is_option "${words[i]}" || { have_directory=1; break; }
    done
    # A count is typed after --jobs, nothing is offered.
    [[ $prev == --jobs ]] && { COMPREPLY=(); return; }

    local option
    COMPREPLY=()
    if [[ -n $have_directory || $cur == /* || $cur == -* ]]; then
        for option in "${_velmaron_options[@]}"; do
            [[ $option == "$cur"* ]] && COMPREPLY+=("$option")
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
