"""The tests' Python, imported from the tree's top, where its scripts run as
modules: python3 -m tests.FOLDER.NAME."""
