"""The release's manifest, packaging/manifest.json: what a release holds and
what each preset needs. As a module, its reader; as a command, the facts
that shell scripts and people ask for.

usage: manifest.py needs [PRESET...]     the Debian packages of those presets
                                         (all, and the release's, if none)
       manifest.py required              those the test command cannot do
                                         without, which README.md names
       manifest.py trees                 the package presets, in order
       manifest.py debian                the Debian releases walked, a line
                                         each: suite, release, and "builds"
                                         after the one the release is built on
       manifest.py debian --builds       the suite of that one alone
       manifest.py downloads VERSION     every download's file name, with
                                         "signed" after those only a signed
                                         release has, "keys" after those only
                                         a release with public keys has
       manifest.py downloads VERSION --trees
                                         the package trees' downloads alone:
                                         file and preset, "record" after a
                                         build's record, and "keys"
"""

import json
import pathlib
import sys

PATH = pathlib.Path(__file__).resolve().parents[1] / "packaging" / "manifest.json"


def load():
    with open(PATH, encoding="utf-8") as file:
        return json.load(file)


def trees():
    """The presets whose packages a release holds, in the manifest's order."""
    return [preset for preset in load()["presets"] if "downloads" in preset]


def preset(name):
    for entry in load()["presets"]:
        if entry["preset"] == name:
            return entry
    raise KeyError("%s has no preset %s" % (PATH, name))


def downloads(version):
    """Every download of a release: dicts with file (the version filled in),
    for, preset (None for the release's own), signed, keys, source, record
    and notices."""
    rows = [(entry["preset"], download) for entry in trees() for download in entry["downloads"]]
    rows += [(None, download) for download in load()["release"]["downloads"]]
    return [{"file": download["file"].replace("VERSION", version), "for": download["for"],
             "preset": name, "signed": download.get("signed", False), "keys": download.get("keys", False),
             "source": download.get("source", False), "record": download.get("record", False),
             "notices": download.get("notices")} for name, download in rows]


def needs(names=()):
    """The Debian packages of the presets NAMES (every one's and the
    release's, when none), sorted, each once."""
    manifest = load()
    if names:
        lists = [preset(name)["needs"] for name in names]
    else:
        lists = [entry["needs"] for entry in manifest["presets"]] + [manifest["release"]["needs"]]
    return sorted({package for packages in lists for package in packages})


def words(entry, *names):
    """Those of NAMES that ENTRY holds true, as a line's marks."""
    return [name for name in names if entry.get(name)]


def main(arguments):
    if arguments[:1] == ["needs"]:
        print(" ".join(needs(arguments[1:])))
    elif arguments == ["required"]:
        print(" ".join(preset("default")["required"]))
    elif arguments == ["debian"]:
        for debian in load()["debian"]:
            print(debian["suite"], debian["release"], *words(debian, "builds"))
    elif arguments == ["debian", "--builds"]:
        print(*(debian["suite"] for debian in load()["debian"] if debian.get("builds")))
    elif arguments == ["trees"]:
        print("\n".join(entry["preset"] for entry in trees()))
    elif arguments[:1] == ["downloads"] and len(arguments) == 2:
        for download in downloads(arguments[1]):
            print(download["file"], *words(download, "signed", "keys"))
    elif arguments[:1] == ["downloads"] and arguments[2:] == ["--trees"]:
        for download in downloads(arguments[1]):
            if download["preset"]:
                print(download["file"], download["preset"], *words(download, "record", "keys"))
    else:
        print(__doc__.split("usage: ", 1)[1].rstrip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
