#pragma once

// Keys for widget tests, sent through a WidgetManager as the platform would
// post them.

#include "widgets/WidgetManager.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace Lark
{

// Runs a script of blank-separated words. A word of one character types it
// (a key press the platform turns into text); "Space" types a blank. Named
// keys press and release: Left, Right, Up, Down, Home, End, PgUp, PgDn, BS,
// Del, Return, Tab. The prefixes "S-" and "C-" hold Shift and Control around
// a named key; "^X" is Control+X, the key and its control character.
inline void SendKeys(WidgetManager& manager, const std::string& script)
{
    static const std::map<std::string, int32_t> named = {
        {"BS", 8},    {"Tab", 9},   {"Return", 13}, {"PgUp", 33}, {"PgDn", 34}, {"End", 35},
        {"Home", 36}, {"Left", 37}, {"Up", 38},     {"Right", 39}, {"Down", 40}, {"Del", 46}};
    std::istringstream words(script);
    std::string word;
    while (words >> word)
    {
        if (word == "Space")
        {
            manager.KeyChar(' ');
            continue;
        }
        if (word.size() == 1)
        {
            manager.KeyChar(uint8_t(word[0]));
            continue;
        }
        if (word.size() == 2 && word[0] == '^')
        {
            int32_t letter = word[1];
            manager.KeyDown(17);
            manager.KeyDown(letter);
            manager.KeyChar(uint32_t(letter - 64));
            manager.KeyUp(letter);
            manager.KeyUp(17);
            continue;
        }
        int32_t modifier = 0;
        if (word.compare(0, 2, "S-") == 0)
            modifier = 16;
        else if (word.compare(0, 2, "C-") == 0)
            modifier = 17;
        std::string name = modifier != 0 ? word.substr(2) : word;
        auto it = named.find(name);
        if (it == named.end())
            continue;
        if (modifier != 0)
            manager.KeyDown(modifier);
        manager.KeyDown(it->second);
        manager.KeyUp(it->second);
        if (modifier != 0)
            manager.KeyUp(modifier);
    }
}

}
