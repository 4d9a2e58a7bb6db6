"""What each package preset's program must name as linked in, the "linked"
of its entry in the release's manifest (packaging/manifest.json, read through
release/manifest.py), and its check against what the notices or the bill of
materials name. What they name is checked against dpkg, apart from the
build's reading of the linker's map: each package at the version installed,
built from the source package named; or, for a program built elsewhere,
against that build's own record."""

import re
import subprocess

from release import manifest


def presets():
    """The presets the manifest expects linked packages of, in its order."""
    return [entry["preset"] for entry in manifest.load()["presets"] if "linked" in entry]


def expected(preset):
    """(static, runtime) of PRESET's "linked": static a list of (pattern,
    binary, architecture), binary and architecture None where not given;
    runtime a list of package names."""
    try:
        linked = manifest.preset(preset)["linked"]
    except KeyError:
        raise SystemExit("%s names no linked packages of the preset %s" % (manifest.PATH, preset))
    static = []
    for entry in linked.get("static", []):
        source, _, binary = entry.partition("=")
        binary, _, architecture = binary.partition(":")
        pattern = re.sub(r"-N(?=-|$)", "-[0-9]+", re.escape(source).replace(r"\-", "-"))
        static.append((pattern, binary or None, architecture or None))
    return static, linked.get("runtime", [])


def installed(package, architecture):
    """(version, source, source version) of an installed package, or None."""
    found = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Version}\t${source:Package}\t${source:Version}",
         "%s:%s" % (package, architecture)], capture_output=True, text=True)
    return tuple(found.stdout.split("\t")) if found.returncode == 0 else None


def native():
    return subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                          text=True).stdout.strip()


def check_static(preset, named, fail, installed=installed):
    """Calls FAIL with each way NAMED, a list of dicts with package, version,
    architecture, source and sourceVersion, differs from PRESET's line. What
    is installed is what INSTALLED says, this machine's dpkg unless given."""
    static, _ = expected(preset)
    for record in named:
        what = "%s %s (%s)" % (record["package"], record["version"], record["architecture"])
        actual = installed(record["package"], record["architecture"])
        wanted = (record["version"], record["source"], record["sourceVersion"])
        if actual != wanted:
            fail("names %s, built from %s %s; installed is %s" % (
                what, record["source"], record["sourceVersion"],
                "nothing" if actual is None else "%s, built from %s %s" % actual))
        if not any(re.fullmatch(pattern, record["source"]) for pattern, _, _ in static):
            fail("names %s, built from %s, which is not among the expected sources of %s" % (
                what, record["source"], preset))
    for pattern, binary, architecture in static:
        matching = [record for record in named if re.fullmatch(pattern, record["source"])]
        if not matching:
            fail("names no package built from the source package %s" % pattern)
        if binary is None:
            continue
        architecture = architecture or native()
        actual = installed(binary, architecture)
        for record in matching:
            if (record["package"], record["architecture"]) != (binary, architecture) or \
                    actual is None or record["version"] != actual[0]:
                fail("names %s %s %s (%s), where the installed %s:%s is %s" % (
                    record["source"], record["package"], record["version"],
                    record["architecture"], binary, architecture,
                    "missing" if actual is None else actual[0]))
