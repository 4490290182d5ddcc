# Run by CPack on the staged tree, before it is archived: writes SHA256SUMS, one
# line per file, sorted by path, as sha256sum writes them.
set(tree ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(sums "")
foreach(name IN LISTS files)
  file(SHA256 ${tree}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${tree}/SHA256SUMS "${sums}")
