#pragma once

#include <optional>
#include <string>
#include <vector>

// The native dialogs the game has opened and nobody has answered yet. The
// window draws them over the game; headless, the driver answers them.
struct HostDialog {
    int tag = 0;
    std::string title;
    std::string message;
    std::string confirm;
    std::string cancel; // empty: the dialog has only the confirm button
};

enum class DialogButton { Confirm, Cancel };

class HostDialogs {
public:
    void open(HostDialog dialog) { m_open.push_back(std::move(dialog)); }
    // Oldest first.
    const std::vector<HostDialog>& open() const { return m_open; }
    bool empty() const { return m_open.empty(); }
    // Closes the newest dialog and returns it; nothing when none is open.
    std::optional<HostDialog> closeNewest();

private:
    std::vector<HostDialog> m_open;
};
