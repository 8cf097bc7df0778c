# fish completion for velmaron. The first plain word is the directory; the
# options follow it.

function __velmaron_directory_named
    set -l skip 0
    for word in (commandline -opc)[2..-1]
        # The count after --jobs is no directory.
        if test $skip = 1
            set skip 0
            continue
        end
        if test "$word" = --jobs
            set skip 1
            continue
        end
        if not string match -qr -- '^(/[SsTtCcNnPpLlHh?]|-[?h]|--.*|/version)$' (string lower -- $word)
            return 0
        end
    end
    return 1
end

complete -c velmaron -f
complete -c velmaron -n 'not __velmaron_directory_named' -a '(__fish_complete_directories)'
complete -c velmaron -a '/S /s' -d 'process the subdirectories too, each before its parent'
complete -c velmaron -a '/T /t' -d 'use the current local time'
complete -c velmaron -a '/N /n' -d 'use the newest instead of the oldest entry time'
complete -c velmaron -a '/P /p' -d 'read the timestamp from the first line of standard input'
complete -c velmaron -a '/L /l' -d 'list only: show the time each directory would get'
complete -c velmaron -a '/\?' -d 'show the usage screen'
complete -c velmaron -l help -d 'show the usage screen'
complete -c velmaron -l one-file-system -d 'do not enter directories on other file systems'
complete -c velmaron -l no-preserve-root -d 'allow /S on the file-system root'
complete -c velmaron -l quiet -d 'no progress line on a terminal'
complete -c velmaron -l jobs -x -d 'walk with this many threads'
