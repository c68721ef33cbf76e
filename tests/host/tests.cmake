# The screen saver inside the real screen-saver host (xscreensaver on Xvfb, as
# a user the script makes): needs root, which the script takes through sudo
# when it can; it skips only when sudo would ask for a password.
add_test(NAME host_xscreensaver_e2e
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/xscreensaver_e2e.sh $<TARGET_FILE:velkflame>)
set_tests_properties(host_xscreensaver_e2e PROPERTIES
  ENVIRONMENT "VELKFLAME_RENDER=$<TARGET_FILE:velkflame-render>"
  SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120 RESOURCE_LOCK xscreensaver_e2e_user)

# The same with --smooth on the programs: line: smooth flames in the host's
# window. Both cases use the same user and settings file: never at once.
add_test(NAME host_xscreensaver_smooth_e2e
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/xscreensaver_e2e.sh $<TARGET_FILE:velkflame> --smooth)
set_tests_properties(host_xscreensaver_smooth_e2e PROPERTIES
  ENVIRONMENT "VELKFLAME_RENDER=$<TARGET_FILE:velkflame-render>"
  SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120 RESOURCE_LOCK xscreensaver_e2e_user)
