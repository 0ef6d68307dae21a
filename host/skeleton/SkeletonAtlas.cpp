// The plain-text atlas: pages and the regions on them.

#include <sstream>

#include "host/skeleton/Skeleton.h"

namespace host::skeleton {

namespace {

// Page images are read from beside the atlas: a name must stay inside that folder.
bool SafePageName(const std::string& name) {
    // An empty name or one starting at a root, in either slash style, is refused.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // A second character of ':' marks a Windows drive, so "C:page.png" is refused even without a
    // slash.
    if (name.size() > 1 && name[1] == ':') return false;
    std::string part;
    // The loop runs one step past the last character so that the part after the final slash is
    // tested too: "a/.." is refused at i == 4. Only a whole part equal to ".." counts, so
    // "a..b.png" passes.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..") return false;
            part.clear();
        } else {
            part += name[i];
        }
    }
    return true;
}

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

void Color_Set(Color& color, float r, float g, float b, float a) {
    color = {r, g, b, a};
    Color_Clamp(color);
}

void Color_Clamp(Color& color) {
    // The loop goes over pointers so that the clamped values land in the colour itself: -0.5
    // becomes 0 and 1.5 becomes 1.
    for (float* c : {&color.r, &color.g, &color.b, &color.a}) *c = *c < 0 ? 0 : (*c > 1 ? 1 : *c);
}

// The first region with the name wins. The result points into the regions vector, so it lasts only
// while that vector is unchanged; ReadAttachment turns it into an index at once.
const AtlasRegion* Atlas::FindRegion(const std::string& name) const {
    for (const AtlasRegion& region : regions) {
        if (region.name == name) return &region;
    }
    return nullptr;
}

const AtlasPage* Attachment::Page() const {
    // Both indices are checked before use, so an attachment without an atlas, or with a region or
    // page outside its table, yields null.
    if (!atlas || region < 0 || region >= int(atlas->regions.size())) return nullptr;
    const int page = atlas->regions[region].page;
    return page >= 0 && page < int(atlas->pages.size()) ? &atlas->pages[page] : nullptr;
}

// Parsing finishes before the first texture is created, so a refused line has no textures to undo
// and the unique_ptr frees the rest. The caller owns the result and releases it with
// Atlas_Dispose.
Atlas* Atlas_Create(const char* text, size_t length, const std::string& directory, const AtlasCallbacks& callbacks,
                    std::string* error) {
    if (!text) {
        Fail(error, "no atlas text");
        return nullptr;
    }
    auto atlas = std::make_unique<Atlas>();
    std::istringstream lines(std::string(text, length));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        // The line was counted before this test, so blank lines and # comments still keep the
        // numbers in error messages true.
        if (!(words >> keyword) || keyword[0] == '#') continue;
        if (keyword == "page") {
            AtlasPage page;
            if (!(words >> page.name))
                return Fail(error, "atlas line " + std::to_string(number) + ": a page needs a name"), nullptr;
            if (!SafePageName(page.name)) {
                Fail(error, "atlas page name \"" + page.name + "\" leaves the atlas folder");
                return nullptr;
            }
            words >> page.width >> page.height;
            if (page.width < 0 || page.height < 0) page.width = page.height = 0;
            atlas->pages.push_back(page);
        } else if (keyword == "region") {
            AtlasRegion region;
            if (atlas->pages.empty()) {
                Fail(error, "atlas line " + std::to_string(number) + ": a region before any page");
                return nullptr;
            }
            if (!(words >> region.name >> region.x >> region.y >> region.width >> region.height) || region.x < 0 ||
                region.y < 0 || region.width < 0 || region.height < 0) {
                Fail(error, "atlas line " + std::to_string(number) + ": a region needs a name, x, y, width and height");
                return nullptr;
            }
            std::string flag;
            while (words >> flag) {
                if (flag == "rotate") region.rotate = true;
            }
            // A region belongs to the page line most recently read, which is why a region before
            // any page is refused.
            region.page = static_cast<int>(atlas->pages.size()) - 1;
            region.originalWidth = region.width;
            region.originalHeight = region.height;
            atlas->regions.push_back(region);
        } else {
            Fail(error, "atlas line " + std::to_string(number) + ": unknown keyword \"" + keyword + "\"");
            return nullptr;
        }
    }
    atlas->callbacks = callbacks;
    for (AtlasPage& page : atlas->pages) {
        // The directory and the name are joined as they stand, so the directory must bring its own
        // trailing separator.
        if (callbacks.createTexture) callbacks.createTexture(page, directory + page.name, callbacks.user);
    }
    for (AtlasRegion& region : atlas->regions) {
        const AtlasPage& page = atlas->pages[region.page];
        // Sizes are read after createTexture has run, so a size that callback writes into the page
        // is used. Without a positive size there is nothing to divide by, and the region keeps the
        // coordinates it had.
        if (page.width <= 0 || page.height <= 0) continue;
        // A rotated region covers a box on the page with its sides exchanged. For x 10, y 20,
        // width 30, height 40 with rotate on a 100 by 200 page, w is 40 and h is 30, giving u 0.1,
        // v 0.1, u2 0.5 and v2 0.25.
        const int w = region.rotate ? region.height : region.width;
        const int h = region.rotate ? region.width : region.height;
        region.u = float(region.x) / page.width;
        region.v = float(region.y) / page.height;
        region.u2 = float(region.x + w) / page.width;
        region.v2 = float(region.y + h) / page.height;
    }
    return atlas.release();
}

Atlas* Atlas_CreateSingle(const AtlasPage& page, const AtlasRegion& region) {
    auto* atlas = new Atlas();
    atlas->pages.push_back(page);
    atlas->regions.push_back(region);
    // The region given may carry a page number from another atlas; here the sole page is 0.
    // Texture coordinates are taken as given, and createTexture is not called.
    atlas->regions.back().page = 0;
    return atlas;
}

void Atlas_Dispose(Atlas* atlas) {
    if (!atlas) return;
    // Textures go first, because the callback still needs the pages that the delete destroys.
    if (atlas->callbacks.disposeTexture) {
        for (AtlasPage& page : atlas->pages) atlas->callbacks.disposeTexture(page, atlas->callbacks.user);
    }
    delete atlas;
}

}  // namespace host::skeleton
