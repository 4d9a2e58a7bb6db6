# The release: every download of the project, each package built by its own
# tree and tested there as its user gets it; the source archive; the bill of
# materials; all collected in build/release/dist/ with a SHA256SUMS that
# `sha256sum -c` reads, checked, rebuilt from the source archive by reprotest
# under varied conditions to the same bytes, and signed; and the one folder
# to publish, build/release/site/: the page, the downloads of every version,
# the apt and dnf repositories and the key.
#
# usage: cmake -P cmake/release.cmake     from a clone whose files are committed
#
# Where the site lives, named in the environment:
#   CATALOGO_REPOSITORY_URL            its address, which the page and the
#                                      repositories' entries name
#   CATALOGO_PUBLISHED                 the site as the last release left it,
#                                      which this one adds to (none: a first)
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

# What a release holds: the packages of these presets' trees,
set(presets
  deb            # the Debian package for this machine, amd64, and its debug symbols
  arm64-deb      # the Debian package for arm64, and its debug symbols
  tarball        # the tarball and the RPM for any Linux on x86_64
  arm64-tarball  # the tarball and the RPM for any Linux on aarch64
  windows)       # the Windows ZIP and installer
# the source archive and the bill of materials (below).

# Runs a command in the source tree; the release stops where one fails.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The packages are built from the working tree and the source archive from
# the commit: they must be the same files, or the rebuild from the archive
# would differ only at the very end.
execute_process(COMMAND git status --porcelain WORKING_DIRECTORY "${source}"
  OUTPUT_VARIABLE changes RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "A release is cut from a git clone, whose commit makes the source archive.")
elseif(changes)
  message(FATAL_ERROR "The working tree differs from HEAD; commit (or stash) these first, so "
    "that the packages and the source archive are made of the same files:\n${changes}")
endif()

# The test runner, built for this machine, drives every package tree's programs.
run(${CMAKE_COMMAND} --preset default)
run(${CMAKE_COMMAND} --build --preset default --target catalogo-cd-tests)

# Each preset's tree from nothing, with its tests; the packages it names in
# its release-facts.json land in dist/, and the release's version and date
# are those its trees give.
file(REMOVE_RECURSE "${dist}")
file(MAKE_DIRECTORY "${dist}")
set(facts_files)
foreach(preset IN LISTS presets)
  file(REMOVE_RECURSE "${build}/${preset}")
  run(${CMAKE_COMMAND} --workflow --preset ${preset})
  set(facts_file "${build}/${preset}/release-facts.json")
  file(READ "${facts_file}" facts)
  string(JSON count LENGTH "${facts}" packages)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON package GET "${facts}" packages ${index})
    file(COPY "${package}" DESTINATION "${dist}")
  endforeach()
  list(APPEND facts_files "${facts_file}")
endforeach()
string(JSON version GET "${facts}" version)
string(JSON epoch GET "${facts}" sourceDateEpoch)
set(name catalogo-cd-${version})

# The source archive: the committed files in one folder, as `git archive`
# writes them for the commit, compressed without a name or time stamp.
run(sh -c "git archive --format=tar --prefix=\"$1/\" HEAD | gzip -9n >\"$2\""
  sh ${name} "${dist}/${name}.tar.gz")
# The bill of materials, from each tree's facts, link map and packages.
run(python3 cmake/sbom.py "${dist}" "${dist}/${name}.spdx.json" ${name}.tar.gz ${facts_files})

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

# dist/ holds what the tests expect, SHA256SUMS checks it, and the bill of
# materials is whole and names what the tests expect each program to link.
run(bash tests/release/check-dist.sh "${dist}" "${version}" tests/release/dist.txt)
# Debian's own python3 finds Debian's python3-license-expression.
run(/usr/bin/python3 tests/release/check-sbom.py "${dist}/${name}.spdx.json" "${dist}")
# The source archive builds and tests the program on its own.
run(bash tests/release/check-source.sh "${dist}/${name}.tar.gz" "${release}/unpacked")

# The source archive rebuilds the release: reprotest unpacks nothing itself,
# so the archive is unpacked here, and builds every preset's packages from it
# twice, in another folder, under another umask, time zone, locale, home,
# environment, kernel version and processor count. Both builds must give
# the same bytes, and the first the release's.
set(rebuild "${release}/rebuild")
set(store "${release}/reprotest")
file(REMOVE_RECURSE "${rebuild}" "${store}")
file(ARCHIVE_EXTRACT INPUT "${dist}/${name}.tar.gz" DESTINATION "${rebuild}")
# No one can make a timestamp twice, so the rebuild signs nothing: the
# Authenticode signatures, detached from the executable in dist/'s ZIP and
# from its installer into authenticode/, are attached by the windows preset
# to its own, which then has the release's bytes (or stops).
set(windows_options "")
if(NOT "$ENV{CATALOGO_AUTHENTICODE_CERTIFICATE}" STREQUAL "")
  set(signatures "${release}/authenticode")
  file(REMOVE_RECURSE "${signatures}")
  file(GLOB zip "${dist}/*-win64.zip")
  file(GLOB msi "${dist}/*-win64.msi")
  run(${CMAKE_COMMAND} "-DZIP=${zip}" "-DMSI=${msi}" "-DSIGNATURES=${signatures}"
    -P cmake/authenticode.cmake)
  set(windows_options " '-DCATALOGO_AUTHENTICODE_SIGNATURES=${signatures}'")
endif()
set(commands)
foreach(preset IN LISTS presets)
  set(configure "cmake --preset ${preset} -DBUILD_TESTING=OFF")
  if(preset STREQUAL "windows")
    string(APPEND configure "${windows_options}")
  endif()
  list(APPEND commands "${configure} >/dev/null && cmake --build --preset ${preset}")
endforeach()
list(JOIN commands " && " commands)
run(reprotest --vary=-all,+environment,+build_path,+kernel,+aslr,+num_cpus,+home,+locales,+exec_path,+timezone,+umask
  --store-dir "${store}" --source-root "${rebuild}/${name}"
  "${commands}" "build/*/packages/catalogo-cd*")
run(bash tests/release/check-rebuild.sh "${dist}" "${store}/control/source-root/build"
  SHA256SUMS ${name}.tar.gz ${name}.spdx.json)
# The site to publish, build/release/site/: this release's downloads and its
# repositories on top of the site that the last release published, if the
# releaser names it (CATALOGO_PUBLISHED), and the page. The same steps on the
# rebuilt packages give the same bytes. CATALOGO_REPOSITORY_URL is the
# site's address, which the repositories' entries and the page name.
set(site "${release}/site")
set(published -)
if(DEFINED ENV{CATALOGO_PUBLISHED})
  set(published "$ENV{CATALOGO_PUBLISHED}")
  message(STATUS "Published on top of ${published}")
else()
  message(STATUS "The repositories start empty: CATALOGO_PUBLISHED names no site of an earlier release.")
endif()
set(url -)
if(DEFINED ENV{CATALOGO_REPOSITORY_URL})
  set(url "$ENV{CATALOGO_REPOSITORY_URL}")
else()
  message(STATUS "The site has no address, and the repositories no catalogo-cd.sources and "
    "catalogo-cd.repo: CATALOGO_REPOSITORY_URL names none.")
endif()
# The site of DIST, into SITE, unsigned.
function(make_site site dist)
  run(bash cmake/publish.sh make "${site}" "${dist}" ${version} ${epoch} "${published}")
  if(NOT url STREQUAL "-")
    run(bash cmake/publish.sh address "${site}" "${url}")
  endif()
  run(/usr/bin/python3 cmake/make-page.py "${source}" "${site}" ${version} "${url}")
endfunction()
make_site("${site}" "${dist}")
set(rebuilt_dist "${release}/rebuilt-dist")
file(REMOVE_RECURSE "${rebuilt_dist}")
file(COPY "${dist}/" DESTINATION "${rebuilt_dist}")
file(GLOB rebuilt "${store}/control/source-root/build/*/packages/catalogo-cd*")
file(COPY ${rebuilt} DESTINATION "${rebuilt_dist}")
make_site("${release}/site-rebuilt" "${rebuilt_dist}")
run(diff -r "${site}" "${release}/site-rebuilt")
message(STATUS "The site made of the rebuilt packages has the same bytes.")
# A version published again must bring the same files.
run(bash tests/release/check-republish.sh "${site}" "${dist}" ${version} ${epoch} "${release}/republish")

# Last, the signatures of SHA256SUMS and of the repositories (the RPMs are
# signed in their trees), and their checks: gpgv's, and apt's and dnf's own,
# each in a throwaway root, as a user walks it from install to upgrade to
# removal, with the commands of the page. The page shows the key.
if(DEFINED ENV{CATALOGO_GPG_KEY})
  run(gpg --batch --yes --local-user "$ENV{CATALOGO_GPG_KEY}" --armor --detach-sign
    --output "${dist}/SHA256SUMS.asc" "${dist}/SHA256SUMS")
  run(bash tests/release/check-signatures.sh "${dist}" "${release}/signatures")
  if(NOT EXISTS "${site}/downloads/${version}/SHA256SUMS.asc")
    file(COPY "${dist}/SHA256SUMS.asc" DESTINATION "${site}/downloads/${version}")
  endif()
  run(bash cmake/publish.sh sign "${site}" "$ENV{CATALOGO_GPG_KEY}")
  run(/usr/bin/python3 cmake/make-page.py "${source}" "${site}" ${version} "${url}")
else()
  message(STATUS "The release and its repositories are unsigned: CATALOGO_GPG_KEY names no "
    "key to sign SHA256SUMS, the RPMs and the repositories' indices with.")
endif()
# The Windows signatures are timestamped by the releaser's time-stamping
# authority (RFC 3161), CATALOGO_TIMESTAMP_URL, or expire with the certificate.
if(NOT "$ENV{CATALOGO_AUTHENTICODE_CERTIFICATE}" STREQUAL ""
   AND "$ENV{CATALOGO_TIMESTAMP_URL}" STREQUAL "")
  message(STATUS "The Windows signatures will not outlive their certificate: "
    "CATALOGO_TIMESTAMP_URL names no time-stamping authority to timestamp them.")
endif()
# The page as a browser and its user meet it, its screenshots kept.
set(address)
if(NOT url STREQUAL "-")
  set(address "${url}")
endif()
run(/usr/bin/python3 tests/site/check-page.py "${site}" "${release}/page" ${address})
message(STATUS "The site to publish, as it is, at the address CATALOGO_REPOSITORY_URL: ${site}")

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(DEFINED ENV{CATALOGO_GPG_KEY} AND NOT url STREQUAL "-" AND uid STREQUAL "0")
  # The next version, made by the deb and tarball trees with the patch
  # number raised, as the walks publish it on top of this one.
  set(next_dist "${release}/next-dist")
  file(REMOVE_RECURSE "${next_dist}")
  file(GLOB next_packages "${build}/deb/tests/next-version/*.deb" "${build}/tarball/tests/next-version/*.rpm")
  file(COPY ${next_packages} DESTINATION "${next_dist}")
  run(sh -c "cd \"$1\" && sha256sum * >SHA256SUMS" sh "${next_dist}")
  set(runner "${build}/default/tests/catalogo-cd-tests")
  run(bash tests/release/check-apt-repository.sh "${site}" ${version} "${next_dist}" "${release}/apt-test" "${runner}")
  run(bash tests/release/check-dnf-repository.sh "${site}" ${version} "${next_dist}" "${release}/rpm-test" "${runner}")
else()
  message(STATUS "The repositories are not tried: that takes root (a throwaway root, chroot), "
    "their address (CATALOGO_REPOSITORY_URL) and the key (CATALOGO_GPG_KEY).")
endif()
