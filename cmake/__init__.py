"""The build's Python modules, imported by the release from the tree's top
(third_party, the notices' reader of linker maps, which the bill reads too)."""
