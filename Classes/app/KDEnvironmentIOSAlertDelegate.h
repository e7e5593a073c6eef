#pragma once

// The dialog answer as an iOS host delivers it. Android never calls it; the
// bridge forwards it to its alert delegate all the same.
class KDEnvironmentIOSAlertDelegate {
public:
    virtual ~KDEnvironmentIOSAlertDelegate() = default;
    virtual void onKDEnvironmentIOSAlertDone(int tag) = 0;
    virtual void onKDEnvironmentIOSAlertCancel(int tag) = 0;
};
