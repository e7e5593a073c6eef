/*
 * Withdraws a dying alert delegate from the bridge, without recreating a bridge already released.
 */
#include "app/KDEnvironmentAlertDelegate.h"

#include "app/KDEnvironment.h"

KDEnvironmentAlertDelegate::~KDEnvironmentAlertDelegate()
{
    if (KDEnvironment* environment = KDEnvironment::existingInstance())
        environment->clearAlertDelegate(this);
}
