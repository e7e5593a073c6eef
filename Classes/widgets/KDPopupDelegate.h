#pragma once

// The answer of a KDPopup, with the tag its owner chose, so that one owner
// can tell its popups apart. Owners ignore the tags they do not know.
class KDPopupDelegate {
public:
    virtual ~KDPopupDelegate() = default;
    // The right button of the two-button form.
    virtual void onKDPopupOk(int tag) = 0;
    // The left button of the two-button form.
    virtual void onKDPopupCancel(int tag) = 0;
    // The single button of the one-button form.
    virtual void onKDPopupDone(int tag) = 0;
};
