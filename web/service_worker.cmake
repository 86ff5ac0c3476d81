# Writes the page's service worker, PAGE/sw.js, from IN with the build's
# name: a digest of every file the page keeps (FILES), so that any change
# to any of them makes a new worker with a cache of its own.
#   cmake -DPAGE=DIR -DIN=sw.js -DFILES="a;b;..." -P service_worker.cmake
set(digests "")
foreach(file IN LISTS FILES)
  file(SHA256 "${file}" digest)
  file(RELATIVE_PATH name "${PAGE}" "${file}")
  string(APPEND digests "${digest} ${name}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 PAGE_BUILD)
configure_file("${IN}" "${PAGE}/sw.js" @ONLY)
