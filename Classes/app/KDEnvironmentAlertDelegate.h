#pragma once

// Receives the answer of the native dialog opened by `KDEnvironment::showAlertView`.
class KDEnvironmentAlertDelegate {
public:
    virtual void onKDEnvironmentAlertDone(int tag) = 0;
    virtual void onKDEnvironmentAlertCancel(int tag) = 0;

protected:
    // A delegate that goes away while its dialog is open is forgotten by the
    // bridge, so the late answer reaches nobody instead of a freed layer.
    virtual ~KDEnvironmentAlertDelegate();
};
