// Every test and benchmark sees the fonts the program sees: the platform's
// system faces, installed before main runs.
#include "platform/fonts/SystemFonts.h"

namespace {

const bool g_systemFontsInstalled = (installSystemFonts(), true);

} // namespace
