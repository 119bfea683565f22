// The game's side of the Java side's two reports, relayed as notifications:
// postShareCallBack() logs "share callback" and posts "startShareBoost",
// postVideoNotification() posts "sim_main_menu_prepare_Ad". Game thread only.
// Common's static relays of the same names forward here.
#pragma once

void postShareCallBack();
void postVideoNotification();
