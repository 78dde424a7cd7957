# SPDX-License-Identifier: GPL-3.0-or-later
# Prepares the demo folder: KESTREL.CFG as shipped and the demo chips, each only if missing,
# so that a later run finds what the last one left.
file(MAKE_DIRECTORY ${DEMO_DIR})
if(NOT EXISTS ${DEMO_DIR}/KESTREL.CFG)
  file(COPY ${SETTINGS} DESTINATION ${DEMO_DIR})
endif()
execute_process(COMMAND ${DEMO_CHIPS} write ${DEMO_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot make the demo chip images")
endif()
