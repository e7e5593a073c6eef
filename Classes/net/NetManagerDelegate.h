#pragma once

// Receives the outcome of one exchange with the game server.
class NetManagerDelegate {
public:
    virtual ~NetManagerDelegate() = default;

    // The reply text of a completed exchange (zero bytes left out).
    virtual void onSuccess(const char* body) = 0;
    // The exchange did not complete: no connection, a time-out, an HTTP error,
    // or a request that could not be built.
    virtual void onFail() = 0;
};
