# Writes the packaged "AssetVersionConfig.json": the authored rows, each bundle's ABHash replaced by
# the hash of the bundle the build made (name_bundle.cmake), so the file names and the hashes the
# game checks downloads against always match the bundles shipped and served; and its ABSize (the
# bundle file's bytes), the most the game downloads for it.
#   cmake -DSOURCE=<authored json> -DOUT=<packaged json> -DHASH_DIR=<dir of <ABName>.abhash and .ab> -P version_config.cmake
file(READ "${SOURCE}" text)
string(JSON rows ERROR_VARIABLE error LENGTH "${text}")
if(error)
  message(FATAL_ERROR "${SOURCE} is not a JSON list: ${error}")
endif()
if(rows GREATER 0)
  math(EXPR last "${rows} - 1")
  foreach(i RANGE ${last})
    string(JSON name ERROR_VARIABLE error GET "${text}" ${i} ABName)
    if(NOT error AND EXISTS "${HASH_DIR}/${name}.abhash")
      file(READ "${HASH_DIR}/${name}.abhash" hash)
      string(JSON text SET "${text}" ${i} ABHash "\"${hash}\"")
      if(EXISTS "${HASH_DIR}/${name}.ab")
        file(SIZE "${HASH_DIR}/${name}.ab" size)
        string(JSON text SET "${text}" ${i} ABSize "${size}")
      endif()
    endif()
  endforeach()
endif()
file(WRITE "${OUT}" "${text}\n")
