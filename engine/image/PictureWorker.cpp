/*
 * Makes one shared worker on first use.
 */
#include "engine/image/PictureWorker.h"

namespace engine {

BackgroundWorker& pictureWorker()
{
    static BackgroundWorker worker;
    return worker;
}

} // namespace engine
