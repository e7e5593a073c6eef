#pragma once

#include "engine/base/BackgroundWorker.h"

namespace engine {

// The worker for the work on pictures that must not hold up a frame:
// decoding downloaded bytes, encoding the cached PNG and writing it. One at
// a time in the order given, so two downloads of one file never write it at
// once. The engine context stops it with the other workers.
BackgroundWorker& pictureWorker();

} // namespace engine
