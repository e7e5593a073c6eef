# Turns the nickname forbidden-word list (one entry a line, UTF-8) into a C++
# table, byte for byte: every byte is written as an escape, so leading spaces
# and the order survive exactly. Run as a script: cmake -DLIST=... -DTABLE=... -P
file(READ "${LIST}" hex HEX)
if(NOT hex MATCHES "0a$")
    message(FATAL_ERROR "${LIST}: the last entry must end with a newline")
endif()
string(REGEX REPLACE "0a$" "" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
if(escaped MATCHES "\\\\x0d")
    message(FATAL_ERROR "${LIST}: carriage returns are not allowed")
endif()
# An empty entry would be found in every nickname.
if(escaped STREQUAL "" OR escaped MATCHES "^\\\\x0a" OR escaped MATCHES "\\\\x0a\\\\x0a")
    message(FATAL_ERROR "${LIST}: empty entries are not allowed")
endif()
string(REPLACE "\\x0a" "\",\n    \"" entries "${escaped}")
file(WRITE "${TABLE}.tmp"
"// Generated from nickname_forbidden_words.txt; edit the list, not this file.
#include \"start/ForbiddenWords.h\"

namespace {
const char* const kWords[] = {
    \"${entries}\",
};
} // namespace

std::span<const char* const> ForbiddenWords::list()
{
    return kWords;
}
")
file(COPY_FILE "${TABLE}.tmp" "${TABLE}" ONLY_IF_DIFFERENT)
file(REMOVE "${TABLE}.tmp")
