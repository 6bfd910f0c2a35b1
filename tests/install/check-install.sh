#!/usr/bin/env bash
# check-install.sh VERSION DOCS EXECUTABLE...: `cmake --install` of the build into a temporary prefix
# holds exactly these executables in bin/, each with its man page; for each window program its
# desktop entry, icons (SVG and every PNG size, each of its size) and metainfo, all naming one
# another; pravex's MIME type, which recognises a real capture by its header and shares .vcd files
# with GTKWave; where DOCS is 1, for each program its copyright file and a changelog whose latest
# entry is this version; and each install component (one Debian package) holds only its own
# program's files. Nothing marks bin/ as a portable folder.
source "$(dirname "$0")/../lib/cli.sh"
: "${BUILD_DIR:?}"

version=$1
docs=$2
shift 2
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

    page=$prefix/share/man/man1/$exe.1.gz
    [ -f "$page" ] || page=$prefix/share/man/man1/$exe.1
    [ -f "$page" ] || fail "no man page of $exe in share/man/man1"
    zcat -f "$page" | grep -qE "^\.TH \"?${exe^^}\"? 1" || fail "$page is no section-1 page of $exe"
    [ "$exe" = "$program" ] || continue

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

# Each package's licence terms (machine-readable) and changelog, whose latest entry is this release.
for program in "${programs[@]}"; do
    [ "$docs" = 1 ] || break
    doc=$prefix/share/doc/$program
    expect_file_contains "$doc/copyright" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    expect_file_contains "$doc/copyright" "License: GPL-3+"
    changelog=$doc/changelog.gz
    [ -f "$changelog" ] || changelog=$doc/changelog
    zcat -f "$changelog" >"$WORK/changelog"
    expect_eq "$program changelog's source package" "$(dpkg-parsechangelog -l "$WORK/changelog" -S Source)" "desktop-tools"
    expect_eq "$program changelog's latest version" "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" "$version"
done
[ ! -e "$prefix/bin/portable" ] || fail "the installed bin/ is marked as a portable folder"

# pravex's MIME types: a capture that pravex-cli wrote is recognised by its header alone (a name
# without .pvx), a file with the signature but a damaged header is not, its .sr and .vcd exports are
# recognised by name (a session renamed to .zip is not a session), and the menu entry opens all three.
if [[ " ${programs[*]} " == *" pravex "* ]] && [ -x "$prefix/bin/pravex" ]; then
    mime=$prefix/share/mime/packages/org.example.pravex.xml
    expect_file_contains "$mime" 'type="application/x-pravex-capture"'
    expect_file_contains "$mime" 'type="application/vnd.sigrok.session"'
    expect_file_contains "$mime" 'type="text/x-vcd"'
    expect_file_contains "$prefix/share/applications/org.example.pravex.desktop" \
        "MimeType=application/x-pravex-capture;application/vnd.sigrok.session;text/x-vcd;"
    expect_file_contains "$prefix/share/applications/org.example.pravex.desktop" "Exec=pravex %f"
    if command -v update-mime-database >/dev/null && command -v gio >/dev/null && [ -x "$prefix/bin/pravex-cli" ]; then
        mkdir -p "$WORK/mime/share/mime/packages"
        cp "$mime" "$WORK/mime/share/mime/packages/"
        export XDG_DATA_DIRS=$WORK/mime/share XDG_DATA_HOME=$WORK/mime/none
        expect_exit 0 update-mime-database "$WORK/mime/share/mime"
        expect_exit 0 "$prefix/bin/pravex-cli" capture --port sim --samples 1000 -o "$WORK/capture.pvx"
        cp "$WORK/capture.pvx" "$WORK/capture.bin"
        head -c 199 "$WORK/capture.pvx" >"$WORK/damaged.bin"
        content_type() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
        expect_eq "type of a capture" "$(content_type "$WORK/capture.bin")" "application/x-pravex-capture"
        [ "$(content_type "$WORK/damaged.bin")" != "application/x-pravex-capture" ] ||
            fail "a cut header is taken for a capture"
        expect_exit 0 "$prefix/bin/pravex-cli" export "$WORK/capture.pvx" -o "$WORK/capture.sr"
        expect_exit 0 "$prefix/bin/pravex-cli" export "$WORK/capture.pvx" -o "$WORK/capture.vcd"
        cp "$WORK/capture.sr" "$WORK/capture.zip"
        expect_eq "type of a sigrok session" "$(content_type "$WORK/capture.sr")" "application/vnd.sigrok.session"
        expect_eq "type of a Value Change Dump" "$(content_type "$WORK/capture.vcd")" "text/x-vcd"
        [ "$(content_type "$WORK/capture.zip")" != "application/vnd.sigrok.session" ] ||
            fail "any zip is taken for a sigrok session"

        # Beside GTKWave's own type for *.vcd (as Debian's gtkwave declares it), a file manager
        # still offers both programs for a dump.
        if command -v update-desktop-database >/dev/null; then
            cp "$(dirname "$0")/gtkwave-vcd.xml" "$WORK/mime/share/mime/packages/"
            expect_exit 0 update-mime-database "$WORK/mime/share/mime"
            apps=$WORK/mime/share/applications
            mkdir -p "$apps"
            cp "$prefix/share/applications/org.example.pravex.desktop" "$apps/"
            printf '[Desktop Entry]\nType=Application\nName=GTKWave\nExec=sh %%f\nMimeType=application/vnd.gtkwave-vcd;\n' \
                >"$apps/gtkwave.desktop"
            expect_exit 0 update-desktop-database "$apps"
            # The type is named by either name: they are one.
            vcd_type=$(content_type "$WORK/capture.vcd")
            case "$vcd_type" in
            text/x-vcd | application/vnd.gtkwave-vcd) ;;
            *) fail "type of a Value Change Dump beside GTKWave's: $vcd_type" ;;
            esac
            PATH=$prefix/bin:$PATH gio mime "$vcd_type" >"$WORK/offered.txt" 2>&1
            offered=$(awk '/^Registered applications:/ { on = 1; next } /^[^\t]/ { on = 0 } on { sub(/^\t/, ""); print }' \
                "$WORK/offered.txt" | sort | tr '\n' ' ')
            expect_eq "programs offered for a .vcd" "$offered" "gtkwave.desktop org.example.pravex.desktop "
        fi
        unset XDG_DATA_DIRS XDG_DATA_HOME
    fi
fi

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
