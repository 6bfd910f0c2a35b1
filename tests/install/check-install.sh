#!/usr/bin/env bash
# check-install.sh VERSION EXECUTABLE...: `cmake --install` of the build into a temporary prefix
# holds exactly these executables in bin/, and for each window program its desktop entry, icons
# (SVG and every PNG size, each of its size) and metainfo, all naming one another; for each CLI its
# man page; and each install component (one Debian package) holds only its own program's files.
source "$(dirname "$0")/../lib/cli.sh"
: "${BUILD_DIR:?}"

version=$1
shift
executables=("$@")
sizes=(16 32 48 64 128 256)

install_into() { # install_into PREFIX [COMPONENT]
    local args=(--install "$BUILD_DIR" --prefix "$1")
    [ $# -lt 2 ] || args+=(--component "$2")
    expect_exit 0 cmake "${args[@]}"
}

prefix=$WORK/prefix
install_into "$prefix"
listing() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }
listing "$prefix" >"$WORK/all.txt"

# bin/ holds the programs and CLIs, and no test or benchmark binary.
expect_eq "bin/" "$(ls "$prefix/bin" | sort | tr '\n' ' ')" "$(printf '%s\n' "${executables[@]}" | sort | tr '\n' ' ')"

# png_size FILE: "WxH" from the PNG header.
png_size() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "not a PNG"; return; }
    echo "$((16#$(od -An -tx1 -j16 -N4 "$1" | tr -d ' \n')))x$((16#$(od -An -tx1 -j20 -N4 "$1" | tr -d ' \n')))"
}

programs=()
for exe in "${executables[@]}"; do
    program=${exe%-cli}
    [[ " ${programs[*]} " == *" $program "* ]] || programs+=("$program")
    expect_exit 0 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$exe" --version
    expect_eq "installed $exe --version" "$(cat "$OUT")" "$exe $version"

    if [ "$exe" != "$program" ]; then
        page=$prefix/share/man/man1/$exe.1.gz
        [ -f "$page" ] || page=$prefix/share/man/man1/$exe.1
        [ -f "$page" ] || fail "no man page of $exe in share/man/man1"
        zcat -f "$page" | grep -qE "^\.TH \"?${exe^^}\"? 1" || fail "$page is no section-1 page of $exe"
        continue
    fi

    id=org.example.$program
    entry=$prefix/share/applications/$id.desktop
    expect_file_contains "$entry" "Exec=$program"
    expect_file_contains "$entry" "Icon=$id"
    expect_file_contains "$prefix/share/icons/hicolor/scalable/apps/$id.svg" "<svg"
    for n in "${sizes[@]}"; do
        png=$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png
        [ -f "$png" ] || fail "no icon $png"
        expect_eq "$png" "$(png_size "$png")" "${n}x${n}"
    done
    metainfo=$prefix/share/metainfo/$id.metainfo.xml
    expect_file_contains "$metainfo" "<id>$id</id>"
    expect_file_contains "$metainfo" "<launchable type=\"desktop-id\">$id.desktop</launchable>"
    expect_file_contains "$metainfo" "<release version=\"$version\""
    for binary in $(grep -oE '<binary>[^<]+</binary>' "$metainfo" | sed -E 's/<\/?binary>//g'); do
        [ -x "$prefix/bin/$binary" ] || fail "$metainfo provides $binary, which is not installed"
    done
done

# The tree as software centres read it: each metainfo with its desktop entry and icons.
if ls "$prefix/share/metainfo/"*.xml >/dev/null 2>&1 && command -v appstreamcli >/dev/null; then
    expect_exit 0 appstreamcli validate-tree --no-net "$prefix"
fi

# quillbox's autostart entry is there to copy; installing must not enable it for every user.
if [[ " ${programs[*]} " == *" quillbox "* ]] && [ -x "$prefix/bin/quillbox" ]; then
    expect_file_contains "$prefix/share/quillbox/autostart/org.example.quillbox.desktop" "Exec=quillbox"
fi
! grep -q '^etc/' "$WORK/all.txt" || fail "installed into etc/: $(grep '^etc/' "$WORK/all.txt")"

# Every file belongs to one program's component, and only to its own.
: >"$WORK/components.txt"
for program in "${programs[@]}"; do
    install_into "$WORK/c-$program" "$program"
    listing "$WORK/c-$program" >"$WORK/c-$program.txt"
    foreign=$(grep -v -- "$program" "$WORK/c-$program.txt" || true)
    [ -z "$foreign" ] || fail "component $program holds other files: $foreign"
    cat "$WORK/c-$program.txt" >>"$WORK/components.txt"
done
sort "$WORK/components.txt" >"$WORK/components-sorted.txt"
expect_eq "files outside every component" \
    "$(comm -23 "$WORK/all.txt" "$WORK/components-sorted.txt" | tr '\n' ' ')" ""
