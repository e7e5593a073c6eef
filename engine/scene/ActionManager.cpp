/*
 * Keeps a list of actions for each target node and steps them once per update. m_entries owns the
 * entries and fixes the stepping order, while m_byTarget finds the live entry of a node. Since a
 * step or a stop can call back into the manager, removal just clears slots or marks entries, and
 * compact() erases them once no update is walking the lists. The manager holds one reference on
 * each action from addAction until it is removed or done.
 */
#include "engine/scene/ActionManager.h"

#include "engine/scene/Node.h"
#include "engine/scene/actions/Action.h"

#include <algorithm>

namespace engine {

// Held by unique_ptr, so an Entry keeps its address when m_entries grows; m_byTarget and the loop
// in update() depend on that. A removed entry is no longer in m_byTarget and its target may be
// gone, so the pointer must not be followed.
struct ActionManager::Entry {
    Node* target = nullptr;
    std::vector<Action*> actions; // retained; null once removed, until compaction
    bool paused = false;
    bool removed = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    // Stops the remaining actions and gives back the references held on them.
    removeAllActions();
}

ActionManager::Entry* ActionManager::entryFor(const Node* target) const
{
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target)
        return;
    // `paused` counts just for a node's first action; an existing entry keeps its own pause state.
    Entry* entry = entryFor(target);
    if (!entry) {
        auto created = std::make_unique<Entry>();
        created->target = target;
        created->paused = paused;
        entry = created.get();
        m_entries.push_back(std::move(created));
        m_byTarget[target] = entry;
    }
    // Retained and listed before it starts, so code run by the start can already find or remove
    // it.
    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    // A running action knows its node; one that never started is looked for everywhere.
    std::vector<Entry*> candidates;
    // Null is never a key here, so an action without a target falls through to the full search.
    if (Entry* own = entryFor(action->getTarget()))
        candidates.push_back(own);
    else
        for (auto& entry : m_entries)
            candidates.push_back(entry.get());
    for (Entry* entry : candidates) {
        if (entry->removed)
            continue;
        for (Action*& slot : entry->actions) {
            if (slot == action) {
                // The slot is emptied before stop(), so a nested removal of the same action finds
                // nothing and cannot release it twice.
                slot = nullptr;
                m_needsCompaction = true;
                action->stop();
                action->release();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (Action* action = getActionByTag(tag, target))
        removeAction(action);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Entry* entry = entryFor(target);
    if (!entry)
        return;
    // Unlinked first: an action added to this node while the others stop gets a fresh entry and is
    // not swept away with them.
    m_byTarget.erase(target);
    entry->removed = true;
    m_needsCompaction = true;
    // Swapped out before stopping: a stop may run code that adds actions.
    std::vector<Action*> actions;
    actions.swap(entry->actions);
    for (Action* action : actions) {
        if (action) {
            action->stop();
            action->release();
        }
    }
}

void ActionManager::removeAllActions()
{
    // Starts again from the first key each time, because a stop may add or remove targets and make
    // an iterator invalid. Actions added by a stop are removed too.
    while (!m_byTarget.empty())
        removeAllActionsFromTarget(const_cast<Node*>(m_byTarget.begin()->first));
    // During an update the entries must keep their indices, so compaction is left to its end.
    if (!m_updating)
        compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const Entry* entry = entryFor(target);
    if (!entry)
        return nullptr;
    // With several actions of the same tag, the one added first is found.
    for (Action* action : entry->actions) {
        if (action && action->getTag() == tag)
            return action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const Entry* entry = entryFor(target);
    if (!entry)
        return 0;
    return static_cast<size_t>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](Action* action) { return action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (Entry* entry = entryFor(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = entryFor(target))
        entry->paused = false;
}

void ActionManager::update(float dt)
{
    m_updating = true;
    // Counted before any action steps: a call-back may start an action on a
    // node further down the list, and that one waits for the next frame too.
    // Nothing is erased before compaction, so the counts stay valid.
    std::vector<size_t> actionCounts;
    actionCounts.reserve(m_entries.size());
    for (auto& entry : m_entries)
        actionCounts.push_back(entry->actions.size());
    for (size_t i = 0; i < actionCounts.size(); ++i) {
        // Fetched by index each time, since a call-back may add an entry and move the vector's
        // storage.
        Entry* entry = m_entries[i].get();
        if (entry->removed || entry->paused)
            continue;
        Node* target = entry->target;
        // The node outlives this step even if an action removes it; when
        // that frees it, its destructor marks the entry removed.
        target->retain();
        // The removed test comes before the slot is read: removing all of a node's actions empties
        // the list, and the old count would then run past its end. A pause made by one action
        // holds back the rest in the same frame.
        for (size_t a = 0; a < actionCounts[i] && !entry->removed && !entry->paused; ++a) {
            Action* action = entry->actions[a];
            if (!action)
                continue;
            // Keeps the action alive through isDone() and stop(), even if its own step makes the
            // manager drop it.
            action->retain();
            action->step(dt);
            // The step may have removed the action (or all of the node's).
            if (!entry->removed && a < entry->actions.size() && entry->actions[a] == action && action->isDone()) {
                entry->actions[a] = nullptr;
                m_needsCompaction = true;
                action->stop();
                action->release();
            }
            action->release();
        }
        target->release();
    }
    // Reset before compacting, so later removals may compact at once again.
    m_updating = false;
    compact();
}

void ActionManager::compact()
{
    if (!m_needsCompaction)
        return;
    m_needsCompaction = false;
    // Slots go first, so an entry whose last action ended is seen as empty below.
    for (auto& entry : m_entries)
        std::erase(entry->actions, nullptr);
    std::erase_if(m_entries, [this](auto& entry) {
        // The map is left alone here: the same node may already have a newer entry under that key.
        if (entry->removed)
            return true;
        if (!entry->actions.empty())
            return false;
        m_byTarget.erase(entry->target);
        return true;
    });
}

bool ActionManager::hasActionThatNeedsFrames() const
{
    for (auto& entry : m_entries) {
        if (entry->removed || entry->paused)
            continue;
        // On a node that is not running or not shown, an action counts unless it is an endless
        // look; on a shown one, any action counts.
        const bool shown = entry->target->isRunning() && entry->target->isShown();
        for (const Action* action : entry->actions)
            if (action && (shown || !action->isEndlessLook()))
                return true;
    }
    return false;
}

bool ActionManager::hasRunningActionOnShownNode() const
{
    for (auto& entry : m_entries) {
        if (entry->removed || entry->paused || !entry->target->isRunning())
            continue;
        // Cleared slots can remain until compaction, so a non-empty list does not prove that an
        // action is left.
        const bool anyAction =
            std::any_of(entry->actions.begin(), entry->actions.end(), [](Action* action) { return action != nullptr; });
        if (anyAction && entry->target->isShown())
            return true;
    }
    return false;
}

size_t ActionManager::targetCount() const
{
    // Counts linked targets; removed entries awaiting compaction are not included, but one whose
    // actions have all been cleared still is.
    return m_byTarget.size();
}

} // namespace engine
