#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once per frame, in the order their nodes first
// got one. Holds a reference on each action, not on the nodes: a node drops
// its actions when it is cleaned up or freed. While an action steps, its node
// and the action itself are kept alive, so a call-back may remove the node.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Actions added while stepping start in the next frame.
    void update(float dt);

    // True when an unpaused action runs on a running node that is shown.
    bool hasRunningActionOnShownNode() const;
    // True when an action would step in the next frame to some end: any
    // unpaused action, shown or not, except an endless one that only changes
    // how a node that is not shown looks (a hidden spinner's turn). A
    // platform that sleeps while the game is still keeps its frames going.
    bool hasActionThatNeedsFrames() const;
    size_t targetCount() const;

private:
    struct Entry;
    Entry* entryFor(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> m_entries; // in order of arrival
    std::unordered_map<const Node*, Entry*> m_byTarget;
    bool m_updating = false;
    bool m_needsCompaction = false;
};

} // namespace engine
