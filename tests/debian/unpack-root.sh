# Sourced by the scripts that run commands in a Debian root: unpacks the
# tarball $tarball into $work/root, afresh, as $root, with /proc and a
# pseudo-terminal's /dev/pts of its own mounted, as a machine has them, and
# unmounted when the script ends. Sets $work to its whole path. Needs root.
rm -rf "$work"
mkdir -p "$work/root"
work=$(realpath "$work")
root=$work/root
tar -C "$root" -xf "$tarball"
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/proc"' EXIT
