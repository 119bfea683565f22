// The footer's tabs build their scenes through Common's scene registry. The
// registrations are made here, by name, rather than by static initialisers in
// each scene's file: a static library drops object files that nothing refers
// to, and with them their initialisers.
#pragma once

void registerTabScenes();
