# Stands in for a project() that names version 9.8.7.
set(PROJECT_VERSION 9.8.7)
