#pragma once

// What the invitation layer tells the waiting room that opened it.
class FriendInviteLayerDelegate {
public:
    virtual ~FriendInviteLayerDelegate() = default;

    // The player asked to invite the nickname the layer's getFriendNickName returns.
    virtual void onFriendInviteLayerInvite() = 0;
    // The player closed the layer; it removes itself right after this call.
    virtual void onFriendInviteLayerCancel() = 0;
};
