// The creators of the weather: each builds one particle system and one particle type at game start,
// keeps their indices in globals and sets the type's look and motion. The emitters placed in later
// rooms only read those globals. sleetDrop makes a type alone, the drops a dying sleet particle
// leaves behind.
#include "Files/Compiled/CompiledKit.h"
#include "games/second/ambience/AmbienceCode.h"

namespace secondgame {

using namespace ambience;

namespace {

// A type's setters, one statement each, in the order the creators call them.
class TypeSetup {
public:
    // Takes the slot of the type's global, not a type index, so a TypeSetup can be built before
    // the particle type exists. The frame is held by reference and has to outlive this object; the
    // creators ensure that by declaring it first.
    TypeSetup(CInstance* self, CInstance* other, DebugFrameGuard& frame, GameVariable type)
        : m_code(self, other), m_frame(frame), m_type(type) {}

    // global.<system> = part_system_create(); global.<type> = part_type_create();
    void MakeSystemAndType(GameVariable system) {
        Line();
        Global(system) = m_code(FN_part_system_create);
        MakeType();
    }
    // global.<type> = part_type_create();
    void MakeType() {
        // Has to run before any setter: Set reads this global on each call and would otherwise
        // pass on whatever it held before.
        Line();
        Global(m_type) = m_code(FN_part_type_create);
    }

    void Sprite(double sprite, double animate, double stretch, double random) {
        Set(FN_part_type_sprite, sprite, animate, stretch, random);
    }
    void Shape(double shape) { Set(FN_part_type_shape, shape); }
    void Size(double min, double max, double increment, double wiggle) {
        Set(FN_part_type_size, min, max, increment, wiggle);
    }
    void Scale(double x, double y) { Set(FN_part_type_scale, x, y); }
    // Colours are packed with blue in the high byte and red in the low one, so 0x0000FF is red,
    // not blue.
    void Colour1(double colour) { Set(FN_part_type_color1, colour); }
    void Colour3(double start, double middle, double end) { Set(FN_part_type_color3, start, middle, end); }
    void Alpha2(double start, double end) { Set(FN_part_type_alpha2, start, end); }
    void Alpha3(double start, double middle, double end) { Set(FN_part_type_alpha3, start, middle, end); }
    // Pixels per step; the increment is added at each step and the wiggle varies the speed at
    // random around the result.
    void Speed(double min, double max, double increment, double wiggle) {
        Set(FN_part_type_speed, min, max, increment, wiggle);
    }
    // Degrees counter-clockwise from the right: 90 is up, 180 left, 270 down.
    void Direction(double min, double max, double increment, double wiggle) {
        Set(FN_part_type_direction, min, max, increment, wiggle);
    }
    // Adds the amount to the motion at each step, so its effect grows with a particle's age. With
    // amount 0 the direction has no effect.
    void Gravity(double amount, double direction) { Set(FN_part_type_gravity, amount, direction); }
    // With relative 1 the angle is added to the direction of motion, so the particle turns as its
    // path bends.
    void Orientation(double min, double max, double increment, double wiggle, double relative) {
        Set(FN_part_type_orientation, min, max, increment, wiggle, relative);
    }
    void Blend(double additive) { Set(FN_part_type_blend, additive); }
    // Steps, drawn between min and max for each particle; equal values give all of them the same
    // lifetime.
    void Life(double min, double max) { Set(FN_part_type_life, min, max); }

    // make_colour_rgb(red, green, blue)
    double ColourRgb(double red, double green, double blue) { return m_code.N(FN_make_colour_rgb, red, green, blue); }

    // For calls that cannot go through Set. They get no line mark by themselves, so call Line()
    // first.
    Code& code() { return m_code; }
    // Marks the current statement, then advances. One call too many or too few shifts the reported
    // line of all the statements after it.
    void Line() { m_frame.SetLine(m_line++); }

private:
    // The common path of the setters: one line mark, then the built-in with the type's index put
    // before the values. The values follow in the built-in's own argument order, and its result is
    // discarded.
    void Set(Builtin setter, auto... values) {
        Line();
        Drop(m_code(setter, Global(m_type), values...));
    }

    Code m_code;
    DebugFrameGuard& m_frame;
    GameVariable m_type;
    // The number the next Line() will report; statements count from 1 within each creator.
    int32_t m_line = 1;
};

// The flames of the wisps share one design: small additive squares rising about straight up.
void RisingFlame(TypeSetup& t, double colour, double peakAlpha, double gravity) {
    t.Shape(2);
    t.Size(0.1, 0.25, 0, 0);
    t.Scale(1, 1);
    t.Colour1(colour);
    // Fades in from nothing to the peak at mid-life and out again, so flames neither pop up nor
    // vanish abruptly.
    t.Alpha3(0, peakAlpha, 0);
    t.Speed(0.25, 1, 0, 0);
    t.Direction(85, 95, 0, 0.01);
    // Gravity points up, along the motion, so a flame accelerates: 0.001 over 65 steps adds 0.065
    // to its speed.
    t.Gravity(gravity, 90);
    t.Orientation(0, 359, 0.01, 0, 1);
    t.Blend(1);
    t.Life(50, 65);
}

// The rain of the three distances: the same colours and direction range, the rest scaled.
void Rain(TypeSetup& t, double sizeMin, double sizeMax, double sizeWiggle, double alphaStart, double alphaMiddle,
          double speedMin, double speedMax, double speedIncrement, double directionIncrement, double directionWiggle,
          double gravity, double gravityDirection, double lifeMin, double lifeMax) {
    t.Sprite(173, 0, 0, 0);
    t.Size(sizeMin, sizeMax, 0, sizeWiggle);
    t.Scale(1, 1);
    t.Colour3(0xBFBFBF, 0xE9E9E9, 0xFFFFFF);
    t.Alpha3(alphaStart, alphaMiddle, 0);
    // The wiggle of 1 is the same for all three rains, so it weighs more on the slow far rain
    // (1.25 to 2.5) than on the near one (5 to 10).
    t.Speed(speedMin, speedMax, speedIncrement, 1);
    t.Direction(220, 240, directionIncrement, directionWiggle);
    t.Gravity(gravity, gravityDirection);
    // Angle 0 relative to the motion: the sprite points along the path of its drop, whatever
    // direction was drawn.
    t.Orientation(0, 0, 0, 0, 1);
    t.Blend(0);
    t.Life(lifeMin, lifeMax);
}

}  // namespace

// Spores that sink slowly and fade; the new type's size and colour stay.
void zsl_Object_myceliumCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_myceliumCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_myceliumParticle);
    t.MakeSystemAndType(VAR_myceliumSystem);
    t.Sprite(169, 1, 0, 0);
    t.Scale(1, 1);
    t.Alpha3(0.25, 1, 0);
    t.Speed(0.05, 0.08, 0, 0);
    // Starts straight down and turns by -0.01 degrees a step, at most 3 degrees over the longest
    // life of 300 steps.
    t.Direction(270, 270, -0.01, 0);
    t.Gravity(0, 270);
    t.Orientation(0, 0, 0, 0.01, 0);
    t.Blend(0);
    // At 0.05 to 0.08 pixels a step, a spore sinks between 3 pixels (60 steps) and 24 pixels (300
    // steps).
    t.Life(60, 300);
}

void zsl_Object_mistCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mistCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_mist);
    t.MakeSystemAndType(VAR_mistSystem);
    t.Sprite(170, 0, 0, 0);
    t.Size(1, 1, 0, 0);
    t.Scale(1, 1);
    t.Colour3(0xFEFEFE, 0xFFFFFF, 0xFEFEFE);
    t.Alpha3(0, 1, 0);
    t.Speed(0.01, 0.03, 0, 0);
    t.Direction(175, 185, 0, 0);
    // Tiny, but it adds up: after 600 steps it has added 0.06 downwards, more than the starting
    // drift of 0.01 to 0.03 to the left, so old mist mainly sinks.
    t.Gravity(0.0001, 270);
    t.Orientation(0, 0, 0, 0, 0);
    t.Blend(0);
    t.Life(300, 600);
}

void zsl_Object_flyCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_flyCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_flyParticle);
    t.MakeSystemAndType(VAR_flySystem);
    t.Shape(0);
    t.Size(1, 1, 0, 0.1);
    t.Scale(1, 1);
    t.Colour3(0x000000, 0x800040, 0x000000);
    t.Alpha3(0, 1, 0);
    t.Speed(0.5, 0.75, 0, 0.25);
    // Any starting direction, then a steady turn of 1 degree a step: 500 degrees in a life of 500
    // steps, so the path curls round more than once, with the wiggle of 15 making it jittery.
    t.Direction(0, 359, 1, 15);
    t.Gravity(0, 180);
    t.Orientation(0, 0, 0, 1, 0);
    t.Blend(0);
    t.Life(500, 500);
}

void zsl_Object_ashCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ashCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_ashParticle);
    t.MakeSystemAndType(VAR_ashSystem);
    t.Sprite(171, 1, 0, 0);
    t.Size(1, 1, 0, 0);
    t.Scale(1, 1);
    t.Colour3(0xFFFF80, 0xA00000, 0x8000FF);
    t.Alpha3(0.25, 1, 0.05);
    t.Speed(2.5, 5, 0, 1);
    t.Direction(30, 80, 0.01, 0);
    // Pulls along the middle of the rising range, up and to the right, adding up to 2.4 to the
    // speed over 80 steps.
    t.Gravity(0.03, 60);
    t.Orientation(0, 0, 0, 0, 1);
    t.Blend(1);
    t.Life(30, 80);
}

void zsl_Object_forestCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_forestCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_forestParticle);
    t.MakeSystemAndType(VAR_forestSystem);
    t.Shape(0);
    t.Size(0.5, 2, 0, 0.25);
    t.Scale(1, 1);
    t.Colour3(0xFFFFFF, 0xFF8080, 0xFFFFFF);
    t.Alpha3(0, 1, 0);
    t.Speed(0.1, 0.5, 0, 0.2);
    t.Direction(0, 359, 0, 1);
    // Over 480 steps this adds 4.8, far above the starting speed of at most 0.5, so specks that
    // set out in all directions end up streaming down to the right.
    t.Gravity(0.01, 300);
    t.Orientation(0, 0, 0, 0, 1);
    t.Blend(1);
    t.Life(120, 480);
}

void zsl_Object_rainCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_rainParticle);
    t.MakeSystemAndType(VAR_rainSystem);
    Rain(t, 0.1, 0.5, 0.05, 0.1, 0.2, 5, 10, 0.001, 0.01, 5, 0.001, 200, 30, 120);
}

void zsl_Object_smallRainCretor_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_smallRainCretor_Other_2");
    TypeSetup t(self, other, frame, VAR_smallRainParticle);
    t.MakeSystemAndType(VAR_smallRainSystem);
    // Half the near rain's size, speed, turn and gravity, but twice its life, so the reach at
    // starting speed is equal: 5 * 240 and 10 * 120 are both 1200 pixels. The alphas are 0.05
    // higher, not halved.
    Rain(t, 0.05, 0.25, 0.025, 0.15, 0.25, 2.5, 5, 0.0005, 0.005, 2.5, 0.0005, 200, 60, 240);
}

void zsl_Object_farRainCreator_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_farRainCreator_Other_2");
    TypeSetup t(self, other, frame, VAR_farRainParticle);
    t.MakeSystemAndType(VAR_farRainSystem);
    // A quarter of the near rain's size and speed. Gravity pulls straight down here (270, not
    // 200), and the short life keeps a drop to about 150 pixels at its starting speed (2.5 * 60).
    Rain(t, 0.025, 0.125, 0.0125, 0.05, 0.15, 1.25, 2.5, 0.00025, 0.0025, 1.25, 0.00025, 270, 20, 60);
}

void zsl_Object_fireHeart_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fireHeart_Other_2");
    TypeSetup t(self, other, frame, VAR_fireHeartParticle);
    t.MakeSystemAndType(VAR_fireHeartSystem);
    RisingFlame(t, 0x875CEB, 0.3, 0.001);
}

void zsl_Object_fireHeartPurple_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fireHeartPurple_Other_2");
    TypeSetup t(self, other, frame, VAR_fireHeartPurpleParticle);
    t.MakeSystemAndType(VAR_fireHeartPurpleSystem);
    t.Line();
    const double purple = t.ColourRgb(149, 29, 250);
    RisingFlame(t, purple, 0.3, 0.001);
}

// The blue fire: fainter, and pulled up twice as hard.
void zsl_Object_fireHeartBlue_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_fireHeartBlue_Other_2");
    TypeSetup t(self, other, frame, VAR_blueHeartParticle);
    t.MakeSystemAndType(VAR_blueHeartSystem);
    RisingFlame(t, 0xF5FAA9, 0.05, 0.002);
}

void zsl_Object_flameSmoke_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_flameSmoke_Other_2");
    TypeSetup t(self, other, frame, VAR_flameSmokeParticle);
    t.MakeSystemAndType(VAR_flameSmokeSystem);
    t.Shape(12);
    t.Size(0.1, 0.1, 0, 0);
    t.Scale(1, 1);
    t.Colour1(0x0000FF);
    t.Alpha3(0, 0.2, 0);
    // Constant speed with no gravity, so the life alone sets the height: 63 to 70 steps at 1 pixel
    // each.
    t.Speed(1, 1, 0, 0);
    t.Direction(70, 110, 0, 0.01);
    t.Gravity(0, 0);
    t.Orientation(0, 359, 0.1, 0, 1);
    t.Blend(1);
    t.Life(63, 70);
}

void zsl_Object_flameSpark_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_flameSpark_Other_2");
    TypeSetup t(self, other, frame, VAR_flameSparkParticle);
    t.MakeSystemAndType(VAR_flameSparkSystem);
    t.Sprite(172, 0, 1, 0);
    t.Size(0.01, 0.1, 0, 0);
    t.Scale(1, 1);
    t.Colour1(0x690716);
    t.Alpha3(0, 0.6, 0);
    t.Speed(0.25, 1, 0, 0);
    t.Direction(85, 95, 0, 0.01);
    t.Gravity(0, 175);
    t.Orientation(0, 359, 0.01, 0, 1);
    t.Blend(1);
    t.Life(160, 230);
}

// Long-lived blue sparks; no orientation is set.
void zsl_Object_flameSparkBlue_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_flameSparkBlue_Other_2");
    TypeSetup t(self, other, frame, VAR_flameSparkBlueParticle);
    t.MakeSystemAndType(VAR_flameSparkBlueSystem);
    t.Sprite(172, 1, 1, 0);
    t.Size(0.25, 0.5, 0, 0);
    t.Scale(1, 1);
    // ColourRgb sets no mark, so without this one a failure in it would be reported on the scale
    // statement.
    t.Line();
    const double green = t.ColourRgb(29, 250, 164);
    t.Colour1(green);
    t.Alpha3(0, 0.6, 0);
    t.Speed(0.25, 1, 0, 0);
    t.Direction(85, 95, 0, 0.01);
    t.Gravity(0, 175);
    t.Blend(1);
    t.Life(800, 1000);
}

// The main sleet: shrinking flakes that live exactly 20 steps (their drops come from sleetDrop).
void zsl_Object_sleet_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleet_Other_2");
    TypeSetup t(self, other, frame, VAR_sleetParticle);
    t.MakeSystemAndType(VAR_sleetSystem);
    t.Sprite(165, 1, 1, 0);
    t.Size(2, 2, -0.5, 0);
    t.Scale(1, 1);
    t.Colour1(0x050505);
    t.Alpha2(0.01, 1);
    t.Speed(2, 2, 0.01, 0);
    t.Direction(240, 240, 0, 0);
    t.Gravity(0, 270);
    t.Orientation(0, 0, 0, 0, 0);
    t.Blend(0);
    // With speed, direction and life all fixed, each flake covers the same path, about 42 pixels
    // down to the left, and so dies at the same distance from where it was emitted.
    t.Life(20, 20);
}

void zsl_Object_sleetCreator1_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetCreator1_Other_2");
    TypeSetup t(self, other, frame, VAR_sleetParticle1);
    t.MakeSystemAndType(VAR_sleetSystem1);
    t.Sprite(166, 1, 1, 0);
    t.Size(1.25, 1.5, 0, 0);
    t.Scale(1, 1);
    t.Colour1(0x050505);
    t.Alpha3(0, 0.25, 0);
    t.Speed(2, 3, 0, 0.1);
    t.Direction(315, 315, 0, 2);
    t.Gravity(0, 270);
    t.Orientation(0, 0, 0, 0, 0);
    t.Blend(0);
    t.Life(60, 160);
}

// The drops: white pixels sprayed over the upper half-circle that fall back and vanish; every
// sleet object present makes them the death of the sleet type.
void zsl_Object_sleetDrop_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetDrop_Other_2");
    TypeSetup t(self, other, frame, VAR_sleetDropParticle);
    // No system is made: drops born from a dying particle appear in that particle's system.
    t.MakeType();
    t.Shape(0);
    t.Size(1, 1, 0, 0);
    t.Scale(1, 1);
    t.Colour1(0xFFFFFF);
    t.Alpha3(0.03, 0.01, 0.02);
    t.Speed(0.9, 1, 0, 0);
    t.Direction(0, 180, 0, 0);
    // Takes 0.1 off the upward speed at each step: a drop shot straight up at 1 comes to rest
    // after 10 steps, the longest life, while flatter ones turn downwards sooner.
    t.Gravity(0.1, 270);
    t.Orientation(0, 0, 0, 0, 0);
    t.Blend(0);
    t.Life(5, 10);
    t.Line();
    // Runs the body once for each sleet instance; with none present, no death is set. Code is
    // built inside the body so that it uses self and other as they stand in that round.
    WithIterator_Run(self, other, obj::sleet, [&] {
        Code code(self, other);
        // Five drops for each dying flake. Both globals are read here, so sleet's own creator must
        // already have stored its type. The setting belongs to the type, so repeating it for
        // further instances changes nothing.
        Drop(code(FN_part_type_death, Global(VAR_sleetParticle), 5, Global(VAR_sleetDropParticle)));
    });
}

// The faint specks. The sprite call names sprite 168 where a type is expected, which changes no
// type while the table is shorter than that, so the specks keep the pixel shape.
void zsl_Object_sleetLight_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetLight_Other_2");
    TypeSetup t(self, other, frame, VAR_sleetLightParticle);
    t.MakeSystemAndType(VAR_sleetLightSystem);
    // Marked by hand because the next call goes round Set, which would have put this creator's
    // type first.
    t.Line();
    Drop(t.code()(FN_part_type_sprite, 168, 0, 0, 0, 0));
    t.Size(1, 1, 0, 0);
    t.Scale(1, 1);
    t.Colour1(0x000000);
    t.Alpha3(0.1, 0.15, 0.05);
    t.Speed(0.25, 1, 0, 0.25);
    t.Direction(359, 359, 0.1, 20);
    // Adds up to 3.6 over 360 steps towards the lower right, which outweighs the slow upward turn
    // of 0.1 degrees a step from 359.
    t.Gravity(0.01, 330);
    t.Orientation(0, 0, 0, 0, 0);
    t.Blend(0);
    t.Life(180, 360);
}

}  // namespace secondgame
