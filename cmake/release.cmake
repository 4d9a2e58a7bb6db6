# The release: every download of the project, each built by its own tree and
# tested there as its user gets it, collected in build/release/dist/ with a
# SHA256SUMS that `sha256sum -c` reads, checked against the list the tests
# keep, and built twice more by reprotest under varied conditions, which
# must give the same bytes as the release.
#
# usage: cmake -P cmake/release.cmake              the release, from a fresh clone
#        cmake -DTESTS=OFF -P cmake/release.cmake  the artifacts alone: reprotest's build

cmake_minimum_required(VERSION 3.25)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(build "${source}/build")
set(release "${build}/release")
set(dist "${release}/dist")
if(NOT DEFINED TESTS)
  set(TESTS ON)
endif()

# Runs a command in the source tree; the release stops where one fails.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Builds the tree of PRESET from nothing, with its tests unless TESTS is
# OFF; the packages it makes land in the release.
set(artifacts)
function(tree preset)
  file(REMOVE_RECURSE "${build}/${preset}")
  if(TESTS)
    run(${CMAKE_COMMAND} --workflow --preset ${preset})
  else()
    run(${CMAKE_COMMAND} --preset ${preset} -DBUILD_TESTING=OFF)
    run(${CMAKE_COMMAND} --build --preset ${preset})
  endif()
  file(GLOB made LIST_DIRECTORIES false "${build}/${preset}/packages/*")
  list(APPEND artifacts ${made})
  set(artifacts ${artifacts} PARENT_SCOPE)
endfunction()

# The test runner, built for this machine, drives every package tree's programs.
if(TESTS)
  run(${CMAKE_COMMAND} --preset default)
  run(${CMAKE_COMMAND} --build --preset default --target catalogo-cd-tests)
endif()

# What a release holds: the packages of these trees.
tree(deb)            # the Debian package for this machine, amd64
tree(arm64-deb)      # the Debian package for arm64
tree(tarball)        # the tarball for any Linux on x86_64
tree(arm64-tarball)  # the tarball for any Linux on aarch64
tree(windows)        # the Windows ZIP and installer

# dist/: the artifacts, readable by anyone whatever the umask, and their sums.
file(REMOVE_RECURSE "${dist}")
file(MAKE_DIRECTORY "${dist}")
set(names)
foreach(file IN LISTS artifacts)
  get_filename_component(name "${file}" NAME)
  file(COPY_FILE "${file}" "${dist}/${name}")
  file(CHMOD "${dist}/${name}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND names ${name})
endforeach()
# Sorted by name, as `sha256sum` writes them in the C locale.
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 "${dist}/${name}" hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")
file(CHMOD "${dist}/SHA256SUMS" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "The release: ${dist}")
if(NOT TESTS)
  return()
endif()

# dist/ holds what the tests expect, and SHA256SUMS checks it.
file(STRINGS "${build}/deb/CMakeCache.txt" version REGEX "^CMAKE_PROJECT_VERSION:")
string(REGEX REPLACE ".*=" "" version "${version}")
run(bash tests/release/check.sh "${dist}" "${version}" tests/release/dist.txt)

# The same source built twice more elsewhere, by reprotest: from the
# committed files, in another folder, under another umask, time zone, locale,
# home, environment, kernel version and processor count. Its first build must
# give the release's bytes, its second the first's.
set(copy "${release}/source")
set(store "${release}/reprotest")
file(REMOVE_RECURSE "${copy}" "${store}")
file(MAKE_DIRECTORY "${copy}")
run(sh -c "git archive HEAD | tar -x -C \"$1\"" sh "${copy}")
run(reprotest --vary=-all,+environment,+build_path,+kernel,+aslr,+num_cpus,+home,+locales,+exec_path,+timezone,+umask
  --store-dir "${store}" --source-root "${copy}"
  "cmake -DTESTS=OFF -P cmake/release.cmake" "build/release/dist/*")
run(bash tests/release/check.sh "${dist}" "${version}" tests/release/dist.txt
  "${store}/control/source-root/build/release/dist")
