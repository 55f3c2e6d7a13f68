# What dist/install and dist/uninstall share: where an install keeps the
# list of the files it put, how that list is read, and the desktop's caches.
# Sourced, with `tool` set to the name the messages start with.
#
# An install under DESTDIR and PREFIX keeps its list in the game's own
# folder there, <DESTDIR><PREFIX>/lib/games/quorvel-varn/installed-files.txt:
# one list per DESTDIR and prefix. Its two first lines name them
# ("# destdir: ..." and "# prefix: ..."); then come the files, one full path
# a line, DESTDIR included.

die() {
    echo "$tool: $*" >&2
    exit 1
}

# The path with its slashes single and none at its end ("/" becomes ""),
# made absolute against the working folder; a path with a "." or ".."
# part, or a line break, is refused.
clean_path() {
    local path=$1 what=$2
    [[ $path != *$'\n'* ]] || die "$what has a line break: '$path'"
    [[ $path == /* ]] || path=$PWD/$path
    path=$(sed 's|//*|/|g; s|/$||' <<<"$path")
    [[ /$path/ != */./* && /$path/ != */../* ]] || die "$what has a '.' or '..' part: '$path'"
    printf '%s' "$path"
}

# The list of the install under a root (DESTDIR and prefix put together).
list_of() {
    printf '%s/lib/games/quorvel-varn/installed-files.txt' "$1"
}

# Reads the list LIST of the install under DESTDIR and PREFIX into the array
# `listed`. Refuses, with a line that names it, a list made for another
# place and any entry outside the root or with a "." or ".." part.
read_list() {
    local list=$1 destdir=$2 prefix=$3 line number=0 made_destdir="" made_prefix="" headed=no root
    root=$destdir$prefix
    listed=()
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        case $line in
            "# destdir: "*) made_destdir=${line#"# destdir: "} ;;
            "# prefix: "*) made_prefix=${line#"# prefix: "} headed=yes ;;
            "#"* | "") ;;
            *)
                if [[ $line != "$root"/?* || /$line/ == */./* || /$line/ == */../* || $line == *//* ]]; then
                    echo "$tool: $list, line $number: $line lies outside $root, where that install was made" >&2
                    return 1
                fi
                if [ -d "$line" ] && [ ! -L "$line" ]; then
                    echo "$tool: $list, line $number: $line is a folder, which no install lists" >&2
                    return 1
                fi
                listed+=("$line")
                ;;
        esac
    done <"$list"
    if [ $headed = no ] || [ "$made_destdir" != "$destdir" ] || [ "$made_prefix" != "$prefix" ]; then
        echo "$tool: $list was made for an install under '$made_destdir$made_prefix', not under $root" >&2
        return 1
    fi
}

# After an install or an uninstall under a prefix (without DESTDIR), the
# desktop's caches there are made again, as Debian's triggers do for a
# package: the icon theme's where it has one or an index, the desktop
# database where there is one. Where there is neither, the desktop reads
# the folders themselves.
refresh_caches() {
    local share=$1/share
    local icons=$share/icons/hicolor
    if [ -f "$icons/icon-theme.cache" ] || [ -f "$icons/index.theme" ]; then
        if command -v gtk-update-icon-cache >/dev/null; then
            gtk-update-icon-cache --force --quiet --ignore-theme-index "$icons" ||
                echo "$tool: the icon theme's cache in $icons could not be made again" >&2
        fi
    fi
    if [ -f "$share/applications/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$share/applications" ||
            echo "$tool: the desktop database in $share/applications could not be made again" >&2
    fi
}
