// Sprites in the data-file tool: building from a description and dumping.

#include <gtest/gtest.h>

#include "Files/File/GameFileReader.h"
#include "tools/gamedata/GameData.h"
#include "tools/gamedata/Placeholder.h"

namespace {

// Puts the sprites into a file whose TPAG chunk has two entries for frames to refer to. A refused
// build gives an empty string, with the reason in *error if the caller passed one, so the same
// helper serves tests of good and of faulty descriptions.
std::string Build(const std::string& sprites, std::string* error = nullptr) {
    std::vector<uint8_t> file;
    std::string problem;
    const std::string json =
        R"({"chunks": [{"tag": "GEN8"}, {"tag": "TPAG", "entries": [{"x": 0, "y": 0, "w": 2, "h": 2},
        {"x": 4, "y": 0, "w": 10, "h": 10, "page": 2}]}, {"tag": "SPRT", "sprites": )" +
        sprites + "}]}";
    if (!GameData_Build(json, file, problem)) {
        if (error) *error = problem;
        return {};
    }
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    EXPECT_TRUE(GameData_Dump(block, text)) << text;
    return text;
}

TEST(SpritesChunk, ShapesGiveTheBoxAndTheMasks) {
    const std::string text = Build(R"([
        {"name": "sprBall", "width": 10, "height": 10, "origin": [5, 5], "collision": "precise", "speed": 15,
         "shape": {"kind": "ellipse", "box": [2, 2, 7, 7]}, "frames": [{"page_entry": "TPAG#1"}, null]},
        null])");
    // The bbox is the shape's own box, not the 10x10 image.
    EXPECT_NE(text.find("0 \"sprBall\" 10x10 origin 5,5 bbox 2,2,7,7 mode 0 collision precise kind 0"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("speed 15 type 0"), std::string::npos);
    EXPECT_NE(text.find("frames 2 masks 2 radius 8"), std::string::npos);
    // TPAG#1 counts from 0 and so means the second entry, at 4,0 on page 2. The null frame keeps
    // its place as frame 1.
    EXPECT_NE(text.find("frame 0 page 2 at 4,0 size 10x10"), std::string::npos);
    EXPECT_NE(text.find("frame 1 (no entry)"), std::string::npos);
    EXPECT_NE(text.find("1 (none)"), std::string::npos);
}

TEST(SpritesChunk, DescriptionFaultsNameTheirPlace) {
    struct Case {
        const char* sprites;
        const char* message;
    };
    const Case cases[] = {
        {R"([{"name": "a", "shape": {"kind": "star"}}])", "unknown shape kind \"star\""},
        {R"([{"name": "a", "collision": "round"}])", "\"collision\" is"},
        {R"([{"name": "a", "frames": [{"page_entry": "nowhere"}]}])", "nowhere"},
        {R"([{"name": "a", "colour": 1}])", "colour"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The empty text is how Build reports a refusal, so this line checks that the build failed
        // and the next one why.
        EXPECT_EQ(Build(c.sprites, &error), "");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.sprites << " -> " << error;
    }
}

TEST(Placeholder, ShapesFillTheirBoxOnly) {
    PlaceholderShape diamond;
    diamond.kind = "diamond";
    diamond.colour = 0x00FF00;
    const std::vector<uint32_t> pixels = Placeholder_Draw(diamond, 3, 3);
    // With centre and radius 1.5, a corner pixel lies 2/3 out on both axes, which sums to 4/3 and
    // falls outside; the middle of a side sums to 2/3 and is filled.
    const std::vector<uint32_t> expected = {0, 0xFF00FF00u, 0, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                                            0, 0xFF00FF00u, 0};
    EXPECT_EQ(pixels, expected);
    PlaceholderShape corner;
    corner.hasBox = true;
    corner.left = corner.top = 1;
    corner.right = corner.bottom = 5;  // clipped to the image
    const std::vector<uint32_t> clipped = Placeholder_Draw(corner, 2, 2);
    // Of the box from 1 to 5 only pixel (1, 1) lies in the 2x2 image, the last of the four words.
    // The default white at full alpha gives 0xFFFFFFFF.
    EXPECT_EQ(clipped, (std::vector<uint32_t>{0, 0, 0, 0xFFFFFFFFu}));
}

}  // namespace
