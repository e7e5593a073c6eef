#pragma once

// What the net tests share: a scripted transport installed in the HTTP
// client, and the game data stores filled with recognisable old values and
// read back as one flat map, so that a test sees every field a reply changed
// and nothing else.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/ScriptedHttpTransport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using StoreFields = std::map<std::string, std::string>;

// Every store field as text, lists rendered item by item as "{a|b|...}".
StoreFields snapshotStores();
// The fields of `after` whose value differs from `before`.
StoreFields changedFields(const StoreFields& before, const StoreFields& after);
// Old values unlike any default: each list holds one "old" item, the
// StartInfo flags are false so that turning one on shows.
void fillStoresWithOldValues();
// Start values, with every list empty.
void resetStores();

class NetTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The request made last.
    engine::ScriptedHttpTransport::RecordedRequest lastRequest() const;
    // Answers the oldest pending request and runs the frame that delivers it.
    void answer(long status, const std::string& body);
    void failTransport();
    void runFrame();

    std::shared_ptr<engine::ScriptedHttpTransport> transport;
};
