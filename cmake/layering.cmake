# SPDX-License-Identifier: GPL-3.0-or-later
# The direction of use, tested: each case includes one header from within a library, with
# exactly the include path that library's own sources get. An include against the direction
# must not compile; the cases that must compile show that a failure is the layering's and not
# the probe's. The probes are built only by the test (ctest -R layering).
#
#   library        header                     compiles
set(q19_layering_cases
    "q19_charset   portio/port_bus.h          no"   # the code page is below everything
    "q19_fileio    charset/cp866.h            no"   # files use nothing of the tree
    "q19_portio    cardsim/emulated_card.h    no"   # the emulator implements the port bus, not the reverse
    "q19_cardsim   textui/screen.h            no"   # the card model has no screen
    "q19_textui    chipio/card_ports.h        no"   # the kit knows no chip
    "q19_chipio    textui/screen.h            no"   # the engine: no screen, no keys
    "q19_datafile  textui/console.h           no"
    "q19_chipio    q19prog/options.h          no"   # nor a front end
    "q19_datafile  kestrel/kit/context.h      no"
    "q19_fontconv  chipio/chip_types.h        no"   # the converter is apart from the engine
    "q19_cli       kestrel/kit/context.h      no"   # the parser serves the front ends
    "q19_q19prog   textui/console.h           no"   # the shell front end has no screen
    "q19_font      datafile/data_file.h       no"
    "cardchk_core  chipio/card_ports.h        no"   # the self-test drives the card itself
    "kestrel_kit   kestrel/card/chip_commands.h no"   # inside kestrel: the kit knows no command
    "kestrel_card  kestrel/app/dispatch.h     no"   # a command knows not the application
    "kestrel_editor kestrel/buffer/file_commands.h no"  # nor another folder's commands
    "kestrel_core  kestrel/card/chip_commands.h yes"
    "q19_chipio    portio/port_bus.h          yes"
    "q19_chipio    datafile/data_buffer.h     yes"
    "q19_q19prog   chipio/card_ports.h        yes"
    "q19_font      fontconv/font_store.h      yes"
    "kestrel_core  textui/console.h           yes")

set(probes)
set(index 0)
foreach(case IN LISTS q19_layering_cases)
  string(REGEX REPLACE " +" ";" fields "${case}")
  list(GET fields 0 library)
  list(GET fields 1 header)
  list(GET fields 2 compiles)
  if(NOT TARGET ${library})
    continue()
  endif()
  math(EXPR index "${index} + 1")
  set(probe layering_probe_${index})
  set(source ${PROJECT_BINARY_DIR}/layering/${probe}.cpp)
  file(WRITE ${source}.new "// ${library} includes ${header}\n#include \"${header}\"\n")
  file(COPY_FILE ${source}.new ${source} ONLY_IF_DIFFERENT)
  add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${probe} PRIVATE ${library})
  # Not for editors and clang-tidy: half of them fail to compile on purpose.
  set_target_properties(${probe} PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
  list(APPEND probes "${probe}:${compiles}:${library} includes ${header}")
endforeach()

# With make, target/fast builds the probe alone, so that the test never races the rest of the
# build; other generators build it with its (already built) dependencies.
set(fast "")
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(fast "/fast")
endif()
add_test(NAME layering COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${PROJECT_BINARY_DIR} -DFAST=${fast}
         "-DPROBES=${probes}" -P ${PROJECT_SOURCE_DIR}/cmake/layering_test.cmake)
set_tests_properties(layering PROPERTIES TIMEOUT 300)
if(NOT fast)
  set_tests_properties(layering PROPERTIES RUN_SERIAL TRUE)
endif()
