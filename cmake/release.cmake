# The release: every download of the project, each package built by its own
# tree and tested there as its user gets it; the source archive; the bill of
# materials; all collected in build/release/dist/ with a SHA256SUMS that
# `sha256sum -c` reads, checked against the list the tests keep, built twice
# more by reprotest under varied conditions to the same bytes, and signed.
#
# usage: cmake -P cmake/release.cmake              the release, from a clone
#        cmake -DTESTS=OFF -P cmake/release.cmake  the files alone: reprotest's build
#
# The releaser's keys, named in the environment (none: an unsigned release):
#   CATALOGO_GPG_KEY                   the OpenPGP key that signs SHA256SUMS
#   CATALOGO_AUTHENTICODE_CERTIFICATE  the certificate (PEM) and private key that
#   CATALOGO_AUTHENTICODE_KEY          sign the Windows executable and installer
#   CATALOGO_AUTHENTICODE_CA           the root the certificate is checked against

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
set(trees)
function(tree preset)
  file(REMOVE_RECURSE "${build}/${preset}")
  if(TESTS)
    run(${CMAKE_COMMAND} --workflow --preset ${preset})
  else()
    run(${CMAKE_COMMAND} --preset ${preset} -DBUILD_TESTING=OFF)
    run(${CMAKE_COMMAND} --build --preset ${preset})
  endif()
  list(APPEND trees "${build}/${preset}")
  set(trees ${trees} PARENT_SCOPE)
endfunction()

# The test runner, built for this machine, drives every package tree's programs.
if(TESTS)
  run(${CMAKE_COMMAND} --preset default)
  run(${CMAKE_COMMAND} --build --preset default --target catalogo-cd-tests)
endif()

# What a release holds: the packages of these trees,
tree(deb)            # the Debian package for this machine, amd64
tree(arm64-deb)      # the Debian package for arm64
tree(tarball)        # the tarball for any Linux on x86_64
tree(arm64-tarball)  # the tarball for any Linux on aarch64
tree(windows)        # the Windows ZIP and installer

file(REMOVE_RECURSE "${dist}")
file(MAKE_DIRECTORY "${dist}")
foreach(tree IN LISTS trees)
  file(GLOB packages LIST_DIRECTORIES false "${tree}/packages/*")
  file(COPY ${packages} DESTINATION "${dist}")
endforeach()
file(STRINGS "${build}/deb/CMakeCache.txt" version REGEX "^CMAKE_PROJECT_VERSION:")
string(REGEX REPLACE ".*=" "" version "${version}")
set(name catalogo-cd-${version})

# the source archive: the committed files in one folder, as `git archive`
# writes them for the commit, compressed without a name or time stamp,
run(sh -c "git archive --format=tar --prefix=\"$1/\" HEAD | gzip -9n >\"$2\""
  sh ${name} "${dist}/${name}.tar.gz")

# and the bill of materials of them all.
run(python3 cmake/sbom.py "${dist}" "${dist}/${name}.spdx.json" ${name}.tar.gz ${trees})

# SHA256SUMS, as `sha256sum` writes it in the C locale; every file readable
# by anyone, whatever the umask.
file(GLOB files RELATIVE "${dist}" "${dist}/*")
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 "${dist}/${file}" hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")
file(CHMOD_RECURSE "${dist}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "The release: ${dist}")
if(NOT TESTS)
  return()
endif()

# dist/ holds what the tests expect, SHA256SUMS checks it, and the bill of
# materials is whole.
run(bash tests/release/check.sh "${dist}" "${version}" tests/release/dist.txt)
set(maps ${trees})
list(TRANSFORM maps APPEND /catalogo-cd.map)
# Debian's own python3 finds Debian's python3-license-expression.
run(/usr/bin/python3 tests/release/check-sbom.py "${dist}/${name}.spdx.json" "${dist}" ${maps})
# The source archive builds and tests the program on its own.
run(bash tests/release/check-source.sh "${dist}/${name}.tar.gz" "${release}/unpacked")

# The same commit built twice more elsewhere, by reprotest: in another
# folder, under another umask, time zone, locale, home, environment, kernel
# version and processor count. Its first build must give the release's
# bytes, its second the first's.
set(clone "${release}/clone")
set(store "${release}/reprotest")
file(REMOVE_RECURSE "${clone}" "${store}")
run(git clone --quiet --no-hardlinks "${source}" "${clone}")
run(reprotest --vary=-all,+environment,+build_path,+kernel,+aslr,+num_cpus,+home,+locales,+exec_path,+timezone,+umask
  --store-dir "${store}" --source-root "${clone}"
  "cmake -DTESTS=OFF -P cmake/release.cmake" "build/release/dist/*")
run(bash tests/release/check.sh "${dist}" "${version}" tests/release/dist.txt
  "${store}/control/source-root/build/release/dist")

# Last, the signature of SHA256SUMS, and the check of every signature.
if(DEFINED ENV{CATALOGO_GPG_KEY})
  run(gpg --batch --yes --local-user "$ENV{CATALOGO_GPG_KEY}" --armor --detach-sign
    --output "${dist}/SHA256SUMS.asc" "${dist}/SHA256SUMS")
  run(bash tests/release/check-signatures.sh "${dist}" "${release}/signatures")
else()
  message(STATUS "The release is unsigned: CATALOGO_GPG_KEY names no key to sign SHA256SUMS with.")
endif()
