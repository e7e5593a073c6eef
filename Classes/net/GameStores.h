#pragma once

// Puts every game data store (MemberInfo, StartInfo, the app lists, the
// stage and match lists, the offerwall list) back to its value at process
// start. The game's release at the end of a run calls it, so that a run in
// the same process (a test) sees nothing an earlier one left behind.
void resetGameStores();
