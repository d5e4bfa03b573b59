# The Japanese catalogue. src/app compiles it into the program; this file adds the target that
# brings it up to date with the sources:
#   cmake --build <build> --target lupdate
# collects every text of the program's folders of src/ into src/app/tolvane_ja_JP.ts. New texts arrive marked
# unfinished and texts gone from the code are dropped; tests/i18n fails until every entry is
# translated.

set(TOLVANE_TS_FILE ${PROJECT_SOURCE_DIR}/src/app/tolvane_ja_JP.ts)
# The program's own folders. The console stand-ins (orvel-relay, kandor-sim) load no catalogue,
# and most of their texts are what they say on the wire.
set(TOLVANE_TS_SOURCES)
foreach(dir app core elements log relay widgets schedule exec statuspage mainwindow)
    list(APPEND TOLVANE_TS_SOURCES ${PROJECT_SOURCE_DIR}/src/${dir})
endforeach()
# No line numbers in the catalogue: they would change it with every edit of the code.
set(TOLVANE_LUPDATE_ARGS
    -recursive -locations none -no-obsolete -no-ui-lines
    -source-language en -target-language ja_JP
    -extensions cpp,h,ui)

# English needs a catalogue only for the plural forms of texts that count with %n.
set(TOLVANE_TS_PLURALS_FILE ${PROJECT_SOURCE_DIR}/src/app/tolvane_en.ts)
set(TOLVANE_LUPDATE_PLURALS_ARGS
    -recursive -locations none -no-obsolete -no-ui-lines -pluralonly
    -source-language en -target-language en
    -extensions cpp,h,ui)

add_custom_target(lupdate
    COMMAND Qt6::lupdate ${TOLVANE_LUPDATE_ARGS}
            ${TOLVANE_TS_SOURCES} -ts ${TOLVANE_TS_FILE}
    COMMAND Qt6::lupdate ${TOLVANE_LUPDATE_PLURALS_ARGS}
            ${TOLVANE_TS_SOURCES} -ts ${TOLVANE_TS_PLURALS_FILE}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Updating src/app/tolvane_ja_JP.ts and tolvane_en.ts from the sources"
    VERBATIM)
