# Renders the manual page to the site's manual: groff's HTML, whose body
# goes into the site's own page.
#   cmake -DGROFF=... -DPAGE=kavlorn.1 -DTEMPLATE=manual.html.in -DOUTPUT=manual.html -P make_manual.cmake
execute_process(COMMAND ${GROFF} -man -Thtml ${PAGE}
                OUTPUT_VARIABLE html RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} (its HTML device comes with the package groff): ${errors}")
endif()
string(FIND "${html}" "<body>" body_start)
string(FIND "${html}" "</body>" body_end)
if(body_start EQUAL -1 OR body_end EQUAL -1)
  message(FATAL_ERROR "groff's HTML for ${PAGE} has no body")
endif()
math(EXPR body_start "${body_start} + 6")
math(EXPR body_length "${body_end} - ${body_start}")
string(SUBSTRING "${html}" ${body_start} ${body_length} MANUAL_BODY)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
