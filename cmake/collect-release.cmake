# Copies a release's artifacts into one folder, which it empties first, and
# lists them in SHA256SUMS as `sha256sum` writes it, sorted by name.
# usage: cmake -DDIST=<folder> -DFILES=<artifact;...> -P collect-release.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${DIST}")
file(MAKE_DIRECTORY "${DIST}")
set(names)
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the release lacks ${file}")
  endif()
  get_filename_component(name "${file}" NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "two artifacts are named ${name}")
  endif()
  list(APPEND names "${name}")
  # Whatever the umask, a file anyone may read.
  file(COPY_FILE "${file}" "${DIST}/${name}")
  file(CHMOD "${DIST}/${name}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

list(SORT names)
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 "${DIST}/${name}" hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${DIST}/SHA256SUMS" "${sums}")
file(CHMOD "${DIST}/SHA256SUMS" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "${DIST}: ${names} and SHA256SUMS")
