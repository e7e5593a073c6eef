# libcurl for the engine and the tests: one build of it for the whole program.
# Debian's default libcurl (the OpenSSL build) also loads GnuTLS through
# librtmp and libldap, two TLS stacks in every process. Its GnuTLS build
# (libcurl3-gnutls: the same version, API and headers) loads GnuTLS alone,
# so the game links that one; `brightleaf_curl` is the one target to use.
include_guard(GLOBAL)

find_package(CURL REQUIRED)
find_library(BRIGHTLEAF_CURL_GNUTLS NAMES curl-gnutls libcurl-gnutls.so.4)

add_library(brightleaf_curl INTERFACE)
if(BRIGHTLEAF_CURL_GNUTLS)
    target_include_directories(brightleaf_curl INTERFACE ${CURL_INCLUDE_DIRS})
    target_link_libraries(brightleaf_curl INTERFACE "${BRIGHTLEAF_CURL_GNUTLS}")
else()
    message(STATUS "libcurl's GnuTLS build is not installed: linking the default one (two TLS stacks)")
    target_link_libraries(brightleaf_curl INTERFACE CURL::libcurl)
endif()
