// commands.h: running vorl sub-commands from the tests as the scripts do.
#pragma once

#include <string>
#include <vector>

// The decimal word that names an object or entity to the scripts.
std::string handle_word(const void *p);
// Runs one sub-command from its words (the sub-command's name first).
// Results: its answer ("" for none).
std::string answer(std::vector<std::string> words);
