# Writes the names the English game shows as C++ tables, from the asset catalogue the English
# voices are made from: countries.tsv (display_en), regions.tsv (spoken_en) and the spoken quiz
# prompt of prompts.tsv, so a label always reads as the voice says it.
#   cmake -DCATALOGUE=assets/catalogue -DOUT=CountryNamesEn.inc -P CountryNamesEn.cmake

function(kb_check_name what text)
  # Plain letters and punctuation only: the text goes into a C++ string literal as it is.
  if(NOT text MATCHES "^[A-Za-z][A-Za-z .,'-]*$")
    message(FATAL_ERROR "${what}: \"${text}\" is not a plain English name")
  endif()
endfunction()

function(kb_rows file width out)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(rows "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REPLACE "\t" ";" cols "${line}")
    list(LENGTH cols n)
    if(NOT n EQUAL width)
      message(FATAL_ERROR "${file}: expected ${width} columns, found ${n}: ${line}")
    endif()
    list(APPEND rows "${line}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

set(body "// Generated from assets/catalogue by cmake/CountryNamesEn.cmake: edit the catalogue, not this file.\n")

# One table of (benua, bagian, n, name) rows; n_col -1 gives n 0 (a region).
function(kb_table file width table n_col name_col out)
  kb_rows(${file} ${width} rows)
  set(text "constexpr NamaEn ${table}[] = {\n")
  foreach(line IN LISTS rows)
    string(REPLACE "\t" ";" cols "${line}")
    list(GET cols 0 b)
    list(GET cols 1 g)
    set(k 0)
    if(n_col GREATER_EQUAL 0)
      list(GET cols ${n_col} k)
    endif()
    list(GET cols ${name_col} name)
    kb_check_name("${file} ${b} ${g} ${k}" "${name}")
    string(APPEND text "    {${b}, ${g}, ${k}, \"${name}\"},\n")
  endforeach()
  string(APPEND text "};\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

kb_table(${CATALOGUE}/countries.tsv 8 kNegaraEn 2 7 countries)  # display_en
kb_table(${CATALOGUE}/regions.tsv 5 kBagianEn -1 4 regions)     # spoken_en, shown as it is said
string(APPEND body "${countries}${regions}")

kb_rows(${CATALOGUE}/prompts.tsv 4 prompts)
set(quest "")
foreach(line IN LISTS prompts)
  string(REPLACE "\t" ";" cols "${line}")
  list(GET cols 0 sound)
  if(sound STREQUAL "sfx/quest")
    list(GET cols 3 quest)
  endif()
endforeach()
kb_check_name("prompts.tsv sfx/quest" "${quest}")
string(APPEND body "// The quiz question: the spoken prompt, then the country's name.\n")
string(APPEND body "constexpr const char* kPertanyaanEn = \"${quest} %s?\";\n")

# Written only when it changes, so an unrelated catalogue edit recompiles nothing.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL body)
  file(WRITE ${OUT} "${body}")
endif()
