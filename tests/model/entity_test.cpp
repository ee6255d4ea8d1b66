// entity_test.cpp: entity classes, typed resources, live entities and their handlers.
#include "model/alloc.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/entity_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An entity with one field of every resource type. The guards sit right
// behind the narrow fields: a write wider than the type would change them.
class Thing : public VorlGlobalEntity {
public:
    // Defaults to 5, so every refused "count" case in kFromText expects "5" to be left in place.
    // The subclass reaches this same field under the name "extra".
    int32_t count = 5;
    // Registered below with size 4, yet TypedSettersAndGettersRoundTrip expects a read to return
    // the whole pointer.
    VorlEntity *link = nullptr;
    // Starts at 0.5, which refused float cases expect to stay. The subclass's own "count" resource
    // also writes into this field.
    float weight = 0.5f;
    uint8_t byte = 9;
    // stored() prints this value in hex next to byte. For example, "300" as uchar must store 44
    // (300 minus 256) and still show "guard AA".
    uint8_t byte_guard = 0xAA;
    uint16_t half = 9;
    // For example, "70000" as ushort must store 4464 (70000 minus 65536) and leave this guard at
    // BBBB.
    uint16_t half_guard = 0xBBBB;
    // Starts at 1, so refused boolean words such as "yes" or "2" expect 1 to remain.
    int32_t flag = 1;
    // Owned text: the destructor frees it with myfree, so whatever is stored here must come from
    // myalloc.
    char *label = nullptr;
    // Starts at 1 2 3, so a point given only "7" is expected to read "7 2 3".
    float where[3] = {1, 2, 3};
    float colour[3] = {0.25f, 0.5f, 0.75f};
    // The entity never frees this list. Each test that sets it frees the list itself and puts
    // nullptr back.
    listitem *items = nullptr;
    void *pixels = nullptr; // an int resource over a pointer field
    int32_t odd = 0;        // a resource whose type word nothing knows

    // The class pointer goes to the base constructor. The live-list tests expect every Thing, on
    // the stack or the heap, to be listed until it is destroyed.
    explicit Thing(VorlClass *klass) : VorlGlobalEntity(klass) {}
    // Frees only label. items is left to whoever built the list.
    ~Thing() override
    {
        if (label)
            myfree(label);
    }
};

// Overrides new_instance so that vorl_new_entity("entitytest") and ("entitytestsub") can build a
// Thing. entitytestabstract uses the base VorlClass instead and so gets no instance.
class ThingClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    VorlEntity *new_instance() override { return new Thing(this); }
};

// Holds the three registered classes that every test reaches through classes().
struct Classes {
    VorlClass *thing;    // "entitytest"
    VorlClass *sub;      // "entitytestsub", superclass entitytest
    VorlClass *abstract; // "entitytestabstract", keeps the base new_instance
};

// Registered once for the whole test program: classes live for ever.
const Classes &classes()
{
    // A function-local static initialised once by an immediately invoked lambda. The classes are
    // built and registered on the first call, which Entity::SetUp makes, and are never freed.
    static const Classes registered = [] {
        // Gives the probe a class so the VorlEntity constructor does not report a NULL class. It
        // is never registered, so lookups by name cannot find it.
        static VorlClass probe_class("entitytestprobe", nullptr); // never registered
        // The probe exists only to measure where each field lies inside a Thing. Its values are
        // never read.
        Thing probe(&probe_class);
        // Returns the distance from the VorlEntity base subobject to a field. For example, the
        // offset of count is the byte distance from that base to probe.count. static_cast adjusts
        // to the base, so offsets stay right even if the base does not start the Thing.
        auto at = [&probe](const void *field) {
            return (int)(static_cast<const char *>(field) -
                         reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe)));
        };
        Classes made;
        made.thing = new ThingClass("entitytest", nullptr);
        // The arguments are name, type word, offset, size and flags. The order of these calls
        // matters: HandleRoundTripThroughTheHandlers takes the 11th word of the class's resource
        // list to be "pixels".
        made.thing->add_resource("count", "int", at(&probe.count), 4, 0);
        made.thing->add_resource("link", "entity", at(&probe.link), 4, 0); // too small, as views do
        made.thing->add_resource("weight", "float", at(&probe.weight), 4, 0);
        // Registered with one byte so a write must not reach byte_guard right behind it.
        made.thing->add_resource("byte", "uchar", at(&probe.byte), 1, 0);
        made.thing->add_resource("half", "ushort", at(&probe.half), 2, 0);
        made.thing->add_resource("flag", "boolean", at(&probe.flag), 4, 0);
        made.thing->add_resource("label", "string", at(&probe.label), sizeof(char *), 0);
        // where is an array, so it is passed without & and decays to its first element.
        made.thing->add_resource("where", "point", at(probe.where), 12, 0);
        made.thing->add_resource("colour", "rgb", at(probe.colour), 12, 0);
        made.thing->add_resource("items", "list", at(&probe.items), sizeof(listitem *), 0);
        // Flag 1 marks it read-only: every write path refuses it, while reads still work. The size
        // is a pointer's width, wider than an int, which
        // ReadCopiesTheTypeWidthNotTheRegisteredSize depends on.
        made.thing->add_resource("pixels", "int", at(&probe.pixels), sizeof(void *), 1);
        // The type word "matrix" is unknown to the entity code. Text writes report an unknown
        // resource type, and typed access reports through write_res_value.
        made.thing->add_resource("odd", "matrix", at(&probe.odd), 4, 0);
        vorl_register_class(made.thing);

        // Redefines "count" as a float over the weight field.
        made.sub = new ThingClass("entitytestsub", made.thing);
        // Reuses the name "count" as a float placed over weight. Lookup on the subclass must find
        // this entry first, not the int inherited from entitytest.
        made.sub->add_resource("count", "float", at(&probe.weight), 4, 0);
        // Lets the subclass still reach the count field, under another name.
        made.sub->add_resource("extra", "int", at(&probe.count), 4, 0);
        vorl_register_class(made.sub);

        // Uses the plain VorlClass, whose new_instance prints a message and yields nullptr, so
        // vorl_new_entity refuses this class.
        made.abstract = new VorlClass("entitytestabstract", nullptr);
        vorl_register_class(made.abstract);
        return made;
    }();
    return registered;
}

// The decimal text of a handle, in the same form the command handlers put into their answers.
std::string handle_text(const void *p)
{
    return std::to_string(handle_of(p));
}

// The stored value of a Thing's resource in a fixed text form.
std::string stored(const Thing &t, const std::string &resource, const Thing *other)
{
    // 128 bytes is enough for every format below. Only a longer label would be cut short.
    char text[128];
    // Returns "?" for names it does not know, and SetValueFromStringByTypeWord skips the
    // comparison in that case.
    if (resource == "count")
        snprintf(text, sizeof text, "%d", t.count);
    else if (resource == "weight")
        snprintf(text, sizeof text, "%g", t.weight);
    else if (resource == "byte")
        snprintf(text, sizeof text, "%u guard %X", t.byte, t.byte_guard);
    else if (resource == "half")
        snprintf(text, sizeof text, "%u guard %X", t.half, t.half_guard);
    else if (resource == "flag")
        snprintf(text, sizeof text, "%d", t.flag);
    else if (resource == "label")
        snprintf(text, sizeof text, "%s", t.label ? t.label : "(none)");
    else if (resource == "where")
        snprintf(text, sizeof text, "%g %g %g", t.where[0], t.where[1], t.where[2]);
    else if (resource == "colour")
        snprintf(text, sizeof text, "%g %g %g", t.colour[0], t.colour[1], t.colour[2]);
    else if (resource == "link")
        snprintf(text, sizeof text, "%s",
                 !t.link ? "none" : t.link == other ? "other" : "something else");
    else if (resource == "items")
        snprintf(text, sizeof text, "%s", t.items ? "kept" : "lost");
    else if (resource == "pixels")
        snprintf(text, sizeof text, "%s", t.pixels ? "set" : "none");
    else
        snprintf(text, sizeof text, "?");
    // Copies the buffer into the returned std::string before the buffer goes out of scope.
    return text;
}

class Entity : public testing::Test {
protected:
    // The first call to classes() registers the test classes. Clearing the command result gives
    // each test an empty answer to start from.
    void SetUp() override
    {
        classes();
        command_result_clear();
    }
    // Clears any answer a test left behind so it cannot show up in the next test.
    void TearDown() override { command_result_clear(); }
};

// ---------------------------------------------------------------------------
// Setting resources from text
// ---------------------------------------------------------------------------

struct FromTextCase {
    const char *name;
    const char *resource;
    const char *text; // "@other": the other entity's handle, "@stale": a dead one's
    // The expected return of set_value_from_string. Some cases print a line and still expect 1.
    int result;
    const char *stored; // in the form of stored()
    // The exact expected stdout, or empty when nothing may be printed.
    const char *output;
};

// Worked cases: "2.5e1" reads as 25 and "-1" as a uchar gives 255. "1e-320" is below float's range
// and is refused, leaving 0.5. The uchar and ushort cases that are refused are checked against
// int's range, not the narrow type's. "@stale" in an output is replaced by the dead entity's
// handle before comparing.
const FromTextCase kFromText[] = {
    {"int", "count", "42", 1, "42", ""},
    {"float", "weight", "30", 1, "30", ""},
    {"float exponent", "weight", "2.5e1", 1, "25", ""},
    {"float with a comma", "weight", "2,5", 0, "0.5",
     "set_value_from_string: '2,5' is not a number for resource weight\n"},
    {"float in hexadecimal", "weight", "0x10", 0, "0.5",
     "set_value_from_string: '0x10' is not a number for resource weight\n"},
    {"float that reads as 0", "weight", "1e-320", 0, "0.5",
     "set_value_from_string: '1e-320' is not a number for resource weight\n"},
    {"uchar keeps the low byte only", "byte", "300", 1, "44 guard AA", ""},
    {"uchar negative", "byte", "-1", 1, "255 guard AA", ""},
    {"ushort keeps 16 bits only", "half", "70000", 1, "4464 guard BBBB", ""},
    // A word that is only partly an integer is refused, not read in part
    // ("1e2" as 1); past int's range a number is refused, not wrapped
    // (4294967298 to 2).
    {"int stopping at junk", "count", "-7x", 0, "5",
     "set_value_from_string: '-7x' is not an integer from -2147483648 to 2147483647 for resource "
     "count\n"},
    {"int of a fraction", "count", "1.5", 0, "5",
     "set_value_from_string: '1.5' is not an integer from -2147483648 to 2147483647 for resource "
     "count\n"},
    {"int of no number", "count", "abc", 0, "5",
     "set_value_from_string: 'abc' is not an integer from -2147483648 to 2147483647 for resource "
     "count\n"},
    {"int past int's range", "count", "4294967298", 0, "5",
     "set_value_from_string: '4294967298' is not an integer from -2147483648 to 2147483647 for "
     "resource count\n"},
    {"int of nan", "count", "nan", 0, "5",
     "set_value_from_string: 'nan' is not an integer from -2147483648 to 2147483647 for resource "
     "count\n"},
    {"uchar past int's range", "byte", "-2147483649", 0, "9 guard AA",
     "set_value_from_string: '-2147483649' is not an integer from -2147483648 to 2147483647 for "
     "resource byte\n"},
    {"ushort of 1e39", "half", "1e39", 0, "9 guard BBBB",
     "set_value_from_string: '1e39' is not an integer from -2147483648 to 2147483647 for "
     "resource half\n"},
    {"boolean TRUE", "flag", "TRUE", 1, "1", ""},
    {"boolean False", "flag", "False", 1, "0", ""},
    {"boolean 0", "flag", "0", 1, "0", ""},
    {"boolean 1 over 0", "flag", "1", 1, "1", ""},
    {"boolean unknown word keeps the old value", "flag", "yes", 0, "1",
     "unknown value for boolean resource flag: 'yes'\n"},
    {"boolean 2 is no boolean", "flag", "2", 0, "1",
     "unknown value for boolean resource flag: '2'\n"},
    {"string", "label", "hello world", 1, "hello world", ""},
    {"string empty", "label", "", 1, "", ""},
    {"point", "where", "4 5 6", 1, "4 5 6", ""},
    {"point with one number keeps the others", "where", "7", 1, "7 2 3", ""},
    {"point with no number", "where", "", 1, "1 2 3", ""},
    {"point with a word that is no number", "where", "4 12abc 6", 0, "1 2 3",
     "set_value_from_string: '12abc' is not a number for resource where\n"},
    {"point of four numbers", "where", "4 5 6 7", 0, "1 2 3",
     "set_value_from_string: '4 5 6 7' holds more than 3 numbers for resource where\n"},
    {"rgb with two numbers", "colour", "0.5 0.125", 1, "0.5 0.125 0.75", ""},
    {"list is refused", "items", "12345", 1, "kept",
     "set_value_from_string: operation not possible with list resource type\n"},
    {"read-only is refused", "pixels", "12345", 0, "none",
     "VorlEntity::set_value_from_string: resource 'pixels' is read-only in entity of class "
     "entitytest\n"},
    {"entity of a live entity", "link", "@other", 1, "other", ""},
    {"entity 0 clears", "link", "0", 1, "none", ""},
    {"entity of a dead one is refused", "link", "@stale", 0, "none",
     "set_value_from_string: no entity '@stale' for resource link\n"},
    {"entity of a made-up address is refused", "link", "140737488347136", 0, "none",
     "set_value_from_string: no entity '140737488347136' for resource link\n"},
    {"unknown resource", "nosuch", "1", 0, "?",
     "VorlEntity::set_value_from_string: resource 'nosuch' not found in entity of class "
     "entitytest\n"},
    {"unknown type word", "odd", "1", 0, "?",
     "set_value_from_string: unknown resource type matrix for resource odd\n"},
};

TEST_F(Entity, SetValueFromStringByTypeWord)
{
    // A live entity whose handle stands in for "@other" and which is the one item of each case's
    // list.
    Thing other(classes().thing);
    // Builds an entity by class name and deletes it through its own handle, so the text names an
    // entity that is no longer alive.
    std::string stale_handle = handle_text(vorl_new_entity("entitytest"));
    delete entity_of_handle(handle_parse(stale_handle.c_str()));

    // Each case gets a new Thing, so a value written by one case cannot change what the next case
    // expects.
    for (const FromTextCase &c : kFromText) {
        SCOPED_TRACE(c.name);
        Thing t(classes().thing);
        // Gives label an owned "old" (4 bytes with its NUL), so string cases replace and free real
        // text.
        t.label = static_cast<char *>(myalloc(4));
        strcpy(t.label, "old");
        listitem *kept = nullptr;
        list_add_item(&kept, &other);
        t.items = kept;

        std::string text = c.text;
        if (text == "@other")
            text = handle_text(&other);
        else if (text == "@stale")
            text = stale_handle;
        std::string expected_output = c.output;
        // 6 is the length of "@stale", the placeholder replaced by the dead handle's digits.
        size_t at = expected_output.find("@stale");
        if (at != std::string::npos)
            expected_output.replace(at, 6, stale_handle);

        // Refusals print to stdout, and the exact text is part of what each case expects.
        testing::internal::CaptureStdout();
        int result = t.set_value_from_string(c.resource, text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected_output);
        EXPECT_EQ(result, c.result);
        if (strcmp(c.stored, "?") != 0) {
            EXPECT_EQ(stored(t, c.resource, &other), c.stored);
        }
        EXPECT_EQ(t.items, kept);
        // Frees the list and clears the field before t is destroyed, because Thing's destructor
        // never frees items.
        list_free(&kept);
        t.items = nullptr;
    }
}

// A veto leaves the value; the hooks see the converted value.
TEST_F(Entity, SetValueCheckCanVetoAndDoneSeesTheValue)
{
    // Counts the two hooks and records the value the done hook sees. That value is read as an
    // int32 because count is an int resource.
    class Picky : public Thing {
    public:
        using Thing::Thing;
        int checks = 0, dones = 0;
        int last_seen = 0;
        // Vetoes any value of 100 or more.
        int set_value_check(VorlResource *, void *value) override
        {
            checks++;
            return *static_cast<int32_t *>(value) < 100;
        }
        void set_value_done(VorlResource *, void *value) override
        {
            dones++;
            last_seen = *static_cast<int32_t *>(value);
        }
    };
    Picky p(classes().thing);
    // "500" is vetoed: the text path still returns 1, but count stays 5 and done is not called.
    EXPECT_EQ(p.set_value_from_string("count", "500"), 1);
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(p.set_value_from_string("count", "50"), 1);
    EXPECT_EQ(p.count, 50);
    EXPECT_EQ(p.checks, 2);
    EXPECT_EQ(p.dones, 1);
    EXPECT_EQ(p.last_seen, 50);
    // The typed setters are checked too, and never call the done hook.
    EXPECT_EQ(vorl_entity_set_int_value(&p, "count", 700), 0);
    EXPECT_EQ(p.count, 50);
    EXPECT_EQ(vorl_entity_set_int_value(&p, "count", 70), 1);
    EXPECT_EQ(p.count, 70);
    // Four checks (two from text, two typed) but one done, because only the accepted text write
    // calls done.
    EXPECT_EQ(p.checks, 4);
    EXPECT_EQ(p.dones, 1);
}

// A derived value (flag 1) is refused by name from text and from a typed
// value alike, and keeps its value; reading it is allowed.
TEST_F(Entity, ReadOnlyResourceIsRefusedOnEveryPath)
{
    Thing t(classes().thing);
    int32_t word = 7;
    testing::internal::CaptureStdout();
    // Three write paths: typed with a type word, typed int, and from text. The first two print the
    // set_value_of_type line and the third prints its own line.
    EXPECT_EQ(vorl_entity_set_value(&t, "pixels", "int", &word), 0);
    EXPECT_EQ(vorl_entity_set_int_value(&t, "pixels", 7), 0);
    EXPECT_EQ(vorl_entity_set_value_from_string(&t, "pixels", "7"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VorlEntity set_value_of_type: resource pixels is read-only\n"
              "VorlEntity set_value_of_type: resource pixels is read-only\n"
              "VorlEntity::set_value_from_string: resource 'pixels' is read-only in entity of "
              "class entitytest\n");
    EXPECT_EQ(t.pixels, nullptr);
    // Reading is allowed. pixels is still nullptr, so the int read gives 0.
    EXPECT_EQ(vorl_entity_get_int_value(&t, "pixels", &word), 1);
    EXPECT_EQ(word, 0);
}

// ---------------------------------------------------------------------------
// Typed access by name
// ---------------------------------------------------------------------------

TEST_F(Entity, TypedSettersAndGettersRoundTrip)
{
    Thing t(classes().thing);
    Thing other(classes().thing);
    listitem *list = nullptr;
    list_add_item(&list, &other);
    // One array serves both as an rgb and as a point.
    const float three[3] = {1.5f, -2.0f, 8.0f};

    ASSERT_EQ(vorl_entity_set_int_value(&t, "count", -12), 1);
    ASSERT_EQ(vorl_entity_set_float_value(&t, "weight", 3.25f), 1);
    ASSERT_EQ(vorl_entity_set_boolean_value(&t, "flag", 0), 1);
    ASSERT_EQ(vorl_entity_set_list_value(&t, "items", list), 1);
    ASSERT_EQ(vorl_entity_set_rgb_value(&t, "colour", three), 1);
    ASSERT_EQ(vorl_entity_set_point_value(&t, "where", three), 1);
    ASSERT_EQ(vorl_entity_set_string_value(&t, "label", "name"), 1);
    ASSERT_EQ(vorl_entity_set_entity_value(&t, "link", &other), 1);
    uint8_t byte = 200;
    uint16_t half = 60000;
    // The narrow types have no typed helper, so they go through the generic setter with a type
    // word. The guard checks below prove each write stayed 1 or 2 bytes wide.
    ASSERT_EQ(vorl_entity_set_value(&t, "byte", "uchar", &byte), 1);
    ASSERT_EQ(vorl_entity_set_value(&t, "half", "ushort", &half), 1);
    EXPECT_EQ(t.byte_guard, 0xAA);
    EXPECT_EQ(t.half_guard, 0xBBBB);

    // b starts at 7 so reading 0 shows the getter really wrote.
    int i = 0, b = 7;
    float f = 0, rgb[3] = {0, 0, 0}, point[3] = {0, 0, 0};
    char *s = nullptr;
    VorlEntity *e = nullptr;
    listitem *l = nullptr;
    EXPECT_EQ(vorl_entity_get_int_value(&t, "count", &i), 1);
    EXPECT_EQ(vorl_entity_get_float_value(&t, "weight", &f), 1);
    EXPECT_EQ(vorl_entity_get_boolean_value(&t, "flag", &b), 1);
    EXPECT_EQ(vorl_entity_get_list_value(&t, "items", &l), 1);
    EXPECT_EQ(vorl_entity_get_rgb_value(&t, "colour", rgb), 1);
    EXPECT_EQ(vorl_entity_get_point_value(&t, "where", point), 1);
    EXPECT_EQ(vorl_entity_get_string_value(&t, "label", &s), 1);
    EXPECT_EQ(vorl_entity_get_entity_value(&t, "link", &e), 1);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(l, list);
    EXPECT_EQ(rgb[2], 8.0f);
    EXPECT_EQ(point[1], -2.0f);
    EXPECT_STREQ(s, "name");
    EXPECT_EQ(s, t.label); // the entity's own text
    EXPECT_EQ(e, &other);  // all 8 bytes, though registered as 4
    uint8_t byte_out = 0;
    uint16_t half_out = 0;
    EXPECT_EQ(vorl_entity_get_value(&t, "byte", "uchar", &byte_out), 1);
    EXPECT_EQ(vorl_entity_get_value(&t, "half", "ushort", &half_out), 1);
    EXPECT_EQ(byte_out, 200);
    EXPECT_EQ(half_out, 60000);

    // Clears the field before freeing the list, so t does not keep a pointer to freed items.
    t.items = nullptr;
    list_free(&list);
}

struct RefusalCase {
    const char *name;
    const char *resource;
    const char *type;
    const char *output;
};

// One missing name and two type mismatches, one each way, each with the exact line the getter
// prints.
const RefusalCase kRefusals[] = {
    {"missing resource", "nosuch", "float",
     "VorlEntity get_value_of_type: resource nosuch not found in entity\n"},
    {"float asked of an rgb", "colour", "float",
     "VorlEntity get_value_of_type: resource colour not type 'float' (type is rgb)\n"},
    {"rgb asked of a float", "weight", "rgb",
     "VorlEntity get_value_of_type: resource weight not type 'rgb' (type is float)\n"},
};

// A refused read leaves the caller's buffer untouched; a refused write
// changes nothing.
TEST_F(Entity, WrongNameOrTypeIsRefusedWithItsLine)
{
    Thing t(classes().thing);
    for (const RefusalCase &c : kRefusals) {
        SCOPED_TRACE(c.name);
        // Set to -1 so a refused read that wrote anyway would show.
        float buffer[3] = {-1, -1, -1};
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_entity_get_value(&t, c.resource, c.type, buffer), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(buffer[0], -1);

        std::string set_line = c.output;
        // Turns the get line into the set line by swapping the first 3 letters of "get_value", for
        // example "get_value_of_type" into "set_value_of_type".
        set_line.replace(set_line.find("get_value"), 3, "set");
        const float value[3] = {9, 9, 9};
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_entity_set_value(&t, c.resource, c.type, value), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), set_line);
    }
    // After all refused writes of 9 9 9, colour and weight still hold their defaults.
    EXPECT_EQ(stored(t, "colour", nullptr), "0.25 0.5 0.75");
    EXPECT_EQ(t.weight, 0.5f);
}

// "pixels" is an int resource registered with 8 bytes over a pointer field:
// a read must fill only the caller's int.
TEST_F(Entity, ReadCopiesTheTypeWidthNotTheRegisteredSize)
{
    Thing t(classes().thing);
    // A pointer-wide bit pattern in the field, so a read wider than 4 bytes would overwrite
    // out.guard.
    t.pixels = reinterpret_cast<void *>(uintptr_t(0x1122334455667788ull));
    struct {
        int32_t value;
        int32_t guard;
    } out = {0, 0x5A5A5A5A};
    EXPECT_EQ(vorl_entity_get_int_value(&t, "pixels", &out.value), 1);
    EXPECT_EQ(out.guard, 0x5A5A5A5A);

    // Both the read and the write of the unknown type return 0. Together they print only the one
    // write_res_value line below.
    int32_t odd = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_entity_get_value(&t, "odd", "matrix", &odd), 0);
    EXPECT_EQ(vorl_entity_set_value(&t, "odd", "matrix", &odd), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "write_res_value: unknown resource type matrix for resource odd\n");
}

// The entity keeps its own copy; replacing it frees the old one, also when
// the new text is the old text itself.
TEST_F(Entity, StringResourceOwnsItsCopy)
{
    Thing t(classes().thing);
    char text[] = "first";
    ASSERT_EQ(t.set_value_from_string("label", text), 1);
    // Changing the caller's buffer afterwards must leave label as it was, so the setter stored a
    // copy.
    text[0] = 'X';
    EXPECT_STREQ(t.label, "first");

    // get_total_blocks counts allocated blocks. Replacing "first" with "second" must free one
    // block and allocate one, leaving the count the same.
    int blocks = get_total_blocks();
    ASSERT_EQ(vorl_entity_set_string_value(&t, "label", "second"), 1);
    EXPECT_EQ(get_total_blocks(), blocks);
    // Passes the entity's own text as the new value. The setter must copy it before freeing the
    // old text, or it would copy freed memory.
    ASSERT_EQ(vorl_entity_set_string_value(&t, "label", t.label), 1);
    EXPECT_STREQ(t.label, "second");
    ASSERT_EQ(t.set_value_from_string("label", t.label), 1);
    EXPECT_STREQ(t.label, "second");
    EXPECT_EQ(get_total_blocks(), blocks);
}

// ---------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------

TEST_F(Entity, SubclassResourceHidesTheSuperclassOne)
{
    // The subclass finds its own "count", a float, while "label" resolves to the very same
    // resource object as in entitytest.
    VorlResource *base_count = classes().thing->get_resource("count");
    VorlResource *sub_count = classes().sub->get_resource("count");
    ASSERT_NE(base_count, nullptr);
    ASSERT_NE(sub_count, nullptr);
    EXPECT_NE(base_count, sub_count);
    EXPECT_TRUE(sub_count->is_type("float"));
    EXPECT_EQ(classes().sub->get_resource("label"), classes().thing->get_resource("label"));
    EXPECT_EQ(classes().sub->get_resource("nosuch"), nullptr);

    Thing t(classes().sub);
    // Goes to the subclass's float "count", so 2.5 lands in weight and the count field keeps 5.
    ASSERT_EQ(t.set_value_from_string("count", "2.5"), 1);
    EXPECT_EQ(t.weight, 2.5f);
    EXPECT_EQ(t.count, 5);
    // is_class matches the exact class only, not a superclass.
    EXPECT_TRUE(t.is_class("entitytestsub"));
    EXPECT_FALSE(t.is_class("entitytest"));
}

TEST_F(Entity, NewEntityByClassName)
{
    VorlEntity *made = vorl_new_entity("entitytest");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_class(), classes().thing);
    // vorl_entity_exists answers 1 while the entity is alive and 0 once it is deleted.
    EXPECT_EQ(vorl_entity_exists(made), 1);
    delete made;
    EXPECT_EQ(vorl_entity_exists(made), 0);

    testing::internal::CaptureStdout();
    // The abstract class prints two lines and gives nullptr. An unknown name prints one line.
    EXPECT_EQ(vorl_new_entity("entitytestabstract"), nullptr);
    EXPECT_EQ(vorl_new_entity("nosuchclass"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "new_instance for class entitytestabstract - method MUST be overridden by "
              "subclasses\n"
              "vorl_new_entity: new_instance for class 'entitytestabstract' returned NULL - "
              "class is probably abstract, or new_instance method has not been supplied."
              "vorl_new_entity: no class of name 'nosuchclass' was found\n");
}

TEST_F(Entity, EntityWithoutClassIsReported)
{
    testing::internal::CaptureStdout();
    // A VorlEntity with a NULL class. The constructor reports it, and lookups then fail with the
    // messages below.
    VorlEntity bare(nullptr);
    VorlResource *found = bare.get_resource("count");
    int result = bare.set_value_from_string("count", "1");
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(result, 0);
    // The get_resource line carries the entity's address as an unsigned long, built here in the
    // same form.
    EXPECT_EQ(output, "VorlEntity::VorlEntity: new entity with NULL class is illegal"
                      "VorlEntity::get_resource: entity " +
                          std::to_string((unsigned long)(uintptr_t)&bare) +
                          " has no class!\n"
                          "VorlEntity::set_value_from_string: resource 'count' not found in "
                          "entity of class (null)\n");
    EXPECT_EQ(vorl_entity_exists(&bare), 0); // a bare entity never joins the list
}

// ---------------------------------------------------------------------------
// The live-entity list
// ---------------------------------------------------------------------------

std::string handles_of(listitem *list)
{
    std::string text;
    for (listitem *link = list; link; link = link->next)
        text += handle_text(link->data) + " ";
    return text;
}

// Removal from the head, the middle and the tail keeps the index in step
// with the list: the order and the membership after each step.
TEST_F(Entity, LiveListKeepsOrderThroughRemovals)
{
    // Entities alive before this test come first in the list, so each check compares against them
    // plus the expected tail.
    listitem *before = live_entities.get_all();
    std::string older = handles_of(before);
    list_free(&before);

    Thing *made[5];
    for (Thing *&t : made)
        t = new Thing(classes().thing);
    // Compares the whole list to the older entities followed by the wanted tail, oldest first.
    auto expect_tail = [&](std::string wanted) {
        listitem *all = live_entities.get_all();
        EXPECT_EQ(handles_of(all), older + wanted);
        list_free(&all);
    };
    // Handles are taken before any delete, because afterwards they name freed entities.
    std::string h[5];
    for (int i = 0; i < 5; i++)
        h[i] = handle_text(made[i]);

    delete made[2]; // middle
    expect_tail(h[0] + " " + h[1] + " " + h[3] + " " + h[4] + " ");
    delete made[4]; // newest: the head of the list
    expect_tail(h[0] + " " + h[1] + " " + h[3] + " ");
    delete made[3]; // the new head
    expect_tail(h[0] + " " + h[1] + " ");
    delete made[0]; // oldest of the five: the tail
    expect_tail(h[1] + " ");
    // An entity made after the removals must come last.
    Thing *late = new Thing(classes().thing);
    expect_tail(h[1] + " " + handle_text(late) + " ");

    EXPECT_EQ(vorl_entity_exists(made[1]), 1);
    EXPECT_EQ(vorl_entity_exists(late), 1);
    // A deleted entity's handle no longer maps to an entity.
    EXPECT_EQ(entity_of_handle(handle_parse(h[2].c_str())), nullptr);
    delete made[1];
    delete late;
    // With all six gone, the list is back to the entities that were alive before the test.
    expect_tail("");
}

// ---------------------------------------------------------------------------
// Sub-command handlers, through the command result
// ---------------------------------------------------------------------------

std::string answer()
{
    // An empty result is null, which is read here as "".
    const char *text = command_result_get();
    return text ? text : "";
}

TEST_F(Entity, ManagerListsOldestFirstAndOwnClassOnly)
{
    // Built in the order a, c, d, b, with c of the subclass. Listing by class keeps construction
    // order and skips other classes, even subclasses.
    Thing a(classes().thing), c(classes().sub), d(classes().thing);
    Thing b(classes().thing);
    std::string expected_own = handle_text(&a) + " " + handle_text(&d) + " " + handle_text(&b) +
                               " ";

    ASSERT_EQ(command_entitymanager_get_by_class("entitytest"), 1);
    EXPECT_EQ(answer(), expected_own);
    command_result_clear();
    ASSERT_EQ(command_entitymanager_get_by_class("entitytestsub"), 1);
    EXPECT_EQ(answer(), handle_text(&c) + " ");
    command_result_clear();

    ASSERT_EQ(command_entitymanager_get_all(), 1);
    std::string all = answer();
    std::string newest = handle_text(&a) + " " + handle_text(&c) + " " + handle_text(&d) + " " +
                         handle_text(&b) + " ";
    ASSERT_GE(all.size(), newest.size());
    // Other live entities may come before these four, so only the end of the full list is
    // compared.
    EXPECT_EQ(all.substr(all.size() - newest.size()), newest);
}

TEST_F(Entity, ClassResourcesThenSuperclassResources)
{
    // Lists a class's own resources in its stored order, each as a handle and a space.
    auto resource_handles = [](VorlClass *k) {
        std::string text;
        for (listitem *link = k->resources; link; link = link->next)
            text += handle_text(link->data) + " ";
        return text;
    };
    std::string own = resource_handles(classes().sub);
    std::string inherited = resource_handles(classes().thing);

    // The chain answer is the subclass's own resources followed by entitytest's. The local answer
    // is the subclass's own resources only.
    ASSERT_EQ(command_entity_class_get_resources(handle_of(classes().sub)), 1);
    EXPECT_EQ(answer(), own + inherited);
    command_result_clear();
    ASSERT_EQ(com_class_get_resources_local(handle_of(classes().sub)), 1);
    EXPECT_EQ(answer(), own);
}

// Handles go out as text and come back as words: the round trip reaches the
// same entity and resource.
TEST_F(Entity, HandleRoundTripThroughTheHandlers)
{
    Thing t(classes().thing);
    // Expects t to be the only live entitytest entity, so the answer is one handle word, which
    // handle_parse reads.
    command_entitymanager_get_by_class("entitytest");
    vorl_handle_t entity = handle_parse(answer().c_str());
    command_result_clear();
    // A successful set adds nothing to the answer.
    ASSERT_EQ(command_entity_set_value(entity, "label", "via handle"), 1);
    EXPECT_STREQ(t.label, "via handle");
    EXPECT_EQ(answer(), "");

    command_entity_class_get_resources(handle_of(classes().thing));
    std::string resources = answer();
    command_result_clear();
    // The 11th resource is "pixels": a read-only int.
    const char *word = resources.c_str();
    // Skips 10 space-separated words to reach the 11th, which is "pixels" by the order of the
    // add_resource calls.
    for (int i = 0; i < 10; i++)
        word = strchr(word, ' ') + 1;
    vorl_handle_t pixels = handle_parse(word);
    // Name, type and flags are appended to one answer, separated by commas.
    command_resource_get_name(pixels);
    command_result_append_string(",");
    command_resource_get_type(pixels);
    command_result_append_string(",");
    command_resource_get_flags(pixels);
    EXPECT_EQ(answer(), "pixels,int,1");
}

struct StaleCase {
    const char *name;
    int (*handler)(vorl_handle_t);
    const char *line; // followed by " <handle>\n"
};

// Adapts the three-argument setter to the one-handle signature that StaleCase needs.
int set_label(vorl_handle_t handle)
{
    return command_entity_set_value(handle, "label", "x");
}

const StaleCase kStale[] = {
    {"set value", set_label, "entity_set_value: no entity with handle"},
    {"class resources", command_entity_class_get_resources,
     "entity_class_get_resources: no class with handle"},
    {"local resources", com_class_get_resources_local,
     "class_get_resources_local: no class with handle"},
    {"resource name", command_resource_get_name, "resource_get_name: no resource with handle"},
    {"resource type", command_resource_get_type, "resource_get_type: no resource with handle"},
    {"resource flags", command_resource_get_flags,
     "resource_get_flags: no resource with handle"},
};

// A handle of a deleted entity, an entity given for a class or resource, a
// made-up number and 0: refused with a line and an empty answer, nothing
// read through them (ASan would see it).
TEST_F(Entity, UnknownOrStaleHandlesAreRefused)
{
    Thing *gone = new Thing(classes().thing);
    vorl_handle_t stale = handle_of(gone);
    delete gone;
    Thing alive(classes().thing);
    // A deleted entity, a live entity (the wrong kind for class and resource handlers), a made-up
    // number, 0 and -1.
    const vorl_handle_t handles[] = {stale, handle_of(&alive), 0x7fff00001234LL, 0, -1};

    for (const StaleCase &c : kStale) {
        SCOPED_TRACE(c.name);
        for (vorl_handle_t handle : handles) {
            if (c.handler == set_label && handle == handle_of(&alive))
                continue; // a live entity is the one word this handler accepts
            testing::internal::CaptureStdout();
            EXPECT_EQ(c.handler(handle), 0);
            // Each refusal prints its line and then the handle in decimal.
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      std::string(c.line) + " " + std::to_string(handle) + "\n");
            // A refused handle leaves no answer at all, not even an empty one.
            EXPECT_EQ(command_result_get(), nullptr);
        }
    }
    // No set_label call reached alive, so its label is still nullptr.
    EXPECT_EQ(alive.label, nullptr);
}

// ---------------------------------------------------------------------------
// The built-in classes
// ---------------------------------------------------------------------------

class EntityBuiltIn : public Entity {
protected:
    void SetUp() override
    {
        Entity::SetUp();
        // Registers the built-in classes that these tests look up by name: object, material, world
        // and group.
        init_classes();
    }
};

TEST_F(EntityBuiltIn, ObjectResourcesFromText)
{
    VorlObject *object = vorl_new_object();
    ASSERT_NE(object, nullptr);
    listitem *vertices_before = object->vertexlist;
    vorl_handle_t handle = handle_of(static_cast<VorlEntity *>(object));

    testing::internal::CaptureStdout();
    // crease takes a number and showname takes a boolean word. vertexlist is a list: it prints its
    // refusal yet returns 1, and keeps the same list.
    EXPECT_EQ(command_entity_set_value(handle, "crease", "30"), 1);
    EXPECT_EQ(command_entity_set_value(handle, "showname", "TRUE"), 1);
    EXPECT_EQ(command_entity_set_value(handle, "vertexlist", "99"), 1);
    EXPECT_EQ(command_entity_set_value(handle, "nosuch", "1"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "set_value_from_string: operation not possible with list resource type\n"
              "VorlEntity::set_value_from_string: resource 'nosuch' not found in entity of "
              "class object\n");
    EXPECT_EQ(object->crease, 30.0f);
    EXPECT_EQ(object->showname, 1);
    EXPECT_EQ(object->vertexlist, vertices_before);
    // Built with vorl_new_object, so it is released with object_free.
    object_free(object);
}

TEST_F(EntityBuiltIn, MaterialColoursForPlugins)
{
    VorlEntity *material = vorl_new_entity("material");
    ASSERT_NE(material, nullptr);
    const float red[3] = {1, 0, 0.5f};
    ASSERT_EQ(vorl_entity_set_rgb_value(material, "diffuse", red), 1);
    float out[3] = {0, 0, 0};
    EXPECT_EQ(vorl_entity_get_rgb_value(material, "diffuse", out), 1);
    EXPECT_EQ(out[2], 0.5f);
    float f = -1;
    testing::internal::CaptureStdout();
    // diffuse is an rgb, so a float read is refused and leaves f at -1.
    EXPECT_EQ(vorl_entity_get_float_value(material, "diffuse", &f), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VorlEntity get_value_of_type: resource diffuse not type 'float' (type is rgb)\n");
    EXPECT_EQ(f, -1);
    delete material;
}

// The world's class has no resources of its own; group has none either, so
// the chain gives the object class's resources.
TEST_F(EntityBuiltIn, WorldClassListsObjectResourcesAndGroupListIsOwnClass)
{
    VorlClass *world_class = vorl_find_class("world");
    VorlClass *object_class = vorl_find_class("object");
    ASSERT_NE(world_class, nullptr);
    ASSERT_NE(object_class, nullptr);
    // world has no resources of its own. Its chain answer must match the object class's local list
    // and must not be empty.
    EXPECT_EQ(world_class->get_resources(), nullptr);
    ASSERT_EQ(command_entity_class_get_resources(handle_of(world_class)), 1);
    std::string chain = answer();
    command_result_clear();
    ASSERT_EQ(com_class_get_resources_local(handle_of(object_class)), 1);
    EXPECT_EQ(chain, answer());
    EXPECT_NE(chain, "");
    command_result_clear();

    VorlEntity *group = vorl_new_entity("group");
    VorlEntity *world = vorl_new_entity("world");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(world, nullptr);
    // Listing by class "group" includes the new group and leaves out the world entity, since that
    // class is not group.
    ASSERT_EQ(command_entitymanager_get_by_class("group"), 1);
    std::string groups = answer();
    EXPECT_NE(groups.find(handle_text(group) + " "), std::string::npos);
    EXPECT_EQ(groups.find(handle_text(world)), std::string::npos);
    // Both entities are released through object_free as VorlObject.
    object_free(static_cast<VorlObject *>(world));
    object_free(static_cast<VorlObject *>(group));
}

} // namespace
