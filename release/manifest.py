"""The release's manifest, packaging/manifest.json: what a release holds and
what each preset needs. As a module, its reader; as a command, the facts
that shell scripts and people ask for.

usage: manifest.py needs [PRESET...]     the Debian packages of those presets
                                         (all, and the release's, if none)
       manifest.py required              the Debian packages that the test
                                         command cannot do without, which
                                         README.md names (the others of the
                                         default preset add tests)
       manifest.py trees                 the package presets, in order
       manifest.py debian                the Debian releases walked, a line
                                         each: suite, release, and "builds"
                                         after the one the release is built on
       manifest.py debian --builds       the suite of that one alone
       manifest.py downloads VERSION     every download's file name, with
                                         "signed" after those only a signed
                                         release has, "keys" after those
                                         only a release with the releaser's
                                         public keys has
       manifest.py downloads VERSION --trees
                                         the package trees' downloads alone,
                                         each file's name and its preset,
                                         with "record" after a build's record
                                         and "keys" after those only a
                                         release with public keys has
"""

import json
import pathlib
import sys

PATH = pathlib.Path(__file__).resolve().parents[1] / "packaging" / "manifest.json"


def load():
    with open(PATH, encoding="utf-8") as file:
        return json.load(file)


def trees(manifest=None):
    """The presets whose packages a release holds, in the manifest's order."""
    manifest = manifest or load()
    return [preset for preset in manifest["presets"] if "downloads" in preset]


def preset(name, manifest=None):
    manifest = manifest or load()
    for entry in manifest["presets"]:
        if entry["preset"] == name:
            return entry
    raise KeyError("%s has no preset %s" % (PATH, name))


def downloads(version, manifest=None):
    """Every download of a release: dicts with file (the version filled in),
    for, preset (None for the release's own), signed, keys, source, record
    and notices."""
    manifest = manifest or load()
    rows = [(entry["preset"], download) for entry in trees(manifest)
            for download in entry["downloads"]]
    rows += [(None, download) for download in manifest["release"]["downloads"]]
    return [{"file": download["file"].replace("VERSION", version), "for": download["for"],
             "preset": name, "signed": download.get("signed", False), "keys": download.get("keys", False),
             "source": download.get("source", False), "record": download.get("record", False),
             "notices": download.get("notices")} for name, download in rows]


def needs(names=(), manifest=None):
    """The Debian packages of the presets NAMES (every one's and the
    release's, when none), sorted, each once."""
    manifest = manifest or load()
    if names:
        lists = [preset(name, manifest)["needs"] for name in names]
    else:
        lists = [entry["needs"] for entry in manifest["presets"]] + [manifest["release"]["needs"]]
    return sorted({package for packages in lists for package in packages})


def required(manifest=None):
    """The Debian packages that the test command cannot do without."""
    return preset("default", manifest)["required"]


def main(arguments):
    if arguments[:1] == ["needs"]:
        print(" ".join(needs(arguments[1:])))
    elif arguments == ["required"]:
        print(" ".join(required()))
    elif arguments == ["debian"]:
        for debian in load()["debian"]:
            print(debian["suite"], debian["release"], *(["builds"] if debian.get("builds") else []))
    elif arguments == ["debian", "--builds"]:
        print(*(debian["suite"] for debian in load()["debian"] if debian.get("builds")))
    elif arguments == ["trees"]:
        print("\n".join(entry["preset"] for entry in trees()))
    elif arguments[:1] == ["downloads"] and arguments[2:] in ([], ["--trees"]) and len(arguments) > 1:
        for download in downloads(arguments[1]):
            if arguments[2:] == ["--trees"]:
                if download["preset"]:
                    print(download["file"], download["preset"], *(["record"] if download["record"] else []),
                          *(["keys"] if download["keys"] else []))
            else:
                print(download["file"] + (" signed" if download["signed"] else "")
                      + (" keys" if download["keys"] else ""))
    else:
        print(__doc__.split("usage: ", 1)[1].rstrip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
