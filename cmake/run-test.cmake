# add_googletest(NAME TARGET [ARGS...]): the GoogleTest program TARGET as the
# test NAME, run through cmake/run-test.sh (under Wine for Windows programs),
# which fails a run that faults, hangs or ends before its last case.
function(add_googletest name target)
  add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-test.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> ${ARGN})
endfunction()
