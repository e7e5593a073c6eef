#pragma once

#include <string>

// The native methods of the Java activity's class. On Android each is the
// body of a JNI export (which receives JNIEnv and jclass first and converts
// Java strings to UTF-8 before calling in); the host calls them directly.
// Every one touches the scene graph or the stores: the caller must be on the
// engine thread.

void NativeJniGameStart();
void NativeJniAlertDialogDone(int tag);
void NativeJniAlertDialogCancel(int tag);
void NativeJniOfferCoinUpdate(int coins, const std::string& message);
void NativeJniInAppCoinUpdate(const std::string& productId);
void NativeJniInAppShowProgress();
void NativeJniInAppHideProgress();
void NativeJniOnBackPressed();
void NativeJniInstallCheckCoinUpdate();
