# Writes the site's service worker: the list of the site's files, and a
# digest of their contents that names the cache.
#   cmake -DSITE=dir -DTEMPLATE=service_worker.js.in -DOUTPUT=... -DFILES=a;b;... -P make_service_worker.cmake
set(digests "")
set(names "\"./\"")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND names ", \"${file}\"")
endforeach()
string(SHA256 SITE_DIGEST "${digests}")
string(SUBSTRING ${SITE_DIGEST} 0 16 SITE_DIGEST)
set(SITE_FILES "${names}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
