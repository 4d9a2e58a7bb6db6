# What the repositories' user-path tests share, sourced by them: the local
# web server, the faulty copies of a repository, and another signing key.
# A test defines serve FOLDER, which points the server at FOLDER and clears
# what its package manager kept of the last one, and sets repository and
# scratch.

# Serves the folder WWW on 127.0.0.1 from a free port (sets port and server)
# and waits until it answers.
start_server() {
    local www=$1
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server --bind 127.0.0.1 --directory "$www" "$port" >"$scratch/http.log" 2>&1 &
    server=$!
    python3 - "http://127.0.0.1:$port/" <<'END' || { kill "$server"; return 1; }
import sys, time, urllib.request
for _ in range(50):
    try:
        urllib.request.urlopen(sys.argv[1])
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("the web server does not answer at " + sys.argv[1])
END
}

# A copy of the repository, served in its place, for a fault to be made in.
variant() {
    rm -rf "$scratch/variant"
    cp -a "$repository" "$scratch/variant"
    serve "$scratch/variant"
}

# One byte of FILE changed, its size kept.
flip_byte() {
    printf '\xff' | dd of="$1" bs=1 seek=$(($(stat -c %s "$1") / 2)) conv=notrunc status=none
}

# Makes a GnuPG home with another signing key, 'Another key', and prints
# its path. Like a releaser's, the key is older than any release, whose
# date the RPMs' signatures carry.
another_key() {
    local home
    home=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
    GNUPGHOME=$home gpg --batch --quiet --passphrase '' --faked-system-time 20000101T000000 \
        --quick-generate-key 'Another key <other@example.invalid>' ed25519 sign never 2>/dev/null
    echo "$home"
}
