# The Windows build of the tests: which test programs it makes, and what it leaves out of them,
# each with its reason. Wine lacks the COM+ catalogs, other users, Linux processes, pseudo-terminals
# and X windows.
#
# The Windows programs work on the host itself. The tests' machines (support/fakes.h TestMachine)
# stand on machine folders as on Linux, also here: Machine::OpenFolder gives the folder's drive map
# (C: is its drive_c) and its machine.ini facts, and its HKEY_LOCAL_MACHINE is a key of its own
# below HKEY_CURRENT_USER\Software\Z5PAV\MachineFolders, deleted with the temporary folder. So
# the tests that run in parallel in the one Wine prefix share neither its C: drive, nor its
# registry, nor its facts. The installed programs (z5pavinstall.exe, z5machine.exe) never open a
# machine folder: tests that run them still stand on the host.
set(Z5_TEST_SUBSYSTEMS platform services deploy registration driver)

# Whole files, by path below tests/.
set(Z5_WIN32_LEFT_OUT_FILES
  # A helper that reads the FLTK windows' X selection.
  helpers/x_selection.cpp
  # Fork children and set Linux permission bits; platform/win32/file_services_test covers share
  # modes, locks, crash-safe rewrites and the open append file on Windows.
  platform/file_system_test.cpp
  platform/host_files_test.cpp
  platform/profile_store_test.cpp
  # The machine folder's hive file with forked writers and another user; on Windows the registry
  # is the system's own (platform/win32/registry_store_test).
  platform/registry_store_test.cpp
  # The Linux machine folder itself: InitMachine, the drive map onto "/" paths, ToWindows through
  # Z:. On Windows, InitMachine sets the host up and tests stand on machine folders (support).
  platform/machine_test.cpp
  # Forks a second session process.
  services/mmts_session_test.cpp
  # Linux file calls (pread, utimensat, flock) / symbolic links and FIFOs made with Linux calls.
  deploy/cls_file_copy_test.cpp
  deploy/cls_file_failures_test.cpp
  # Ends Linux processes and runs the killer as another user; platform/win32/process_list_test
  # tests both Win32 ways against copies of the sleeper.
  registration/mod_kill_process_test.cpp
  # Runs the killer as another user (geteuid).
  registration/mod_z5_install_test.cpp
  # They run the installer on a machine folder (Z5_MACHINE, symbolic links to it).
  driver/demo_package_e2e_test.cpp
  driver/entry_outcomes_e2e_test.cpp
  driver/product_machine_e2e_test.cpp
  driver/run_report_e2e_test.cpp
  driver/z5pavinstall_test.cpp
  # The FLTK windows under an X server.
  driver/z5pavinstall_window_test.cpp
)
list(TRANSFORM Z5_WIN32_LEFT_OUT_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE Z5_WIN32_LEFT_OUT)

# Single tests, by gtest name (patterns allowed), per test program.
set(Z5_WIN32_TESTS_LEFT_OUT_platform
  # Needs a user who cannot write the hive; Wine runs every program as an administrator.
  IsAdministrator.FalseForAUserWhoCannotWriteTheHive
  # They check the system's message texts in English; the test prefix runs in Chinese (code page
  # 936), where the system gives its Chinese texts.
  ClsRegistry.ANewObjectIsEmptyAndNeedsARootKey
  ClsRegistry.WritesThatTheTypeDoesNotAllow
  ClsRegistry.KeysAreCreatedWithParentsAndDeletedLeafFirst
  ClsRegistry.RegErrorStaysThroughLaterSuccesses
  ClsRegistryErrorText.EveryCodeHasANonEmptyText
  ClsIniTest.ReportsFileErrorsWithTheSystemsText
  # The same, and Wine lists a key's values in the order of their names (Windows and the machine
  # folder's hive on Linux: in the order they were made).
  ClsRegistry.EnumerationsGiveOneBasedArrays
  # Keeps two files whose names differ only in case side by side; on Windows the second name
  # opens the first file, and removing it removes that file.
  ClsIniTest.ReadsFindTheFileWhereverItsNameNowLeads
)
set(Z5_WIN32_TESTS_LEFT_OUT_driver
  # A run that dies in the middle (_exit) needs a process of its own; RunAtOnce runs threads here,
  # and the exit would end the test program.
  ModMainTest.AFirstPackageRecordIsListedOnlyWithItsFiles
)
set(Z5_WIN32_TESTS_LEFT_OUT_services
  # Run the Linux gettext tools on the catalogs, which are the same files on both systems.
  CatalogTest.EveryCatalogCompilesWithNoUntranslatedOrFuzzyMessage
  CatalogTest.TheTemplateHoldsExactlyTheTextsOfTheCode
)

# The native windows, on a private X server under Wine; their pictures stay in ui-screenshots.
file(GLOB Z5_WIN32_UI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/*_test.cpp)
add_executable(z5_ui_windows_tests ${Z5_WIN32_UI_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/window_capture.cpp)
target_link_libraries(z5_ui_windows_tests PRIVATE z5core GTest::gtest_main version)
# The demo package that the real install runs of the window tests install.
target_compile_definitions(z5_ui_windows_tests PRIVATE Z5_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(z5_ui_windows_tests z5pavinstall z5machine)
add_test(NAME ui_native_windows
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/run-with-display.sh ${CMAKE_BINARY_DIR}/wine-x
                 ${CMAKE_BINARY_DIR}/ui-screenshots $<TARGET_FILE:z5_ui_windows_tests>)
set_tests_properties(ui_native_windows PROPERTIES TIMEOUT 600)

# Writes what a process's windows show: the window tests keep it beside the pictures.
add_executable(window_list ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/window_list.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/window_capture.cpp)
target_link_libraries(window_list PRIVATE z5core GTest::gtest)
set_target_properties(window_list PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/helpers)
add_dependencies(z5_ui_windows_tests window_list)

# The console front end on a pseudo-terminal under Wine, driven through the script helper (built
# with the other helpers).
add_test(NAME ui_console_terminal
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/ui/win32/console_terminal_test.py
                 ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wine
                 ${Z5_WIN_STAGING}/bin $<TARGET_FILE:ui_script>)
set_tests_properties(ui_console_terminal PROPERTIES TIMEOUT 600)

# The COM bridge and the component adapters over it, against the system's own late-bound objects
# and against fake dispatch objects (Windows only: Linux has no COM).
file(GLOB Z5_COM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/com/*_test.cpp)
add_executable(z5_com_tests ${Z5_COM_TESTS})
target_link_libraries(z5_com_tests PRIVATE z5core GTest::gtest_main)
gtest_discover_tests(z5_com_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The programs end to end on the host: z5machine init --demo, the demo package installed by a copy
# of the installer in its folder, the records and the product's keys.
add_test(NAME demo_install_e2e
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/win32/demo_install_e2e.sh
                 ${CMAKE_BINARY_DIR}/wine ${CMAKE_BINARY_DIR}/bin ${PROJECT_SOURCE_DIR})
# It shares the test prefix's registry and C: drive with the other tests: alone, so that no
# other test changes the classes or keys it installs through.
set_tests_properties(demo_install_e2e PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# The account set through ODBC under Wine (Wine's odbc32 hands the calls to the host's unixODBC and
# its SQLite driver); the components' other tests stand on a machine folder.
file(GLOB Z5_WIN32_ODBC_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/components/win32/*_test.cpp)
add_executable(z5_odbc_tests ${Z5_WIN32_ODBC_TESTS})
target_link_libraries(z5_odbc_tests PRIVATE z5core GTest::gtest_main)
gtest_discover_tests(z5_odbc_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
