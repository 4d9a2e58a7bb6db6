#!/usr/bin/python3
"""Fails unless the Windows executable's version resource, read with
Debian's pefile, holds exactly the version details of DETAILS, where
VERSION stands for the version: the strings of StringFileInfo, in the one
table that VarFileInfo's Translation names; the Translation itself; and the
fixed part (VS_FIXEDFILEINFO), its lines named fixed.FIELD.

usage: check-version-details.py EXE VERSION DETAILS
"""

import sys

try:
    import pefile
except ImportError:
    sys.exit("FAILED: the version details are read with Debian's pefile: install the packages "
             "of the windows preset in packaging/manifest.json, and run this with /usr/bin/python3")

# The names that winver.h gives the values of the fixed part, as the
# resource script writes them; any other value is shown as a number.
FIXED_NAMES = {
    "FileOS": {0x40004: "VOS_NT_WINDOWS32"},
    "FileType": {0x1: "VFT_APP"},
    "FileSubtype": {0x0: "VFT2_UNKNOWN"},
}


def four_numbers(most, least):
    return "%d.%d.%d.%d" % (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def version_details(path):
    """The executable's version details, as name: value, the fixed part's as
    fixed.FIELD: value; and the keys of its string tables."""
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    details, tables = {}, []
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            if entry.Key == b"StringFileInfo":
                for table in entry.StringTable:
                    tables.append(table.LangID.decode())
                    for name, value in table.entries.items():
                        details[name.decode()] = value.decode()
            elif entry.Key == b"VarFileInfo":
                for var in entry.Var:
                    for name, value in var.entry.items():
                        # pefile gives "0x0410 0x04b0": the language, the code page.
                        language, code_page = (int(number, 16) for number in value.split())
                        details[name.decode()] = "%04X%04X" % (language, code_page)
    for fixed in getattr(pe, "VS_FIXEDFILEINFO", []):
        details["fixed.FileVersion"] = four_numbers(fixed.FileVersionMS, fixed.FileVersionLS)
        details["fixed.ProductVersion"] = four_numbers(fixed.ProductVersionMS,
                                                       fixed.ProductVersionLS)
        details["fixed.FileFlags"] = "%#x" % fixed.FileFlags
        for field, names in FIXED_NAMES.items():
            value = getattr(fixed, field)
            details["fixed." + field] = names.get(value, "%#x" % value)
    return details, tables


def expected_details(path, version):
    expected = {}
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            if line.startswith("#") or not line.strip():
                continue
            name, tab, value = line.rstrip("\n").partition("\t")
            if not tab or not name or not value:
                sys.exit("FAILED: %s:%d: not a name, a tab and a value" % (path, number))
            expected[name] = value.replace("VERSION", version)
    if not expected:
        sys.exit("FAILED: %s: no version details to find" % path)
    return expected


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    exe, version, details_path = sys.argv[1:]
    expected = expected_details(details_path, version)
    actual, tables = version_details(exe)
    failures = []
    for name in sorted(set(expected) | set(actual)):
        if expected.get(name) != actual.get(name):
            failures.append("its version detail %s is %s, not %s" % (
                name, "absent" if name not in actual else '"%s"' % actual[name],
                "absent" if name not in expected else '"%s"' % expected[name]))
    if tables != [actual.get("Translation")]:
        failures.append("its strings are in the tables %s, not in the one its Translation "
                        "names, %s" % (tables, actual.get("Translation")))
    for failure in failures:
        print("FAILED: %s: %s" % (exe, failure))
    if failures:
        sys.exit(1)
    print("as expected: %s: %d version details" % (exe, len(actual)))


if __name__ == "__main__":
    main()
