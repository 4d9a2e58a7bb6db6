# What the repositories' user-path tests share, sourced by them once they
# set here and scratch: their scratch folder made afresh, with root, the
# throwaway root's place in it, and what is undone at their end (at_exit);
# the runner of their tables (table.sh), the
# transcripts against the installed program, the site served at its address
# from this machine, the sites it serves and the page's commands, the order
# of versions, the faulty copies of a site and the table that tries them,
# another signing key, and the table of a key rotation. A test defines
# forget, which clears what its package manager kept of the repository it
# was last served, as_user, which runs a line of the page's commands as its
# user does (run_commands), attempt (check_refusals says what), and
# hold_only and refresh (check_rotation says what).
source "$here/table.sh"
rm -rf "$scratch"
mkdir -p "$scratch"

# What is undone when the walk ends, however it ends: what the test adds
# with at_exit COMMAND (a line of shell, run then), the last added first.
undo=()
at_exit() {
    undo=("$1" "${undo[@]}")
}
trap 'for command in "${undo[@]}"; do eval "$command" || true; done' EXIT
# dnf splits its reposdir at a space, and rpm's macros and zypper their
# paths: the walk reaches its scratch folder, the throwaway root's place
# among it, through a link without one, in a folder of its own under the
# /tmp (TMPDIR may hold a space too), removed at the end.
shortcut=$(mktemp -d /tmp/catalogo-cd-walk.XXXXXX)
at_exit 'rm -rf "$shortcut"'
ln -s "$(realpath "$scratch")" "$shortcut/scratch"
scratch=$shortcut/scratch root=$shortcut/scratch/root

# The program installed in the root, VERSION, runs the transcripts.
transcripts() {
    "$runner" --gtest_filter='*Transcripts.*' -- env -i "$(command -v chroot)" "$root" /usr/bin/catalogo-cd >"$scratch/run.log" 2>&1 ||
        { cat "$scratch/run.log"; fail "the installed program $1 fails the transcripts"; }
}

# Serves the site at the project's address from this machine, as a proxy
# on 127.0.0.1 (serve.py) serves it to the machines behind it: the root's
# apt, curl and dnf reach the address through it, over TLS, under a
# certificate for the address's host that a root of the walk's own issues.
# The site is a link, NAME, which serve points at REPOSITORY, and at another
# later, at url, the project's address. Sets proxy, the proxy's address; ca,
# the file of the walk's root certificate; and server; and waits until the
# site answers.
start_server() {
    local name=$1 repository=$2 port tls=$scratch/tls host
    link=$scratch/www/$name
    mkdir -p "$scratch/www" "$tls"
    serve "$repository"
    host=${url#https://}
    host=${host%%/*}
    ca=$tls/ca.pem
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tls/ca.key" -out "$ca" -days 2 \
        -subj "/CN=Throwaway walk root" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout "$tls/host.key" -out "$tls/host.csr" \
        -subj "/CN=$host" 2>/dev/null
    printf '%s\n' "subjectAltName=DNS:$host" basicConstraints=CA:FALSE extendedKeyUsage=serverAuth \
        >"$tls/host.ext"
    openssl x509 -req -in "$tls/host.csr" -CA "$ca" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
        -extfile "$tls/host.ext" -out "$tls/host.pem" 2>/dev/null
    python3 "$here/serve.py" "$link" "$host" "$tls/host.pem" "$tls/host.key" \
        >"$scratch/port" 2>"$scratch/http.log" &
    server=$!
    # The background shell may not have made the file yet.
    for _ in $(seq 50); do
        port=$(cat "$scratch/port" 2>/dev/null || true)
        [ -z "$port" ] || break
        sleep 0.1
    done
    proxy=http://127.0.0.1:$port
    curl -fsS --proxy "$proxy" --cacert "$ca" -o /dev/null "$url/" ||
        { kill "$server"; echo "FAILED: the site does not answer at $url through $proxy"; return 1; }
}

# The server gives FOLDER in place of the repository it gave, which the
# package manager forgets.
serve() {
    ln -sfn "$1" "$link"
    forget
}

source_tree=$(cd "$here/../.." && pwd)
publish=$source_tree/release/publish.sh
# The release's facts as it hands them down: its date, the next version
# that the walks publish on top, and the project's address.
epoch=${epoch:-${SOURCE_DATE_EPOCH-}} next_version=${CATALOGO_NEXT_VERSION-} url=${CATALOGO_URL-}

# The release's site as its users meet it, and the next release on top of
# it: a copy of site, version, served at the project's address; and the
# site of next_version, published on top of it, of next_dist, by the same
# steps and keys, dated epoch. Sets published and next, the two sites; and
# page, the published site's page, whose commands the test runs.
publish_sites() {
    published=$scratch/published next=$scratch/next
    cp -a "$site" "$published"
    start_server site "$published"
    page=$published/index.html
    bash "$publish" make "$next" "$next_dist" "$next_version" "$epoch" "$published"
    bash "$publish" sign "$next" "${keys[@]}"
}

# The keys that sign the release, by fingerprint, oldest first, as the
# release hands them down (CATALOGO_SIGNERS): during a rotation two, the old
# one and the new one; none for an unsigned release.
read -ra keys <<<"${CATALOGO_SIGNERS-}"
old_key= new_key=
if ((${#keys[@]} > 0)); then old_key=${keys[0]} new_key=${keys[-1]}; fi

# Tries each row of a key rotation's table: RECOVER, the README's block of
# commands for a user who missed the rotation, then the table's cells, rows
# of four (rotated): the key that the client holds alone (old or new); the
# keys that sign the site it meets (both: the release's, made during the
# rotation; new: the same signed by the new key alone, as the release after
# the old key's removal is; old: by the old key alone, which a client that
# holds the new key alone must refuse); what must follow when it refreshes
# the repository (the test's refresh): accepted, or the pattern (grep -E) of
# the refusal; and then, recovered where RECOVER must bring the repository
# back, or -. The test's hold_only makes the client hold one key, as one
# that set the repository up before that key was added, or after the other
# was removed, does.
check_rotation() {
    # The rows read it.
    local recover=$1
    shift
    if [ "$old_key" = "$new_key" ]; then
        echo "the rotation's rows are not walked: the release is signed by one key"
        return
    fi
    table 4 2 rotated "$@"
}
rotated() {
    local holding=$1 signers=$2 outcome=$3 then=$4 key said
    variant
    case $signers in
    both) ;;
    old | new) key=${signers}_key && bash "$publish" sign "$scratch/variant" "${!key}" ;;
    *) fail "check_rotation: the site is signed by both, old or new, not $signers" ;;
    esac
    key=${holding}_key
    hold_only "${!key}"
    said=refused
    if refresh >"$scratch/refresh.log" 2>&1; then said=accepted; fi
    if [ "$outcome" = accepted ] && [ "$said" = accepted ]; then
        echo "the rotation, signed by $signers: a client holding the $holding key alone is accepted"
    elif [ "$outcome" != accepted ] && [ "$said" = refused ] && grep -qE -- "$outcome" "$scratch/refresh.log"; then
        echo "the rotation, signed by $signers: a client holding the $holding key alone is refused:" \
            "$(grep -m1 -E -- "$outcome" "$scratch/refresh.log")"
    else
        cat "$scratch/refresh.log"
        fail "the rotation, signed by $signers: a client holding the $holding key alone is $said, not $outcome"
    fi
    if [ "$then" = recovered ]; then
        if run_commands "$(commands "$recover")" && refresh >"$scratch/refresh.log" 2>&1; then
            echo "  and the README's commands for a rotation missed recover it"
        else
            cat "$scratch/refresh.log"
            fail "the rotation, signed by $signers: the README's commands do not recover a client holding the $holding key alone"
        fi
    fi
}

# A command whose warnings are shown only if it fails: gpg, signing with a
# faked time, warns of the key's date; Debian's rpm, of installing at all.
quietly() {
    "$@" 2>"$scratch/stderr" || { cat "$scratch/stderr"; return 1; }
}

# The RPM walks' client holds KEY alone: the release package's key file
# and rpm's database in the root (the test's rpm_root) hold it and no other.
rpm_holds_only() {
    local file=$root/etc/pki/rpm-gpg/RPM-GPG-KEY-catalogo-cd held
    gpg --batch --armor --export "$1" >"$file"
    for held in $(rpm_root -q gpg-pubkey 2>/dev/null); do quietly rpm_root -e "$held"; done
    quietly rpm_root --import "$file"
}

# Runs the lines of commands given, each as the user types it (the test's
# as_user runs one). Each must succeed, and print no line that the test's
# pattern noisy (grep -E) finds, where it sets one; their output is kept in
# output.
run_commands() {
    local line said
    output=
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        if ! said=$(as_user "$line" 2>&1) || { [ -n "${noisy-}" ] && grep -qE "$noisy" <<<"$said"; }; then
            echo "$said"
            fail "the page's command did not succeed${noisy:+ cleanly}: $line"
            return 1
        fi
        output+=$said$'\n'
    done <<<"$1"
}

# The page's block of commands named NAME, as README.md names it
# (<!-- commands: NAME -->); or of it, with NAME:PATTERN, the lines that the
# pattern (grep -E) finds, and with NAME:!PATTERN those it does not. The
# version a user names in place of the page's VERSION is the release's.
commands() {
    local name=${1%%:*} pattern=${1#*:} block
    block=$(/usr/bin/python3 "$source_tree/release/page_commands.py" "$page" "$name") || return 1
    block=${block//VERSION/$version}
    case $1 in
    *:!*) grep -vE -- "${pattern#!}" <<<"$block" || true ;;
    *:*) grep -E -- "$pattern" <<<"$block" || true ;;
    *) echo "$block" ;;
    esac
}

# Walks a table of the steps a user takes, given as its cells, rows of four
# (walked): what the user does; the site the server gives them then
# (published, next, the name of a function that serves one, or - for the one
# it gives already); the README's named block of commands they run
# (run_commands; NAME, or NAME:PATTERN as commands takes it, or -); and the
# test's function that checks what must follow (given what the user did; or
# -). A step whose commands fail is checked no further, and the steps after
# it are skipped (steps, table.sh).
walk() {
    steps 4 1 walked "$@"
}
walked() {
    # Names of their own: the checks see these, and may use site and the like.
    local walk_step=$1 walk_site=$2 walk_block=$3 walk_check=$4
    case $walk_site in
    -) ;;
    published | next) serve "${!walk_site}" ;;
    *) "$walk_site" ;;
    esac
    if [ "$walk_block" != - ]; then run_commands "$(commands "$walk_block")"; fi
    if [ "$walk_check" != - ]; then "$walk_check" "$walk_step"; fi
}

# A copy of the published site, served in its place, for a fault to be made
# in.
variant() {
    rm -rf "$scratch/variant"
    cp -a "$published" "$scratch/variant"
    serve "$scratch/variant"
}

# The next site as a client meets it that read the published site's index
# a moment before the next was uploaded: the next site with the published
# index files NAMES of its repository PART, served in its place.
racing() {
    local part=$1 name
    shift
    rm -rf "$scratch/racing"
    cp -a "$next" "$scratch/racing"
    for name; do cp "$published/$part/$name" "$scratch/racing/$part/$name"; done
    serve "$scratch/racing"
}

# The versions given, a line each, oldest first; and the newest of them,
# the one that apt and dnf install. sort -V orders the project's versions,
# numbers joined by dots, as dpkg and rpm do.
oldest_first() {
    sort -V
}
newest() {
    sort -V | tail -n 1
}

# One byte of FILE changed, its size kept.
flip_byte() {
    # Its complement, which differs from any byte: \xff would leave a byte
    # that is already \xff as it is, and an index of it accepted.
    local offset byte
    offset=$(($(stat -c %s "$1") / 2))
    byte=$(od -An -tu1 -j "$offset" -N1 "$1")
    # shellcheck disable=SC2059
    printf "\\$(printf %03o $((255 - byte)))" | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
}

# Tries each fault of a table, given as its cells, rows of four (refused):
# the fault's name; the function that makes it in $scratch/variant, a copy
# of the repository already served; what the user does there, the argument
# of the test's attempt, which does it, printing what the package manager
# says, and fails where the package manager refuses; and the pattern
# (grep -E) of what it must say. Each must be refused, for that reason. The
# faults that sign with another key find its GnuPG home in gnupg, made for
# the table and removed after it.
check_refusals() {
    gnupg=$(another_key)
    table 4 1 refused "$@"
    GNUPGHOME=$gnupg gpgconf --kill all
    rm -rf "$gnupg"
}
refused() {
    local fault=$1 make=$2 step=$3 pattern=$4
    variant
    "$make"
    if attempt "$step" >"$scratch/attempt.log" 2>&1 || ! grep -qE -- "$pattern" "$scratch/attempt.log"; then
        cat "$scratch/attempt.log"
        fail "the repository $fault was accepted, or refused not for: $pattern (attempt $step)"
    fi
    echo "refused, the repository $fault: $(grep -m1 -E -- "$pattern" "$scratch/attempt.log")"
}

# Faults of the RPM repository, which the dnf and zypper walks share, made
# in $scratch/variant: its repomd.xml changed, its metadata signed by
# another key (the key file beside it that key's too), or unsigned.
# The revision of repomd.xml FILE, as the repository's maker reads it.
revision() {
    bash "$source_tree/release/repository.sh" revision dnf "$(dirname "$(dirname "$1")")"
}
# Its revision raised, every other byte as signed: a textual edit, which
# keeps the file valid for dnf and zypper to read; written out by a parser it
# would change throughout.
repomd_changed() {
    local repomd=$scratch/variant/rpm/repodata/repomd.xml
    sed -i "s|<revision>$epoch</revision>|<revision>$((epoch + 1))</revision>|" "$repomd"
    [ "$(revision "$repomd")" = $((epoch + 1)) ] ||
        fail "repomd_changed: $repomd's revision is not $((epoch + 1))"
}
rpm_signed_by_another_key() {
    GNUPGHOME=$gnupg bash "$source_tree/release/repository.sh" sign dnf "$scratch/variant/rpm" 'Another key'
}
repomd_unsigned() {
    rm "$scratch/variant/rpm/repodata/repomd.xml.asc"
}

# Makes a GnuPG home with another signing key, 'Another key', and prints
# its path. Like a releaser's, the key is older than any release, whose
# date the RPMs' signatures carry.
another_key() {
    local home
    home=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
    GNUPGHOME=$home bash "$source_tree/release/keys.sh" throwaway 'Another key' ed25519 sign never \
        20000101T000000 >/dev/null
    echo "$home"
}

# The RPM walks' client (dnf's, zypper's): rpm run in English with nothing
# of this shell's environment (clean_env), its database where Fedora and
# openSUSE keep it, /var/lib/rpm of the root (Debian's rpm keeps it in
# ~/.rpmdb: the macros of the walk's home move it). Files that the client
# reads by this machine's paths, not the root's (a key's file:// address,
# the system's certificates), come from a copy of this machine's /etc,
# $scratch/etc, that the test mounts in place of /etc: the root's /etc/pki
# there.
home=$scratch/home
clean_env() {
    env -i HOME="$home" PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"
}
# A package file's header, with a database of its own: rpm makes one where it
# looks for keys.
query() {
    clean_env rpm --dbpath "$scratch/rpmdb" --nosignature -qp --qf "$1" "$2"
}
# The root as the client finds it on a new system, made afresh: its
# filesystem package installed, which owns the folders that hold the files
# of the package files given that none of them owns. (An rpm database
# without a package at all is one that zypper cannot read after a removal.)
rpm_client_root() {
    local files file folders
    mkdir -p "$home"
    echo '%_dbpath /var/lib/rpm' >"$home/.rpmmacros"
    rm -rf "$scratch/etc"
    cp -a /etc "$scratch/etc"
    rm -rf "$scratch/etc/pki"
    ln -s "$root/etc/pki" "$scratch/etc/pki"
    files=$(for file; do query '[%{FILENAMES}\n]' "$file"; done)
    folders=$(while read -r file; do
        while file=${file%/*} && [ -n "$file" ]; do
            grep -qxF "$file" <<<"$files" || echo "$file"
        done
    done <<<"$files" | sort -u)
    mkdir -p "$scratch/filesystem"
    cat >"$scratch/filesystem/filesystem.spec" <<END
Name: filesystem
Version: 1
Release: 1
Summary: The folders of the system
License: MIT
BuildArch: noarch
%description
The folders of the system, which other packages' files go in.
%install
$(sed 's|^|mkdir -p %{buildroot}|' <<<"$folders")
%files
$(sed 's|^|%dir |' <<<"$folders")
END
    clean_env rpmbuild -bb --quiet --define "_topdir $scratch/filesystem" \
        "$scratch/filesystem/filesystem.spec" >/dev/null 2>&1
    rm -rf "$root"
    mkdir -p "$root"
    clean_env rpm --root "$root" --install --nodeps \
        "$scratch"/filesystem/RPMS/noarch/filesystem-1-1.noarch.rpm 2>/dev/null
}
