#pragma once

#include <optional>
#include <string>
#include <vector>

// What the store and the ad networks put over the game until the player
// answers: the store's purchase sheet of a coin pack, and the card of an
// offerwall or a rewarded video. The window draws the newest; headless, the
// driver answers it.
struct HostStoreSheet {
    enum class Kind { Purchase, Offerwall, Video };

    Kind kind = Kind::Purchase;
    int pack = -1;       // Purchase: the pack's index 0 to 4
    std::string product; // Purchase: the store's product id
    int coins = 0;       // Offerwall, Video: what finishing it earns
    std::string name;    // Offerwall, Video: the text reported with the credit

    static const char* kindName(Kind kind);
};

class HostStoreSheets {
public:
    void open(HostStoreSheet sheet) { m_open.push_back(std::move(sheet)); }
    // Oldest first.
    const std::vector<HostStoreSheet>& open() const { return m_open; }
    bool empty() const { return m_open.empty(); }
    const HostStoreSheet* newest() const { return m_open.empty() ? nullptr : &m_open.back(); }
    // Closes the newest sheet and returns it; nothing when none is open.
    std::optional<HostStoreSheet> closeNewest();

private:
    std::vector<HostStoreSheet> m_open;
};
