#pragma once

// Tells the engine's font registry which of the machine's fonts stand in for
// the game's display fonts when the asset root does not ship them, and which
// is the system font. The launcher calls it at start-up; tests and
// benchmarks call it before their first case.
void installSystemFonts();
