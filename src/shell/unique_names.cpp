// unique_names.cpp: object names not yet taken, in a list of names or in the world.
#include "model/object_class.h"
#include "model/world.h"
#include "shell/file_commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool list_holds_name(listitem *names, const std::string &name)
{
    for (listitem *link = names; link; link = link->next)
        if (link->data && name == static_cast<const char *>(link->data))
            return true;
    return false;
}

// Walks with its own stack: a scene may be nested deeper than the call
// stack allows.
bool world_holds_name(const std::string &name)
{
    std::vector<VorlObject *> pending;
    if (world)
        pending.push_back(world);
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        if (object->name && name == object->name)
            return true;
        for (listitem *link = object->childrenlist; link; link = link->next)
            pending.push_back(static_cast<VorlObject *>(link->data));
    }
    return false;
}

// The counter is wider than the start, so counting up never overflows.
std::string numbered(const char *base, long long counter, bool two_digits)
{
    char number[24];
    snprintf(number, sizeof number, two_digits ? "%02lld" : "%lld", counter);
    return std::string(base) + number;
}

} // namespace

const char *vorl_list_get_unique_object_name(const char *base, int start, listitem *names)
{
    static std::string unique;
    if (!base)
        base = "";
    if (!list_holds_name(names, base))
        return base;
    long long counter = start;
    do
        unique = numbered(base, counter++, false);
    while (list_holds_name(names, unique));
    return unique.c_str();
}

const char *vorl_world_get_unique_object_name(const char *base, int start)
{
    static std::string unique;
    if (!base)
        base = "";
    long long counter = start;
    do
        unique = numbered(base, counter++, true);
    while (world_holds_name(unique));
    return unique.c_str();
}
