# Names a packed bundle after its content and puts it where the game and the asset server look.
#   cmake -DBUNDLE=<packed.ab> -DNAME=<ABName> -DPACKAGED_DIR=<dir> -DSERVER_DIR=<dir>
#         -DHASH_FILE=<out> -P name_bundle.cmake
# The name is "<NAME>_<hash>.ab", <hash> the first 8 hex digits of the MD5 of the file: the hash
# the asset-version list gives, which the game compares with what it downloads. Older copies of
# the same bundle in both folders are removed; HASH_FILE receives the hash.
file(MD5 "${BUNDLE}" md5)
string(SUBSTRING "${md5}" 0 8 hash)
set(file "${NAME}_${hash}.ab")
foreach(dir "${PACKAGED_DIR}" "${SERVER_DIR}")
  file(MAKE_DIRECTORY "${dir}")
  file(GLOB copies "${dir}/${NAME}_*.ab")
  foreach(copy ${copies})
    get_filename_component(copyName "${copy}" NAME)
    if(copyName MATCHES "^${NAME}_[0-9a-f]+\\.ab$" AND NOT copyName STREQUAL file)
      file(REMOVE "${copy}")
    endif()
  endforeach()
  file(COPY_FILE "${BUNDLE}" "${dir}/${file}" ONLY_IF_DIFFERENT)
endforeach()
file(WRITE "${HASH_FILE}" "${hash}")
