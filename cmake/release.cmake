# The release, in four stages, each reading only what the stages before it
# left in build/release/ and the manifest, cmake/release.json:
#
#   build    each package tree of the manifest from nothing, with its tests;
#            its downloads into dist/, its facts, link map and build log
#            into trees/PRESET/, its packages at the next version into
#            next/; then the source
#            archive, the bill of materials, SHA256SUMS and its signature,
#            in dist/
#   verify   dist/ holds the manifest's files, SHA256SUMS, its signature and
#            the bill check, the source archive builds and tests the
#            program, and reprotest rebuilds every package from it to the
#            same bytes
#   publish  the site, site/, on top of the last release's: the downloads,
#            the apt and dnf repositories, the page; signed
#   walk     the page in Chromium; the apt and RPM repositories walked as
#            their users walk them with apt, dnf and zypper, with the page's
#            commands; during a key rotation, as clients holding either key
#            alone meet them
#
# usage: cmake -P cmake/release.cmake               every stage, in order
#        cmake -DSTAGE=NAME -P cmake/release.cmake  one stage alone, again
#
# The site's address is the project's, debian/control's Homepage, which the
# page and the keyring and release packages' entries name. From the
# environment:
#   CATALOGO_PUBLISHED                 the site as the last release left it,
#                                      which this one adds to (none: a first)
#   CATALOGO_GPG_KEY                   the OpenPGP key that signs SHA256SUMS,
#                                      the RPMs and the repositories; during
#                                      a rotation two, the old one first,
#                                      then the new one, which both sign
#                                      SHA256SUMS and the apt indices, the
#                                      old one the RPMs and repomd.xml; the
#                                      keys that the packages carry
#   CATALOGO_PUBLIC_KEYS               the folder of those public keys, a
#                                      FINGERPRINT.asc each, if not
#                                      packaging/keys/; without one, the
#                                      keyring and release packages are
#                                      left out
#   CATALOGO_AUTHENTICODE_CERTIFICATE  the certificate (PEM) and private key that
#   CATALOGO_AUTHENTICODE_KEY          sign the Windows executable and installer
#   CATALOGO_AUTHENTICODE_CA           the root the certificate is checked against
#   CATALOGO_TIMESTAMP_URL             the time-stamping authority of those
# Without keys the release is unsigned, and says so.

cmake_minimum_required(VERSION 3.25)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(build "${source}/build")
set(release "${build}/release")
set(dist "${release}/dist")
set(trees "${release}/trees")
set(next "${release}/next")
set(site "${release}/site")
set(work "${release}/work")
set(stages build verify publish walk)

# Runs a command in the source tree; the release stops where one fails, and
# says which stage to run again once the fault is mended.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "The release's ${stage} stage failed (${status}): ${command}\n"
      "Once mended, run it again alone: cmake -DSTAGE=${stage} -P cmake/release.cmake")
  endif()
endfunction()

# Sets VAR to the lines that the manifest's reader, cmake/manifest.py, gives
# for ARGN, a list item each.
function(manifest var)
  execute_process(COMMAND python3 cmake/manifest.py ${ARGN} WORKING_DIRECTORY "${source}"
    OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${lines}")
  set(${var} ${lines} PARENT_SCOPE)
endfunction()
# The package presets, in the manifest's order.
manifest(presets trees)

# The releaser's keys, and the options that sign with each of them. Each
# must sign for 90 days more at least (cmake/check-keys.sh), which the
# stages that sign check first.
set(keys)
set(signers)
if(DEFINED ENV{CATALOGO_GPG_KEY})
  separate_arguments(keys UNIX_COMMAND "$ENV{CATALOGO_GPG_KEY}")
  foreach(key IN LISTS keys)
    list(APPEND signers --local-user ${key})
  endforeach()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/public-keys.cmake")
function(check_keys)
  if(keys)
    run(bash cmake/check-keys.sh "${CATALOGO_DEFAULT_PUBLIC_KEYS}" ${keys})
  endif()
endfunction()

# The release's version and date, and the project's address (debian/control's
# Homepage), where the site is published, as the build stage's trees gave
# them.
macro(read_facts)
  list(GET presets 0 first)
  if(NOT EXISTS "${trees}/${first}/facts.json")
    message(FATAL_ERROR "${trees}/${first}/facts.json is missing: run the build stage first "
      "(cmake -DSTAGE=build -P cmake/release.cmake).")
  endif()
  file(READ "${trees}/${first}/facts.json" facts)
  string(JSON version GET "${facts}" version)
  string(JSON epoch GET "${facts}" sourceDateEpoch)
  string(JSON url GET "${facts}" url)
  set(name catalogo-cd-${version})
endmacro()

function(stage_build)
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
  # Every file is dated by the changelog, and a date still to come cannot be
  # a release's: rpm would not clamp the files' times to it.
  execute_process(COMMAND dpkg-parsechangelog -l debian/changelog -STimestamp
    WORKING_DIRECTORY "${source}" OUTPUT_VARIABLE dated OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND date +%s OUTPUT_VARIABLE now OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(dated GREATER now)
    message(FATAL_ERROR "The changelog's top entry is dated later than now: a release is "
      "dated when it is made, so date the entry now (dch -r) and commit it.")
  endif()
  check_keys()

  # The test runner, built for this machine, drives every package tree's programs.
  run(${CMAKE_COMMAND} --preset default)
  run(${CMAKE_COMMAND} --build --preset default --target catalogo-cd-tests)

  # Each preset's tree from nothing, with its tests, all at once: each waits
  # on Debian's mirror, its roots' disks or wine much of its time. Each
  # one's output goes to trees/PRESET/log, shown in the manifest's order.
  # The packages its release-facts.json names land in dist/, its facts,
  # link map and build log in trees/PRESET/, and its packages at the next
  # version in next/.
  file(REMOVE_RECURSE "${dist}" "${trees}" "${next}")
  file(MAKE_DIRECTORY "${dist}" "${next}")
  foreach(preset IN LISTS presets)
    file(REMOVE_RECURSE "${build}/${preset}")
    file(MAKE_DIRECTORY "${trees}/${preset}")
  endforeach()
  # (No semicolon: a CMake list would split the script there.)
  run(bash -c [[
    trees=$1 jobs=() failed=
    shift
    for preset do
      cmake --workflow --preset "$preset" >"$trees/$preset/log" 2>&1 &
      jobs+=($!)
    done
    for preset do
      wait "${jobs[0]}" || failed+=" $preset"
      jobs=("${jobs[@]:1}")
      cat "$trees/$preset/log"
    done
    if [ -n "$failed" ]
    then
      echo "The trees that failed, their output above:$failed"
      exit 1
    fi
    ]] sh "${trees}" ${presets})
  foreach(preset IN LISTS presets)
    file(READ "${build}/${preset}/release-facts.json" facts)
    string(JSON count LENGTH "${facts}" packages)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON package GET "${facts}" packages ${index})
      file(COPY "${package}" DESTINATION "${dist}")
    endforeach()
    # The link map, of a tree that links its program itself, beside the
    # facts that name it (KEY-NOTFOUND where there is none).
    foreach(key IN ITEMS linkMap)
      string(JSON file ERROR_VARIABLE missing GET "${facts}" ${key})
      if(file)
        file(COPY "${file}" DESTINATION "${trees}/${preset}")
        get_filename_component(file_name "${file}" NAME)
        string(JSON facts SET "${facts}" ${key} "\"${trees}/${preset}/${file_name}\"")
      endif()
    endforeach()
    file(WRITE "${trees}/${preset}/facts.json" "${facts}\n")
    file(GLOB next_packages "${build}/${preset}/tests/next-version/catalogo-cd*")
    file(COPY ${next_packages} DESTINATION "${next}")
  endforeach()
  run(bash cmake/publish.sh sums "${next}")
  read_facts()

  # The source archive: the committed files in one folder, as `git archive`
  # writes them for the commit, compressed without a name or time stamp.
  run(sh -c "git archive --format=tar --prefix=\"$1/\" HEAD | gzip -9n >\"$2\""
    sh ${name} "${dist}/${name}.tar.gz")
  # The bill of materials, from each tree's facts, link map and packages.
  file(GLOB facts_files "${trees}/*/facts.json")
  run(/usr/bin/python3 cmake/sbom.py "${dist}" "${dist}/${name}.spdx.json" ${name}.tar.gz ${facts_files})
  # SHA256SUMS, as `sha256sum` writes it in the C locale.
  run(bash cmake/publish.sh sums "${dist}")
  if(keys)
    run(gpg --batch --yes ${signers} --armor --detach-sign
      --output "${dist}/SHA256SUMS.asc" "${dist}/SHA256SUMS")
  else()
    message(STATUS "The release is unsigned: CATALOGO_GPG_KEY names no key to sign SHA256SUMS, "
      "the RPMs and the repositories' indices with.")
  endif()
  # Every file readable by anyone, whatever the umask.
  file(CHMOD_RECURSE "${dist}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  message(STATUS "The release's downloads: ${dist}")
endfunction()

function(stage_verify)
  read_facts()
  # dist/ holds the manifest's files, SHA256SUMS and its signature check
  # them, and the bill of materials is whole.
  run(bash tests/release/check-dist.sh "${dist}" ${version} "${work}/dist")
  # The source archive builds and tests the program on its own, and
  # rebuilds every package to the same bytes.
  run(bash tests/release/check-source.sh "${dist}" ${version} "${work}/source")
endfunction()

function(stage_publish)
  read_facts()
  # The site to publish, site/: this release's downloads and its
  # repositories on top of the site that the last release published, if the
  # releaser names it (CATALOGO_PUBLISHED); the signatures; the page, whose
  # commands name the site's address.
  set(published -)
  if(DEFINED ENV{CATALOGO_PUBLISHED})
    set(published "$ENV{CATALOGO_PUBLISHED}")
    message(STATUS "Published on top of ${published}")
  else()
    message(STATUS "The repositories start empty: CATALOGO_PUBLISHED names no site of an earlier release.")
  endif()
  # A version published again must bring the same files, and the same
  # files give the same site: the check publishes dist/ again on top of the
  # site, before it is signed, and compares.
  run(bash cmake/publish.sh make "${site}" "${dist}" ${version} ${epoch} "${published}")
  run(bash tests/release/check-republish.sh "${site}" "${dist}" ${version} ${epoch} "${published}"
    "${work}/republish")
  if(keys)
    check_keys()
    run(bash cmake/publish.sh sign "${site}" ${keys})
  else()
    message(STATUS "The repositories are unsigned: CATALOGO_GPG_KEY names no key.")
  endif()
  # The Windows signatures are timestamped by the releaser's time-stamping
  # authority (RFC 3161), CATALOGO_TIMESTAMP_URL, or expire with the certificate.
  if(NOT "$ENV{CATALOGO_AUTHENTICODE_CERTIFICATE}" STREQUAL ""
     AND "$ENV{CATALOGO_TIMESTAMP_URL}" STREQUAL "")
    message(STATUS "The Windows signatures will not outlive their certificate: "
      "CATALOGO_TIMESTAMP_URL names no time-stamping authority to timestamp them.")
  endif()
  run(/usr/bin/python3 cmake/make-page.py "${source}" "${site}" ${version} "${url}")
  message(STATUS "The site to publish, as it is, at ${url}: ${site}")
endfunction()

function(stage_walk)
  read_facts()
  if(NOT EXISTS "${site}/index.html")
    message(FATAL_ERROR "${site}/index.html is missing: run the publish stage first "
      "(cmake -DSTAGE=publish -P cmake/release.cmake).")
  endif()
  # The page as a browser and its user meet it, its screenshots kept.
  run(/usr/bin/python3 tests/site/check-page.py "${site}" "${work}/page" "${url}")
  # The repositories as their users walk them, in throwaway roots, with the
  # next version published on top.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(keys AND uid STREQUAL "0")
    set(runner "${build}/default/tests/catalogo-cd-tests")
    # apt on each Debian release of the manifest, in a root of its own.
    manifest(releases debian)
    foreach(release IN LISTS releases)
      string(REGEX MATCH "^[^ ]+" suite "${release}")
      run(bash tests/release/check-apt-repository.sh "${site}" ${version} "${next}" "${work}/apt-${suite}"
        "${runner}" ${suite})
    endforeach()
    run(bash tests/release/check-dnf-repository.sh "${site}" ${version} "${next}" "${work}/rpm-test" "${runner}")
    run(bash tests/release/check-zypper-repository.sh "${site}" ${version} "${next}" "${work}/zypper"
      "${runner}")
  else()
    message(STATUS "The repositories are not walked: that takes root (a throwaway root, chroot) "
      "and the keys (CATALOGO_GPG_KEY).")
  endif()
endfunction()

if(DEFINED STAGE)
  if(NOT STAGE IN_LIST stages)
    list(JOIN stages ", " names)
    message(FATAL_ERROR "STAGE is one of ${names}, not '${STAGE}'.")
  endif()
  set(run_stages ${STAGE})
else()
  set(run_stages ${stages})
endif()
foreach(stage IN LISTS run_stages)
  message(STATUS "The release's ${stage} stage")
  cmake_language(CALL stage_${stage})
endforeach()
