// The native methods that the Java host activity calls: postShareNotification
// and postVideoNotification (both static, "()V"). registerGameNatives()
// installs them on javaclasses::hostActivity() with RegisterNatives; call it
// once the JVM runs. A call from a thread other than the game thread is
// queued to the game thread and runs at its next step; before the game has
// started (no application object yet) every call is queued and logged.
//
// Built as a shared library (libpurumabecchi.so) the game loads the way a
// phone loads it: JNI_OnLoad keeps the VM and registers the natives on the
// host activity class, and the natives are also exported under their JNI
// names for that class (Java_<class>_postShareNotification, ...).
#pragma once

#include <string>
#include <vector>

bool registerGameNatives();

// The desktop host's --java: starts the JVM on the class path (the desktop
// Java side's jar) with -Dgame.saveDir=SAVEDIR and the extra options, then
// registers the natives. False (logged) when either step fails.
bool startDesktopJava(const std::string& classPath, const std::string& saveDir,
                      const std::vector<std::string>& extraOptions = {});

// What the two native methods do, callable without Java (tests, host).
void onShareNotification();
void onVideoNotification();
