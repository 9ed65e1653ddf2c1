# cmake -DOUT=DIR -P ZvtLinkCheckSelfTest.cmake: the README link check reads
# a folder's allow-list and names a link it does not allow.
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/ZvtLinkCheck.cmake)
set(readme "${OUT}/README.md")
file(WRITE "${readme}" "# demo\n\n## Links (checked by the build)\n- `zvt_demo`: `zvt_shellcore`, `zvt_cumessage`\n- `zvt_alone`: none of ours\n")

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: got \"${got}\", want \"${want}\"")
  endif()
endfunction()

zvt_readme_allowed_links("${readme}" zvt_demo found allowed)
expect("listed" "${found}" "TRUE")
expect("allowed" "${allowed}" "zvt_shellcore;zvt_cumessage")
zvt_links_not_allowed("zvt_shellcore;Qt6::Core;zvt_cumessage" "${allowed}" bad)
expect("allowed links" "${bad}" "")
# A library that reaches for the race core: refused, by name.
zvt_links_not_allowed("zvt_shellcore;zvt_race;Qt6::Core;zvt_live" "${allowed}" bad)
expect("links not allowed" "${bad}" "zvt_race;zvt_live")
zvt_readme_allowed_links("${readme}" zvt_alone found allowed)
expect("none of ours" "${found};${allowed}" "TRUE;")
zvt_links_not_allowed("zvt_shellcore" "${allowed}" bad)
expect("none of ours, linking one" "${bad}" "zvt_shellcore")
# Not listed, or no README at all: the configure step would stop.
zvt_readme_allowed_links("${readme}" zvt_other found allowed)
expect("not listed" "${found}" "FALSE")
zvt_readme_allowed_links("${OUT}/missing.md" zvt_demo found allowed)
expect("no README" "${found}" "FALSE")
message(STATUS "README link check: every case as expected")
