#pragma once

// The tag under which each scene holds its main layer. Other code finds the
// layer of the screen that is showing by asking the running scene for its
// child with one of these, and acts only if it is there.
inline constexpr int kTagIntroScene = 1000;
inline constexpr int kTagMainScene = 1001;
inline constexpr int kTagStageScene = 2001;
inline constexpr int kTagGameScene = 3001;
inline constexpr int kTagResultScene = 4001;
inline constexpr int kTagMultiWaitingScene = 6001;
inline constexpr int kTagMultiGameScene = 7001;
