#pragma once

#include <string>

class Driver;

// The scripted demo: plays through the screens the game has, through the
// driver as any black-box client would, and writes one screenshot per screen
// into `directory`. Returns the process exit status.
int runDemo(Driver& driver, const std::string& directory);
