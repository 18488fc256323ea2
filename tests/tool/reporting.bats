#!/usr/bin/env bats
# SPDX-FileCopyrightText: The stbconfig authors
# SPDX-License-Identifier: MIT

load support

# Makes another box beside this one, with the same files.
another()
{
    other=$box/other
    mkdir "$other"
    cp "$box/etc"/* "$other"
    [ ! -e "$custom" ] || cp "$custom" "$other"
}

# Expects that no line of the last output matches an extended regular expression.
no_line()
{
    ! grep -E -- "$1" <<<"$output" || { echo "$output"; return 1; }
}

fingerprint()
{
    "$STBCONFIG" report "$@" | sed -n 's/^fingerprint //p'
}

# Expects that a Python expression over d is true, where d is the report as JSON.
reported()
{
    output=$("$STBCONFIG" report --json) || return 1
    python3 -c "import json, sys; d = json.loads(sys.argv[1]); assert $1, d" "$output"
}

@test "a report has versions, locations, findings, logging, the locale and the settings" {
    printf '[Video]\noutput=scart\n[Logging]\nlevel=debug\n[Profile]\nlocale=de_AT\n' >"$custom"
    chmod 640 "$custom"
    STBAPP_VIDEO_OUTPUTS=1 expect 0 report
    [[ ${lines[1]} =~ ^command\ [0-9.]+,\ library\ [0-9.]+,\ Qt\ $QT_MAJOR\.[0-9.]+$ ]]
    [[ ${lines[2]} == "$(uname -s) $(uname -r) $(uname -m), "* ]]
    [[ $output == *"CustomConfPersistent"*"custom.conf"*"$(stat -c '%U:%G 640, %s bytes' "$custom"), readable, writable"* ]]
    [[ $output == *"Findings: errors 0, warnings 1, notes "*"warning unknown-variable: STBAPP_VIDEO_OUTPUTS"* ]]
    [[ $output == *'level: 4 debug, stored as "debug", CustomConfPersistent'* ]]
    [[ $output == *'Locale de_AT, from "de_AT", CustomConfPersistent'* ]]
    [[ $output == *"  cd* Video/output=scart (hdmi)"* ]]
    [[ $output == *"  c+ Logging/level=debug"* ]]
}

@test "a report marks who holds a setting and how it differs" {
    printf '[A]\na=1\nb=1\nc=1\nd=1\n' >"$defaults"
    printf '[A]\na=1\nb=2\ne=3\n' >"$custom"
    STBAPP_A_B=9 STBAPP_A_C=5 STBAPP_A_E=4 expect 0 report
    for line in "cd= A/a=1" "ced* A/b=2 (1)" "ed* A/c=5 (1)" "d A/d=1" "ce+ A/e=3"; do
        grep -qxF "  $line" <<<"$output" || { echo "$line: $output"; return 1; }
    done
}

@test "an image's report names the image's system, and takes no variables" {
    mkdir -p "$box/image/etc/stbapp" "$box/image/usr/lib"
    printf 'NAME=x\nPRETTY_NAME="Box of 1999"\n' >"$box/image/usr/lib/os-release"
    ln -s /usr/lib/os-release "$box/image/etc/os-release"
    cp "$defaults" "$box/image/etc/stbapp"
    export STBCONFIG_PERSISTENT_PREFIX=/data/ STBCONFIG_DEFAULTS_PREFIX=/etc/stbapp/
    STBAPP_VIDEO_OUTPUT=vga expect 0 report --root "$box/image"
    [[ ${lines[2]} == *", Box of 1999" ]]
    [[ $output == *"  d Video/output=hdmi"* ]]
}

# Puts a secret everywhere, each with its own number.
canaries()
{
    printf '[User]\npassword=CANARY1\n[Net]\nurl=http://user:CANARY2@host/\nlist=a, token=CANARY3\npassword: CANARY9 = 1\n' >"$defaults"
    printf '[User]\npassword=CANARY4\napiKey=CANARY5\n[Profile]\nlocale="pin=CANARY6"\n[Net]\njson="{\\"psk\\": \\"CANARY7\\"}"\nkey="-----BEGIN PRIVATE KEY-----\\nCANARY8"\npassword: CANARY9 = 1\n' >"$custom"
    printf '[User]\npassword=CANARY10\nsecret: CANARY11 = 1\n[x\nCANARY12\n[CANARY13\npin=1\n' >"$box/var/CANARY14.db"
    chmod 644 "$custom" "$box/var"/*.db # so that "check" finds something in them
    mkfifo "$box/var/CANARY15.db"
    : >"$box/var/CANARY14.db.lock"
    ln -s CANARY16 "$box/var/CANARY17.db"
    export STBAPP_USER_PASSWORD=CANARY18 STBAPP_NET_LIST=token=CANARY19
}

@test "no secret of any layer, storage, broken line or file's name is in a report or on stderr" {
    canaries
    for broken in '' '\nmy password is CANARY20\n' '\n[CANARY21 password=CANARY22\npin=1\nother=2\n' \
        '\n[A]\nnote="x\n[User]\npassword=CANARY23\npin=CANARY24\n'; do
        printf "$broken" >>"$custom"
        for words in "report --persistent $box/var" "report --json" report; do
            expect 0 $words
            no_line CANARY
        done
        rm -f "$box/var/CANARY14.db.lock" # each report waits a second for it
    done
    [[ $output == *"storage 3"* ]]
    reported "d['masked'] >= 6 and d['hiddenNames'] >= 2"
}

@test "a value that only has a part of a secret's word is shown" {
    printf '[A]\nnote="keyboard = us, mode: 1"\nother="a monkey"\n' >"$custom"
    expect 0 report
    [[ $output == *"note=keyboard = us, mode: 1"*"other=a monkey"* ]]
}

@test "a report refuses to show secrets" {
    expect 2 report --show-secrets
    [ "$output" = "stbconfig: report: it is made to be sent, and shows no secrets; leave --show-secrets out" ]
}

@test "each broken file becomes a section, and the others are told" {
    printf '[A]\nb=1\n' >"$box/var/good.conf"
    for file in "$custom" "$defaults" "$box/var/ravel.db"; do
        for kind in fifo directory crash malformed loop; do
            rm -rf "$box/var"/*.db "$custom" "$defaults"
            cp "$box/var/good.conf" "$custom"
            printf '[Video]\noutput=hdmi\n' >"$defaults"
            rm -f "$file"
            case $kind in
            fifo) mkfifo "$file" && what="not a file but a FIFO" ;;
            directory) mkdir "$file" && what="not a file but a directory" ;;
            crash) nested "$file" && what="would crash every program that reads it" ;;
            malformed) echo broken >"$file" && what="malformed, line 1" ;;
            loop) ln -s "${file##*/}" "$file" && what="a symbolic link that leads back to itself" ;;
            esac
            run timeout 20 "$STBCONFIG" report
            [ "$status" = 0 ] && [[ $(tr -s '\n ' ' ' <<<"$output") == *"Broken: $(sed 's/\(.\{72\}\)/\1 /' <<<"$file")"*" $what; "* ]] ||
                { echo "$kind $file: $status: $output"; return 1; }
            case $file in
            "$custom") [[ $output == *"no fingerprint"*"  d Video/output=hdmi"* ]] ;;
            "$defaults") [[ $output == *"no fingerprint"*"  c+ A/b=1"* ]] ;;
            *) [[ $output == *"fingerprint "*"  c+ A/b=1"*"  d Video/output=hdmi"* ]] ;;
            esac || { echo "$kind $file: $output"; return 1; }
        done
    done
}

@test "400 settings fit into 200 lines of 80 columns" {
    for group in {1..20}; do
        echo "[Group$group]"
        printf 'a_setting_%s=a value that is much longer than what fits into a line\n' {1..20}
    done >"$defaults"
    sed 's/much/no/' "$defaults" >"$custom"
    for name in a b c d e f g; do
        printf '[A]\nb=1,2\nb=3,4\n' >"$box/var/$name.db"
    done
    expect 0 report
    [ "${#lines[@]}" -le 200 ]
    [ "$(wc -l <<<"$output")" -le 200 ]
    no_line '.{81}'
    [ "$(grep -o 'cd\*' <<<"$output" | wc -l)" = 400 ]
    [[ $output == *"…(52)"* ]]
}

@test "a few settings have a line each, a long value its length and wide characters their columns" {
    printf '[A]\nlong="%s"\nwide="\\x754c%s"\n' "$(printf %0500d 0)" "$(printf '\\x754c%.0s' {1..99})" >"$custom"
    expect 0 report
    [[ $output == *"  c+ A/long=000000"*"…(500)"* ]]
    [[ $output == *"…(100)"* ]]
    python3 -c 'import sys, unicodedata
for line in sys.argv[1].splitlines():
    assert sum(2 if unicodedata.east_asian_width(c) == "W" else 1 for c in line) <= 80, line' "$output"
}

@test "a report obeys no terminal's controls" {
    printf '[A]\n%%1Bkey="\\x1b[2J\\x202e"\n' >"$custom"
    expect 0 report
    [[ $output == *'c+ A/\x1bkey=\x1b[2J\u202e'* ]]
    no_line $'\x1b'
}

@test "boxes with equal settings have equal fingerprints, in whatever locations the settings are" {
    printf '[A]\na=1\nb="x, y"\nc=x, y\n' >"$custom"
    local first=$(fingerprint)
    [ ${#first} = 64 ]
    mkdir "$box/else"
    printf '[A]\nc=x, y\n[General]\n' >"$box/else/custom.conf"
    printf '[Video]\noutput=hdmi\n[A]\na=2\nb="x, y"\n' >"$box/else/stbapp.conf"
    [ "$(STBAPP_A_A=1 fingerprint --persistent "$box/else/" --defaults "$box/else/")" = "$first" ]
    [ "$(fingerprint --persistent "$box/else/" --defaults "$box/else/")" != "$first" ]
    sed -i 's/c=x, y/c="x, y"/' "$custom"
    [ "$(fingerprint)" != "$first" ]
}

@test "a changed secret leaves the fingerprint, any other change does not" {
    printf '[User]\npassword=one\nname=x\n[Net]\nurl=http://a:one@host/\n' >"$custom"
    local first=$(fingerprint)
    sed -i s/one/two/ "$custom"
    [ "$(fingerprint)" = "$first" ]
    sed -i s/name=x/name=y/ "$custom"
    [ "$(fingerprint)" != "$first" ]
}

@test "the fingerprint is of the bytes that the manual tells" {
    printf '[A]\nlist=x, y\n[User]\npin=1\n[Video]\noutput="\\xe4"\n' >"$custom"
    local bytes='6:A/list,1:x,1:y,\n12:Video/output,2:\303\244,\n'
    [ "$(fingerprint)" = "$(printf "$bytes" | sha256sum | cut -d' ' -f1)" ]
}

@test "a part of the report that dies is told, and the others are there" {
    printf '[A]\nb=1\n' >"$custom"
    export FAULTS_RUN='kill -9 $PPID'
    with_failing_calls read:os-release:run:1 report
    [ "$status" = 0 ]
    [[ $output == *"Broken: versions"*"a process died of signal 9; see what the other parts say"*"  c+ A/b=1"* ]]
    with_failing_calls read:os-release:run:1 report --json
    python3 -c 'import json, sys; d = json.loads(sys.argv[1]); assert d["versions"] is None and d["settings"], d' "$output"
    for which in {1..8}; do
        with_failing_calls "read:/custom.conf:run:$which" report --json
        [ "$status" = 0 ]
        python3 -c 'import json, sys; d = json.loads(sys.argv[1])
assert [p["message"] for p in d["problems"]] in ([], ["a process died of signal 9"]), d
assert d["versions"]' "$output"
    done
    # Nobody can read a FIFO that comes while the report is made.
    export FAULTS_RUN="rm '$custom'; mkfifo '$custom'"
    for which in {1..4}; do
        rm -f "$custom"
        printf '[A]\nb=1\n' >"$custom"
        with_failing_calls "read:/custom.conf:run:$which" report
        [ "$status" = 0 ]
        [[ $output == *"Settings: "* ]]
    done
    [[ $output == *"Broken: "* ]]
}

@test "a report without a scratch directory, an owner's name or the system's is a report" {
    mkdir -p "$box/image$box/var" "$box/image$box/etc" "$box/image/etc"
    printf '[A]\nb=1\n' >"$box/image$custom"
    cp "$defaults" "$box/image$defaults"
    [ "$(id -u)" != 0 ] || chgrp 54321 "$box/image$custom"
    expect 0 report --root "$box/image"
    [[ ${lines[2]} == *", unknown system" ]]
    [ "$(id -u)" != 0 ] || [[ $output == *":group 54321 "* ]]
    printf 'NAME=x\n' >"$box/image/etc/os-release"
    expect 0 report --root "$box/image"
    [[ ${lines[2]} == *", unknown system" ]]
    run "$STBCONFIG" report --json --root "$box/image"
    python3 -c 'import json, sys; assert json.loads(sys.argv[1])["versions"]["system"] is None' "$output"
    mkdir "$custom"
    install -m 700 /dev/null "$box/file"
    TMPDIR=$box/file expect 0 report
    [[ $output == *"Broken: $box/file"*"no scratch directory: Not a directory; "*"Settings: 0"* ]]
}

@test "a report has room for every name, value and path" {
    local long=$(printf %0200d 0)
    mkdir "$box/$long"
    { printf '[General]\nloose=1\n[%s]\n' "$long"; printf "$long%s=$long\n" 1 2 3; } >"$box/$long/custom.conf"
    expect 0 report --persistent "$box/$long/"
    no_line '.{81}'
    [[ $output == *"  c+ loose=1"* && $output == *"  c+ 000000"*"…=0"* ]]
    { printf '[A]\n'; printf "a_name_of_its_own_%s=a value\n" {1..3000}; } >"$custom"
    expect 0 report
    no_line '.{81}'
    [ "$(grep -o 'c+' <<<"$output" | wc -l)" = 3000 ]
}

@test "a report writes and sends nothing" {
    printf '[A]\nb=1\n' >"$custom"
    mkfifo "$box/var/ravel.db"
    mkdir "$box/tmp"
    local before=$(cd "$box" && find var etc -printf '%p %i %T@ %C@\n' | sort)
    TMPDIR=$box/tmp expect 0 report
    [ -z "$(ls -A "$box/tmp")" ]
    [ "$(cd "$box" && find var etc -printf '%p %i %T@ %C@\n' | sort)" = "$before" ]
    command -v strace >/dev/null || return 0
    strace -f -e trace=socket,connect -o "$box/calls" "$STBCONFIG" report >/dev/null
    ! grep -q 'AF_INET' "$box/calls"
}

@test "diff --with tells what is changed, only here and only there" {
    printf '[A]\nboth=1\nchanged=here\nhere=1\n' >"$custom"
    another
    printf '[A]\nboth=1\nchanged=there\nthere=1\n' >"$other/custom.conf"
    for side in "$other" "$other/custom.conf"; do
        expect 1 diff --with "$side"
        [ "${#lines[@]}" = 3 ]
        [[ ${lines[0]} =~ ^changed\ +A/changed\ +here\ -\>\ there$ ]]
        [[ ${lines[1]} =~ ^only-here\ +A/here\ +1$ ]]
        [[ ${lines[2]} =~ ^only-there\ +A/there\ +1$ ]]
    done
    expect 0 diff --with "$other" A/both
    expect 0 diff --with "$other" Video
    expect 1 diff --with "$other" 'A/*here'
    [ "${#lines[@]}" = 2 ]
    run bash -c '"$1" -0 diff --with - <"$2" | tr "\0" "\n"' - "$STBCONFIG" "$other/custom.conf"
    [ "$output" = $'changed\tA/changed\there\tthere\nonly-here\tA/here\t1\t\nonly-there\tA/there\t\t1' ]
}

@test "two boxes that differ only in a password are told to differ, and neither value" {
    printf '[User]\npassword=CANARY1\n' >"$custom"
    another
    expect 0 diff --with "$other"
    expect 0 diff --with "$custom"
    printf '[User]\npassword=CANARY2\n' >"$other/custom.conf"
    for side in "$other" "$other/custom.conf"; do
        for words in "" --json -0 -v; do
            run bash -c '"$@" 2>&1 | tr "\0" "\n"; exit ${PIPESTATUS[0]}' - "$STBCONFIG" diff --with "$side" $words
            [ "$status" = 1 ]
            [[ $output == *differs* ]]
            no_line 'CANARY|[0-9a-f]{16}'
        done
    done
    expect 1 diff --with "$other" --show-secrets
    [[ $output == *"CANARY1 -> CANARY2" ]]
}

@test "a directory is compared by the files that it holds" {
    printf '[A]\nb=1\n' >"$custom"
    another
    # On the other side, another file holds the same setting.
    printf '[A]\nb=1\n[Video]\noutput=hdmi\n' >"$other/stbapp.conf"
    rm "$other/custom.conf"
    expect 0 diff --with "$other"
    # If the other side has no defaults, this box's are left out of the comparison.
    rm "$other/stbapp.conf"
    printf '[A]\nb=1\n' >"$other/custom.conf"
    expect 0 diff --with "$other"
    printf '[A]\nb=1\n[Video]\noutput=hdmi\n' >"$other/custom.conf"
    expect 1 diff --with "$other"
    [[ $output =~ ^only-there\ +Video/output ]]
}

@test "a comment is no origin, unless a location is what it names" {
    printf '[A]\nb=1\n' >"$custom"
    printf ';x\n; a comment\n[A]\nb=1\n' >"$box/some.ini"
    expect 0 diff --with "$box/some.ini"
    printf ';x\n[A]\n; StbappConfDefault\nb=1\n' >"$box/some.ini"
    expect 1 diff --with "$box/some.ini"
    [ "$output" = "only-here  Video/output  hdmi" ]
}

@test "variables change nothing of what is compared, but for a file that holds all that answer" {
    printf '[A]\nb=1\n' >"$custom"
    another
    STBAPP_VIDEO_OUTPUT=vga expect 0 diff --with "$other"
    STBAPP_VIDEO_OUTPUT=vga "$STBCONFIG" export --effective >"$box/all.ini"
    expect 1 diff --with "$box/all.ini"
    [[ $output == changed*"hdmi -> vga" ]]
    STBAPP_VIDEO_OUTPUT=vga expect 0 diff --with "$box/all.ini"
}

@test "an unpacked image is compared inside its own root" {
    local image=$box/image
    mkdir -p "$image$box/etc" "$image/host"
    ln -s /host "$image$box/var"
    cp "$defaults" "$image$box/etc"
    expect 0 diff --with "$image"
    printf '[Video]\noutput=vga\n' >"$image/host/custom.conf"
    expect 1 diff --with "$image"
    [[ $output == changed*"hdmi -> vga" ]]
    rm "$image/host/custom.conf"
    ln -s "$box/../secret" "$image/host/custom.conf"
    expect 3 diff --with "$image"
    [[ $output == *"leads out of the image"* ]]
}

@test "an export is compared with what it was made of, and missing secrets are told" {
    printf '[A]\nlist=x, y\n\303\244="\\xe4"\n[User]\npin=CANARY\n' >"$custom"
    "$STBCONFIG" export --show-secrets >"$box/all.ini" 2>/dev/null
    expect 0 diff --with "$box/all.ini"
    "$STBCONFIG" export >"$box/some.ini" 2>/dev/null
    expect 1 diff --with "$box/some.ini"
    [[ $output == *"only-here  User/pin"* ]]
    [[ $output == *"stbconfig: $box/some.ini: holds no secrets, so those of this box are only here; export them with --show-secrets to compare them"* ]]
    no_line CANARY
}

@test "another side that cannot be read is 3 at once, and shows no secret" {
    another
    for thing in fifo directory loop crash malformed missing; do
        for place in file directory; do
            rm -rf "$other"
            mkdir "$other"
            file=$other/custom.conf
            case $thing in
            fifo) mkfifo "$file" && what="not a file but a FIFO" ;;
            directory) mkdir "$file" && what="" ;;
            loop) ln -s custom.conf "$file" && what="leads back to itself" ;;
            crash) nested "$file" && what="would crash every program that reads it" ;;
            malformed) echo "my password is CANARY" >"$file" && what="malformed, line 1" ;;
            missing) what="" ;;
            esac
            [ $place = file ] || file=$other
            run timeout 20 "$STBCONFIG" diff --with "$file"
            [ "$status" = 3 ] && [[ $output == *"stbconfig: $other"*"$what"* ]] ||
                { echo "$thing $place: $status: $output"; return 1; }
            no_line CANARY
        done
    done
    expect 2 diff --with ''
    expect 3 diff --with "$box/none"
}

@test "a file that this box cannot read is 3 too" {
    another
    echo broken >"$custom"
    expect 3 diff --with "$other"
    [[ $output == *"$custom: malformed"* ]]
}

# Gives these files to a user whom no list names.
given()
{
    [ "$(id -u)" = 0 ] || skip "only root can give files to another user"
    user=$((200000 + $$))
    setpriv --reuid "$user" --clear-groups true 2>/dev/null || skip "root cannot become another user here"
    chmod a+x "$BATS_RUN_TMPDIR" "$BATS_RUN_TMPDIR"/* "$BATS_TEST_TMPDIR" "$box"
    chown -R "$user:$user" "$@"
}

@test "a user's link on the other side opens no file of root's to root's comparison" {
    another
    given "$other"
    printf '[A]\nb=hidden\n' >"$box/root.conf"
    chmod 600 "$box/root.conf"
    for target in "$box/root.conf" ../root.conf; do
        ln -sf "$target" "$other/custom.conf"
        chown -h "$user" "$other/custom.conf"
        for side in "$other" "$other/custom.conf" "$other/."; do
            expect 3 diff --with "$side"
            [[ $output == *"Permission denied for user $user, who owns $other"* ]]
            no_line hidden
        done
    done
    expect 1 diff --with "$other" --as-root
    [[ $output == *hidden* ]]
    # The same holds behind a link to a directory.
    mkdir -m 700 "$box/root"
    cp "$box/root.conf" "$box/root/custom.conf"
    ln -s "$box/root" "$other/link"
    chown -h "$user" "$other/link"
    expect 3 diff --with "$other/link"
    no_line hidden
    # It is enough that the link, or a directory of an image, belongs to the user.
    chown root "$other"
    expect 3 diff --with "$other"
    no_line hidden
    mkdir -p "$box/image$box/var"
    cp -p "$box/root.conf" "$box/image$box/root.conf"
    ln -s ../root.conf "$box/image$box/var/custom.conf"
    expect 1 diff --with "$box/image"
    [[ $output == *hidden* ]] # the whole way belongs to root
    chown "$user" "$box/image$box/var"
    expect 3 diff --with "$box/image"
    no_line hidden
}

@test "each side is read as its own user" {
    printf '[A]\nb=1\n' >"$custom"
    another
    given "$other"
    chown -R 65534 "$box/var"
    chmod 700 "$box/var" "$other"
    expect 0 diff --with "$other"
    sed -i s/b=1/b=2/ "$other/custom.conf"
    expect 1 diff --with "$other"
    [[ $output == changed*"1 -> 2" ]]
    expect 1 diff --with "$other/custom.conf"
}

@test "root compares with no directory in which others can exchange it" {
    [ "$(id -u)" = 0 ] || skip "needs root"
    printf '[A]\nb=1\n' >"$custom"
    another
    mkdir "$box/shared"
    mv "$other" "$box/shared/other"
    chmod 777 "$box/shared"
    for side in "$box/shared/other" "$box/shared/other/custom.conf"; do
        expect 3 diff --with "$side"
        [[ $output == *"others than root can exchange it in $box/shared; "* ]]
        expect 0 diff --with "$side" --as-root
    done
}

@test "a report of a user's files is made as that user" {
    printf '[A]\nb=1\n' >"$custom"
    given "$box/var"
    printf '[A]\nb=hidden\n' >"$box/root.conf"
    chmod 600 "$box/root.conf"
    ln -sf "$box/root.conf" "$custom"
    expect 0 report
    [[ $output == *"Broken: "*"Permission denied"* ]]
    no_line hidden
    ln -sf "$box/root.conf" "$box/var/ravel.db"
    expect 0 report
    no_line hidden
}
