// camera_test.cpp: the camera entity, its moves and turns, box fitting and sub-commands.
#include "model/bounds.h"
#include "model/camera.h"
#include "model/entity.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the camera entity end to end: its defaults read from the preferences, the order and
// targets of its resources, its moves and turns, fitting a box in walk and spin modes, view_all
// and view_selection, look_at, reset, and the dispatcher sub-commands that find a camera by its
// handle. The Camera fixture resets the scene and pins the location and fov preferences before
// each test, then puts them back. Cameras come from vorl_new_entity("camera") and are held by
// CameraPtr, which deletes them when the test ends. Many checks also compare the matrix elements
// 2, 6 and 10 with the direction, so the two cannot drift apart.
constexpr float kTolerance = 1e-4f;

// Compares each coordinate within kTolerance, since turns go through sines and cosines and rarely
// land exactly on whole numbers.
void expect_point(const point3_t &expected, const point3_t &actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// All 16 elements are compared, and the index is streamed so a failure names the element that
// differs.
void expect_matrix(const float *expected, const float *actual)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(expected[i], actual[i], kTolerance) << "element " << i;
}

// Frees a camera with plain delete, the same way the refusal test disposes of its deleted camera.
struct CameraDeleter {
    void operator()(VorlCamera *camera) const { delete camera; }
};
using CameraPtr = std::unique_ptr<VorlCamera, CameraDeleter>;

// Runs one sub-command from its words. Results: do_command's.
int run(std::vector<std::string> words)
{
    // The pointers point into the strings of words, which is taken by value, so they stay valid
    // until do_command returns; &word[0] gives the writable char * that argv needs.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    return do_command((int)argv.size(), argv.data());
}

// Sub-commands take a camera as the decimal text of its handle, so this turns a pointer into that
// word.
std::string handle_word(const void *p)
{
    return std::to_string(handle_of(p));
}

// A fresh scene and the camera preferences at their defaults (restored
// afterwards), so every camera starts at (0, 0, 5) with a fov of 50.
class Camera : public testing::Test {
protected:
    // The scene is reset first; then the four preferences are saved as doubles (fov is cast back
    // to int in TearDown) and pinned, so every new camera starts at (0, 0, 5) with a fov of 50
    // whatever they held before.
    void SetUp() override
    {
        fixture::reset_scene();
        saved_ = {prefs.init3d_x, prefs.init3d_y, prefs.init3d_z, (double)prefs.fov};
        prefs.init3d_x = 0;
        prefs.init3d_y = 0;
        prefs.init3d_z = 5;
        prefs.fov = 50;
    }
    void TearDown() override
    {
        prefs.init3d_x = saved_[0];
        prefs.init3d_y = saved_[1];
        prefs.init3d_z = saved_[2];
        prefs.fov = (int)saved_[3];
    }
    // EXPECT_NE records a failure but still returns, so callers that go on to dereference first
    // use ASSERT_TRUE or rely on the class name to yield a camera.
    static CameraPtr new_camera()
    {
        VorlEntity *entity = vorl_new_entity("camera");
        EXPECT_NE(nullptr, entity);
        return CameraPtr(static_cast<VorlCamera *>(entity));
    }

private:
    // Holds init3d_x, init3d_y, init3d_z and fov, in that order.
    std::vector<double> saved_;
};

TEST_F(Camera, NewCameraHasTheDefaultsAndIsALiveEntity)
{
    CameraPtr camera = new_camera();
    ASSERT_TRUE(camera);
    EXPECT_STREQ("camera", camera->get_class_name());
    EXPECT_EQ(nullptr, camera->get_class()->get_superclass());
    EXPECT_EQ(1, vorl_entity_exists(camera.get()));

    expect_point({0, 0, -1}, camera->direction);
    expect_point({0, 0, 5}, camera->location);
    expect_point({0, 0, 0}, camera->origin);
    expect_point({0, 0, 0}, camera->offset);
    expect_point({0, 0, 0}, camera->rotation);
    EXPECT_EQ(50.0f, camera->fov);
    EXPECT_EQ(1.0f, camera->scale);
    // The default is compared with a tolerance because 0.2 has no exact float form.
    EXPECT_NEAR(0.2f, camera->move_dist, kTolerance);
    EXPECT_EQ(5.0f, camera->move_angle);
    EXPECT_EQ(0, camera->is_walk_vehicle());
    // Row 2 of the matrix is the direction.
    expect_point({0, 0, -1}, {camera->matrix[2], camera->matrix[6], camera->matrix[10]});

    // The location and fov come from the preferences at the time.
    prefs.init3d_x = 1;
    prefs.init3d_y = 2;
    prefs.init3d_z = 3;
    prefs.fov = 70;
    // This camera is made after the preferences changed and picks up the new values; TearDown
    // restores them for the next test.
    CameraPtr other = new_camera();
    expect_point({1, 2, 3}, other->location);
    EXPECT_EQ(70.0f, other->fov);
}

// Each resource reaches its own field: a wrong offset would write another.
TEST_F(Camera, ResourcesReachTheirFields)
{
    CameraPtr camera = new_camera();
    struct Case {
        const char *resource;
        const char *text;
        std::function<bool(const VorlCamera &)> stored;
    };
    // Exact equality works here because every value in "1 2 3" is exactly representable as a
    // float.
    const auto is_point = [](const point3_t &p) { return p.x == 1 && p.y == 2 && p.z == 3; };
    const std::vector<Case> kCases = {
        {"origin", "1 2 3", [&](const VorlCamera &c) { return is_point(c.origin); }},
        {"location", "1 2 3", [&](const VorlCamera &c) { return is_point(c.location); }},
        {"direction", "1 2 3", [&](const VorlCamera &c) { return is_point(c.direction); }},
        {"rotation", "1 2 3", [&](const VorlCamera &c) { return is_point(c.rotation); }},
        {"spin", "1 2 3", [&](const VorlCamera &c) { return is_point(c.spin); }},
        {"scale", "2.5", [](const VorlCamera &c) { return c.scale == 2.5f; }},
        {"move_dist", "0.75", [](const VorlCamera &c) { return c.move_dist == 0.75f; }},
        {"move_angle", "12", [](const VorlCamera &c) { return c.move_angle == 12.0f; }},
        {"walk_vehicle", "true", [](const VorlCamera &c) { return c.walk_vehicle == 1; }},
        {"offset", "1 2 3", [&](const VorlCamera &c) { return is_point(c.offset); }},
        {"fov", "33", [](const VorlCamera &c) { return c.fov == 33.0f; }},
    };
    // Names are gathered in the order of the class's resource list; the count check comes first so
    // that indexing names by i stays in range.
    std::vector<std::string> names;
    for (listitem *l = camera->get_class()->get_resources(); l; l = l->next)
        names.push_back(static_cast<VorlResource *>(l->data)->name);
    ASSERT_EQ(kCases.size(), names.size());
    for (size_t i = 0; i < kCases.size(); i++) {
        const Case &c = kCases[i];
        SCOPED_TRACE(c.resource);
        EXPECT_EQ(c.resource, names[i]) << "resource order";
        // A return of 1 means the text was parsed and stored; the predicate then checks that the
        // intended field received it.
        EXPECT_EQ(1, vorl_entity_set_value_from_string(camera.get(), c.resource, c.text));
        EXPECT_TRUE(c.stored(*camera));
    }
    // The matrix is no resource and stayed as it was.
    EXPECT_EQ(-1.0f, camera->matrix[10]);
}

TEST_F(Camera, MovesAndTurns)
{
    struct Case {
        const char *name;
        std::function<void(VorlCamera &)> act;
        point3_t direction;
        point3_t location;
    };
    // Sine and cosine of 30 degrees: turn_up(30) gives (0, 0.5, -c30), and turning left 90 swings
    // the horizontal part from -z to -x, leaving (-c30, 0.5, 0).
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    const std::vector<Case> kCases = {
        {"turn left 90", [](VorlCamera &c) { c.turn_left(90); }, {-1, 0, 0}, {0, 0, 5}},
        {"turn right 90", [](VorlCamera &c) { c.turn_right(90); }, {1, 0, 0}, {0, 0, 5}},
        {"turn up 90", [](VorlCamera &c) { c.turn_up(90); }, {0, 1, 0}, {0, 0, 5}},
        {"turn down 90", [](VorlCamera &c) { c.turn_down(90); }, {0, -1, 0}, {0, 0, 5}},
        // The turn about the vertical acts in the camera's frame (on the
        // right) and the tilt on the left: the pitch survives the turn.
        {"turn up 30 then left 90",
         [](VorlCamera &c) {
             c.turn_up(30);
             c.turn_left(90);
         },
         {-c30, s30, 0},
         {0, 0, 5}},
        {"move forward 2", [](VorlCamera &c) { c.move_forward(2); }, {0, 0, -1}, {0, 0, 3}},
        {"move back 2", [](VorlCamera &c) { c.move_back(2); }, {0, 0, -1}, {0, 0, 7}},
        {"move left 1", [](VorlCamera &c) { c.move_left(1); }, {0, 0, -1}, {-1, 0, 5}},
        {"move right 1", [](VorlCamera &c) { c.move_right(1); }, {0, 0, -1}, {1, 0, 5}},
        {"move up 1.5", [](VorlCamera &c) { c.move_up(1.5f); }, {0, 0, -1}, {0, 1.5f, 5}},
        {"move down 1.5", [](VorlCamera &c) { c.move_down(1.5f); }, {0, 0, -1}, {0, -1.5f, 5}},
        // Sideways stays horizontal after turning: left of -x is +z.
        {"turn left 90 then move left 1",
         [](VorlCamera &c) {
             c.turn_left(90);
             c.move_left(1);
         },
         {-1, 0, 0},
         {0, 0, 6}},
        {"turn left 90 then move forward 1",
         [](VorlCamera &c) {
             c.turn_left(90);
             c.move_forward(1);
         },
         {-1, 0, 0},
         {-1, 0, 5}},
    };
    // A fresh camera for each case keeps the steps of one case from adding to the next.
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        CameraPtr camera = new_camera();
        c.act(*camera);
        expect_point(c.direction, camera->direction);
        expect_point(c.location, camera->location);
        expect_point(camera->direction,
                     {camera->matrix[2], camera->matrix[6], camera->matrix[10]});
    }
}

TEST_F(Camera, OppositeTurnsRestoreTheMatrix)
{
    CameraPtr camera = new_camera();
    // Tilting first keeps the matrix from being the identity, so the cancelling pairs are checked
    // on a general orientation.
    camera->turn_up(20);
    float before[16];
    for (int i = 0; i < 16; i++)
        before[i] = camera->matrix[i];
    camera->turn_left(37);
    camera->turn_right(37);
    expect_matrix(before, camera->matrix);
    camera->turn_down(20);
    camera->turn_up(20);
    expect_matrix(before, camera->matrix);
}

// Walk mode stands back from the centre by the half diagonal over
// tan(fov / 2); the fov comes from the preference, clamped to 1..179.
TEST_F(Camera, ViewBoxInWalkModeStandsBackFromTheCentre)
{
    struct Case {
        int fov_pref;
        float distance;
    };
    // The box below is 2 wide on every axis, so its half diagonal is sqrt(1 + 1 + 1). At fov 50
    // that gives sqrt(3) / tan(25 degrees) = 1.732 / 0.4663 = 3.7144. Fovs of 0 and -30 clamp to
    // 1, giving division by tan(0.5); 180 and 400 clamp to 179, and dividing by tan(89.5) is the
    // same as multiplying by tan(0.5).
    const float half_diagonal = std::sqrt(3.0f);
    const Case kCases[] = {
        {50, 3.7144f},
        {0, half_diagonal / std::tan(0.5f * 3.14159265f / 180)},
        {-30, half_diagonal / std::tan(0.5f * 3.14159265f / 180)},
        {180, half_diagonal * std::tan(0.5f * 3.14159265f / 180)},
        {400, half_diagonal * std::tan(0.5f * 3.14159265f / 180)},
    };
    // The centre is (2, 1, 0), so with the default direction -z the expected location is (2, 1,
    // distance).
    const point3_t max = {3, 2, 1}, min = {1, 0, -1}; // centre (2, 1, 0), size 2
    for (const Case &c : kCases) {
        SCOPED_TRACE("fov " + std::to_string(c.fov_pref));
        CameraPtr camera = new_camera();
        camera->walk_vehicle = 1;
        camera->fov = 10; // the camera's own fov plays no part
        camera->offset = {4, 4, 4};
        camera->origin = {7, 7, 7};
        // The preference is set only around the call and put back at once, so the camera made in
        // the next iteration still starts from a fov of 50.
        prefs.fov = c.fov_pref;
        camera->view_box(&max, &min);
        prefs.fov = 50;
        EXPECT_NEAR(2, camera->location.x, kTolerance);
        EXPECT_NEAR(1, camera->location.y, kTolerance);
        // A relative tolerance is used because the clamped fov of 1 puts the camera about 198
        // units away.
        EXPECT_NEAR(c.distance, camera->location.z, c.distance * 1e-4f);
        expect_point({0, 0, 0}, camera->offset);
        expect_point({7, 7, 7}, camera->origin);
        expect_point({0, 0, -1}, camera->direction);
    }

    // Looking along another direction, the camera backs away along it.
    CameraPtr camera = new_camera();
    camera->walk_vehicle = 1;
    // After the turn the direction is -x, so backing away from the centre moves along +x, giving x
    // = 2 + 3.7144.
    camera->turn_left(90);
    camera->view_box(&max, &min);
    expect_point({2 + 3.7144f, 1, 0}, camera->location);
}

TEST_F(Camera, ViewBoxInSpinModeOrbitsTheCentre)
{
    // In spin mode, fitting moves only the orbit: origin goes to the box centre and offset is
    // cleared, while the location and scale stay as they were.
    CameraPtr camera = new_camera();
    camera->offset = {4, 4, 4};
    camera->scale = 3;
    const point3_t max = {3, 2, 1}, min = {1, 0, -1};
    camera->view_box(&max, &min);
    expect_point({2, 1, 0}, camera->origin);
    expect_point({0, 0, 0}, camera->offset);
    expect_point({0, 0, 5}, camera->location);
    EXPECT_EQ(3.0f, camera->scale);
}

TEST_F(Camera, ViewAllAndViewSelectionFitOnlyWhatIsThere)
{
    CameraPtr camera = new_camera();
    // An empty world counts no point: nothing moves.
    camera->view_all();
    expect_point({0, 0, 0}, camera->origin);

    // The expected origin (3, 3, 3) is the centre of the cube's extent.
    fixture::add_to_world(fixture::cube("box", {2, 2, 2}, 2));
    camera->view_all();
    expect_point({3, 3, 3}, camera->origin);

    // No selection box: nothing moves.
    camera->origin = {9, 9, 9};
    camera->view_selection();
    expect_point({9, 9, 9}, camera->origin);

    currentselection->max = {1, 1, 1};
    currentselection->min = {-1, -1, -1};
    currentselection->valid = 1;
    camera->view_selection();
    // The box is cleared again because this fixture does not restore the selection.
    currentselection->valid = 0;
    expect_point({0, 0, 0}, camera->origin);
}

TEST_F(Camera, LookAtInSpinModeMovesTheOrbitAndKeepsTheMatrix)
{
    CameraPtr camera = new_camera();
    // Turning first gives a non-default matrix, so the check shows that look_at in spin mode
    // leaves the orientation alone.
    camera->turn_left(30);
    float before[16];
    for (int i = 0; i < 16; i++)
        before[i] = camera->matrix[i];
    camera->offset = {1, 1, 1};
    const point3_t target = {4, 5, 6};
    camera->look_at(&target);
    expect_point(target, camera->origin);
    expect_point({0, 0, 0}, camera->offset);
    expect_matrix(before, camera->matrix);
    expect_point({0, 0, 5}, camera->location);
}

TEST_F(Camera, LookAtInWalkModeAimsFromTheLocationAndStaysUpright)
{
    CameraPtr camera = new_camera();
    camera->walk_vehicle = 1;
    // From (0, 0, 5) the target lies along (3, 4, 0), whose length is 5, so the unit direction is
    // (0.6, 0.8, 0); matrix elements 1, 5 and 9 stay (0, 1, 0), so the camera is not rolled.
    const point3_t target = {3, 4, 5}; // from (0, 0, 5): along (3, 4, 0) / 5
    camera->look_at(&target);
    expect_point({0.6f, 0.8f, 0}, camera->direction);
    EXPECT_EQ(0.0f, camera->matrix[1]);
    EXPECT_EQ(1.0f, camera->matrix[5]);
    EXPECT_EQ(0.0f, camera->matrix[9]);
    expect_point({0, 0, 0}, camera->origin);
    expect_point({0, 0, 5}, camera->location);
}

TEST_F(Camera, ResetRestoresTheDefaultsButKeepsTheMode)
{
    // The sink records the messages that set_walk and set_spin report, checked at the end of the
    // test.
    UiSink ui;
    CameraPtr camera = new_camera();
    camera->set_walk();
    camera->turn_left(45);
    camera->move_forward(3);
    camera->scale = 7;
    camera->offset = {1, 2, 3};
    // Setting a spin rotation makes a non-zero rotation that reset has to clear.
    camera->set_spin_rotation(10, 20);
    camera->reset();
    EXPECT_EQ(1, camera->is_walk_vehicle());
    expect_point({0, 0, -1}, camera->direction);
    expect_point({0, 0, 5}, camera->location);
    expect_point({0, 0, 0}, camera->offset);
    expect_point({0, 0, 0}, camera->rotation);
    EXPECT_EQ(1.0f, camera->scale);

    camera->set_spin();
    camera->reset();
    EXPECT_EQ(0, camera->is_walk_vehicle());
    EXPECT_EQ((std::vector<std::string>{"walk mode", "spin mode"}), ui.messages());
}

TEST_F(Camera, SubCommandsDriveTheCameraByItsHandle)
{
    struct Case {
        const char *word;
        const char *amount;
        point3_t direction;
        point3_t location;
    };
    // A negative amount reverses the move or turn, so turning left by -90 faces +x.
    static const Case kCases[] = {
        {"camera_move_forward", "2", {0, 0, -1}, {0, 0, 3}},
        {"camera_move_forward", "-2", {0, 0, -1}, {0, 0, 7}},
        {"camera_move_left", "1", {0, 0, -1}, {-1, 0, 5}},
        {"camera_move_left", "-1", {0, 0, -1}, {1, 0, 5}},
        {"camera_move_up", "-1", {0, 0, -1}, {0, -1, 5}},
        {"camera_turn_left", "90", {-1, 0, 0}, {0, 0, 5}},
        {"camera_turn_left", "-90", {1, 0, 0}, {0, 0, 5}},
        {"camera_turn_up", "90", {0, 1, 0}, {0, 0, 5}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.amount);
        CameraPtr camera = new_camera();
        testing::internal::CaptureStdout();
        // Success is 1, with nothing printed and no command result set.
        EXPECT_EQ(1, run({c.word, handle_word(camera.get()), c.amount}));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ(nullptr, command_result_get()); // no answer
        expect_point(c.direction, camera->direction);
        expect_point(c.location, camera->location);
    }
}

// A handle that names no live camera is refused before anything is read
// through it: another entity, a number naming nothing, a deleted camera.
TEST_F(Camera, SubCommandsRefuseHandlesThatNameNoCamera)
{
    // Each handle is chosen to name no live camera: a group entity, an unused number, a deleted
    // camera, zero, and a word that is not a number.
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    const point3_t group_loc = group->loc;
    CameraPtr camera = new_camera();
    VorlCamera *gone = static_cast<VorlCamera *>(vorl_new_entity("camera"));
    const std::string gone_word = handle_word(gone);
    delete gone;
    const std::string handles[] = {handle_word(group), "12345", gone_word, "0", "abc"};
    static const char *const kWords[] = {"camera_move_forward", "camera_move_left",
                                         "camera_move_up", "camera_turn_left", "camera_turn_up"};
    for (const std::string &handle : handles) {
        for (const char *word : kWords) {
            SCOPED_TRACE(std::string(word) + " " + handle);
            testing::internal::CaptureStdout();
            // Every sub-command gets the amount 5, so any handler that did act would visibly move
            // the group or the camera.
            run({word, handle, "5"});
            // A word that is no number is refused before the handler.
            const std::string said =
                handle == "abc" ? std::string(word) + ": 'abc' is not an integer from "
                                                      "-9223372036854775808 to 9223372036854775807"
                                : std::string(word) + ": no camera with handle " + handle;
            EXPECT_EQ(said + "\n", testing::internal::GetCapturedStdout());
            if (handle == "abc")
                EXPECT_STREQ(said.c_str(), command_result_get());
            else
                EXPECT_EQ(nullptr, command_result_get()); // no answer
        }
    }
    // The group's location is unchanged, showing that no handler wrote through its pointer as if
    // it were a camera.
    expect_point(group_loc, group->loc);
    expect_point({0, 0, 5}, camera->location);
    expect_point({0, 0, -1}, camera->direction);
}

} // namespace
