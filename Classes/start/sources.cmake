# Start-up and the main menu.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/start/IntroScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/start/LoginLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/start/MainScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/start/Start.cpp
)

# The nickname forbidden words are one list that the game server reads too;
# the build turns it into a compiled table.
set(FORBIDDEN_WORDS_LIST ${CMAKE_CURRENT_SOURCE_DIR}/start/nickname_forbidden_words.txt)
set(FORBIDDEN_WORDS_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/start/ForbiddenWordsTable.cmake)
set(FORBIDDEN_WORDS_TABLE ${CMAKE_CURRENT_BINARY_DIR}/start/ForbiddenWordsTable.cpp)
add_custom_command(
    OUTPUT ${FORBIDDEN_WORDS_TABLE}
    COMMAND ${CMAKE_COMMAND} -DLIST=${FORBIDDEN_WORDS_LIST} -DTABLE=${FORBIDDEN_WORDS_TABLE} -P ${FORBIDDEN_WORDS_SCRIPT}
    DEPENDS ${FORBIDDEN_WORDS_LIST} ${FORBIDDEN_WORDS_SCRIPT}
    COMMENT "Compiling the nickname forbidden-word list"
    VERBATIM)
target_sources(brightleaf_game PRIVATE ${FORBIDDEN_WORDS_TABLE})
