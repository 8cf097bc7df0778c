# fish completion for velmaron. The first plain word is the directory; the
# options follow it.

function __velmaron_directory_named
    set -l skip 0
    for word in (commandline -opc)[2..-1]
        # The value after --jobs, --exclude or --format is no directory.
        if test $skip = 1
            set skip 0
            continue
        end
        if contains -- "$word" --jobs --exclude --format --journal --reference
            set skip 1
            continue
        end
        if not string match -qr -- '^(/[SsTtCcNnPpLlHh?]|-[?h0]|--.*|/version)$' (string lower -- $word)
            return 0
        end
    end
    return 1
end

complete -c velmaron -f
complete -c velmaron -n 'not __velmaron_directory_named' -a '(__fish_complete_directories)'
complete -c velmaron -a '/S' -d 'process the subdirectories too, each before its parent'
complete -c velmaron -a '/T' -d 'use the current local time'
complete -c velmaron -a '/N' -d 'use the newest instead of the oldest entry time'
complete -c velmaron -a '/P' -d 'read the timestamp from the first line of standard input'
complete -c velmaron -a '/L' -d 'list only: show the time each directory would get'
complete -c velmaron -a '/\?' -d 'show the usage screen'
complete -c velmaron -l help -d 'show the help'
complete -c velmaron -l version -d 'show the version'
complete -c velmaron -l exclude -x -d 'an entry whose name matches counts as hidden'
complete -c velmaron -l format -x -a 'iso epoch' -d 'with /L, write fixed fields'
complete -c velmaron -s 0 -l null -d 'with /L, fixed fields, each record ended by NUL'
complete -c velmaron -l one-file-system -d 'do not enter directories on other file systems'
complete -c velmaron -l no-preserve-root -d 'allow /S on the file-system root'
complete -c velmaron -l quiet -d 'no progress line on a terminal'
complete -c velmaron -l jobs -x -d 'walk with this many threads'
complete -c velmaron -l journal -r -d 'write the journal to this file'
complete -c velmaron -l no-journal -d 'keep no journal of this run'
complete -c velmaron -l undo -d 'give back the times the latest run replaced'
complete -c velmaron -l journal-list -d 'show the runs on record'
complete -c velmaron -l reference -x -a '(__fish_complete_directories)' -d 'take each time from the twin below this directory'
