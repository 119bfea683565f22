// The native methods that the Java host activity calls: postShareNotification
// and postVideoNotification (both static, "()V"). registerGameNatives()
// installs them on javaclasses::hostActivity() with RegisterNatives; call it
// once the JVM runs. A call from a thread other than the game thread is
// queued to the game thread and runs at its next step.
#pragma once

bool registerGameNatives();

// What the two native methods do, callable without Java (tests, host).
void onShareNotification();
void onVideoNotification();
