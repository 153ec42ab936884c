# The story composer: the real content composes, and malformed level files stop it without
# leaving an output behind. -DCOMPOSER=... -DSOURCE=<repo> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB levels ${SOURCE}/content/story/levels/*.json)
list(SORT levels)

function(compose expect out)
  execute_process(COMMAND ${COMPOSER} --base ${SOURCE}/content/story/base.json --out ${out} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(expect STREQUAL "ok" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the composer refused good levels: ${e}")
  endif()
  if(expect STREQUAL "fail")
    if(rc EQUAL 0)
      message(FATAL_ERROR "the composer took bad levels: ${ARGN}")
    endif()
    if(EXISTS ${out})
      message(FATAL_ERROR "a refused compose left ${out} behind")
    endif()
  endif()
endfunction()

compose(ok ${WORK}/good/Story.json ${levels})
file(READ ${WORK}/good/Story.json text)
if(text MATCHES "\"compose\"")
  message(FATAL_ERROR "the composed scene still holds the compose section")
endif()

list(GET levels 0 first)
compose(fail ${WORK}/twice.json ${first} ${first})          # one root name twice
file(COPY ${first} DESTINATION ${WORK}/bad)
file(RENAME ${WORK}/bad/01_music_box.json ${WORK}/bad/music_box.json)
compose(fail ${WORK}/name.json ${WORK}/bad/music_box.json)   # no NN_ prefix
file(WRITE ${WORK}/bad/03_broken.json "{\"level\": {\"name\": \"L\"}")
compose(fail ${WORK}/json.json ${WORK}/bad/03_broken.json)   # not JSON
file(WRITE ${WORK}/bad/04_half.json "{\"level\": {\"name\": \"Half\"}}")
compose(fail ${WORK}/half.json ${WORK}/bad/04_half.json)     # no icon
