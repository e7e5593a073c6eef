#pragma once

#include <jni.h>

#include <string>

// Java strings and the game's UTF-8 text. JNI's own "modified UTF-8"
// (NewStringUTF, GetStringUTFChars) writes a character outside the Basic
// Multilingual Plane as two three-byte surrogates and a NUL as two bytes, so
// neither direction goes through it: text crosses as UTF-16.
namespace JniStrings {

// A new local reference; invalid UTF-8 becomes U+FFFD. Null when the VM is
// out of memory (with its exception pending).
jstring toJava(JNIEnv* env, const std::string& utf8);
// Empty for a null string; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(JNIEnv* env, jstring text);

// The conversions themselves, for the tests.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

} // namespace JniStrings
