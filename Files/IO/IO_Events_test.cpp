// test-program: IO_EventWorld
// (the event tests stand in instances of their own, FakeEventWorld.h)
#include <gtest/gtest.h>

#include "Files/IO/FakeEventWorld.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/InputTestSupport.h"

namespace {

// Each test gives a fake object some events, adds instances, queues key or mouse messages, calls
// Frame to turn them into input state, then runs the event functions and checks the log. The world
// is a member, so TearDown unhooks it before it is destroyed.
class InputEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInput();
        IO_SetEventWorld(&world);
    }
    void TearDown() override { IO_SetEventWorld(nullptr); }
    FakeEventWorld world;
};

TEST_F(InputEvents, AFrameWithoutKeysRunsTheNoKeyEventsOnce) {
    // Both sub 0 and sub 1 are on offer for each kind, so the result shows that only one of them
    // runs.
    for (int kind : {kEventKeyboard, kEventKeyPress, kEventKeyRelease}) {
        world.Give(1, kind, 0);
        world.Give(1, kind, 1);
    }
    world.Add(1);
    Frame();
    IO_KeyboardEvents();
    for (int kind : {kEventKeyboard, kEventKeyPress, kEventKeyRelease})
        EXPECT_EQ(world.Subs(kind), std::vector<int>{0});
}

TEST_F(InputEvents, TwoHeldKeysRunEachKeyEventThenAnyKeyOnce) {
    for (int sub : {int('A'), int('B'), 1, 0}) world.Give(1, kEventKeyboard, sub);
    world.Give(1, kEventKeyPress, 'A');
    world.Give(1, kEventKeyRelease, 'B');
    world.Add(1);
    Key('A', true);
    Key('B', true);
    Frame();
    IO_KeyboardEvents();
    EXPECT_EQ(world.Subs(kEventKeyboard), (std::vector<int>{'A', 'B', 1}));
    EXPECT_EQ(world.Subs(kEventKeyPress), std::vector<int>{'A'});
    world.log.clear();
    // B is now up: it drops out of the keyboard events, and A alone still earns the any-key event.
    Key('B', false);
    Frame();
    IO_KeyboardEvents();
    EXPECT_EQ(world.Subs(kEventKeyboard), (std::vector<int>{'A', 1}));
    EXPECT_EQ(world.Subs(kEventKeyRelease), std::vector<int>{'B'});
}

TEST_F(InputEvents, KeysBelowEightRaiseNoEventsOfTheirOwn) {
    world.Give(1, kEventKeyboard, 5);
    world.Give(1, kEventKeyboard, 0);
    world.Add(1);
    // The E key arrives as code 5, below the 8 at which the event loop starts.
    IO_SetKeyMap('E', 5);
    Key('E', true);
    Frame();
    IO_KeyboardEvents();
    EXPECT_EQ(world.Count(kEventKeyboard, 5), 0);
    EXPECT_EQ(world.Count(kEventKeyboard, 0), 1);  // and it does not count as held
}

TEST_F(InputEvents, APressedButtonAlsoCountsAsHeldBeforeOrAfterThePressByModel) {
    // Button 1 gives 0 and 50 while held, and 4, 12 and 53 when pressed; sub 3 is on offer too, to
    // show that the no-button event stays out.
    for (int sub : {0, 3, 4, 12, 50, 53}) world.Give(1, kEventMouse, sub);
    world.Add(1);
    for (bool newer : {false, true}) {
        g_InputServices.newerModel = newer;
        world.log.clear();
        Mouse(HostMessageKind::MouseDown, 1, 10, 10);
        Frame();
        IO_MouseEventsIfVisible(true);
        std::vector<int> expected = newer ? std::vector<int>{4, 12, 53, 0, 50} : std::vector<int>{0, 50, 4, 12, 53};
        EXPECT_EQ(world.Subs(kEventMouse), expected) << "newer model " << newer;
        // Released and carried through a frame, so the next round starts with a fresh press.
        Mouse(HostMessageKind::MouseUp, 1, 10, 10);
        Frame();
    }
}

TEST_F(InputEvents, TwoButtonsPressedInOneFrameRunTheGlobalPressTwice) {
    world.Give(1, kEventMouse, 12);
    world.Add(1);
    Mouse(HostMessageKind::MouseDown, 1, 0, 0);
    Mouse(HostMessageKind::MouseDown, 2, 0, 0);
    Frame();
    IO_MouseEventsIfVisible(true);
    // The pressed flags are kept per button, and each one that is set raises sub 12.
    EXPECT_EQ(world.Count(kEventMouse, 12), 2);
}

TEST_F(InputEvents, ButtonEventsGoOnlyToInstancesUnderTheCursor) {
    world.Give(1, kEventMouse, 7);  // left release
    world.Give(1, kEventMouse, 3);  // no button
    // The cursor at 20, 20 is inside this box and outside the next one, which spans 100..150, so
    // an event should reach one instance.
    CInstance* under = world.Add(1, 0, 0, 50, 50);
    world.Add(1, 100, 100, 150, 150);
    Mouse(HostMessageKind::MouseMove, 0, 20, 20);
    Mouse(HostMessageKind::MouseDown, 1, 20, 20);
    Mouse(HostMessageKind::MouseUp, 1, 20, 20);
    Frame();
    IO_MouseEventsIfVisible(true);
    ASSERT_EQ(world.Count(kEventMouse, 7), 1);
    // Held and no-button events run before releases, so the last logged event is the release.
    EXPECT_EQ(world.log.back().instance, under->id);
    EXPECT_EQ(world.Count(kEventMouse, 3), 1);  // a release is not a held button
}

TEST_F(InputEvents, AnInstanceCreatedDuringAPassMissesThatPass) {
    world.Give(1, kEventMouse, 60);
    world.Add(1);
    world.onPerform = [this](CInstance*, int, int) {
        // By now the pass has moved the counter past its own number, so the new instance's stamp
        // is greater. The limit of 5 bounds the growth should new instances take part after all.
        if (world.instances.size() < 5) world.Add(1)->stamp = world.counter;
    };
    HostMessage wheel;
    wheel.kind = HostMessageKind::MouseWheel;
    wheel.wheel = 1;
    Send(wheel);
    Frame();
    IO_MouseEventsIfVisible(true);
    EXPECT_EQ(world.Count(kEventMouse, 60), 1);
    EXPECT_EQ(world.instances.size(), 2u);
}

TEST_F(InputEvents, EnterAndLeaveFollowTheHoverWord) {
    world.Give(1, kEventMouse, 11);  // leave only
    world.Give(2, kEventMouse, 10);  // enter only
    world.Add(1, 0, 0, 10, 10);
    world.Add(2, 0, 0, 10, 10);
    // Clears the log first, so a call returns the events of one frame.
    auto at = [&](int x, int y) {
        world.log.clear();
        Mouse(HostMessageKind::MouseMove, 0, x, y);
        Frame();
        IO_MouseEventsIfVisible(true);
        return world.Subs(kEventMouse);
    };
    EXPECT_EQ(at(50, 50), std::vector<int>{});  // starting away: no leave
    EXPECT_EQ(at(5, 5), std::vector<int>{10});
    EXPECT_EQ(at(6, 6), std::vector<int>{});
    // Object 1 has no enter event, yet its hover word was refreshed in the frames before, so its
    // leave is noticed.
    EXPECT_EQ(at(50, 50), std::vector<int>{11});
}

TEST_F(InputEvents, AHiddenWindowRunsNoMouseEvents) {
    world.Give(1, kEventMouse, 3);
    world.Give(1, kEventKeyboard, 0);
    world.Add(1);
    Frame();
    // Mouse events depend on the window and keyboard events do not: the no-key event still runs.
    IO_MouseEventsIfVisible(false);
    IO_KeyboardEvents();
    EXPECT_EQ(world.Count(kEventMouse, 3), 0);
    EXPECT_EQ(world.Count(kEventKeyboard, 0), 1);
}

}  // namespace
