# Each source folder's README says which of our libraries (zvt_*) each of
# its libraries may link, one line a library under "## Links (checked by
# the build)":
#   - `zvt_race`: `zvt_raceevents`, `zvt_cupoll`
# The configure step stops when a library links one of ours that its
# folder's README does not allow, or when the README does not list it.
# The two functions below also run in script mode (the self-test).

# found: whether the README has the target's line; out: what it allows.
function(zvt_readme_allowed_links readme target found out)
  set(${found} FALSE PARENT_SCOPE)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${readme}")
    return()
  endif()
  file(STRINGS "${readme}" lines REGEX "^- `${target}`:")
  if(NOT lines)
    return()
  endif()
  list(GET lines 0 line)
  string(REGEX REPLACE "^- `${target}`:" "" line "${line}")
  string(REGEX MATCHALL "`zvt_[a-z0-9_]+`" names "${line}")
  set(allowed "")
  foreach(n IN LISTS names)
    string(REPLACE "`" "" n "${n}")
    list(APPEND allowed ${n})
  endforeach()
  set(${found} TRUE PARENT_SCOPE)
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

# Of `links`, ours (zvt_*) that `allowed` does not hold.
function(zvt_links_not_allowed links allowed out)
  set(bad "")
  foreach(l IN LISTS links)
    if(l MATCHES "^zvt_" AND NOT l IN_LIST allowed)
      list(APPEND bad ${l})
    endif()
  endforeach()
  set(${out} "${bad}" PARENT_SCOPE)
endfunction()

# Every library of the source folders, against its folder's README.
function(zvt_check_readme_links)
  get_property(core GLOBAL PROPERTY ZVT_CORE_TARGETS)
  get_property(screens GLOBAL PROPERTY ZVT_SCREEN_TARGETS)
  foreach(t IN LISTS core screens ARGN)
    get_target_property(dir ${t} SOURCE_DIR)
    set(readme "${dir}/README.md")
    zvt_readme_allowed_links("${readme}" ${t} found allowed)
    if(NOT found)
      message(FATAL_ERROR "${readme} does not say what ${t} may link (a line \"- `${t}`: ...\" under \"## Links (checked by the build)\")")
    endif()
    # Only libraries of the source folders count: a test build links its
    # own support into everything.
    get_target_property(links ${t} LINK_LIBRARIES)
    set(ours "")
    foreach(l IN LISTS links)
      if(TARGET ${l})
        get_target_property(ldir ${l} SOURCE_DIR)
        if(ldir MATCHES "^${CMAKE_SOURCE_DIR}/src(/|$)")
          list(APPEND ours ${l})
        endif()
      endif()
    endforeach()
    zvt_links_not_allowed("${ours}" "${allowed}" bad)
    if(bad)
      message(FATAL_ERROR "${t} links ${bad}, which ${readme} does not allow")
    endif()
  endforeach()
endfunction()
