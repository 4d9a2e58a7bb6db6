# OUT is the entry (a JSON object) of the preset PRESET in MANIFEST, the text
# of packaging/manifest.json; empty where it has none. For the package trees
# and the checks that hold a document to the manifest.
function(catalogo_manifest_preset out manifest preset)
  set(${out} "" PARENT_SCOPE)
  string(JSON last LENGTH "${manifest}" presets)
  math(EXPR last "${last} - 1")
  foreach(index RANGE ${last})
    string(JSON entry GET "${manifest}" presets ${index})
    string(JSON name GET "${entry}" preset)
    if(name STREQUAL preset)
      set(${out} "${entry}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
