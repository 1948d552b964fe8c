# The scripts of the JavaScript bridge travel inside the program as gzip-compressed
# resources ":/scripts/<resource name>.bin". Each pair below is source file and resource name;
# a script whose source is not there yet is simply not packed.
set(quilldesk_script_resources
    einvoice.js dump01
    features.js dump02
    fake.js dump03)

set(scripts_source_dir "${PROJECT_SOURCE_DIR}/resources/scripts")
set(scripts_binary_dir "${CMAKE_CURRENT_BINARY_DIR}/scripts")
set(scripts_qrc "${scripts_binary_dir}/import_scripts.qrc")
set(scripts_cpp "${scripts_binary_dir}/qrc_import_scripts.cpp")
set(packed_scripts)
set(qrc_entries)

list(LENGTH quilldesk_script_resources resource_list_length)
math(EXPR last_pair "${resource_list_length} - 1")
foreach(index RANGE 0 ${last_pair} 2)
  math(EXPR name_index "${index} + 1")
  list(GET quilldesk_script_resources ${index} script)
  list(GET quilldesk_script_resources ${name_index} resource)
  if(NOT EXISTS "${scripts_source_dir}/${script}")
    continue()
  endif()
  set(packed "${scripts_binary_dir}/${resource}.bin")
  # -n leaves name and time out of the header, so equal scripts give equal bytes.
  add_custom_command(OUTPUT "${packed}"
      COMMAND gzip -9n -c "${scripts_source_dir}/${script}" > "${packed}"
      DEPENDS "${scripts_source_dir}/${script}"
      COMMENT "Compressing script ${script} into ${resource}.bin"
      VERBATIM)
  list(APPEND packed_scripts "${packed}")
  string(APPEND qrc_entries "    <file>${resource}.bin</file>\n")
endforeach()

# Adding a script to the folder configures again, so that it is packed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${scripts_source_dir}")
file(MAKE_DIRECTORY "${scripts_binary_dir}")
file(CONFIGURE OUTPUT "${scripts_qrc}" CONTENT
    "<RCC>\n  <qresource prefix=\"/scripts\">\n${qrc_entries}  </qresource>\n</RCC>\n")
# rcc runs here rather than through AUTORCC, which would not wait for the compressed files.
add_custom_command(OUTPUT "${scripts_cpp}"
    COMMAND Qt6::rcc --name import_scripts --no-compress -o "${scripts_cpp}" "${scripts_qrc}"
    DEPENDS "${scripts_qrc}" ${packed_scripts}
    WORKING_DIRECTORY "${scripts_binary_dir}"
    VERBATIM)
set_source_files_properties("${scripts_cpp}" PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
target_sources(quilldesk_import PRIVATE "${scripts_cpp}")
