#pragma once

// Which scene's coin label a credit refreshes, by the screen code that is
// current when the server answered. Only the plain screens and their coin
// overlays are refreshed: on the main menu, or under a house offerwall, the
// new balance shows when that screen next draws its coin label.
namespace KDCoinRefresh {

// The scene layer tag whose coin label a credit refreshes at `screenCode`;
// 0 for none.
int sceneTagForCredit(int screenCode);

// Calls updateCoin on the running scene's layer with that tag, if it is
// there and shows coins.
void refreshScene(int sceneTag);

// refreshScene(sceneTagForCredit(current screen code)).
void refreshAfterCredit();

} // namespace KDCoinRefresh
