"""The release's Python modules (manifest, page_commands, sbom), imported from
the tree's top, where its scripts run as modules: python3 -m release.NAME."""
