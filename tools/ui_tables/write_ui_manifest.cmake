# cmake -DUI_SOURCE=<dir> -DOUTPUT=<manifest.json> -DREPOSITORY=<dir> -P write_ui_manifest.cmake
# The page's build facts: when it was built, from which revision, and a SHA-256
# over its files (names and contents, in name order).
file(GLOB_RECURSE files RELATIVE "${UI_SOURCE}" "${UI_SOURCE}/*")
list(SORT files)
set(digest_input "")
foreach(f ${files})
  file(SHA256 "${UI_SOURCE}/${f}" h)
  string(APPEND digest_input "${f} ${h}\n")
endforeach()
string(SHA256 digest "${digest_input}")
string(TIMESTAMP built "%Y-%m-%dT%H:%M:%SZ" UTC)
set(revision "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C "${REPOSITORY}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
file(WRITE "${OUTPUT}.tmp"
  "{\"format\":\"velto-ui-manifest/v1\",\"buildTime\":\"${built}\",\"sourceRevision\":\"${revision}\",\"sha256\":\"${digest}\"}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
