# The exported native names for a table of class paths and method names.
include("${NAMES}")
set(failed 0)
function(expect cls method want)
  game_jni_symbol(got "${cls}" "${method}")
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${cls} ${method}: got ${got}, want ${want}")
    set(failed 1 PARENT_SCOPE)
  endif()
endfunction()
expect("jp/purumabecchi/game/AppActivity" "postShareNotification"
       "Java_jp_purumabecchi_game_AppActivity_postShareNotification")
expect("org/my_app/Main_Activity" "postVideoNotification"
       "Java_org_my_1app_Main_1Activity_postVideoNotification")
expect("a/B$Inner" "post_x" "Java_a_B_00024Inner_post_1x")
expect("x/Y" "m;[" "Java_x_Y_m_2_3")
if(failed)
  message(FATAL_ERROR "JNI names differ")
endif()
